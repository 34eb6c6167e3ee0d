// INSERT ... VALUES texts that differ only in their literals (and blanks and
// comments) share one prepared statement: each row must hold its own values,
// converted as the column's type wants, and fail as the text alone would.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/tests/Erros.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

std::string One(Connection& c, const std::string& sql) {
    auto st = c.Prepare(sql);
    return st->Step() ? st->Column(0).AsString() : "<none>";
}

using engine_testing::ErrorOf;

TEST(InsertShapes, EachTextKeepsItsOwnValues) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(9) PRIMARY KEY, VALOR NUMBER(15,2), NOME VARCHAR2(6), VENC DATE, "
               "GRANDE NUMBER(19))");
    struct Caso {
        const char* insert;
        const char* linha;  // ID's row read back
        const char* erro;   // start of the error, "" when it runs
    } casos[] = {
        {"INSERT INTO KORVA.T (ID, VALOR, NOME) VALUES (1, 2.675, 'AB')", "1|2,68|AB||", ""},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME) VALUES (2, '1234,565', 'it''s')", "2|1234,57|it's||", ""},
        {"-- the same shape, other blanks and a comment\nINSERT INTO KORVA.T (ID, VALOR, NOME)\n  VALUES (3, -7, 'C')",
         "3|-7|C||", ""},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME, VENC) VALUES (4, NULL, 'D', '31/01/2024')", "4||D|31/01/2024|", ""},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME, VENC) VALUES (5, 0.005, 'E', TO_DATE('01/02/2024', 'DD/MM/YYYY'))",
         "5|,01|E|01/02/2024|", ""},
        {"INSERT INTO KORVA.T (ID, GRANDE) VALUES (6, 9007199254740993)", "6||||9007199254740993", ""},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME) VALUES (7, 1, 'LONGO DEMAIS')", "<none>", "ORA-12899"},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME) VALUES (1, 1, 'X')", "1|2,68|AB||", "ORA-00001"},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME) VALUES (8, 12345678901234, 'X')", "<none>", "ORA-01438"},
        {"INSERT INTO KORVA.T (ID, VALOR, NOME) VALUES (9, 'abc', 'X')", "<none>", "ORA-01722"},
    };
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez == 0 ? "first time" : "again, from the statements kept");
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.insert);
            const std::string erro = ErrorOf([&] { c->Execute(caso.insert); });
            EXPECT_EQ(erro.substr(0, std::string(caso.erro).size()), caso.erro) << erro;
            const std::string id = std::string(caso.insert).substr(std::string(caso.insert).find("VALUES (") + 8);
            EXPECT_EQ(One(*c, "SELECT ID || '|' || VALOR || '|' || NOME || '|' || TO_CHAR(VENC, 'DD/MM/YYYY') || '|' || "
                              "GRANDE FROM KORVA.T WHERE ID = " + id.substr(0, id.find(','))),
                      caso.linha);
        }
        c->Execute("DELETE FROM KORVA.T");
    }
}

// A new table's conversions are made with its first write: the shared
// statement of a table written for the first time converts too.
TEST(InsertShapes, TheFirstWriteIntoATableConverts) {
    auto c = Connection::Open(":memory:");
    for (const char* t : {"KORVA.A", "KORVA.B"})
        c->Execute(std::string("CREATE TABLE ") + t + " (ID NUMBER(9), VALOR NUMBER(15,2))");
    c->Execute("INSERT INTO KORVA.A (ID, VALOR) VALUES (1, '1,005')");
    c->Execute("INSERT INTO KORVA.B (ID, VALOR) VALUES (1, '2,345')");
    c->Execute("INSERT INTO KORVA.A (ID, VALOR) VALUES (2, '3,335')");
    EXPECT_EQ(One(*c, "SELECT SUM(VALOR) FROM KORVA.A"), "4,35");
    EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.B"), "2,35");
    // a table changed under a kept statement: the statement is made again
    c->Execute("ALTER TABLE KORVA.A ADD NOME VARCHAR2(2)");
    c->Execute("INSERT INTO KORVA.A (ID, VALOR) VALUES (3, '4,445')");
    EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.A WHERE ID = 3"), "4,45");
    EXPECT_EQ(ErrorOf([&] { c->Execute("INSERT INTO KORVA.A (ID, NOME) VALUES (4, 'ABC')"); }).substr(0, 9), "ORA-12899");
}

}  // namespace
