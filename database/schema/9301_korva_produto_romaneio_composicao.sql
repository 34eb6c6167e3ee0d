-- 1: the product is shipped as a composition on the loading list, so its
-- boxes move between orders item by item.
ALTER TABLE KORVA_VEN.PRODUTO ADD ROMANEIO_COMPOSICAO NUMBER(1) DEFAULT 0;
