-- The receipt layout of settlements ('LAYOUT_A' when empty).
ALTER TABLE KORVA.CONFIG_KORVA ADD LAYOUT_RECIBO VARCHAR2(20);

-- A transfer between two current accounts (the cashier's automatic
-- transfer): the debit and the credit movement it made.
CREATE TABLE KORVA_FIN.TRANSFERENCIA_BANCARIA (
    ID_TRANSFERENCIA_BANCARIA   NUMBER(10) PRIMARY KEY,
    SEQ_CONTA_ORIGEM            NUMBER(10) NOT NULL,
    SEQ_CONTA_DESTINO           NUMBER(10) NOT NULL,
    CODIGO_HISTORICO_BANCARIO   NUMBER(5),
    DOCUMENTO                   VARCHAR2(20),
    COMPLEMENTO                 VARCHAR2(40),
    VALOR                       NUMBER(15,2) DEFAULT 0,
    DATA                        DATE,
    USUARIO                     VARCHAR2(30),
    SEQ_MOVIMENTO_ORIGEM        NUMBER(10),
    SEQ_MOVIMENTO_DESTINO       NUMBER(10)
);
CREATE SEQUENCE KORVA_FIN.SQ_TRANSFERENCIA_BANCARIA START WITH 1000;
CREATE INDEX KORVA_FIN.IX_TRANSFERENCIA_BANCARIA ON KORVA_FIN.TRANSFERENCIA_BANCARIA (SEQ_CONTA_ORIGEM, DATA);

-- The stored credential of a database user: a random salt and the
-- PBKDF2-HMAC-SHA256 hash of the password (hexadecimal), never the password.
CREATE TABLE KORVA.USUARIO_SENHA (
    USUARIO     VARCHAR2(30) PRIMARY KEY,
    SALT        VARCHAR2(64) NOT NULL,
    HASH        VARCHAR2(128) NOT NULL,
    ITERACOES   NUMBER(10) NOT NULL
);
