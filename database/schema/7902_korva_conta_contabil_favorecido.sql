-- The ledger account of a supplier and of a client, as the list of issued
-- cheques shows it beside each paid title.
ALTER TABLE KORVA_MAT.FORNECEDOR ADD CODIGO_CONTA_CONTABIL NUMBER(10);
ALTER TABLE KORVA_FIN.CLIENTE ADD CODIGO_CONTA_CONTABIL NUMBER(10);
