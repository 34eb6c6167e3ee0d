-- Pre-printed slips and duplicates on dot-matrix printers, and the slips of
-- accounts printed through the CobreBemX component.

-- The title's printed state: SITUACAO 'I' once its pre-printed slip was
-- printed (with its slip number in NUMERO_TITULO_BANCO); SITUACAO_DUPLICATA
-- 'G' while its duplicate is generated and not printed, 'I' once printed.
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD SITUACAO VARCHAR2(1);
ALTER TABLE KORVA_FIN.TITULO_RECEBER ADD SITUACAO_DUPLICATA VARCHAR2(1);

-- A bank's own receipt layout for the CobreBemX component (HTML).
ALTER TABLE KORVA_FIN.BANCO ADD HTML_BOLETO_COBREBEMX CLOB;

-- The payer's state registration (duplicates) and the collection species'
-- observation printed on pre-printed slips.
ALTER TABLE KORVA_FIN.CLIENTE ADD INSCRICAO_ESTADUAL VARCHAR2(20);
ALTER TABLE KORVA_FIN.ESPECIE_COBRANCA ADD OBSERVACAO VARCHAR2(200);

-- Rural properties of cooperative members; a point-of-sale sale names the
-- property it was made for, and a title the sale it came from.
CREATE TABLE KORVA_COOP.PROPRIEDADE_RURAL (
    ID_PROPRIEDADE_RURAL  NUMBER(10) PRIMARY KEY,
    CODIGO_CLIENTE        NUMBER(10),
    NOME                  VARCHAR2(100),
    INSCRICAO_PRODUTOR    VARCHAR2(20),
    ENDERECO              VARCHAR2(100),
    CIDADE                VARCHAR2(60),
    CEP                   VARCHAR2(8),
    UF                    VARCHAR2(2)
);
CREATE SEQUENCE KORVA_COOP.SQ_PROPRIEDADE_RURAL START WITH 1000;

CREATE TABLE KORVA_FIN.VENDA_PDV (
    ID_VENDA_PDV          NUMBER(10) PRIMARY KEY,
    CODIGO_EMPRESA        NUMBER(5),
    CODIGO_CLIENTE        NUMBER(10),
    ID_PROPRIEDADE_RURAL  NUMBER(10) REFERENCES KORVA_COOP.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL),
    DATA_VENDA            DATE,
    VALOR                 NUMBER(15,2) DEFAULT 0
);
CREATE SEQUENCE KORVA_FIN.SQ_VENDA_PDV START WITH 1000;

ALTER TABLE KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER ADD ID_VENDA_PDV NUMBER(10);

-- Whether duplicates print the original due date ('O') or the current one.
ALTER TABLE KORVA.CONFIG_KORVA ADD IMPRESSAO_VENCIMENTO_FAT VARCHAR2(1);
