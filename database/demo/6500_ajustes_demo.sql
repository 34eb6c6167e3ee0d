-- Demo adjustments that need rows of several earlier scripts.

-- The demo operator may delete the occurrences of a payable title (its
-- employee row comes with the order statement's demo).
UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 1 WHERE USERNAME = 'KORVA';

-- The demo's bank movements carry keys of their own (up to 29002); movements
-- the users write take their keys from the sequence, past those.
ALTER SEQUENCE KORVA_FIN.SQ_MOVIMENTO_BANCARIO RESTART START WITH 30000;
