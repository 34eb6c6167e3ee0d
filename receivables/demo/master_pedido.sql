-- The MASTER database's order that takes a box of the returned order 40901:
-- order 87501 of the same client and company, one item of the same product
-- (20,4 kg, one box), taken three days before the demo's day, still open.
-- Written over the link, so the order exists in MASTER and not in the
-- workstation's own database.
INSERT INTO KORVA_VEN.PEDIDO@MASTER (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, DATA_PEDIDO,
    CODIGO_REPRESENTANTE, SEQUENCIAL_CATEGORIA_PEDIDO, SITUACAO)
VALUES (87501, 1, 87501, 4, TRUNC(SYSDATE) - 3, 7, 1, 'A');
INSERT INTO KORVA_VEN.ITEM_PEDIDO@MASTER (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)
VALUES (87501, 87501, 5101, 1, 20.4);
