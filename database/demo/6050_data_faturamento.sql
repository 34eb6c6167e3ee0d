-- Company 2 bills on a date of its own; company 6 has none set.
UPDATE KORVA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('15/12/2026', 'DD/MM/YYYY') WHERE CODIGO_EMPRESA = 2;
