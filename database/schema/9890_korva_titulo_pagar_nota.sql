-- A title and an instalment are found from their entry note: the payment
-- screen's sales-order columns go from the few notes with invoices to their
-- titles, where reading every title for its note took a tenth of a search.
CREATE INDEX KORVA_FIN.IX_TITULO_PAGAR_NOTA ON KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_NOTA_ENTRADA);
CREATE INDEX KORVA_MAT.IX_VENCIMENTOS_NOTA_NOTA ON KORVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA);
