-- The receivable list counts and looks for each listed title's slip
-- inconsistencies ("Boleto Gerado"): by the title, not through the whole table.
CREATE INDEX KORVA_FIN.IX_TITULO_RECEB_INCONSISTENCIA ON KORVA_FIN.TITULO_RECEB_INCONSISTENCIA (SEQUENCIAL_TITULO_RECEBER);
-- The list counts its titles ("Linhas 1-60 de N") by the columns
-- its conditions and inner joins read: with them in one index, the count reads
-- the index alone, not every title's row. Only a query that joins the local
-- company as the list does (+ 0) may read it, so that no other query walks
-- the titles in another order than it did; the list keeps walking the
-- company and due-date index in its own order.
CREATE INDEX KORVA_FIN.IX_TITULO_RECEBER_LISTA ON KORVA_FIN.TITULO_RECEBER (CODIGO_EMPRESA, DATA_VENCIMENTO,
  DATA_BAIXA, CODIGO_EMPRESA_LOCAL, SEQUENCIAL_TITULO_RECEBER) WHERE CODIGO_EMPRESA_LOCAL + 0 IS NOT NULL;
