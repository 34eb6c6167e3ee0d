-- Columns the order's money reads of tables that the sales-order statement
-- creates (script 6400 and later): the invoice receipt that settled an
-- exchange-contract movement, the output invoice's series and currency, and
-- the payment orders shown on the order's "Ordens Pagamento" tab. They run
-- after those scripts, hence this number.

-- The invoice receipt that settled a movement.
ALTER TABLE KORVA_FIN.RECEBIMENTO_FATURA ADD ID_MOVIMENTO_CONTRATO_CAMBIO NUMBER(10);

-- Output invoices: series and currency of the liquidation's description.
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD SERIE VARCHAR2(5);
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD CODIGO_INDICE NUMBER(5);

-- Payment orders: what the order's "Ordens Pagamento" tab shows of them.
ALTER TABLE KORVA_FIN.ORDEM_PAGAMENTO ADD DATA DATE;
ALTER TABLE KORVA_FIN.ORDEM_PAGAMENTO ADD NUMERO_ORDEM_PAGAMENTO VARCHAR2(30);
ALTER TABLE KORVA_FIN.ORDEM_PAGAMENTO ADD CODIGO_BANCO NUMBER(5);
ALTER TABLE KORVA_FIN.ORDEM_PAGAMENTO ADD SEQUENCIAL_CONTA_CORRENTE NUMBER(10);
ALTER TABLE KORVA_FIN.ORDEM_PAGAMENTO ADD VALOR NUMBER(15,2) DEFAULT 0;
ALTER TABLE KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO ADD SEQUENCIAL_MOVIMENTO NUMBER(10);
