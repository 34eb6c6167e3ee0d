// Documented Oracle behaviour, one table per subject: the SQL text and the
// result Oracle gives.
#include <gtest/gtest.h>

#include <random>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

std::string Text(const rtl::Variant& v) { return v.IsNull() ? "<null>" : v.AsString(); }

std::string One(Connection& c, const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    if (!st->Step()) return "<no row>";
    return Text(st->Column(0));
}

// The error's text, or "" when the statement runs.
std::string ErrorOf(Connection& c, const std::string& sql) {
    try {
        c.Execute(sql);
    } catch (const rtl::EDatabaseError& e) {
        return e.what();
    }
    return "";
}

struct SqlCase {
    const char* sql;
    const char* expected;  // Oracle's result as text ("<null>", "<no row>"), or the start of the error
};

void RunCases(Connection& c, const std::vector<SqlCase>& cases) {
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        std::string got;
        try {
            got = One(c, row.sql);
        } catch (const rtl::EDatabaseError& e) {
            got = e.what();
        }
        if (std::string(row.expected).rfind("ORA-", 0) == 0) EXPECT_EQ(got.substr(0, 9), std::string(row.expected).substr(0, 9)) << got;
        else EXPECT_EQ(got, row.expected);
    }
}

std::unique_ptr<Connection> Money() {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.M (ID NUMBER(5) PRIMARY KEY, VALOR NUMBER(15,2), INTEIRO NUMBER(5), "
               "PEQUENO NUMBER(5,2), LIVRE NUMBER, NOME VARCHAR2(5))");
    return c;
}

TEST(OracleMoney, ValuesWrittenKeepTheColumnsScale) {
    auto c = Money();
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (1, 2.675)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (2, 1.005)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (3, 0.125)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR, INTEIRO) VALUES (4, -2.675, 2.5)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR, LIVRE) VALUES (5, 10 / 3, 0.1 + 0.2)");
    c->Execute("UPDATE KORVA.M SET PEQUENO = :v WHERE ID = 1", {rtl::Variant(1.235)});
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (6, :v)", {rtl::Variant(std::string("1234,565"))});
    RunCases(*c, {
        {"SELECT VALOR FROM KORVA.M WHERE ID = 1", "2,68"},
        {"SELECT VALOR FROM KORVA.M WHERE ID = 2", "1,01"},
        {"SELECT VALOR FROM KORVA.M WHERE ID = 3", "0,13"},
        {"SELECT VALOR FROM KORVA.M WHERE ID = 4", "-2,68"},
        {"SELECT INTEIRO FROM KORVA.M WHERE ID = 4", "3"},
        {"SELECT VALOR * 3 FROM KORVA.M WHERE ID = 5", "9,99"},
        {"SELECT CASE WHEN LIVRE = 0.3 THEN 'T' ELSE 'F' END FROM KORVA.M WHERE ID = 5", "T"},
        {"SELECT PEQUENO FROM KORVA.M WHERE ID = 1", "1,24"},
        {"SELECT VALOR FROM KORVA.M WHERE ID = 6", "1234,57"},
        {"SELECT SUM(VALOR) FROM KORVA.M WHERE ID IN (1, 2, 3)", "3,82"},
        {"SELECT CASE WHEN SUM(VALOR) = 3.82 THEN 'T' ELSE 'F' END FROM KORVA.M WHERE ID IN (1, 2, 3)", "T"},
        {"SELECT AVG(VALOR) FROM KORVA.M WHERE ID IN (1, 3)", "1,405"},
    });
}

TEST(OracleMoney, ValuesPastTheColumnAreRefused) {
    auto c = Money();
    const SqlCase cases[] = {
        {"INSERT INTO KORVA.M (ID, INTEIRO) VALUES (1, 123456)", "ORA-01438"},
        {"INSERT INTO KORVA.M (ID, PEQUENO) VALUES (2, 999.999)", "ORA-01438"},
        {"INSERT INTO KORVA.M (ID, PEQUENO) VALUES (3, -1000)", "ORA-01438"},
        {"INSERT INTO KORVA.M (ID, NOME) VALUES (4, 'ABCDEF')", "ORA-12899: value too large for column \"KORVA\".\"M\".\"NOME\" (actual: 6, maximum: 5)"},
        {"INSERT INTO KORVA.M (ID, NOME) VALUES (5, 'AÇÃOS')", ""},
        {"INSERT INTO KORVA.M (ID, PEQUENO) VALUES (6, 999.99)", ""},
        {"UPDATE KORVA.M SET NOME = 'ABCDEFG' WHERE ID = 5", "ORA-12899"},
        {"UPDATE KORVA.M SET PEQUENO = PEQUENO * 10 WHERE ID = 6", "ORA-01438"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        const std::string err = ErrorOf(*c, row.sql);
        if (*row.expected == '\0') EXPECT_EQ(err, "");
        else EXPECT_EQ(err.substr(0, std::string(row.expected).size()), row.expected) << err;
    }
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.M"), "2") << "a refused row is not written";
    EXPECT_EQ(One(*c, "SELECT PEQUENO FROM KORVA.M WHERE ID = 6"), "999,99");
}

TEST(OracleMoney, InstalmentsAddUpToTheirTotal) {
    auto c = Money();
    std::mt19937 gen(21);
    std::uniform_int_distribution<int> cents(1, 9'999'999), parts(2, 12);
    int id = 0;
    for (int split = 0; split < 200; ++split) {
        const int totalCents = cents(gen), n = parts(gen);
        const double total = totalCents / 100.0;
        // each instalment rounded, the last one takes the difference, as the screens split a title
        c->StartTransaction();
        double given = 0;
        for (int k = 0; k < n; ++k) {
            const double part = k + 1 < n ? static_cast<int>(totalCents / n) / 100.0 : total - given;
            given += part;
            c->Execute("INSERT INTO KORVA.M (ID, VALOR, INTEIRO) VALUES (:1, :2, :3)", {++id, part, split});
        }
        c->Commit();
        SCOPED_TRACE(split);
        EXPECT_EQ(One(*c, "SELECT CASE WHEN SUM(VALOR) = :t THEN 'T' ELSE 'F' END FROM KORVA.M WHERE INTEIRO = :s",
                      {total, split}),
                  "T");
    }
}

}  // namespace

namespace {

std::unique_ptr<Connection> Five() {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, GRUPO NUMBER(5), NOME VARCHAR2(20))");
    for (int i = 1; i <= 5; ++i)
        c->Execute("INSERT INTO KORVA.T (ID, GRUPO, NOME) VALUES (:1, :2, :3)", {i, i % 2, "n" + std::to_string(i)});
    return c;
}

TEST(OracleRownum, LimitsTheRowsOfItsOwnBlock) {
    auto c = Five();
    RunCases(*c, {
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM = 1", "1"},
        {"SELECT COUNT(*) FROM KORVA.T T WHERE T.GRUPO = 1 AND ROWNUM = 1", "1"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ID > 10 AND ROWNUM = 1", "0"},
        {"SELECT SUM(ID) FROM (SELECT ID FROM KORVA.T ORDER BY ID) WHERE ROWNUM <= 2", "3"},
        {"SELECT COUNT(DISTINCT GRUPO) FROM KORVA.T WHERE ROWNUM <= 1", "1"},
        {"SELECT COUNT(*) FROM (SELECT DISTINCT GRUPO FROM KORVA.T WHERE ROWNUM <= 1)", "1"},
        {"SELECT COUNT(*) FROM (SELECT GRUPO FROM KORVA.T WHERE ROWNUM < 3 GROUP BY GRUPO)", "2"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM KORVA.T WHERE ROWNUM = 1 UNION ALL SELECT ID FROM KORVA.T WHERE ID = 5)", "2"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM KORVA.T WHERE ID = 5 UNION ALL SELECT ID FROM KORVA.T WHERE ROWNUM <= 2)", "3"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE (ROWNUM <= 3)", "3"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE GRUPO = 1 AND (ROWNUM <= 2 AND ID > 0)", "2"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM > 1", "0"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM >= 1", "5"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM = 2", "0"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE 2 >= ROWNUM", "2"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM >= 1 AND ROWNUM < 4", "3"},
        {"SELECT MAX(ID) FROM KORVA.T WHERE ID IN (SELECT ID FROM KORVA.T WHERE ROWNUM = 1)", "1"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5", "Unsupported Oracle construct: ROWNUM in an OR condition"},
        {"SELECT COUNT(*) FROM KORVA.T A, KORVA.T B WHERE A.ID = B.ID AND ROWNUM = 1",
         "Unsupported Oracle construct: ROWNUM with an aggregate, GROUP BY or DISTINCT over a join"},
    });
    auto st = c->Prepare("SELECT COUNT(*) FROM KORVA.T WHERE GRUPO = :g AND ROWNUM <= :n");
    ASSERT_EQ(st->ParamNames(), (std::vector<std::string>{"G", "N"}));
    st->Bind("G", 1);
    st->Bind("N", 2);
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(0).AsInt64(), 2);
}

}  // namespace

namespace {

TEST(OracleSequences, OneValuePerRow) {
    auto c = Five();
    c->Execute("CREATE SEQUENCE KORVA.SQ_T START WITH 10");
    c->Execute("CREATE TABLE KORVA.S (A NUMBER(9), B NUMBER(9), C NUMBER(9))");
    c->Execute("INSERT INTO KORVA.S (A, B, C) VALUES (KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL)");
    c->Execute("INSERT INTO KORVA.S (A, B, C) SELECT SQ_T.NEXTVAL, SQ_T.CURRVAL, ID FROM KORVA.T WHERE ID <= 2");
    RunCases(*c, {
        {"SELECT A || ',' || B || ',' || C FROM KORVA.S WHERE C = 10", "10,10,10"},
        {"SELECT LISTAGG(A || '=' || B, ' ') FROM (SELECT A, B FROM KORVA.S WHERE C < 10 ORDER BY A)", "11=11 12=12"},
        {"SELECT KORVA.SQ_T.CURRVAL FROM DUAL", "12"},
        {"SELECT KORVA.SQ_T.NEXTVAL - KORVA.SQ_T.NEXTVAL FROM DUAL", "0"},
    });
}

TEST(OracleErrors, RaisedWhereOracleRaises) {
    auto c = Five();
    RunCases(*c, {
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
        {"SELECT ID / (GRUPO - GRUPO) FROM KORVA.T", "ORA-01476"},
        {"SELECT 10 / 4 FROM DUAL", "2,5"},
        {"SELECT 1 / NULL FROM DUAL", "<null>"},
        {"SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", "ORA-01428"},
        {"SELECT INSTR('abc', 'b', 0) FROM DUAL", "0"},
    });
    auto block = c->Prepare("DECLARE v NUMBER; BEGIN v := 1 / :z; EXCEPTION WHEN ZERO_DIVIDE THEN :r := 'zero'; END;");
    block->Bind("Z", 0);
    block->Step();
    EXPECT_EQ(block->OutParam("R").AsString(), "zero");
}

}  // namespace
