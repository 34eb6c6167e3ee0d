-- A bureau item's slip is made on a provisional title (removed afterwards);
-- the item keeps its key while it exists, and the base date of its values.
ALTER TABLE KORVA_FIN.SERASA_PEFIN_ITEM ADD SEQUENCIAL_TITULO_GERADO NUMBER(10);
ALTER TABLE KORVA_FIN.SERASA_PEFIN_ITEM ADD DATA_BASE DATE;
