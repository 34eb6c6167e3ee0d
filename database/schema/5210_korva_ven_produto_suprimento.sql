-- The system switch that moves the product technical data of export order
-- items to the supply product register (1 = on): the item editor then shows
-- only the planned dates.
ALTER TABLE KORVA.CONFIG_KORVA ADD ATIVA_CAD_PRODUTO_SUPRIMENTO NUMBER(1) DEFAULT 0;
