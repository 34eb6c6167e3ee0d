-- The receivable list counts and looks for each listed title's slip
-- inconsistencies ("Boleto Gerado"): by the title, not through the whole table.
CREATE INDEX KORVA_FIN.IX_TITULO_RECEB_INCONSISTENCIA ON KORVA_FIN.TITULO_RECEB_INCONSISTENCIA (SEQUENCIAL_TITULO_RECEBER);
