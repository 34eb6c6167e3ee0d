-- The billing date a company's invoices take (the guides and certificates
-- print it as their issue date when none is typed). Null: none set.
ALTER TABLE KORVA_VEN.PARAMETROS ADD DATA_FATURAMENTO DATE;
