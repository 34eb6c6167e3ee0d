-- The own cheques a payment is split into: one row per cheque, private to the
-- workstation's connection, numbered 1 .. quantity (the first carries the
-- remainder and the highest document number).
CREATE GLOBAL TEMPORARY TABLE KORVA_FIN.TEMP_PAG_CHEQUES (
    ID_TEMP_PAG_CHEQUES  NUMBER(5) NOT NULL,
    VALOR                NUMBER(15,2) DEFAULT 0,
    DOCUMENTO            VARCHAR2(20),
    NOMINAL              VARCHAR2(100),
    DATA_VENCIMENTO      DATE
) ON COMMIT PRESERVE ROWS;

