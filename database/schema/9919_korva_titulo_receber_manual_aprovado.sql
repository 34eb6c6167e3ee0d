-- A hand-typed receivable title of a company that approves none is approved
-- as it is saved. Titles saved before that were left pending, with nobody to
-- send them on and no way to settle them: they count as approved when saved,
-- by who saved them.
UPDATE KORVA_FIN.TITULO_RECEBER T
   SET SITUACAO_APROVACAO = 'A',
       USUARIO_APROVACAO = T.USUARIO_CRIACAO,
       DATA_APROVACAO = T.DATA_CRIACAO
 WHERE T.MANUAL = 1
   AND T.SITUACAO_APROVACAO = 'P'
   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PARAMETROS P
                    WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA
                      AND P.OBRIG_APROV_RECEBER_MANUAIS = 1);
