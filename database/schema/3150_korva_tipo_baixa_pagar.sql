-- Settlement types that settle payable titles (the receipts count only their
-- payments).
ALTER TABLE KORVA_FIN.TIPO_BAIXA ADD PAGAR NUMBER(1) DEFAULT 0;
