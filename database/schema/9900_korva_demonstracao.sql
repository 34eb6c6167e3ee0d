-- The day a demo database's rows are laid around: the demo scripts write
-- their dates for one day and the load moves them, by whole weeks, to the
-- week it runs in. Scripted walks of the demo take their "today" from here.
CREATE TABLE KORVA.DEMONSTRACAO (
    DATA_DEMONSTRACAO DATE NOT NULL,
    DESLOCAMENTO_DIAS NUMBER(7) DEFAULT 0 NOT NULL
);
