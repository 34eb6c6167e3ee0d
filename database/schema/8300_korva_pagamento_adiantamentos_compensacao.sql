-- Payment sources: the advances a payment uses, the titles of the payment
-- being made, the offset against receivable titles and the supplier credits.

-- An advance chosen for a payment: its row key, the advance title, and the
-- advance's open value when it was chosen (the ceiling of VALOR).
-- SEQUENCIAL_TITULO_PAGAR is the payment line the advance pays.
-- (a private table keeps no rows between sessions: it is made again). The
-- amounts keep what is typed: the dialog compares them in cents, halves to even.
DROP TABLE KORVA_FIN.TEMP_PAG_ADIANTAMENTOS;
CREATE GLOBAL TEMPORARY TABLE KORVA_FIN.TEMP_PAG_ADIANTAMENTOS (
    ID_TEMP_PAG_ADIANTAMENTOS       NUMBER(5),
    SEQUENCIAL_TITULO_PAGAR         NUMBER(10) NOT NULL,
    VALOR                           NUMBER DEFAULT 0,
    SEQUENCIAL_TITULO_ADIANTAMENTO  NUMBER(10),
    VALOR_ABERTO_ADIANTAMENTO       NUMBER DEFAULT 0
) ON COMMIT PRESERVE ROWS;

-- The titles of the payment being prepared on this connection (their
-- suppliers' settled advances and credits are shown by the dialog).
CREATE GLOBAL TEMPORARY TABLE KORVA_FIN.TEMP_PAGAMENTO (
    SEQUENCIAL_TITULO_PAGAR  NUMBER(10) NOT NULL,
    CODIGO_FORNECEDOR        NUMBER(10)
) ON COMMIT PRESERVE ROWS;

-- Payments without a bank movement name their payment transaction (their keys
-- come from SQ_PAGAMENTO_FATURA, the title payments' counter under a second name).
ALTER TABLE KORVA_FIN.PAGAMENTO_FATURA ADD ID_TRANSACAO_PAGAMENTO NUMBER(10);
CREATE INDEX KORVA_FIN.IX_PAGAMENTO_FATURA_TITULO ON KORVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_TITULO_PAGAR);

-- An advance used by a payment: the payment transaction that used it.
ALTER TABLE KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO ADD ID_TRANSACAO_PAGAMENTO NUMBER(10);
ALTER TABLE KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO ADD ID_PAGAMENTO_FATURA NUMBER(10);

-- Links of an offset: the receipt of the receivable title and the payment
-- transaction on the other side.
CREATE SEQUENCE KORVA_FIN.SQ_TRANSACAO_RECEBER_PAGAR START WITH 1000;
ALTER TABLE KORVA_FIN.TRANSACAO_RECEBER_PAGAR ADD ID_PAGAMENTO_FATURA NUMBER(10);

-- Goods-return notes of sale notes; a supplier credit comes from one.
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD NUMERO_NOTA_SAIDA VARCHAR2(20);
CREATE TABLE KORVA_MAT.NOTA_DEVOLUCAO (
    ID_NOTA_DEVOLUCAO      NUMBER(10) PRIMARY KEY,
    SEQUENCIAL_NOTA_SAIDA  NUMBER(10) NOT NULL,
    DATA                   DATE
);

-- Amounts the company may keep from a supplier after a goods return,
-- identified by settling open payable titles of the supplier with them.
CREATE TABLE KORVA_FIN.CREDITO_PAGAR (
    ID_CREDITO_PAGAR       NUMBER(10) PRIMARY KEY,
    CODIGO_FORNECEDOR      NUMBER(10) NOT NULL,
    CODIGO_TIPO_BAIXA      NUMBER(5),
    ID_NOTA_DEVOLUCAO      NUMBER(10),
    DATA                   DATE NOT NULL,
    VALOR                  NUMBER(15,2) DEFAULT 0,
    DATA_IDENTIFICACAO     DATE,
    USUARIO_IDENTIFICACAO  VARCHAR2(30)
);
CREATE SEQUENCE KORVA_FIN.SQ_CREDITO_PAGAR START WITH 1000;
CREATE TABLE KORVA_FIN.CREDITO_PAGAR_IDENTIFICADO (
    ID_CREDITO_PAGAR_IDENTIFICADO  NUMBER(10) PRIMARY KEY,
    ID_CREDITO_PAGAR               NUMBER(10) NOT NULL,
    ID_PAGAMENTO_FATURA            NUMBER(10) NOT NULL
);
CREATE SEQUENCE KORVA_FIN.SQ_CREDITO_PAGAR_IDENTIFICADO START WITH 1000;
CREATE INDEX KORVA_FIN.IX_CREDITO_PAGAR_IDENT ON KORVA_FIN.CREDITO_PAGAR_IDENTIFICADO (ID_CREDITO_PAGAR);
