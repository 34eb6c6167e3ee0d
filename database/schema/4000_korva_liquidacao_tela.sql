-- What the settlement screen reads besides the settlement transaction: who
-- may change the base date, the agreements of the point-of-sale side with
-- their agents, the company's country, the ledger accounts' state and finance
-- visibility, the load list's closing date and the payables-offset type.

-- 1: the user may change the settlement screen's base date.
ALTER TABLE KORVA_RH.FUNCIONARIO ADD ALTERAR_DATA_BASE_LIQUIDACAO NUMBER(1) DEFAULT 0;

-- Agreements (convênios) of the point-of-sale side: per company parameters,
-- and each agreement's agent entity; a title may name its agreement.
CREATE TABLE KORVA_PDV.PARAMETRO_EMPRESA (
    CODIGO_EMPRESA  NUMBER(5) PRIMARY KEY REFERENCES KORVA_FIS.EMPRESA (CODIGO_EMPRESA),
    DIA_FECHAMENTO  NUMBER(2) DEFAULT 1
);
CREATE TABLE KORVA_PDV.CONVENIO (
    ID_CONVENIO          NUMBER(10) PRIMARY KEY,
    DESCRICAO            VARCHAR2(100) NOT NULL,
    ID_ENTIDADE_AGENTE   NUMBER(10) NOT NULL REFERENCES KORVA_VEN.ENTIDADE (ID_ENTIDADE)
);
CREATE SEQUENCE KORVA_PDV.SQ_CONVENIO START WITH 1000;
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD ID_CONVENIO NUMBER(10);

-- The addition and discount a title's last receipt carried.
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD ACRESCIMO1 NUMBER(15,2) DEFAULT 0;
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD DESCONTO1 NUMBER(15,2) DEFAULT 0;

-- The country of a company.
ALTER TABLE KORVA_FIS.EMPRESA ADD ID_PAIS NUMBER(10);

-- Ledger accounts: inactive ones and those the finance screens may not offer.
ALTER TABLE KORVA_FIS.CONTA_CONTABIL ADD ATIVA NUMBER(1) DEFAULT 1;
ALTER TABLE KORVA_FIS.CONTA_CONTABIL ADD VISIVEL_FINANCEIRO NUMBER(1) DEFAULT 1;
UPDATE KORVA_FIS.CONTA_CONTABIL SET ATIVA = 1 WHERE ATIVA IS NULL;
UPDATE KORVA_FIS.CONTA_CONTABIL SET VISIVEL_FINANCEIRO = 1 WHERE VISIVEL_FINANCEIRO IS NULL;

-- The closing of a load list's trip (its settlement date), one row per
-- closed load list; the load lists themselves come in a later script.
CREATE TABLE KORVA_VEN.ROMANEIO_FECHAMENTO (
    SEQUENCIAL_ROMANEIO  NUMBER(10) PRIMARY KEY,
    DATA_BAIXA           DATE NOT NULL
);

-- The settlement type that offsets a client's payables.
ALTER TABLE KORVA_VEN.PARAMETROS ADD TIPO_BAIXA_COMPEN_DEV_RECEBER NUMBER(5);

-- The currency an account holds (empty: the national one).
ALTER TABLE KORVA_FIN.CONTA_CORRENTE ADD CODIGO_INDICE NUMBER(5);

-- 1: settlement documents are authenticated on the cash-register printer.
ALTER TABLE KORVA.CONFIG_KORVA ADD AUTENTICA_DOCUMENTO_LIQUIDACAO NUMBER(1) DEFAULT 0;

-- A representative's trade name.
ALTER TABLE KORVA_FIN.REPRESENTANTE ADD NOME_FANTASIA VARCHAR2(60);
