-- The demo operator may delete the occurrences of a payable title (its
-- employee row comes with the order statement's demo).
UPDATE KORVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 1 WHERE USERNAME = 'KORVA';
