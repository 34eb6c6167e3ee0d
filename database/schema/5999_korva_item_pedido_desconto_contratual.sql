-- The contractual discount of an order item (duplicates print the agreement
-- reference of a title whose orders carry one). KORVA_VEN.ITEM_PEDIDO is
-- created by script 5900, hence this script's place after it.
ALTER TABLE KORVA_VEN.ITEM_PEDIDO ADD DESCONTO_CONTRATUAL NUMBER(15,2) DEFAULT 0;
