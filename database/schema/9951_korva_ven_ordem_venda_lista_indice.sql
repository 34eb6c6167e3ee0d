-- The export order list shows a company's orders of a category, newest key
-- first: with the key in the company and category index, its first rows come
-- in that order from the index, where every order of the company was read
-- and sorted before the first. It replaces the index of company and category.
DROP INDEX KORVA_VEN.IX_OV_EMPRESA;
CREATE INDEX KORVA_VEN.IX_OV_EMPRESA_LISTA ON KORVA_VEN.ORDEM_VENDA (CODIGO_EMPRESA, CATEGORIA, ID_ORDEM_VENDA);
