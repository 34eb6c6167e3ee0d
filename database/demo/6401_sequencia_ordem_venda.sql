-- The demo's export and sales orders carry keys of their own (up to 5701);
-- orders the users create take their keys from the sequence, past those.
ALTER SEQUENCE KORVA_VEN.SQ_ORDEM_VENDA RESTART START WITH 10000;
