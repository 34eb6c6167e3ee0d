// Documented Oracle behaviour, one table per subject: the SQL text and the
// result Oracle gives.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

// A null gets a mark of its own, so that a case can tell it from an empty text.
std::string Text(const rtl::Variant& v) { return v.IsNull() ? "<null>" : v.AsString(); }

// Gives the first column of the first row and reads no further, so a query with several rows needs
// an order or a filter to be a useful case. Parameters are bound by position from 0. Database
// errors pass through to the caller, which RunCases depends on.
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

// Runs each text through One and takes the error's text as the answer when it throws, so one list
// can mix results and failures. The cases share the connection and run in order, so a statement
// that writes is seen by those after it.
void RunCases(Connection& c, const std::vector<SqlCase>& cases) {
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        std::string got;
        try {
            got = One(c, row.sql);
        } catch (const rtl::EDatabaseError& e) {
            got = e.what();
        }
        // For an ORA- code nine characters are compared, as the message after it varies. Anything
        // else must match in full, and that includes the "Unsupported Oracle construct" texts,
        // whose wording is part of what is tested.
        if (std::string(row.expected).rfind("ORA-", 0) == 0) EXPECT_EQ(got.substr(0, 9), std::string(row.expected).substr(0, 9)) << got;
        else EXPECT_EQ(got, row.expected);
    }
}

// Gives a fresh in-memory database on each call, so no test sees another's rows. The columns cover
// the numeric shapes that round differently: two decimals, whole, narrow with two decimals, and
// NUMBER without a scale, beside a short text.
std::unique_ptr<Connection> Money() {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.M (ID NUMBER(5) PRIMARY KEY, VALOR NUMBER(15,2), INTEIRO NUMBER(5), "
               "PEQUENO NUMBER(5,2), LIVRE NUMBER, NOME VARCHAR2(5))");
    return c;
}

TEST(OracleMoney, ValuesWrittenKeepTheColumnsScale) {
    auto c = Money();
    // 2.675 and 1.005 have no exact binary form: as doubles they lie just below the tie, and
    // rounding those would give 2.67 and 1.00. The expected 2,68 and 1,01 need the decimal digits
    // to be rounded, half away from zero, as -2.675 giving -2,68 also shows.
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (1, 2.675)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (2, 1.005)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (3, 0.125)");
    c->Execute("INSERT INTO KORVA.M (ID, VALOR, INTEIRO) VALUES (4, -2.675, 2.5)");
    // 10 / 3 is stored as 3,33, so three times the column reads 9,99 and not 10. LIVRE has no
    // scale to round to, so its 0.1 + 0.2 must equal 0.3 without that help.
    c->Execute("INSERT INTO KORVA.M (ID, VALOR, LIVRE) VALUES (5, 10 / 3, 0.1 + 0.2)");
    // The same rounding must hold for bound values: a double in an UPDATE, 1.235 to 1,24, and
    // below it a text with a decimal comma in an INSERT, 1234,565 to 1234,57.
    c->Execute("UPDATE KORVA.M SET PEQUENO = :v WHERE ID = 1", {rtl::Variant(1.235)});
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (6, :v)", {rtl::Variant(std::string("1234,565"))});
    // Aggregates start from the stored cents: 2.68 + 1.01 + 0.13 = 3.82. AVG is not cut to the
    // column's scale, so (2.68 + 0.13) / 2 stays 1,405. The count of 6 comes from a condition that
    // does not depend on the outer row, so it holds for all six rows.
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
        {"SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 'T' ELSE 'F' END FROM DUAL", "T"},
        {"SELECT COUNT(*) FROM KORVA.M WHERE VALOR * 3 = 8.04", "1"},
        {"SELECT COUNT(*) FROM KORVA.M WHERE 3.82 = (SELECT SUM(VALOR) FROM KORVA.M WHERE ID <= 3)", "6"},
        {"SELECT CASE WHEN 1.1 * 3 > 3.3 THEN 'T' ELSE 'F' END FROM DUAL", "F"},
    });
}

TEST(OracleMoney, ValuesPastTheColumnAreRefused) {
    auto c = Money();
    // The limit is checked after rounding: 999.999 becomes 1000.00, which has one digit too many
    // for NUMBER(5,2), while 999.99 fits. Text is measured in characters, so 'AÇÃOS' passes with
    // five letters although it takes seven bytes in UTF-8. The order matters, as the two updates
    // work on rows 5 and 6 inserted just before them.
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
        // An expected empty text must mean no error at all. Compared as a prefix of length zero it
        // would accept any error, hence the separate branch.
        if (*row.expected == '\0') EXPECT_EQ(err, "");
        else EXPECT_EQ(err.substr(0, std::string(row.expected).size()), row.expected) << err;
    }
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.M"), "2") << "a refused row is not written";
    // The refused update would have made 9999.90; the row must still hold what it had before.
    EXPECT_EQ(One(*c, "SELECT PEQUENO FROM KORVA.M WHERE ID = 6"), "999,99");
}

// The column type conversions are triggers of each handle, made the first
// time it writes into a table: the file keeps none (SQLite would read them
// again on every connection opened), a table changed meanwhile gets them
// made again with its new columns, and a rollback that took back triggers
// made inside it does not leave the handle without them.
std::string Triggers(Connection& c, const std::string& table, const char* schema = "sqlite_schema") {
    // The schema is joined into the text because a table's name cannot be a bound parameter.
    // sqlite_schema lists what the database file holds, temp.sqlite_schema what belongs to this
    // connection alone. The ORDER BY makes the joined names come out the same way each time.
    auto st = c.Prepare(std::string("SELECT name FROM ") + schema + " WHERE type = 'trigger' AND tbl_name = :t ORDER BY name");
    st->Bind(0, table);
    std::string out;
    while (st->Step()) out += st->Column(0).AsString() + "\n";
    return out;
}

TEST(OracleMoney, ConversionsHoldThroughChangesToTheTable) {
    // The steps build on one another: a table is written, altered and written again, so
    // conversions made for the old column list must give way to ones for the new list. KORVA.M
    // gains a column; KORVA.N loses one and has another renamed, and a conversion that still named
    // VELHO or TAXA would refer to a column that is gone.
    struct Passo {
        const char* sql;
        const char* erro;  // the start of the error, "" when it runs
    } passos[] = {
        {"CREATE TABLE KORVA.M (ID NUMBER(9) PRIMARY KEY, VALOR NUMBER(15,2), NOME VARCHAR2(5), VENC DATE)", ""},
        {"INSERT INTO KORVA.M (ID, VALOR, NOME, VENC) VALUES (1, 2.675, 'AB', '31/01/2024')", ""},
        {"INSERT INTO KORVA.M (ID, VALOR) VALUES (2, '1234,565')", ""},
        {"ALTER TABLE KORVA.M ADD OBS VARCHAR2(2)", ""},
        // a column added holds to its length like the others
        {"INSERT INTO KORVA.M (ID, OBS) VALUES (3, 'LONGO')", "ORA-12899"},
        {"INSERT INTO KORVA.M (ID, OBS, VALOR) VALUES (4, 'OK', '7,005')", ""},
        {"CREATE TABLE KORVA.N (ID NUMBER(9), VELHO NUMBER(5,1), TAXA NUMBER(7,4))", ""},
        {"INSERT INTO KORVA.N (ID, VELHO, TAXA) VALUES (1, 1.25, 0.123456)", ""},
        {"ALTER TABLE KORVA.N DROP COLUMN VELHO", ""},
        {"ALTER TABLE KORVA.N RENAME COLUMN TAXA TO PERCENTUAL", ""},
        {"INSERT INTO KORVA.N (ID, PERCENTUAL) VALUES (2, 1.000049)", ""},
        {"UPDATE KORVA.N SET PERCENTUAL = '2,00005' WHERE ID = 2", ""},
        {"INSERT INTO KORVA.N (ID, PERCENTUAL) VALUES (3, 1000)", "ORA-01438"},
    };
    // Within one transaction the tables, their changes and the conversions are all still
    // uncommitted when the next step runs, and the refused inserts must not take back the steps
    // before them. The results expected at the end are the same for both ways.
    for (bool transacao : {false, true}) {
        SCOPED_TRACE(transacao ? "in one transaction, as a new database is made" : "each statement on its own");
        auto c = Connection::Open(":memory:");
        if (transacao) c->StartTransaction();
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.sql);
            const std::string erro = ErrorOf(*c, p.sql);
            EXPECT_EQ(erro.substr(0, std::string(p.erro).size()), p.erro) << erro;
        }
        if (transacao) c->Commit();
        // Ties rise: 7,005 gives 7,01 and, at four decimals, 2,00005 gives 2,0001. 0.123456 is cut
        // to 0,1235 by ordinary rounding, and its row must survive the DROP and the RENAME. ID 3
        // of KORVA.M is absent because its insert was refused.
        RunCases(*c, {
            {"SELECT VALOR || '|' || NOME || '|' || TO_CHAR(VENC, 'DD/MM/YYYY') FROM KORVA.M WHERE ID = 1",
             "2,68|AB|31/01/2024"},
            {"SELECT VALOR FROM KORVA.M WHERE ID = 2", "1234,57"},
            {"SELECT COUNT(*) FROM KORVA.M WHERE ID = 3", "0"},
            {"SELECT OBS || '|' || VALOR FROM KORVA.M WHERE ID = 4", "OK|7,01"},
            {"SELECT PERCENTUAL FROM KORVA.N WHERE ID = 1", "0,1235"},
            {"SELECT PERCENTUAL FROM KORVA.N WHERE ID = 2", "2,0001"},
        });
        // The two checks belong together: an empty main schema alone would also be true of a table
        // with no conversions, so the connection's temporary schema must hold some.
        for (const char* table : {"KORVA.M", "KORVA.N"}) {
            SCOPED_TRACE(table);
            EXPECT_EQ(Triggers(*c, table), "") << "the file keeps no type trigger";
            EXPECT_NE(Triggers(*c, table, "temp.sqlite_schema"), "");
        }
    }
}

TEST(OracleMoney, ConversionsOutliveARollbackAndReachEveryConnection) {
    // A real file is needed, since a second connection to :memory: would get a database of its
    // own. The process id keeps runs side by side apart, and a file left over under the same name
    // is removed before opening.
    const std::string path = testing::TempDir() + "conversoes-" + std::to_string(::getpid()) + ".db";
    std::remove(path.c_str());
    auto c = Connection::Open(path);
    c->Execute("CREATE TABLE KORVA.M (ID NUMBER(9), NOME VARCHAR2(3), VALOR NUMBER(15,2))");
    // the triggers made by the first write go with the rollback of its transaction
    c->StartTransaction();
    c->Execute("INSERT INTO KORVA.M (ID, NOME, VALOR) VALUES (1, 'AB', 1)");
    c->Rollback();
    // A connection that went on counting these triggers as made would write later rows
    // unconverted, so the statements that follow check that they come back.
    EXPECT_EQ(Triggers(*c, "KORVA.M", "temp.sqlite_schema"), "");
    EXPECT_NE(ErrorOf(*c, "INSERT INTO KORVA.M (ID, NOME, VALOR) VALUES (1, 'AB', 1)"), "ORA-12899") << "the same text again";
    // The length check works again after the rollback, so the conversions were made anew by a
    // write.
    EXPECT_EQ(ErrorOf(*c, "INSERT INTO KORVA.M (ID, NOME, VALOR) VALUES (2, 'ABCD', 1)").substr(0, 9), "ORA-12899");
    c->StartTransaction();
    // Now writes outside a transaction have come before, and the rollback must leave the
    // conversions working. The same text is run once more after it, so a statement kept from
    // inside the transaction must convert too: 2,345 is stored as 2,35.
    c->Execute("INSERT INTO KORVA.M (ID, NOME, VALOR) VALUES (3, 'C', '2,345')");
    c->Rollback();
    c->Execute("INSERT INTO KORVA.M (ID, NOME, VALOR) VALUES (3, 'C', '2,345')");
    EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.M WHERE ID = 3"), "2,35");

    // another connection on the file makes its own
    auto d = Connection::Open(path);
    // Temporary triggers of c are invisible to d, and this is the first write d makes, so that
    // write has to be converted by triggers of its own.
    EXPECT_EQ(ErrorOf(*d, "UPDATE KORVA.M SET NOME = 'LONGO' WHERE ID = 3").substr(0, 9), "ORA-12899");
    d->Execute("UPDATE KORVA.M SET VALOR = '10,125' WHERE ID = 3");
    // Read through c to show that d put the converted value into the file, and not just into its
    // own view of it: 10,125 is a tie and rises to 10,13.
    EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.M WHERE ID = 3"), "10,13");
    // a block's statements too
    d->Execute("BEGIN UPDATE KORVA.M SET VALOR = '0,005' WHERE ID = 1; END;");
    // The row with ID 1 is the one inserted after the first rollback. The text '0,005' assigned
    // inside the block must be rounded up to a cent like one from a plain statement.
    EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.M WHERE ID = 1"), "0,01");
    // and a private table, in each connection that opens the file
    c->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.P (ID NUMBER(9), NOME VARCHAR2(2), VALOR NUMBER(15,2)) "
               "ON COMMIT PRESERVE ROWS");
    // e opens the file after the CREATE and never runs it, yet must find the private table there,
    // with its conversions. Both connections insert the same ID, and each must read 3,335 back as
    // 3,34 and refuse a name of three letters.
    auto e = Connection::Open(path);
    for (Connection* k : {c.get(), e.get()}) {
        k->Execute("INSERT INTO KORVA.P (ID, VALOR) VALUES (1, '3,335')");
        EXPECT_EQ(One(*k, "SELECT VALOR FROM KORVA.P WHERE ID = 1"), "3,34");
        EXPECT_EQ(ErrorOf(*k, "INSERT INTO KORVA.P (ID, NOME) VALUES (2, 'ABC')").substr(0, 9), "ORA-12899");
    }
    // The connections are closed before the file is removed, so none still holds it open.
    e.reset();
    d.reset();
    c.reset();
    std::remove(path.c_str());
}

TEST(OracleMoney, AnOlderFilesStoredTriggersGo) {
    const std::string path = testing::TempDir() + "gatilhos-" + std::to_string(::getpid()) + ".db";
    std::remove(path.c_str());
    auto c = Connection::Open(path);
    c->Execute("CREATE TABLE KORVA.M (ID NUMBER(9), VALOR NUMBER(15,2))");
    // as older engines kept them in the file
    for (const char* sql :
         {"CREATE TRIGGER \"KORVA.M#VALOR#INSERT\" AFTER INSERT ON \"KORVA.M\" FOR EACH ROW WHEN typeof(NEW.\"VALOR\") = "
          "'text' BEGIN UPDATE \"KORVA.M\" SET \"VALOR\" = ora_to_number(NEW.\"VALOR\") WHERE rowid = NEW.rowid; END",
          "CREATE TRIGGER \"KORVA.M#FIT#UPDATE\" AFTER UPDATE ON \"KORVA.M\" BEGIN SELECT 1; END",
          "CREATE TRIGGER \"KORVA.M_PROPRIO\" AFTER UPDATE ON \"KORVA.M\" BEGIN SELECT 1; END"})
        ASSERT_EQ(sqlite3_exec(c->Handle(), sql, nullptr, nullptr, nullptr), 0) << sql;
    // Two of the three triggers count as type triggers, the ones whose names carry parts after a
    // #. KORVA.M_PROPRIO has no such part and must outlive the call.
    EXPECT_EQ(c->DropStoredTypeTriggers(), 2);
    EXPECT_EQ(Triggers(*c, "KORVA.M"), "KORVA.M_PROPRIO\n") << "a trigger of the system's own stays";
    // The stored conversion is gone by now, so the rounding of 2,675 to 2,68 has to come from
    // triggers the connection makes for this write.
    c->Execute("INSERT INTO KORVA.M (ID, VALOR) VALUES (1, '2,675')");
    EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.M WHERE ID = 1"), "2,68");
    // A second call finds nothing to drop: the triggers made by the insert above are not stored in
    // the file and must not be counted.
    EXPECT_EQ(c->DropStoredTypeTriggers(), 0);
    c.reset();
    std::remove(path.c_str());
}

// Whole numbers keep every digit up to 18, past a double's 15.
TEST(OracleMoney, LargeWholeNumbersStayExact) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.G (ID NUMBER(5) PRIMARY KEY, N NUMBER, N18 NUMBER(18), V NUMBER(20,2))");
    // A double holds every whole number only up to 2^53 = 9007199254740992. At eighteen digits its
    // neighbours lie 16 or more apart, so one pass through a double would change the last digits
    // of these values.
    c->Execute("INSERT INTO KORVA.G (ID, N, N18, V) VALUES (1, 123456789012345678, 123456789012345678, 12345678901234)");
    // Bound as an int64_t, because as a double this value would already be 1000000000000000000
    // before it reached the engine.
    c->Execute("INSERT INTO KORVA.G (ID, N, N18) VALUES (2, 1, :n)", {rtl::Variant(int64_t{999999999999999999})});
    // As doubles, 123456789012345678 and 123456789012345677 are the same number, so the counts of
    // 1 and 0 show that the comparison is exact. The two updates step just past eighteen digits,
    // to 10^18 and its negative, and must be refused rather than rounded.
    RunCases(*c, {
        {"SELECT N FROM KORVA.G WHERE ID = 1", "123456789012345678"},
        {"SELECT N18 + 1 FROM KORVA.G WHERE ID = 1", "123456789012345679"},
        {"SELECT N18 FROM KORVA.G WHERE ID = 2", "999999999999999999"},
        {"SELECT SUM(N) FROM KORVA.G", "123456789012345679"},
        {"SELECT ROUND(N) || '/' || TRUNC(N, 2) || '/' || TO_CHAR(N) FROM KORVA.G WHERE ID = 1",
         "123456789012345678/123456789012345678/123456789012345678"},
        {"SELECT COUNT(*) FROM KORVA.G WHERE N = 123456789012345678", "1"},
        {"SELECT COUNT(*) FROM KORVA.G WHERE N = 123456789012345677", "0"},
        {"SELECT COUNT(*) FROM KORVA.G WHERE N - 1 = 123456789012345677", "1"},
        {"SELECT TO_NUMBER('123456789012345678') - 1 FROM DUAL", "123456789012345677"},
        {"SELECT SUBSTR(N, 16) FROM KORVA.G WHERE ID = 1", "678"},
        {"SELECT TO_CHAR(V * 100) FROM KORVA.G WHERE ID = 1", "1234567890123400"},
        {"UPDATE KORVA.G SET N18 = 999999999999999999 + 1 WHERE ID = 1", "ORA-01438"},
        {"UPDATE KORVA.G SET N18 = -999999999999999999 - 1 WHERE ID = 1", "ORA-01438"},
        // literals the engine cannot keep are named, never rounded
        {"SELECT 1.50000000000000000000 FROM DUAL", "1,5"},
        {"SELECT CASE WHEN 0.000000000000000001 > 0 THEN 'T' END FROM DUAL", "T"},
        {"SELECT 1234567890.123456789 FROM DUAL",
         "Unsupported Oracle construct: number 1234567890.123456789 (more than 15 significant digits with a fraction)"},
        {"SELECT 1234567890123456789 FROM DUAL",
         "Unsupported Oracle construct: number 1234567890123456789 (a whole number of more than 18 digits)"},
    });
}

TEST(OracleMoney, InstalmentsAddUpToTheirTotal) {
    auto c = Money();
    // A fixed seed gives the same splits on each run with the same library, so a failing split can
    // be run again.
    std::mt19937 gen(21);
    // Totals go from 0.01 to 99,999.99, in 2 to 12 instalments.
    std::uniform_int_distribution<int> cents(1, 9'999'999), parts(2, 12);
    int id = 0;
    for (int split = 0; split < 200; ++split) {
        const int totalCents = cents(gen), n = parts(gen);
        const double total = totalCents / 100.0;
        // each instalment rounded, the last one takes the difference, as the screens split a title
        c->StartTransaction();
        double given = 0;
        for (int k = 0; k < n; ++k) {
            // The integer division drops the odd cents, and the last instalment takes them up:
            // 1000 cents in three parts give 3.33, 3.33 and 3.34. Since total - given is a
            // difference of doubles it may miss the exact cent by a tiny amount, which the
            // column's two decimals have to remove on writing.
            const double part = k + 1 < n ? static_cast<int>(totalCents / n) / 100.0 : total - given;
            given += part;
            // ID is the primary key, so id runs on across the splits, to 200 x 12 = 2400 at most.
            // INTEIRO holds the number of the split and lets the sum below pick out its rows.
            c->Execute("INSERT INTO KORVA.M (ID, VALOR, INTEIRO) VALUES (:1, :2, :3)", {++id, part, split});
        }
        c->Commit();
        SCOPED_TRACE(split);
        // The comparison is left to SQL, so that the engine's own equality is tested: a sum off by
        // a binary fraction would look right as text and still answer F here.
        EXPECT_EQ(One(*c, "SELECT CASE WHEN SUM(VALOR) = :t THEN 'T' ELSE 'F' END FROM KORVA.M WHERE INTEIRO = :s",
                      {total, split}),
                  "T");
    }
}

}  // namespace

namespace {

// Gives IDs 1 to 5 with GRUPO 1, 0, 1, 0, 1 and names n1 to n5. Several ROWNUM cases have no ORDER
// BY and count on the rows being visited in ID order, so a change to the key or to the order of
// the inserts could change what they expect.
std::unique_ptr<Connection> Five() {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, GRUPO NUMBER(5), NOME VARCHAR2(20))");
    for (int i = 1; i <= 5; ++i)
        c->Execute("INSERT INTO KORVA.T (ID, GRUPO, NOME) VALUES (:1, :2, :3)", {i, i % 2, "n" + std::to_string(i)});
    return c;
}

TEST(OracleRownum, LimitsTheRowsOfItsOwnBlock) {
    auto c = Five();
    // A limit joined by AND cuts the rows before they are aggregated, so COUNT(*) with ROWNUM = 1
    // is 1 and not 5. ROWNUM = 2 and ROWNUM > 1 give 0: the first row is tried as number 1 and
    // fails, so the next is tried as number 1 too. In a UNION ALL the cut stays in its own branch,
    // giving 1 + 1 = 2 and 1 + 2 = 3.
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
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5", "2"},
        {"SELECT COUNT(*) FROM KORVA.T A, KORVA.T B WHERE A.ID = B.ID AND ROWNUM = 1", "1"},
        {"SELECT SUM(A.ID) FROM KORVA.T A JOIN KORVA.T B ON B.ID = A.ID WHERE B.GRUPO = 1 AND A.ID > 0 AND ROWNUM <= 2", "4"},
        {"SELECT COUNT(*) FROM KORVA.T A, KORVA.T B WHERE A.ID > 3 AND ROWNUM <= 3",
         "Unsupported Oracle construct: ROWNUM with an aggregate, GROUP BY or DISTINCT over a join whose WHERE does not "
         "name every table by its alias"},
    });
    // One parameter is a filter and the other the row limit, yet both must stay in the order
    // written, with their names in upper case, and be reachable by name. GRUPO = 1 has three rows,
    // cut to 2.
    auto st = c->Prepare("SELECT COUNT(*) FROM KORVA.T WHERE GRUPO = :g AND ROWNUM <= :n");
    ASSERT_EQ(st->ParamNames(), (std::vector<std::string>{"G", "N"}));
    st->Bind("G", 1);
    st->Bind("N", 2);
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(0).AsInt64(), 2);
}

// Every row of a query, first column, joined by ','.
std::string All(Connection& c, const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
    // A null value shows as <null>, while a query without rows gives an empty string; the case
    // ROWNUM = :n with 2 expects the latter.
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    std::string out;
    while (st->Step()) out += (out.empty() ? "" : ",") + Text(st->Column(0));
    return out;
}

// Where ROWNUM is no plain cut (in an OR, under NOT, against an expression or
// a parameter's equality), each row takes the number after the rows that
// passed the whole WHERE before it, as Oracle numbers them.
TEST(OracleRownum, NumbersTheRowsThatPassTheWhere) {
    auto c = Five();  // ID 1..5, GRUPO = ID mod 2
    // A row that fails gives its number back. For ROWNUM > 1 OR ID = 3, rows 1 and 2 are tried as
    // number 1 and fail, 3 passes by its ID and takes number 1, then 4 is tried as 2 and 5 as 3,
    // and both pass. For ROWNUM = 2 OR ID = 2, row 2 takes number 1 by its ID, row 3 passes as
    // number 2, and rows 4 and 5 are both tried as 3 and fail.
    const struct {
        const char* sql;
        std::vector<rtl::Variant> params;
        const char* expected;
    } cases[] = {
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5", {}, "1,5"},
        {"SELECT ID FROM KORVA.T WHERE ID = 5 OR ROWNUM = 1", {}, "1,5"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM <= 2 OR GRUPO = 0", {}, "1,2,4"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM > 1 OR ID = 3", {}, "3,4,5"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = 2 OR ID = 2", {}, "2,3"},
        {"SELECT ID FROM KORVA.T WHERE (ROWNUM = 1 OR ID = 5) AND GRUPO = 1", {}, "1,5"},
        {"SELECT ID FROM KORVA.T WHERE GRUPO = 1 AND (ID = 5 OR 1 = ROWNUM)", {}, "1,5"},
        {"SELECT ID FROM KORVA.T WHERE NOT (ROWNUM > 2)", {}, "1,2"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM <= :n * 2", {2}, "1,2,3,4"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM + 1 <= 3", {}, "1,2"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = :n", {1}, "1"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = :n", {2}, ""},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM >= :n", {1}, "1,2,3,4,5"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM BETWEEN 1 AND 2", {}, "1,2"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM IN (1, 2, 4)", {}, "1,2"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE ROWNUM <= 2 OR ID = 5", {}, "3"},
        {"SELECT GRUPO FROM KORVA.T WHERE ROWNUM <= 3 OR ID = 5 GROUP BY GRUPO ORDER BY GRUPO", {}, "0,1"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5 UNION ALL SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 4",
         {}, "1,5,1,4"},
        {"SELECT ROWNUM || ':' || ID FROM KORVA.T WHERE ROWNUM = 1 OR ID > 3", {}, "1:1,2:4,3:5"},
        {"SELECT :d || '/' || ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = :d", {5}, "5/1,5/5"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM <= 1 OR NOME = :n", {std::string("n3")}, "1,3"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID IN (SELECT ID FROM KORVA.T WHERE ROWNUM <= 1 AND ID > 3)", {}, "1,4"},
        // over a join, each joined row that passes takes the next number
        {"SELECT A.ID || B.ID FROM KORVA.T A, KORVA.T B WHERE A.GRUPO = B.GRUPO AND (ROWNUM = 1 OR A.ID = 4 AND B.ID = 2)",
         {}, "11,42"},
        {"SELECT COUNT(*) FROM KORVA.T A LEFT JOIN KORVA.T B ON B.ID = A.ID + 10 WHERE ROWNUM <= 2 OR A.ID = 5 OR B.ID = 1",
         {}, "3"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        EXPECT_EQ(All(*c, row.sql, row.params), row.expected);
        // the same text again: its count starts over
        EXPECT_EQ(All(*c, row.sql, row.params), row.expected);
    }
    // one statement run twice, and two of the same text at once
    auto st = c->Prepare("SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5");
    auto other = c->Prepare("SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::string got;
        // The two statements advance in turn. If they shared one count, other would meet row 1 as
        // number 2, go on to row 5 and have no row left for its second step.
        while (st->Step()) {
            got += st->Column(0).AsString() + ",";
            ASSERT_TRUE(other->Step());
        }
        EXPECT_EQ(got, "1,5,");
        // A reset has to restart the count as well as the rows, or the second run would not number
        // row 1 as 1 and would lose it.
        st->Reset();
        other->Reset();
    }
    // writes number the rows they touch the same way
    c->Execute("UPDATE KORVA.T SET NOME = 'x' WHERE ROWNUM = 1 OR ID = 4");
    // Row 1 is updated for its number, row 4 for its ID.
    EXPECT_EQ(All(*c, "SELECT ID FROM KORVA.T WHERE NOME = 'x'"), "1,4");
    c->Execute("DELETE FROM KORVA.T WHERE ROWNUM <= 1 OR ID = 3");
    // Row 1 went by its number and row 3 by its ID. The cases below start from the rows 2, 4 and
    // 5, which is why the FOR UPDATE query expects 2 as its first row.
    EXPECT_EQ(All(*c, "SELECT ID FROM KORVA.T"), "2,4,5");
    // where one count per run cannot hold, the construct is named
    RunCases(*c, {
        {"SELECT ID FROM KORVA.T A WHERE EXISTS (SELECT 1 FROM KORVA.T B WHERE B.ID = A.ID AND (ROWNUM = 1 OR B.ID = 5))",
         "Unsupported Oracle construct: ROWNUM in an OR condition of a sub-query"},
        {"SELECT A.ID FROM KORVA.T A, KORVA.T B WHERE ROWNUM = 1 OR A.ID = 5",
         "Unsupported Oracle construct: ROWNUM in an OR condition over a join whose WHERE does not name every table by "
         "its alias"},
        {"SELECT A.ID FROM KORVA.T A, (SELECT ID FROM KORVA.T) WHERE ROWNUM = 1 OR A.ID = 5",
         "Unsupported Oracle construct: ROWNUM in an OR condition over a join whose WHERE does not name every table by "
         "its alias"},
        {"CREATE VIEW KORVA.V AS SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 5",
         "Unsupported Oracle construct: ROWNUM in an OR condition in a view or a table made from a query"},
        {"SELECT ID FROM KORVA.T WHERE ROWNUM = 1 OR ID = 4 FOR UPDATE", "2"},
    });
    // blocks count each statement they run, every time they run it
    auto block = c->Prepare("DECLARE n NUMBER; BEGIN FOR i IN 1 .. 2 LOOP SELECT COUNT(*) INTO n FROM KORVA.T "
                            "WHERE ROWNUM = 1 OR ID = 5; :r := :r || n; END LOOP; DELETE FROM KORVA.T WHERE ROWNUM <= 1; END;");
    // R goes in with a value and comes out longer. Both passes of the loop count row 2, which is
    // number 1, and row 5, so 2 is appended twice and R ends as n=22; a count carried over from
    // the first pass would give 1 in the second. The DELETE then numbers afresh and takes row 2.
    block->Bind("R", std::string("n="));
    block->Step();
    EXPECT_EQ(block->OutParam("R").AsString(), "n=22");
    EXPECT_EQ(All(*c, "SELECT ID FROM KORVA.T"), "4,5");
}

}  // namespace

namespace {

TEST(OracleSequences, OneValuePerRow) {
    auto c = Five();
    c->Execute("CREATE SEQUENCE KORVA.SQ_T START WITH 10");
    c->Execute("CREATE TABLE KORVA.S (A NUMBER(9), B NUMBER(9), C NUMBER(9))");
    // The sequence moves once per row, however often the row names NEXTVAL, so all three columns
    // get 10.
    c->Execute("INSERT INTO KORVA.S (A, B, C) VALUES (KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.NEXTVAL, KORVA.SQ_T.CURRVAL)");
    // The two source rows take 11 and 12. C receives the ID here, 1 or 2, which lets the queries
    // below tell these rows from the first one, where C is 10.
    c->Execute("INSERT INTO KORVA.S (A, B, C) SELECT SQ_T.NEXTVAL, SQ_T.CURRVAL, ID FROM KORVA.T WHERE ID <= 2");
    // The order of the cases matters: CURRVAL is read as 12 before the last case moves the
    // sequence on. That case names NEXTVAL twice in one row, so both are the same value and their
    // difference is 0.
    RunCases(*c, {
        {"SELECT A || ',' || B || ',' || C FROM KORVA.S WHERE C = 10", "10,10,10"},
        {"SELECT LISTAGG(A || '=' || B, ' ') FROM (SELECT A, B FROM KORVA.S WHERE C < 10 ORDER BY A)", "11=11 12=12"},
        {"SELECT KORVA.SQ_T.CURRVAL FROM DUAL", "12"},
        {"SELECT KORVA.SQ_T.NEXTVAL - KORVA.SQ_T.NEXTVAL FROM DUAL", "0"},
    });
}

TEST(OracleErrors, RaisedWhereOracleRaises) {
    auto c = Five();
    // The zero divisor is tried both as a literal and as GRUPO - GRUPO, known only once a row is
    // read. A null divisor gives null and no error. For INSTR, an occurrence of 0 is an error
    // while a start position of 0 just finds nothing.
    RunCases(*c, {
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
        {"SELECT ID / (GRUPO - GRUPO) FROM KORVA.T", "ORA-01476"},
        {"SELECT 10 / 4 FROM DUAL", "2,5"},
        {"SELECT 1 / NULL FROM DUAL", "<null>"},
        {"SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", "ORA-01428"},
        {"SELECT INSTR('abc', 'b', 0) FROM DUAL", "0"},
    });
    auto block = c->Prepare("DECLARE v NUMBER; BEGIN v := 1 / :z; EXCEPTION WHEN ZERO_DIVIDE THEN :r := 'zero'; END;");
    // Z is bound, so the division by zero happens as the block runs. The handler must recognise it
    // as ZERO_DIVIDE and set R, and no error may leave Step.
    block->Bind("Z", 0);
    block->Step();
    EXPECT_EQ(block->OutParam("R").AsString(), "zero");
}

}  // namespace

namespace {

TEST(OracleConversions, TheOtherSideTakesTheColumnsType) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.C (ID NUMBER(5) PRIMARY KEY, COD VARCHAR2(10), VALOR NUMBER(15,2), DATA DATE)");
    c->Execute("INSERT INTO KORVA.C (ID, COD, VALOR, DATA) VALUES (10, '0123', 10.5, TO_DATE('15/02/2024', 'DD/MM/YYYY'))");
    c->Execute("INSERT INTO KORVA.C (ID, COD, VALOR, DATA) VALUES (11, '77', 3, TO_DATE('15/01/2024', 'DD/MM/YYYY'))");
    // Compared as texts, both stored dates would come after '01/02/2024', because 15 sorts after
    // 01; as dates, just 15 February does, hence the count of 1. COD = 123 finds '0123' since the
    // text is read as a number. Without a mask '1.234' is refused, the point being no decimal sign
    // here; with 9G999 it is the group sign and gives 1234. One month after 31 January is cut to
    // the last day of February, the 29th in 2024.
    RunCases(*c, {
        {"SELECT COUNT(*) FROM KORVA.C WHERE DATA > '01/02/2024'", "1"},
        {"SELECT COUNT(*) FROM KORVA.C WHERE '01/02/2024' < DATA", "1"},
        {"SELECT ID FROM KORVA.C WHERE COD = 123", "10"},
        {"SELECT ID FROM KORVA.C WHERE VALOR = '10,5'", "10"},
        {"SELECT TO_CHAR(ADD_MONTHS('31/01/2024', 1), 'DD/MM/YYYY') FROM DUAL", "29/02/2024"},
        {"SELECT TO_NUMBER('1.234', '9G999') FROM DUAL", "1234"},
        {"SELECT TO_NUMBER('1.234,5', 'FM9G999D0') FROM DUAL", "1234,5"},
        {"SELECT TO_NUMBER('12-', '99MI') FROM DUAL", "-12"},
        {"SELECT TO_NUMBER('1,5') FROM DUAL", "1,5"},
        {"SELECT TO_NUMBER('1.5') FROM DUAL", "ORA-01722"},
        {"SELECT TO_NUMBER('1.234') FROM DUAL", "ORA-01722"},
        {"SELECT TO_NUMBER('12a') FROM DUAL", "ORA-01722"},
        {"SELECT COLUMN_NAME || ':' || DATA_TYPE || ':' || DATA_LENGTH FROM ALL_TAB_COLUMNS "
         "WHERE OWNER = 'KORVA' AND TABLE_NAME = 'C' AND COLUMN_ID = 2", "COD:VARCHAR2:10"},
        {"SELECT LISTAGG(DATA_TYPE, ',') FROM (SELECT DATA_TYPE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'C' ORDER BY COLUMN_ID)",
         "NUMBER,VARCHAR2,NUMBER,DATE"},
    });
    auto byText = c->Prepare("SELECT ID FROM KORVA.C WHERE DATA < :d");
    // As texts '15/01/2024' is not below '01/02/2024', so finding row 11 shows that the bound text
    // was turned into a date. The same query with a real date bound must find the same row.
    byText->Bind("D", rtl::Variant(std::string("01/02/2024")));
    ASSERT_TRUE(byText->Step());
    EXPECT_EQ(byText->Column(0).AsInt64(), 11);
    auto byDate = c->Prepare("SELECT ID FROM KORVA.C WHERE DATA < :d");
    byDate->Bind("D", rtl::Variant::FromDate(rtl::EncodeDate(2024, 2, 1)));
    ASSERT_TRUE(byDate->Step());
    EXPECT_EQ(byDate->Column(0).AsInt64(), 11);
    auto byReal = c->Prepare("SELECT COD FROM KORVA.C WHERE ID = :id");
    // A whole number arriving as a double must still match the NUMBER key.
    byReal->Bind("ID", 10.0);
    ASSERT_TRUE(byReal->Step());
    EXPECT_EQ(byReal->Column(0).AsString(), "0123");
    // Writing follows the same rule as TO_NUMBER: with the comma as decimal sign, '1.234' is no
    // number and the row is refused.
    EXPECT_NE(ErrorOf(*c, "INSERT INTO KORVA.C (ID, VALOR) VALUES (12, '1.234')").find("ORA-01722"), std::string::npos);
}

// A column takes the type of the table its alias or its own query block
// names, never that of a same-named column a sub-query reads.
TEST(OracleConversions, AColumnTakesTheTypeOfItsOwnTable) {
    auto c = Connection::Open(":memory:");
    // APROVADO and DATA appear in both tables with different types: texts here, a number and a
    // date in KORVA.IT. A column given the type of its namesake would have 'N' or 'x' compared as
    // a number or a date.
    c->Execute("CREATE TABLE KORVA.OC (ID NUMBER(5) PRIMARY KEY, APROVADO VARCHAR2(1), DATA VARCHAR2(10))");
    c->Execute("CREATE TABLE KORVA.IT (ID NUMBER(5), APROVADO NUMBER(1), DATA DATE)");
    c->Execute("INSERT INTO KORVA.OC (ID, APROVADO, DATA) VALUES (1, 'N', '05/03/2024')");
    c->Execute("INSERT INTO KORVA.OC (ID, APROVADO, DATA) VALUES (2, 'S', 'x')");
    c->Execute("INSERT INTO KORVA.IT (ID, APROVADO, DATA) VALUES (1, 1, TO_DATE('05/03/2024', 'DD/MM/YYYY'))");
    // Inner and outer blocks name the same columns, with and without an alias, so the type has to
    // be looked up in the block the column belongs to. The third case gives 0 because the row with
    // 'S' is ID 2 and KORVA.IT holds just ID 1; the fourth gives 2 for the same reason, through
    // NOT EXISTS.
    RunCases(*c, {
        {"SELECT CASE WHEN EXISTS (SELECT 1 FROM KORVA.IT I WHERE I.ID = OC.ID AND I.APROVADO = 1) THEN 'I' END || "
         "CASE WHEN OC.APROVADO = 'N' THEN 'R' END FROM KORVA.OC OC WHERE OC.ID = 1", "IR"},
        {"SELECT COUNT(*) FROM KORVA.OC WHERE EXISTS (SELECT 1 FROM KORVA.IT WHERE APROVADO = 1) AND APROVADO = 'N'", "1"},
        {"SELECT COUNT(*) FROM KORVA.OC O WHERE O.APROVADO = 'S' AND O.ID IN (SELECT ID FROM KORVA.IT WHERE APROVADO = '1')", "0"},
        {"SELECT ID FROM KORVA.OC O WHERE O.DATA = 'x' AND NOT EXISTS (SELECT 1 FROM KORVA.IT I WHERE I.DATA = '05/03/2024' "
         "AND I.ID = O.ID)", "2"},
        {"SELECT COUNT(*) FROM KORVA.IT I WHERE I.DATA = '05/03/2024' AND I.ID IN (SELECT ID FROM KORVA.OC WHERE DATA = '05/03/2024')", "1"},
    });
}

}  // namespace

namespace {

TEST(OracleDates, DatesStayDatesAndKeepWholeSeconds) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.D (ID NUMBER(5) PRIMARY KEY, DATA DATE)");
    c->Execute("INSERT INTO KORVA.D (ID, DATA) VALUES (1, TO_DATE('31/01/2024 13:45:00', 'DD/MM/YYYY HH24:MI:SS'))");
    c->Execute("INSERT INTO KORVA.D (ID, DATA) VALUES (2, TO_DATE('15/03/1850 18:00', 'DD/MM/YYYY HH24:MI'))");
    // 1/24 and 1/1440 have no exact binary form, so the equality with 14:45 and the text 13:44:00
    // hold only if results are kept to whole seconds. ROUND goes up for 13:45, past noon, and for
    // the 31st, past the middle of the month, while the 15th still rounds down. For the 1850 row
    // TRUNC must give midnight of the same day.
    RunCases(*c, {
        {"SELECT CASE WHEN DATA + 1/24 = TO_DATE('31/01/2024 14:45', 'DD/MM/YYYY HH24:MI') THEN 'T' ELSE 'F' END "
         "FROM KORVA.D WHERE ID = 1", "T"},
        {"SELECT TO_CHAR(DATA - 1/1440, 'HH24:MI:SS') FROM KORVA.D WHERE ID = 1", "13:44:00"},
        {"SELECT TO_CHAR(ROUND(DATA, 'MM'), 'DD/MM/YYYY') FROM KORVA.D WHERE ID = 1", "01/02/2024"},
        {"SELECT TO_CHAR(ROUND(TO_DATE('15/01/2024', 'DD/MM/YYYY'), 'MM'), 'DD/MM/YYYY') FROM DUAL", "01/01/2024"},
        {"SELECT TO_CHAR(ROUND(DATA), 'DD/MM/YYYY') FROM KORVA.D WHERE ID = 1", "01/02/2024"},
        {"SELECT TO_CHAR(ROUND(DATA, 'YYYY'), 'DD/MM/YYYY') FROM KORVA.D WHERE ID = 1", "01/01/2024"},
        {"SELECT TO_CHAR(TRUNC(DATA), 'DD/MM/YYYY HH24:MI') FROM KORVA.D WHERE ID = 2", "15/03/1850 00:00"},
        {"SELECT TO_CHAR(TRUNC(DATA, 'HH24'), 'DD/MM/YYYY HH24:MI') FROM KORVA.D WHERE ID = 1", "31/01/2024 13:00"},
        {"SELECT 'D: ' || DATA FROM KORVA.D WHERE ID = 1", "D: 31/01/2024"},
        {"SELECT 'D: ' || TRUNC(DATA) FROM KORVA.D WHERE ID = 1", "D: 31/01/2024"},
    });
    // a bound date concatenated is written as a date; a number stays a number
    const rtl::Variant bound = rtl::Variant::FromDate(rtl::EncodeDate(2024, 1, 31) + 0.5);
    // The bound value is 31/01/2024 at noon, 0.5 being half a day. Concatenated it shows the day
    // alone, so the 12:00 appears just where a mask asks for it. The same SQL text is also tried
    // with numbers and a text, because the outcome depends on the value bound and not on the
    // statement.
    const struct {
        const char* sql;
        rtl::Variant value;
        const char* expected;
    } binds[] = {
        {"SELECT 'D: ' || :d FROM DUAL", bound, "D: 31/01/2024"},
        {"SELECT :d || ' fim' FROM DUAL", bound, "31/01/2024 fim"},
        {"SELECT 'N: ' || :d FROM DUAL", rtl::Variant(10.5), "N: 10,5"},
        // used elsewhere too: a date there, its text where concatenated
        {"SELECT 'D: ' || :d FROM KORVA.D WHERE TRUNC(DATA) = TRUNC(:d)", bound, "D: 31/01/2024"},
        {"SELECT TO_CHAR(:d + 1, 'DD/MM') || ' ' || :d || ' ' || TO_CHAR(:d, 'HH24:MI') FROM DUAL", bound,
         "01/02 31/01/2024 12:00"},
        {"SELECT 'N: ' || :d FROM KORVA.D WHERE ID = :d", rtl::Variant(int64_t{1}), "N: 1"},
        {"SELECT 'T: ' || :d FROM KORVA.D WHERE DATA < :d", rtl::Variant(std::string("01/02/2024")), "T: 01/02/2024"},
        // expressions that give the bound date back
        {"SELECT 'D: ' || (:d + 1) FROM DUAL", bound, "D: 01/02/2024"},
        {"SELECT 'D: ' || TRUNC(:d) || ' a ' || NVL(:d, SYSDATE) FROM DUAL", bound, "D: 31/01/2024 a 31/01/2024"},
        {"SELECT 'N: ' || (:d + 1) FROM DUAL", rtl::Variant(10.5), "N: 11,5"},
    };
    for (const auto& row : binds) {
        SCOPED_TRACE(row.sql);
        auto bind = c->Prepare(row.sql);
        // One bind is enough even where the text names :d several times: a repeated name is a
        // single parameter.
        bind->Bind(0, row.value);
        ASSERT_TRUE(bind->Step());
        EXPECT_EQ(bind->Column(0).AsString(), row.expected);
    }
    // a bound date the select list gives back is a date field; a number stays a number
    const rtl::Variant day = rtl::Variant::FromDate(rtl::EncodeDate(2024, 1, 31));
    const struct {
        const char* sql;
        rtl::Variant value;
        // Whether the field must be a date. The difference :d - :d is false even for a bound date,
        // as it is a number of days.
        bool date;
        // A date at midnight is written without a time; one hour taken from it gives 30/01/2024
        // 23:00:00, with the time shown.
        const char* expected;
    } items[] = {
        {"SELECT :d FROM DUAL", day, true, "31/01/2024"},
        {"SELECT TRUNC(:d) FROM DUAL", bound, true, "31/01/2024"},
        {"SELECT (:d + 1) FROM DUAL", day, true, "01/02/2024"},
        {"SELECT :d - 1/24 FROM DUAL", day, true, "30/01/2024 23:00:00"},
        {"SELECT NVL(:d, SYSDATE) FROM DUAL", day, true, "31/01/2024"},
        {"SELECT ROUND(:d, 'MM') FROM DUAL", day, true, "01/02/2024"},
        {"SELECT :d FROM DUAL", rtl::Variant(10.5), false, "10,5"},
        {"SELECT TRUNC(:d) FROM DUAL", rtl::Variant(2.7), false, "2"},
        {"SELECT :d - :d FROM DUAL", day, false, "0"},
    };
    for (const auto& row : items) {
        SCOPED_TRACE(row.sql);
        auto item = c->Prepare(row.sql);
        item->Bind(0, row.value);
        // The type is asked for after the bind and before the first step. SELECT :d appears with a
        // date and with a number, so the text alone cannot decide it. After the step the kind of
        // the column and the value itself must agree with that answer.
        EXPECT_EQ(item->ColumnTypeOf(0).name == "DATE", row.date);
        ASSERT_TRUE(item->Step());
        EXPECT_EQ(item->ColumnKindOf(0) == db::ColumnKind::Date, row.date);
        EXPECT_EQ(item->Column(0).IsDate(), row.date);
        EXPECT_EQ(item->Column(0).AsString(), row.expected);
    }
    // DECODE, NVL, CASE and sub-queries of dates give date fields
    auto st = c->Prepare("SELECT DECODE(ID, 1, DATA, NULL) A, NVL(DATA, SYSDATE) B, CASE WHEN ID = 1 THEN DATA END C, "
                         "(SELECT MAX(DATA) FROM KORVA.D) E, TRUNC(DATA) + 1 F FROM KORVA.D WHERE ID = 1");
    ASSERT_TRUE(st->Step());
    // The columns mix a date with NULL, SYSDATE, a CASE without ELSE, a sub-query and an added
    // day, and none of these may turn the field into a number or a text.
    for (int i = 0; i < st->ColumnCount(); ++i) {
        SCOPED_TRACE(st->ColumnName(i));
        EXPECT_EQ(static_cast<int>(st->ColumnKindOf(i)), static_cast<int>(db::ColumnKind::Date));
        EXPECT_TRUE(st->Column(i).IsDate());
    }
}

TEST(OracleMasks, DateAndNumberMasks) {
    auto c = Connection::Open(":memory:");
    const std::string d = "TO_DATE('05/03/2024 14:07:09', 'DD/MM/YYYY HH24:MI:SS')";  // a Tuesday
    int y, m, today;
    // A time read without a date falls on the first day of the current month, so the expected text
    // for '08:30' has to be built from today's date.
    rtl::DecodeDate(rtl::Date(), y, m, today);
    const std::string thisMonth = (m < 10 ? "0" : "") + std::to_string(m) + "/" + std::to_string(y);
    // The c_str() pointers belong to temporary strings that live until this whole statement ends,
    // so the list must go straight into the call; kept in a variable first, it would dangle. Some
    // values worked out: 5 March is day 31 + 29 + 5 = 65, which falls in week 10, and 14:07:09 is
    // 50400 + 420 + 9 = 50829 seconds. Names are padded to the longest one, nine letters for
    // months and thirteen for days, unless FM is on. TRUNC(0.29 * 100) must be 29 although doubles
    // give slightly less, while 2.9999999999 must stay 2.
    RunCases(*c, {
        {("SELECT TO_CHAR(" + d + ", 'DDD') FROM DUAL").c_str(), "065"},
        {("SELECT TO_CHAR(" + d + ", 'FMDD/MM/YYYY') FROM DUAL").c_str(), "5/3/2024"},
        {("SELECT TO_CHAR(" + d + ", 'Month') FROM DUAL").c_str(), "Março    "},
        {("SELECT TO_CHAR(" + d + " - 60, 'MONTH') FROM DUAL").c_str(), "JANEIRO  "},
        {("SELECT TO_CHAR(" + d + ", 'mon') FROM DUAL").c_str(), "mar"},
        {("SELECT TO_CHAR(" + d + ", 'DAY') FROM DUAL").c_str(), "TERÇA-FEIRA  "},
        {("SELECT TO_CHAR(" + d + ", 'DD \"de\" fmMonth \"de\" YYYY') FROM DUAL").c_str(), "05 de Março de 2024"},
        {("SELECT TO_CHAR(" + d + ", 'WW/Q/SSSSS') FROM DUAL").c_str(), "10/1/50829"},
        {("SELECT TO_CHAR(" + d + ", 'Y YY YYY') FROM DUAL").c_str(), "4 24 024"},
        {("SELECT TO_CHAR(" + d + ", 'DD/MM/YYYY', 'NLS_DATE_LANGUAGE=PORTUGUESE') FROM DUAL").c_str(), "05/03/2024"},
        {"SELECT TO_CHAR(TO_DATE('08:30', 'HH24:MI'), 'MM/YYYY HH24:MI DD') FROM DUAL", (thisMonth + " 08:30 01").c_str()},
        {"SELECT TO_CHAR(TO_DATE('01/01/99', 'DD/MM/YY'), 'YYYY') FROM DUAL", "2099"},
        {"SELECT TO_CHAR(TO_DATE('01/01/99', 'DD/MM/RR'), 'YYYY') FROM DUAL", "1999"},
        {"SELECT TO_CHAR(TO_DATE('01/01/12', 'DD/MM/RR'), 'YYYY') FROM DUAL", "2012"},
        {"SELECT TO_CHAR(TO_DATE('05 Março 2024', 'DD Month YYYY'), 'DD/MM/YYYY') FROM DUAL", "05/03/2024"},
        {"SELECT TO_CHAR(0, '999') FROM DUAL", "   0"},
        {"SELECT TO_CHAR(-12, '999MI') FROM DUAL", " 12-"},
        {"SELECT TO_CHAR(12, 'FM999MI') FROM DUAL", "12"},
        {"SELECT TO_CHAR(12, 'S999') FROM DUAL", " +12"},
        {"SELECT TO_CHAR(-5, 'FMS999') FROM DUAL", "-5"},
        {"SELECT TRUNC(2.9999999999) FROM DUAL", "2"},
        {"SELECT TRUNC(0.29 * 100) FROM DUAL", "29"},
    });
}

}  // namespace
