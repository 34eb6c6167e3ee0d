-- The names the outside readers use: the receivables' conversion header, and
-- the settlement date and the author of a cancellation request awaiting
-- approval. Renamed in place, so the rows stay.
ALTER TABLE KORVA_FIN.CONVERSAO_RECEBER RENAME TO CONVERSAO_TITULO_RECEBER;
ALTER TABLE KORVA_GER.PAGAMENTO_FATURA_WF RENAME COLUMN DATA_PAGAMENTO TO DATA;
ALTER TABLE KORVA_GER.PAGAMENTO_FATURA_WF RENAME COLUMN USUARIO TO USUARIO_CRIACAO;
