-- Batch cheque printing on continuous forms: the batch of one workstation's
-- screen and what the receipts read of a cheque.

-- Whether the cheque's payee gets a receipt.
ALTER TABLE KORVA_FIN.MOVIMENTO_BANCARIO ADD IMPRIME_RECIBO NUMBER(1) DEFAULT 0;

-- The cheques of the screen's batch: private to the connection, so two
-- screens of one database user keep their own batch and no DDL runs while
-- the screen is open. Filled when the screen opens, emptied when it closes.
CREATE GLOBAL TEMPORARY TABLE WORK_CHEQUE (
    DOCUMENTO                      VARCHAR2(10) NOT NULL,
    NOMINAL                        VARCHAR2(40),
    VALOR                          NUMBER(12,2) NOT NULL,
    IMPRIME                        NUMBER(1),
    RECIBO                         NUMBER(1),
    SEQUENCIAL_MOVIMENTO_BANCARIO  NUMBER NOT NULL,
    SEQUENCIAL_CONTA_CORRENTE      NUMBER NOT NULL,
    DATA                           DATE
) ON COMMIT PRESERVE ROWS;
CREATE INDEX AK_WORK_CHEQUE_DOCUMENTO ON WORK_CHEQUE (DOCUMENTO);
