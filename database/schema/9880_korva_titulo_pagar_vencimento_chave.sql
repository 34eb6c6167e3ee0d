-- The payable list orders its titles by due date and key: an index in that
-- order gives them sorted as read, where sorting every row of a long list
-- (all its columns) took a tenth of the search.
CREATE INDEX KORVA_FIN.IX_TITULO_PAGAR_VENCIMENTO_CHAVE ON KORVA_FIN.TITULO_PAGAR (DATA_VENCIMENTO, SEQUENCIAL_TITULO_PAGAR);
