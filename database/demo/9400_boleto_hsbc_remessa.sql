-- Demo: the HSBC slip of the HSBC remittance batch (item 72063, a slip of
-- the bank paid through its own batch, wallet CSB) carries an HSBC bar code.
-- The code first shipped was an Itaú one under bank 399, so the batch's
-- segment J, which writes the bank of the row with the code's digit, factor
-- and free field, held a bar code whose general digit did not hold. Free
-- field of a registered HSBC slip: our number 0012345678 with its digit
-- (modulo 11, weights 2 to 7), the payee's agency 0912 and account 99887-76,
-- "001"; due 21/12/2026 (factor 1667), R$ 250,00. The digits were checked
-- with the system's own routines. Only a row that still holds the code
-- first shipped is changed.
UPDATE KORVA_FIN.TITULO_PAGAR_MODALIDADE
   SET CODIGO_BARRA_BOLETO = '39994166700000250000012345678509129988776001',
       LINHA_DIGITAVEL_BOLETO = '39990012374567850912199887760017416670000025000',
       DIGITO_CODIGO_BARRA = '4', FATOR_VENCIMENTO = '1667',
       CAMPO_LIVRE = '0012345678509129988776001'
 WHERE ID_TITULO_PAGAR_MODALIDADE = 72063
   AND CODIGO_BANCO_FORNECEDOR = 399
   AND CODIGO_BARRA_BOLETO = '34191166700000250001234567890123456789012345';
