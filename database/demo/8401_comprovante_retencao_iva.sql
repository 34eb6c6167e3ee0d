-- Demo of the IVA withholding receipt (it shows only where CODIGO_PAIS_EMPRESA
-- is 5860): company 1 withholds 30 % of the IVA at both rates and prints its
-- receipts with layout 8401, an 18 x 18 cm template over the receipt's print
-- query; title NF-84201 of supplier 6403 carries 100,00 of withholding on
-- 300,00 of IVA at 10 % and 33,33 at 5 %.
INSERT INTO KORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT)
VALUES (8401, 'Comprobante de Retención IVA',
'<report pipeline="RBpp_Imprime_Comprovante_Retencao" paper="Custom" paperWidth="180" paperLength="180" marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
  <detail height="150">
    <label left="0" top="0" width="160" height="8" caption="COMPROBANTE DE RETENCIÓN IVA" bold="true" fontSize="12"/>
    <label left="0" top="12" width="30" height="6" caption="Número:"/>
    <field field="NUMERO_COMPROVANTE_RETENCAO" left="32" top="12" width="60" height="6"/>
    <label left="95" top="12" width="20" height="6" caption="Fecha:"/>
    <field field="DATA_COMPROVANTE" left="115" top="12" width="45" height="6" format="dd/mm/yyyy"/>
    <label left="0" top="20" width="30" height="6" caption="Proveedor:"/>
    <field field="RAZAO_SOCIAL" left="32" top="20" width="128" height="6"/>
    <label left="0" top="28" width="30" height="6" caption="RUC:"/>
    <field field="CGC" left="32" top="28" width="60" height="6"/>
    <label left="0" top="36" width="30" height="6" caption="Facturas:"/>
    <memo field="NUMERO_TITULOS" left="32" top="36" width="128" height="12" wordWrap="true"/>
    <label left="0" top="52" width="60" height="6" caption="Retención IVA 5 %:"/>
    <field field="VALOR_RETENCAO5" left="100" top="52" width="60" height="6" format="#,##0.00" align="right"/>
    <label left="0" top="60" width="60" height="6" caption="Retención IVA 10 %:"/>
    <field field="VALOR_RETENCAO10" left="100" top="60" width="60" height="6" format="#,##0.00" align="right"/>
    <label left="0" top="68" width="60" height="6" caption="Total retenido:" bold="true"/>
    <field field="CIFRA" left="80" top="68" width="18" height="6"/>
    <field field="VALOR_TOTAL_RETENCAO" left="100" top="68" width="60" height="6" format="#,##0.00" align="right" bold="true"/>
    <memo field="VALOR_TOTAL_EXTENSO" left="0" top="78" width="160" height="12" wordWrap="true"/>
  </detail>
</report>');
INSERT INTO KORVA_FIS.PARAMETRO_RETENCAO_IVA (CODIGO_EMPRESA, ID_LAYOUT_COMPROVANTE_RETENCAO, RETENCAO_ALIQUOTA_5,
    RETENCAO_ALIQUOTA_10)
VALUES (1, 8401, 30, 30);

INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,
    NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, ORIGEM,
    SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, DATA_APROVACAO_PAGTO, VALOR_RETENCAO, VALOR_IVA_5, VALOR_IVA_10)
VALUES (84201, 1, 1, 6403, 'NF-84201', 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('10/01/2027', 'DD/MM/YYYY'),
    TO_DATE('10/01/2027', 'DD/MM/YYYY'), 3300, 'M', 'A', 1, 'KORVA', TO_DATE('02/12/2026', 'DD/MM/YYYY'), 100, 33.33, 300);
