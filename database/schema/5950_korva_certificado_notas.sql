-- What the per-invoice certificates and the guides read besides the load:
-- the fleet's vehicles (the load names its vehicle; the forms print the
-- vehicle's description with the plate) and the product's own inspection
-- number, printed on the guides in place of the plant's.

-- A vehicle of the fleet. The description can be long: the forms cut it.
CREATE TABLE KORVA_FRO.VEICULO (
    CODIGO_VEICULO  NUMBER(10) PRIMARY KEY,
    DESCRICAO       VARCHAR2(200) NOT NULL,
    PLACA           VARCHAR2(10),
    ATIVO           NUMBER(1) DEFAULT 1
);

ALTER TABLE KORVA_VEN.ROMANEIO ADD CODIGO_VEICULO NUMBER(10);
ALTER TABLE KORVA_VEN.PRODUTO ADD SIF NUMBER(6);
