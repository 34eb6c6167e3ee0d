-- The sales representative register that the export order reads (the agent
-- and its commission type), until the finance register that owns it lands:
-- created here only when no earlier script has created it.

CREATE TABLE IF NOT EXISTS KORVA_FIN.REPRESENTANTE (
    CODIGO_REPRESENTANTE  NUMBER(10) PRIMARY KEY,
    ID_ENTIDADE           NUMBER(10),
    RAZAO_SOCIAL          VARCHAR2(100) NOT NULL,
    ID_TIPO_COMISSAO      NUMBER(10)
);
