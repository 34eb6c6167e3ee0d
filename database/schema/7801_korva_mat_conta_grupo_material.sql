-- The accounting account a stock requisition of a material is charged to
-- under the unified chart of accounts: the material group's own account, or
-- (configuration UTILIZA_GRUPO_CONTAS = 1) the group's account for the
-- requisition's company, for a company it is a branch of, or for every
-- company (CODIGO_EMPRESA empty).
ALTER TABLE KORVA.CONFIG_KORVA ADD UTILIZA_GRUPO_CONTAS NUMBER(1) DEFAULT 0;
ALTER TABLE KORVA_MAT.GRUPO ADD CODIGO_CONTA_CONTABIL NUMBER(10);
CREATE TABLE KORVA_MAT.GRUPO_CONTA_CONTABIL (
    ID_GRUPO_CONTA_CONTABIL  NUMBER(10) PRIMARY KEY,
    CODIGO_FAMILIA           NUMBER(5) NOT NULL,
    CODIGO_GRUPO             NUMBER(5) NOT NULL,
    CODIGO_EMPRESA           NUMBER(5),
    CODIGO_CONTA_CONTABIL    NUMBER(10) NOT NULL
);
