-- The countries of entities, which the export order print shows for the
-- parties (the company's country comes with the settlement tables).
ALTER TABLE KORVA_VEN.ENTIDADE ADD ID_PAIS NUMBER(10);
-- The order print's layout: 'A' A4 with the trader block, anything else Letter.
ALTER TABLE KORVA.CONFIG_KORVA ADD LAYOUT_ORDEM_VENDA VARCHAR2(1);
