-- Owner KORVA_FIS: companies and the accounting inconsistencies.

CREATE TABLE KORVA_FIS.EMPRESA (
    CODIGO_EMPRESA   NUMBER(5) PRIMARY KEY,
    RAZAO_SOCIAL     VARCHAR2(100) NOT NULL,
    NOME_FANTASIA    VARCHAR2(60),
    CNPJ             VARCHAR2(14),
    INSCRICAO_ESTADUAL VARCHAR2(20),
    ENDERECO         VARCHAR2(100),
    BAIRRO           VARCHAR2(60),
    CIDADE           VARCHAR2(60),
    UF               VARCHAR2(2),
    CEP              VARCHAR2(8),
    TELEFONE         VARCHAR2(20),
    RAMO_ATIVIDADE   VARCHAR2(60),
    LOGOTIPO         BLOB
);

-- What a failed posting could not post, as the posting routines leave it for
-- this session, and what the inconsistency screen lists: both private to the connection.
CREATE GLOBAL TEMPORARY TABLE KORVA_FIS.INCONSISTENCIA_PENDENTE (
    CODIGO_EMPRESA  NUMBER(5),
    DATA            DATE,
    CHAVE           VARCHAR2(100),
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(60),
    DESCRICAO_ERRO  VARCHAR2(4000)
) ON COMMIT PRESERVE ROWS;

CREATE GLOBAL TEMPORARY TABLE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA  NUMBER(5),
    DATA            DATE,
    CHAVE           VARCHAR2(100),
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(60),
    DESCRICAO_ERRO  VARCHAR2(4000)
) ON COMMIT PRESERVE ROWS;
