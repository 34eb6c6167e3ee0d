-- The credit-bureau item keeps the slip it was sent with: BOLETO_IMPRESSO is the
-- PDF's bytes, as on the title's stored slips.  The column was first made a
-- numeric flag, which holds no file; rows are kept, the flag is not.
ALTER TABLE KORVA_FIN.SERASA_PEFIN_ITEM ADD BOLETO_IMPRESSO_PDF BLOB;
ALTER TABLE KORVA_FIN.SERASA_PEFIN_ITEM DROP COLUMN BOLETO_IMPRESSO;
ALTER TABLE KORVA_FIN.SERASA_PEFIN_ITEM RENAME COLUMN BOLETO_IMPRESSO_PDF TO BOLETO_IMPRESSO;
