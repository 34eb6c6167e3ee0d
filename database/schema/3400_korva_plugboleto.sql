-- Registration of slips through the slip web service: the title keeps the
-- remittance type of the account it was registered from, and an account
-- names how the service renders its slips (0 when not set).
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD TIPO_REMESSA VARCHAR2(2);
ALTER TABLE KORVA_FIN.CONTA_CORRENTE ADD TIPO_IMPRESSAO_PLUGBOLETO NUMBER(2);
