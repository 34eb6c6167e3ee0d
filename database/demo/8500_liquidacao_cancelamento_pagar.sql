-- Demo of the settlement by cancellation of payables: company 1 files a
-- write-off for approval (the request keeps the settlement report).
UPDATE KORVA_FIN.PARAMETROS SET APROVACAO_LIQ_CANCEL_PAGAR = 1 WHERE CODIGO_EMPRESA = 1;
