-- The day the demo's rows above are written for: a Friday, with titles late
-- by days, due early next week and next month. Loading the demo moves this
-- day and every date of the demo to the same weekday of the week it runs in.
INSERT INTO KORVA.DEMONSTRACAO (DATA_DEMONSTRACAO, DESLOCAMENTO_DIAS) VALUES (TO_DATE('18/12/2026', 'DD/MM/YYYY'), 0);
