-- Owner KORVA_FIN: what two remittance layouts need beyond the first tables:
-- the bank's number of a payable title (Unibanco's purchase-order payments)
-- and the Citibank destination branch of a payment modality (administrative
-- cheques).

ALTER TABLE KORVA_FIN.TITULO_PAGAR ADD NUMERO_TITULO_BANCO VARCHAR2(30);
ALTER TABLE KORVA_FIN.TITULO_PAGAR_MODALIDADE ADD CODIGO_FILIAL VARCHAR2(3);
