-- PAGAMENTO_FATURA rows take their keys from SQ_PAGAMENTO_TITULO and from
-- SQ_PAGAMENTO_FATURA alike: the second is a synonym of the first, so the two
-- names draw from one counter and never hand out one key twice.
CREATE SYNONYM KORVA_FIN.SQ_PAGAMENTO_FATURA FOR KORVA_FIN.SQ_PAGAMENTO_TITULO;
