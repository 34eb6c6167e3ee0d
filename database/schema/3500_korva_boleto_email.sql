-- The e-mail of slips: the auto-text (subject and message with tags) a
-- company mails its slips with when ENVIAR_EMAIL_BOLETO is on.
ALTER TABLE KORVA_FIN.PARAMETROS ADD ID_AUTO_TEXTO NUMBER(10);
