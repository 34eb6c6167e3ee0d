-- Stand-ins for objects that the payable-title branch owns (currency indexes
-- and their rates, title species, clients, accounting parameters, the
-- companies a user may see), with the columns the receivable screens need.
-- Removed when that branch is merged.

-- Accounting parameters: how many days back a manual title's emission may lie (0 = no window).
CREATE TABLE KORVA_FIS.PARAMETRO_CONTABIL (
    CODIGO_EMPRESA               NUMBER(5) PRIMARY KEY REFERENCES KORVA_FIS.EMPRESA (CODIGO_EMPRESA),
    DIAS_EMISSAO_TITULO_AVULSO   NUMBER(5) DEFAULT 0
);

-- Currency indexes and their daily rates.
CREATE TABLE KORVA_FIN.INDICE (
    CODIGO_INDICE  NUMBER(5) PRIMARY KEY,
    DESCRICAO      VARCHAR2(60) NOT NULL,
    MASCARA        VARCHAR2(30),
    CIFRA          VARCHAR2(5)
);

CREATE TABLE KORVA_FIN.VALOR_INDICE (
    CODIGO_INDICE  NUMBER(5) NOT NULL REFERENCES KORVA_FIN.INDICE (CODIGO_INDICE),
    DATA           DATE NOT NULL,
    VALOR          NUMBER(18,8) NOT NULL,
    PRIMARY KEY (CODIGO_INDICE, DATA)
);

ALTER TABLE KORVA_FIS.EMPRESA ADD CODIGO_INDICE NUMBER(5);

CREATE TABLE KORVA_FIN.ESPECIE_TITULO (
    SEQUENCIAL_ESPECIE_TITULO  NUMBER(10) PRIMARY KEY,
    CODIGO_ESPECIE             VARCHAR2(5) NOT NULL UNIQUE,
    DESCRICAO                  VARCHAR2(60) NOT NULL
);
CREATE SEQUENCE KORVA_FIN.SQ_ESPECIE_TITULO START WITH 100;

CREATE TABLE KORVA_FIN.CLIENTE (
    CODIGO_CLIENTE  NUMBER(10) PRIMARY KEY,
    RAZAO_SOCIAL    VARCHAR2(100) NOT NULL,
    NOME_FANTAZIA   VARCHAR2(60),
    CGC             VARCHAR2(14),
    CEP             VARCHAR2(8),
    ID_ENTIDADE     NUMBER(10) REFERENCES KORVA_VEN.ENTIDADE (ID_ENTIDADE)
);

-- Companies a user may see; a user without rows sees every company.
CREATE TABLE KORVA.EMPRESA_USUARIO (
    USUARIO         VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA  NUMBER(5) NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);
