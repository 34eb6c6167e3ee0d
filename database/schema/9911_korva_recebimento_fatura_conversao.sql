-- The conversion a receipt by conversion came from, so that undoing the
-- conversion removes the receipt it wrote and reopens the title.
ALTER TABLE KORVA_FIN.RECEBIMENTO_FATURA ADD SEQUENCIAL_CONVERSAO NUMBER(10);
CREATE INDEX KORVA_FIN.IX_RECEBIMENTO_FATURA_CONVERSAO ON KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_CONVERSAO);
