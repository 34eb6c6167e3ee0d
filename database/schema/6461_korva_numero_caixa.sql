-- Box labels read by their number (the box-number column and the label
-- number table come with the certificates' script 5900).
CREATE INDEX KORVA_PCP.IX_LE_NUMERO_CAIXA ON KORVA_PCP.LOTE_ENTRADA (NUMERO_CAIXA);

-- The box number printed on labels includes the plant code (1).
ALTER TABLE KORVA_PCP.PARAMETRO_NUMERO_ETIQUETA ADD IMPRIME_EMPRESA NUMBER(1) DEFAULT 0;
