-- The electronic invoice of an output invoice: its number and situation
-- ('A' authorised). A slip of a title is shown only for an authorised one.
CREATE TABLE IF NOT EXISTS KORVA_NFE.NOTA_FISCAL (
    ID_NOTA_FISCAL         NUMBER(10) PRIMARY KEY,
    SEQUENCIAL_NOTA_SAIDA  NUMBER(10),
    NUMERO_DOCUMENTO       NUMBER(10),
    SITUACAO               VARCHAR2(1)
);
CREATE INDEX KORVA_NFE.IX_NOTA_FISCAL_SAIDA ON KORVA_NFE.NOTA_FISCAL (SEQUENCIAL_NOTA_SAIDA);
CREATE SEQUENCE KORVA_NFE.SQ_NOTA_FISCAL;
