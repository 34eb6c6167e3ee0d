// Columns added by a script (ALTER TABLE ... ADD one after another) are
// written together: the tables, their rows, the errors and the conversions
// must be those that adding them one statement at a time gives.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <unistd.h>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/tests/Erros.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;

// Every object of the file with its text, each table's columns and rows.
std::string Dump(Connection& c) {
    // These statements go straight to SQLite, past the translator, so the table names here are the
    // flat ones inside the file ("KORVA.A") and the values are compared as SQLite gives them.
    sqlite3* h = c.Handle();
    std::string out;
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    // Sorting by type and name keeps the dump independent of the order in which the schema rows
    // were written.
    sqlite3_prepare_v2(h, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema ORDER BY type, name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < 4; ++i) {
            // The pointer is null for an SQL NULL, as in the sql column of the index SQLite makes
            // by itself for a UNIQUE or PRIMARY KEY. Writing "<null>" keeps that apart from an
            // empty text.
            const unsigned char* v = sqlite3_column_text(st, i);
            out += v ? reinterpret_cast<const char*>(v) : "<null>";
            out += i < 3 ? "|" : "\n";
        }
        // Views, indexes and triggers are compared by their schema text alone; tables are also
        // kept by name for the column and row pass below.
        if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "table")
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    // private tables too
    sqlite3_prepare_v2(h, "SELECT name, sql FROM temp.sqlite_schema WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
    // With only tables selected, name and sql are both set, so no null test is needed. Triggers
    // kept in the temp schema stay out of the dump.
    while (sqlite3_step(st) == SQLITE_ROW)
        out += std::string("temp|") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + "|" +
               reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\n";
    sqlite3_finalize(st);
    // A name without a schema is looked up in temp before main. When a private table has the same
    // name, as KORVA.L does, its columns and rows are the ones read here, while the main table is
    // still compared by its schema text.
    for (const std::string& t : tables) {
        for (const std::string& sql : {"SELECT * FROM pragma_table_info('" + t + "')", "SELECT * FROM \"" + t + "\""}) {
            sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
            // No ORDER BY is needed: both databases of a case receive the same inserts in the same
            // order, so a scan gives the rows in the same order.
            while (sqlite3_step(st) == SQLITE_ROW) {
                out += t + ":";
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* v = sqlite3_column_text(st, i);
                    out += std::string(v ? reinterpret_cast<const char*>(v) : "<null>") + ";";
                }
                out += "\n";
            }
            sqlite3_finalize(st);
        }
    }
    return out;
}

using engine_testing::ErrorOf;

std::string One(Connection& c, const std::string& sql) {
    auto st = c.Prepare(sql);
    return st->Step() ? st->Column(0).AsString() : "<none>";
}

// Each case builds two databases from the same preparation: junto takes the script in one call, um
// takes it statement by statement and serves as the reference. Error text, schema, columns and
// rows must then be equal, also when the script stops halfway.
TEST(AddedColumns, AScriptGivesWhatOneStatementAtATimeGives) {
    struct Caso {
        const char* nome;
        std::vector<std::string> antes;   // run one by one in both
        std::vector<std::string> script;  // the script under comparison
        const char* erro;                 // start of the script's error, "" when it runs
    } casos[] = {
        {"a table without constraints",
         {"CREATE TABLE KORVA.A (ID NUMBER(5), NOME VARCHAR2(20))"},
         {"ALTER TABLE KORVA.A ADD VALOR NUMBER(15,2)", "ALTER TABLE KORVA.A ADD SIGLA VARCHAR2(3)",
          "ALTER TABLE KORVA.A ADD VENCIMENTO DATE"},
         ""},
        {"named constraints after the columns",
         {"CREATE TABLE KORVA.B (\n  ID NUMBER(5),\n  NOME VARCHAR2(20),\n  CONSTRAINT PK_B PRIMARY KEY (ID)\n)"},
         {"ALTER TABLE KORVA.B ADD VALOR NUMBER(15,2)", "\n-- why the column is there\nALTER TABLE KORVA.B ADD OBS VARCHAR2(40)"},
         ""},
        {"an unnamed unique constraint and a check",
         {"CREATE TABLE KORVA.C (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20) CHECK (NOME <> 'X'), UNIQUE (NOME))"},
         {"ALTER TABLE KORVA.C ADD ATIVO NUMBER(1) DEFAULT 1", "ALTER TABLE KORVA.C ADD COLUMN OBS VARCHAR2(10) DEFAULT 'a, (b)'"},
         ""},
        {"two tables in turn, rows already there",
         {"CREATE TABLE KORVA.D (ID NUMBER(5))", "CREATE TABLE KORVA.E (ID NUMBER(5), NOME VARCHAR2(5))",
          "INSERT INTO KORVA.D (ID) VALUES (1)", "INSERT INTO KORVA.E (ID, NOME) VALUES (2, 'AB')"},
         {"ALTER TABLE KORVA.D ADD X NUMBER(3)", "ALTER TABLE KORVA.E ADD Y NUMBER(3) DEFAULT 7",
          "alter table korva.d add z varchar2(2)", "ALTER TABLE KORVA.E ADD W DATE"},
         ""},
        {"defaults on a table with references and rows",
         {"CREATE TABLE KORVA.P (ID NUMBER(5) PRIMARY KEY)", "CREATE TABLE KORVA.F (ID NUMBER(5), P NUMBER(5) REFERENCES \"KORVA.P\" (ID))",
          "INSERT INTO KORVA.P (ID) VALUES (1)", "INSERT INTO KORVA.F (ID, P) VALUES (1, 1)"},
         {"ALTER TABLE KORVA.F ADD X NUMBER(3)", "ALTER TABLE KORVA.F ADD Y NUMBER(1) DEFAULT 0",
          "ALTER TABLE KORVA.F ADD Z NUMBER(1)"},
         ""},
        {"the same column twice",
         {"CREATE TABLE KORVA.G (ID NUMBER(5))"},
         {"ALTER TABLE KORVA.G ADD X NUMBER(3)", "ALTER TABLE KORVA.G ADD Y NUMBER(3)", "ALTER TABLE KORVA.G ADD x VARCHAR2(3)"},
         "duplicate column name"},
        {"a column the table has",
         {"CREATE TABLE KORVA.H (ID NUMBER(5), NOME VARCHAR2(5))"},
         {"ALTER TABLE KORVA.H ADD X NUMBER(3)", "ALTER TABLE KORVA.H ADD NOME VARCHAR2(3)"},
         "duplicate column name"},
        {"no such table",
         {"CREATE TABLE KORVA.I (ID NUMBER(5))"},
         {"ALTER TABLE KORVA.I ADD X NUMBER(3)", "ALTER TABLE KORVA.NAO_HA ADD Y NUMBER(3)"},
         ""},  // the start of the message is the translator's: compared with the other way below
        {"a column with a reference and a default, rows there",
         {"CREATE TABLE KORVA.Q (ID NUMBER(5) PRIMARY KEY)", "INSERT INTO KORVA.Q (ID) VALUES (1)"},
         {"ALTER TABLE KORVA.Q ADD X NUMBER(3)", "ALTER TABLE KORVA.Q ADD PAI NUMBER(5) DEFAULT 1 REFERENCES \"KORVA.Q\" (ID)"},
         "Cannot add a REFERENCES column with non-NULL default value"},
        {"columns that are not plain between plain ones",
         {"CREATE TABLE KORVA.J (ID NUMBER(5))"},
         {"ALTER TABLE KORVA.J ADD A NUMBER(3)", "ALTER TABLE KORVA.J ADD B NUMBER(3) NOT NULL",
          "ALTER TABLE KORVA.J ADD C NUMBER(3)", "ALTER TABLE KORVA.J ADD D NUMBER(3) UNIQUE",
          "ALTER TABLE KORVA.J ADD E VARCHAR2(2)"},
         "Cannot add a UNIQUE column"},
        {"a private table of the same name answers first",
         {"CREATE TABLE KORVA.L (ID NUMBER(5))",
          "CREATE GLOBAL TEMPORARY TABLE KORVA.L (ID NUMBER(5), NOME VARCHAR2(5)) ON COMMIT PRESERVE ROWS"},
         {"ALTER TABLE KORVA.L ADD X NUMBER(3)", "ALTER TABLE KORVA.L ADD Y NUMBER(3)"},
         ""},
        {"other statements between",
         {"CREATE TABLE KORVA.K (ID NUMBER(5))"},
         {"ALTER TABLE KORVA.K ADD A NUMBER(3)", "INSERT INTO KORVA.K (ID, A) VALUES (1, 2)",
          "ALTER TABLE KORVA.K ADD B NUMBER(3)", "ALTER TABLE KORVA.K ADD C NUMBER(3)",
          "CREATE INDEX KORVA.IX_K ON KORVA.K (B, C)", "ALTER TABLE KORVA.K RENAME COLUMN C TO CC",
          "ALTER TABLE KORVA.K ADD D NUMBER(3)", "ALTER TABLE KORVA.K ADD E NUMBER(3)",
          "UPDATE KORVA.K SET E = A + 1"},
         ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto junto = Connection::Open(":memory:");
        auto um = Connection::Open(":memory:");
        for (const std::string& s : caso.antes) {
            junto->Execute(s);
            um->Execute(s);
        }
        // ErrorOf catches rtl::EDatabaseError alone; any other exception leaves the lambda and
        // fails the test.
        const std::string erroJunto = ErrorOf([&] { junto->ExecuteScript(caso.script); });
        // The first error leaves the loop, so later statements do not run and um keeps what the
        // earlier ones did.
        const std::string erroUm = ErrorOf([&] {
            for (const std::string& s : caso.script) um->Execute(s);
        });
        // The message is cut to the length of erro before comparing. An empty erro cuts it to "",
        // which matches any message, so there the comparison with erroUm decides.
        EXPECT_EQ(erroJunto.substr(0, std::string(caso.erro).size()), caso.erro) << erroJunto;
        EXPECT_EQ(erroJunto, erroUm);
        // This is checked after errors too. In the KORVA.G case um has gained X and Y before the
        // second x is refused, so the script must leave those two columns as well.
        EXPECT_EQ(Dump(*junto), Dump(*um));
    }
}

// A handle in defensive mode refuses to write its schema: the columns are
// added one at a time there.
TEST(AddedColumns, AHandleThatRefusesSchemaWritesStillGetsTheColumns) {
    auto c = Connection::Open(":memory:");
    // The 1 turns the mode on, and the null pointer means the resulting state is not wanted. The
    // setting belongs to this handle and must be on before the script runs; ordinary CREATE TABLE
    // and ALTER TABLE still work under it.
    sqlite3_db_config(c->Handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    c->Execute("CREATE TABLE KORVA.A (ID NUMBER(5))");
    c->ExecuteScript({"ALTER TABLE KORVA.A ADD VALOR NUMBER(15,2)", "ALTER TABLE KORVA.A ADD NOME VARCHAR2(3)"});
    EXPECT_EQ(One(*c, "SELECT sql FROM sqlite_schema WHERE name = 'KORVA.A'"),
              "CREATE TABLE \"KORVA.A\" (ID NUMBER(5), VALOR NUMBER(15,2), NOME VARCHAR2(3))");
}

TEST(AddedColumns, TheCreateTextIsExtendedAsSQLiteExtendsIt) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.B (\n  ID NUMBER(5),\n  CONSTRAINT PK_B PRIMARY KEY (ID)\n)");
    c->Execute("CREATE TABLE KORVA.A (ID NUMBER(5))");
    // Two columns go to one table and one to another within the same script, so each table's text
    // must receive its own columns.
    c->ExecuteScript({"ALTER TABLE KORVA.B ADD VALOR NUMBER(15,2)", "ALTER TABLE KORVA.B ADD OBS VARCHAR2(40)",
                      "ALTER TABLE KORVA.A ADD NOME VARCHAR2(3) DEFAULT 'X'"});
    // New columns go in before the comma that precedes the table constraint, so that comma, the
    // line break and the constraint stay as written after OBS.
    EXPECT_EQ(One(*c, "SELECT sql FROM sqlite_schema WHERE name = 'KORVA.B'"),
              "CREATE TABLE \"KORVA.B\" (\n  ID NUMBER(5), VALOR NUMBER(15,2), OBS VARCHAR2(40),\n"
              "  CONSTRAINT PK_B PRIMARY KEY (ID)\n)");
    // Without table constraints the column goes right before the closing parenthesis, with its
    // default kept.
    EXPECT_EQ(One(*c, "SELECT sql FROM sqlite_schema WHERE name = 'KORVA.A'"),
              "CREATE TABLE \"KORVA.A\" (ID NUMBER(5), NOME VARCHAR2(3) DEFAULT 'X')");
}

// The conversions of the new columns (text read as a number, the scale, the
// length) hold at once, and a rollback takes the columns back.
TEST(AddedColumns, NewColumnsConvertAndGoWithARollback) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA.M (ID NUMBER(9) PRIMARY KEY, NOME VARCHAR2(5))");
    // This row exists before the columns do; the checks on ID = 1 below depend on it.
    c->Execute("INSERT INTO KORVA.M (ID, NOME) VALUES (1, 'AB')");
    c->ExecuteScript({"ALTER TABLE KORVA.M ADD VALOR NUMBER(15,2)", "ALTER TABLE KORVA.M ADD SIGLA VARCHAR2(2)",
                      "ALTER TABLE KORVA.M ADD VENC DATE"});
    c->Execute("INSERT INTO KORVA.M (ID, VALOR, SIGLA, VENC) VALUES (2, '1234,565', 'SP', '31/01/2024')");
    // '1234,565' is read with a decimal comma and rounded to the scale of NUMBER(15,2), giving
    // 1234,57. TO_CHAR shows that the text bound for VENC was taken as a date.
    EXPECT_EQ(One(*c, "SELECT VALOR || '|' || SIGLA || '|' || TO_CHAR(VENC, 'DD/MM/YYYY') FROM KORVA.M WHERE ID = 2"),
              "1234,57|SP|31/01/2024");
    // 'LONGO' has five characters and SIGLA takes two. The first nine characters of the message
    // are the error code.
    EXPECT_EQ(ErrorOf([&] { c->Execute("UPDATE KORVA.M SET SIGLA = 'LONGO' WHERE ID = 1"); }).substr(0, 9), "ORA-12899");
    // VALOR has no default, so the older row holds NULL in it and NVL gives -1.
    EXPECT_EQ(One(*c, "SELECT NVL(VALOR, -1) FROM KORVA.M WHERE ID = 1"), "-1");

    c->StartTransaction();
    c->ExecuteScript({"ALTER TABLE KORVA.M ADD X NUMBER(3)", "ALTER TABLE KORVA.M ADD Y NUMBER(3)"});
    // Writing to X and Y inside the transaction shows that they are usable before it ends, and
    // gives the rollback data to undo along with the columns.
    c->Execute("UPDATE KORVA.M SET X = 1, Y = 2");
    c->Rollback();
    EXPECT_NE(ErrorOf([&] { c->Execute("UPDATE KORVA.M SET X = 1"); }), "");
    // The five left are ID, NOME and the three added before the transaction.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM pragma_table_info('KORVA.M')"), "5");
}

// A script that changes a table takes the handle's conversions of every
// table with it; they come back with the next write, a statement kept
// prepared across the change included.
TEST(AddedColumns, AStatementKeptPreparedKeepsItsConversions) {
    // The changes cover a different table, the table the statement writes to, and a rename instead
    // of an added column.
    for (const char* alter : {"ALTER TABLE KORVA.N ADD X NUMBER(3)", "ALTER TABLE KORVA.M ADD X NUMBER(3)",
                              "ALTER TABLE KORVA.N RENAME COLUMN ID TO CODIGO"}) {
        SCOPED_TRACE(alter);
        auto c = Connection::Open(":memory:");
        c->Execute("CREATE TABLE KORVA.M (ID NUMBER(9), VALOR NUMBER(15,2), NOME VARCHAR2(3))");
        c->Execute("CREATE TABLE KORVA.N (ID NUMBER(9))");
        // Prepared and run once before the change, so the conversions have already been used by
        // this statement. Naming its columns keeps it valid when KORVA.M gains X, which is left
        // NULL.
        auto insert = c->Prepare("INSERT INTO KORVA.M (ID, VALOR, NOME) VALUES (:1, :2, :3)");
        insert->Bind(0, 1);
        insert->Bind(1, "1,005");
        insert->Bind(2, "AB");
        insert->Step();
        c->ExecuteScript({alter});
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert->Reset();
        insert->Bind(0, 2);
        insert->Bind(1, "2,345");
        insert->Bind(2, "CD");
        insert->Step();
        // '2,345' must still be rounded to two decimals; a lost conversion would show here as a
        // different value.
        EXPECT_EQ(One(*c, "SELECT VALOR FROM KORVA.M WHERE ID = 2"), "2,35");
        insert->Reset();
        insert->Bind(0, 3);
        insert->Bind(2, "LONGO");
        // The length rule must hold as well: five characters do not fit in VARCHAR2(3).
        EXPECT_EQ(ErrorOf([&] { insert->Step(); }).substr(0, 9), "ORA-12899");
    }
}

// Another connection on the file reads the new columns on its next statement.
// (One that wrote into the table before keeps the conversions it made then,
// whichever way the columns came.)
TEST(AddedColumns, OtherConnectionsSeeTheNewColumns) {
    // The process id in the name keeps test runs at the same time from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("korva_added_columns_" + std::to_string(::getpid()) + ".db"))
                                 .string();
    // Leftovers of an earlier run go first, including SQLite's write-ahead log and its shared
    // memory file. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    {
        auto c = Connection::Open(path);
        auto d = Connection::Open(path);
        c->Execute("CREATE TABLE KORVA.M (ID NUMBER(9))");
        c->Execute("INSERT INTO KORVA.M (ID) VALUES (1)");
        // Reading here makes d load the schema before c changes it, so its next statement has to
        // notice the change. It has not written to the table yet.
        EXPECT_EQ(One(*d, "SELECT COUNT(*) FROM KORVA.M"), "1");
        c->ExecuteScript({"ALTER TABLE KORVA.M ADD VALOR NUMBER(15,2)", "ALTER TABLE KORVA.M ADD NOME VARCHAR2(3)"});
        // The first write of d to this table comes after the change and must round and check
        // lengths by the new columns' types.
        d->Execute("UPDATE KORVA.M SET VALOR = '2,345', NOME = 'ABC' WHERE ID = 1");
        EXPECT_EQ(One(*c, "SELECT VALOR || '|' || NOME FROM KORVA.M"), "2,35|ABC");
        EXPECT_EQ(ErrorOf([&] { d->Execute("UPDATE KORVA.M SET NOME = 'ABCD'"); }).substr(0, 9), "ORA-12899");
    }
    // Both earlier connections are closed by the end of the block, so this one reads the schema
    // and the row from the file alone.
    auto e = Connection::Open(path);
    EXPECT_EQ(One(*e, "SELECT VALOR FROM KORVA.M"), "2,35") << "the file reads again whole";
    EXPECT_EQ(One(*e, "PRAGMA integrity_check"), "ok");
    // The connection is closed before its files are deleted.
    e.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

}  // namespace
