// Oracle's typing of expressions, one table per subject: the SQL text, the
// binds and the value (or the ORA code) Oracle gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/db/engine/SomenteLeitura.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

// One row of a test table. The binds go by position, first value to index 0, and `expected` holds
// the text that Resultado builds, not the raw value. A case that returns several rows packs them
// all into that one string.
struct Caso {
    const char* sql;
    std::vector<rtl::Variant> binds;
    const char* expected;  // the first column as text ("<null>"), or the start of the error ("ORA-00001")
};

// Runs one statement to its end and folds the outcome into a single string that Confere can
// compare. The first column of every row is joined with commas. A database error from preparing,
// binding or stepping replaces whatever rows were gathered before it, while exceptions of other
// types pass through and fail the test.
std::string Resultado(Connection& c, const Caso& caso) {
    try {
        auto st = c.Prepare(caso.sql);
        for (size_t i = 0; i < caso.binds.size(); ++i) st->Bind(static_cast<int>(i), caso.binds[i]);
        std::string out;
        // Kept apart from `out` because a first row holding an empty text leaves `out` empty too;
        // the flag still tells that row from no row at all.
        bool first = true;
        while (st->Step()) {
            const rtl::Variant v = st->Column(0);
            // The comma is also the decimal sign in number texts, so an expected value has to be
            // read with its SQL: "3,3" for 1.1 * 3 is one row, "3,4" for the GREATEST over IDs 2
            // and 4 is two.
            out += (first ? "" : ",") + (v.IsNull() ? std::string("<null>") : v.AsString());
            first = false;
        }
        // A statement that yields no rows, such as a DELETE that succeeds, ends here as well, so
        // "<no row>" doubles as the sign of success for it.
        return first ? "<no row>" : out;
    } catch (const rtl::EDatabaseError& e) {
        return e.what();
    }
}

// Runs the cases in order on the one connection, so a statement that changes data is seen by the
// cases after it. A mismatch is recorded under its SQL text and the loop goes on.
void Confere(Connection& c, const std::vector<Caso>& casos) {
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        const std::string got = Resultado(c, caso);
        const std::string expected = caso.expected;
        // Errors are compared only as far as the expected text goes: "ORA-01722" checks the code
        // alone, a longer text checks the message too. A result shorter than the expected text is
        // safe for substr from 0 and simply differs. The whole message is printed on failure.
        if (expected.rfind("ORA-", 0) == 0) EXPECT_EQ(got.substr(0, expected.size()), expected) << got;
        else EXPECT_EQ(got, expected);
    }
}

// Builds the table most tests share: IDs 1 to 5, GRUPO 1,0,1,0,1, names n1 to n5, and DATA from 1
// to 5 January 2027 at midnight. Many expected values are worked out from these rows, so changing
// them means reworking the tables below.
std::unique_ptr<Connection> Cinco() {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, GRUPO NUMBER(5), NOME VARCHAR2(20), DATA DATE)");
    // The day is written as '0' followed by `i`, which makes a two-digit day only up to 9.
    for (int i = 1; i <= 5; ++i)
        c->Execute("INSERT INTO KORVA.T (ID, GRUPO, NOME, DATA) VALUES (:1, :2, :3, TO_DATE('0' || :4 || '/01/2027', 'DD/MM/YYYY'))",
                   {i, i % 2, "n" + std::to_string(i), i});
    return c;
}

// Binary floating point would leave a tiny remainder in 0.1 + 0.2 - 0.3, and a double cannot hold
// 123456789012345678 exactly; POWER(10, 20) is past the 64-bit integer range. The text form
// differs by route: a number read as a column keeps its leading zero ("0,8"), one joined to a
// string in SQL loses it ("v=,3").
TEST(OracleNumbers, LiteralsAreExact) {
    auto c = Cinco();
    Confere(*c, {
        {"SELECT 0.1 + 0.2 - 0.3 FROM DUAL", {}, "0"},
        {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'T' ELSE 'F' END FROM DUAL", {}, "T"},
        {"SELECT 'v=' || POWER(10, 20) FROM DUAL", {}, "v=100000000000000000000"},
        {"SELECT 'v=' || 123456789012345678 FROM DUAL", {}, "v=123456789012345678"},
        {"SELECT 1.1 * 3 FROM DUAL", {}, "3,3"},
        {"SELECT 0.1 * 3 - 0.3 FROM DUAL", {}, "0"},
        {"SELECT 1 - 0.9 - 0.1 FROM DUAL", {}, "0"},
        {"SELECT 0.7 + 0.1 FROM DUAL", {}, "0,8"},
        {"SELECT 0.1 - 0.3 FROM DUAL", {}, "-0,2"},
        {"SELECT 2 + 3 * 0.1 FROM DUAL", {}, "2,3"},
        {"SELECT 10 - 2 - 3 FROM DUAL", {}, "5"},
        {"SELECT ID - 0.1 + 0.2 FROM KORVA.T WHERE ID = 1", {}, "1,1"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ID + 0.1 + 0.2 = 1.3", {}, "1"},
        {"SELECT 'v=' || -POWER(10, 18) FROM DUAL", {}, "v=-1000000000000000000"},
        {"SELECT 'v=' || 0.1 * 3 FROM DUAL", {}, "v=,3"},
    });
}

// Adding to a date counts in days, so 1/24 is an hour and 30/1440 half an hour. Whole-number
// division would turn both into 0 and leave the time at midnight.
TEST(OracleDates, FractionsOfADay) {
    auto c = Cinco();
    // The same day as DATA in the row with ID 1, hence the counts of 1; `:d + 1` meets the row
    // with ID 2 instead.
    const rtl::Variant dia = rtl::Variant::FromDate(rtl::EncodeDate(2027, 1, 1));
    // The SYSDATE case filters out its row because the answer would depend on the clock; it only
    // shows that the statement is accepted. In the ROWNUM case the number counts rows that already
    // passed ID > 2, so the first one is ID 3.
    Confere(*c, {
        {"SELECT CASE WHEN :d + 1/24 = TO_DATE('01/01/2027 01:00', 'DD/MM/YYYY HH24:MI') THEN 'T' ELSE 'F' END FROM DUAL",
         {dia}, "T"},
        {"SELECT TO_CHAR(:d + 30/1440, 'DD/MM/YYYY HH24:MI') FROM DUAL", {dia}, "01/01/2027 00:30"},
        {"SELECT TO_CHAR(SYSDATE + 30/1440, 'YYYY') FROM DUAL WHERE 1 = 0", {}, "<no row>"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE DATA + 1/24 = TO_DATE('01/01/2027 01:00', 'DD/MM/YYYY HH24:MI')", {}, "1"},
        {"SELECT ID FROM KORVA.T WHERE (ID > 2 AND ROWNUM = 1)", {}, "3"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE TRUNC(DATA) + 1/24 = DATA + 1/24", {}, "5"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE NVL(DATA, SYSDATE) + 30/1440 = :d + 30/1440", {dia}, "1"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE :d + 1 = TRUNC(DATA)", {dia}, "1"},
    });
}

// Joining to 'd=' forces the implicit conversion to text, which gives DD/MM/YYYY only while the
// expression is still known to be a date after passing through DECODE, NVL, CASE or a scalar
// subquery.
TEST(OracleDates, DatesThroughDecodeAndSubQueriesStayDates) {
    auto c = Cinco();
    Confere(*c, {
        {"SELECT 'd=' || DECODE(ID, 1, DATA, NULL) FROM KORVA.T WHERE ID = 1", {}, "d=01/01/2027"},
        {"SELECT 'd=' || (SELECT MAX(DATA) FROM KORVA.T) FROM DUAL", {}, "d=05/01/2027"},
        {"SELECT 'd=' || NVL(DATA, SYSDATE) FROM KORVA.T WHERE ID = 2", {}, "d=02/01/2027"},
        {"SELECT 'd=' || CASE WHEN ID = 3 THEN DATA END FROM KORVA.T WHERE ID = 3", {}, "d=03/01/2027"},
        {"SELECT 'd=' || (SELECT MAX(DATA) FROM KORVA.T WHERE ID < 3) || '.' FROM DUAL", {}, "d=02/01/2027."},
        {"SELECT TO_CHAR(DECODE(ID, 4, DATA)) FROM KORVA.T WHERE ID = 4", {}, "04/01/2027"},
    });
}

// ROWNUM is given before the sort: the limit of 2 keeps IDs 1 and 2, then the descending order
// shows "2,1". Sorting inside a subquery first gives "5,4".
TEST(OracleRownum, NumbersBeforeTheOrderBy) {
    auto c = Cinco();
    // LISTAGG returns one row, so the commas in its results are its own separator. Ordered by
    // GRUPO, then ID DESC, group 0 gives n4;n2 and group 1 gives n5;n3;n1. Over no rows the
    // aggregate still returns one row holding NULL, hence "<null>" and not "<no row>".
    Confere(*c, {
        {"SELECT ID FROM KORVA.T WHERE ROWNUM <= 2 ORDER BY ID DESC", {}, "2,1"},
        {"SELECT ID FROM (SELECT ID FROM KORVA.T ORDER BY ID DESC) WHERE ROWNUM <= 2", {}, "5,4"},
        {"SELECT LISTAGG(ID, ',') WITHIN GROUP (ORDER BY ID DESC) FROM KORVA.T", {}, "5,4,3,2,1"},
        {"SELECT LISTAGG(NOME, ';') WITHIN GROUP (ORDER BY GRUPO, ID DESC) FROM KORVA.T", {}, "n4;n2;n5;n3;n1"},
        {"SELECT ID FROM KORVA.T T WHERE T.GRUPO = 1 AND ROWNUM <= 2 ORDER BY T.ID DESC", {}, "3,1"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM <= :n ORDER BY NOME DESC", {2}, "2,1"},
        {"SELECT GRUPO || ':' || LISTAGG(ID, '-') WITHIN GROUP (ORDER BY ID DESC) FROM KORVA.T GROUP BY GRUPO ORDER BY GRUPO",
         {}, "0:4-2,1:5-3-1"},
        {"SELECT LISTAGG(NOME) WITHIN GROUP (ORDER BY ID DESC) FROM KORVA.T WHERE ID < 3", {}, "n2n1"},
        {"SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY CASE WHEN ID = :p THEN 0 ELSE ID END) FROM KORVA.T", {4},
         "n4,n1,n2,n3,n5"},
        {"SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY ID) FROM KORVA.T WHERE ID > 9", {}, "<null>"},
    });
}

// GREATEST(2, '10') compares as numbers and gives 10, while GREATEST('2', 10) compares as text,
// where '2' sorts after '10'. For DECODE the first result sets the type, so a later 'x' behind a
// numeric 10 fails with ORA-01722.
TEST(OracleTyping, FirstArgumentGivesTheType) {
    auto c = Cinco();
    // The same narrowing cast differs by source: a literal too long for VARCHAR2(3) is an error, a
    // column value is cut to "n". For NUMBER, extra decimals are rounded, but too many whole
    // digits raise ORA-01438.
    Confere(*c, {
        {"SELECT CAST('abcdef' AS VARCHAR2(3)) FROM DUAL", {}, "ORA-25137"},
        {"SELECT CAST('abc' AS VARCHAR2(3)) FROM DUAL", {}, "abc"},
        {"SELECT GREATEST(2, '10') FROM DUAL", {}, "10"},
        {"SELECT GREATEST('2', 10) FROM DUAL", {}, "2"},
        {"SELECT LEAST(10, '9') FROM DUAL", {}, "9"},
        {"SELECT DECODE(2, 1, 'a', 2, 5) || 'x' FROM DUAL", {}, "5x"},
        {"SELECT LENGTH(DECODE(2, 1, 'a', 2, 2.5)) FROM DUAL", {}, "3"},
        {"SELECT DECODE(2, 1, 10, 2, '7') + 1 FROM DUAL", {}, "8"},
        {"SELECT DECODE(2, 1, 10, 2, 'x') FROM DUAL", {}, "ORA-01722"},
        {"SELECT GREATEST(ID, '3') FROM KORVA.T WHERE ID IN (2, 4) ORDER BY ID", {}, "3,4"},
        {"SELECT GREATEST(1, 'x') FROM DUAL", {}, "ORA-01722"},
        {"SELECT GREATEST('a', 'b', NULL) FROM DUAL", {}, "<null>"},
        {"SELECT CAST(NOME AS VARCHAR2(1)) FROM KORVA.T WHERE ID = 1", {}, "n"},
        {"SELECT CAST(2.555 AS NUMBER(5,2)) FROM DUAL", {}, "2,56"},
        {"SELECT CAST(12345 AS NUMBER(3)) FROM DUAL", {}, "ORA-01438"},
        {"SELECT CAST(ID AS VARCHAR2(5)) || 'x' FROM KORVA.T WHERE ID = 5", {}, "5x"},
    });
}

// The reported name depends on how the constraint was made: a single key column appears as
// table.column, a composite one as (A, B), and a named index under its own name.
TEST(OracleErrors, ConstraintsGiveTheirCodes) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.PAI (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(10) NOT NULL, A NUMBER(5), B NUMBER(5), "
               "UNIQUE (A, B))");
    c->Execute("CREATE UNIQUE INDEX KORVA.UK_PAI_NOME ON KORVA.PAI (NOME)");
    c->Execute("CREATE TABLE KORVA.FILHO (ID NUMBER(5) PRIMARY KEY, ID_PAI NUMBER(5) REFERENCES KORVA.PAI (ID))");
    c->Execute("INSERT INTO KORVA.PAI (ID, NOME, A, B) VALUES (1, 'um', 1, 1)");
    // This row has no child, so it is the one that can be deleted at the end.
    c->Execute("INSERT INTO KORVA.PAI (ID, NOME) VALUES (2, 'dois')");
    c->Execute("INSERT INTO KORVA.FILHO (ID, ID_PAI) VALUES (1, 1)");
    // Every case but the last must fail and leave the tables as they were. ID 3 is tried several
    // times, and a row left behind by one attempt would change the error of the next.
    Confere(*c, {
        {"INSERT INTO KORVA.PAI (ID, NOME) VALUES (1, 'outro')", {}, "ORA-00001: unique constraint (KORVA.PAI.ID) violated"},
        {"INSERT INTO KORVA.PAI (ID, NOME) VALUES (:1, :2)", {3, "um"}, "ORA-00001: unique constraint (KORVA.UK_PAI_NOME) violated"},
        {"INSERT INTO KORVA.PAI (ID, NOME, A, B) VALUES (3, 'tres', 1, 1)", {},
         "ORA-00001: unique constraint (KORVA.PAI.(A, B)) violated"},
        {"INSERT INTO KORVA.PAI (ID) VALUES (3)", {}, "ORA-01400: cannot insert NULL into (\"KORVA\".\"PAI\".\"NOME\")"},
        {"UPDATE KORVA.PAI SET NOME = NULL", {}, "ORA-01407: cannot update (\"KORVA\".\"PAI\".\"NOME\") to NULL"},
        {"INSERT INTO KORVA.FILHO (ID, ID_PAI) VALUES (2, 9)", {},
         "ORA-02291: integrity constraint (KORVA.FILHO) violated - parent key not found"},
        {"UPDATE KORVA.FILHO SET ID_PAI = 9", {}, "ORA-02291: integrity constraint (KORVA.FILHO) violated - parent key not found"},
        {"DELETE KORVA.PAI WHERE ID = 1", {}, "ORA-02292: integrity constraint (KORVA.PAI) violated - child record found"},
        {"UPDATE KORVA.PAI SET ID = 5 WHERE ID = 1", {}, "ORA-02292: integrity constraint (KORVA.PAI) violated - child record found"},
        {"BEGIN INSERT INTO KORVA.PAI (ID, NOME) VALUES (1, 'x'); END;", {}, "ORA-00001: unique constraint (KORVA.PAI.ID) violated"},
        {"DELETE KORVA.PAI WHERE ID = 2", {}, "<no row>"},
    });
}

// A text kept outside the program runs only when it can only read: a
// sequence's NEXTVAL and a server routine (which may write) are refused.
TEST(OracleReadOnly, SequenceDrawsAndRoutinesAreNoReading) {
    // The routine only hands back its argument, so the refusals below rest on its being a server
    // routine and not on what it does.
    db::Routines().Add({"KORVA.PKG_TESTE_LEITURA.CONTA", {db::ParamMode::In}, true,
                        [](db::RoutineCall& call) { return call.args[0]; }});
    auto c = Cinco();
    c->Execute("CREATE SEQUENCE KORVA.SQ_MOVIMENTO_BANCARIO");
    // `leitura` is the expected verdict. The quoted "KORVA.T" and the literal '"x"(1)' look like a
    // call to a careless scan, yet the statement is a plain reading.
    const struct {
        const char* sql;
        bool leitura;
    } casos[] = {
        {"SELECT ID, NOME FROM KORVA.T WHERE ID = :id", true},
        {"SELECT KORVA.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL", false},
        {"SELECT (SELECT KORVA.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL) X, ID FROM KORVA.T", false},
        {"SELECT KORVA.PKG_TESTE_LEITURA.CONTA(ID) FROM KORVA.T", false},
        {"SELECT \"KORVA.T\".ID FROM KORVA.T WHERE NOME = '\"x\"(1)'", true},
        {"UPDATE KORVA.T SET NOME = 'x'", false},
        // the engine's own name for a sequence draw, in any case
        {"SELECT ORA_NEXTVAL('KORVA.SQ_MOVIMENTO_BANCARIO') FROM DUAL", false},
        {"SELECT ora_nextval('KORVA.SQ_MOVIMENTO_BANCARIO') FROM DUAL", false},
        {"SELECT Ora_NextVal('KORVA.SQ_MOVIMENTO_BANCARIO') X FROM KORVA.T", false},
        // a routine's name parted from its parenthesis
        {"SELECT KORVA.PKG_TESTE_LEITURA.CONTA\n(ID) FROM KORVA.T", false},
        {"SELECT KORVA.PKG_TESTE_LEITURA.CONTA\t(ID) FROM KORVA.T", false},
        {"SELECT KORVA.PKG_TESTE_LEITURA.CONTA /* x */ (ID) FROM KORVA.T", false},
        {"SELECT KORVA.PKG_TESTE_LEITURA.CONTA -- x\n(ID) FROM KORVA.T", false},
        // statements SQLite counts as reading that are none
        {"ATTACH DATABASE '/tmp/korva-leitura.db' AS FORA", false},
        {"DETACH DATABASE FORA", false},
        {"PRAGMA journal_mode", false},
        {"BEGIN", false},
        {"SAVEPOINT x", false},
        {"SELECT load_extension('x') FROM DUAL", false},
        // plain readings with functions, a subquery and a CTE
        {"SELECT UPPER(NOME), NVL(NOME, '-'), TO_CHAR(SYSDATE, 'DD/MM/YYYY'), COUNT(*) FROM KORVA.T GROUP BY NOME",
         true},
        {"WITH X AS (SELECT ID FROM KORVA.T) SELECT ID FROM X WHERE ID IN (SELECT ID FROM KORVA.T)", true},
    };
    // The texts are only judged here, not run. A draw made while judging would show up afterwards,
    // when the sequence's first NEXTVAL must still be 1.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_EQ(db::SomenteLeitura(*c, caso.sql), caso.leitura);
    }
    // asking moved no sequence, ran no routine and attached nothing
    EXPECT_EQ(Resultado(*c, {"SELECT KORVA.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL", {}, ""}), "1");
    // The path must not exist before the run either, since a file already there fails this check
    // too.
    EXPECT_FALSE(std::filesystem::exists("/tmp/korva-leitura.db"));
}

}  // namespace
