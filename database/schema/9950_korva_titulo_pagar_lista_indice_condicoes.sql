-- The payable list counts its titles ("Linhas 1-60 de N") by the columns its
-- conditions and inner joins read: with them in the due-date index, the count
-- reads the index alone, not every title's row. The index keeps the list's
-- order (due date, key) first, so it replaces the one of that order alone.
DROP INDEX KORVA_FIN.IX_TITULO_PAGAR_VENCIMENTO_CHAVE;
CREATE INDEX KORVA_FIN.IX_TITULO_PAGAR_LISTA ON KORVA_FIN.TITULO_PAGAR (DATA_VENCIMENTO, SEQUENCIAL_TITULO_PAGAR,
  DATA_BAIXA, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, USUARIO_CRIACAO);
