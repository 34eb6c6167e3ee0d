-- A title's paid value is kept in the title's own currency. Payments of a
-- title in a foreign currency made in another currency added their net as
-- paid; those titles get the net of their settlements in their currency.
UPDATE KORVA_FIN.TITULO_PAGAR T
   SET VALOR_PAGO = KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO_LIQUIDO(T.SEQUENCIAL_TITULO_PAGAR)
 WHERE T.CODIGO_INDICE <> (SELECT K.MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA K)
   AND EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P
                WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
                  AND NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) <> T.CODIGO_INDICE);
