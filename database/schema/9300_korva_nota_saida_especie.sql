-- The species of an output invoice, which the receivable list shows beside
-- its number and series.
ALTER TABLE KORVA_MAT.NOTA_SAIDA ADD ESPECIE VARCHAR2(5);
