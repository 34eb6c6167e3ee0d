// Database links: OBJECT@MASTER reaches a second database file attached to
// the connection, in one transaction with its own file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;
using db::Connection;
using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// Binds are zero-based here while the SQL counts from one: params[0] fills :1. A query with no
// rows gives Null rather than an error, and only the first column of the first row is read.
Variant One(Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// Prepare sits inside the try along with the stepping, so a refusal counts whether it comes when
// the SQL is parsed or when rows are fetched. The loop drains the result, which lets an error on a
// later row surface too. Exceptions of other types pass through and fail the test.
std::string ErrorOf(Connection& c, const std::string& sql) {
    try {
        auto st = c.Prepare(sql);
        while (st->Step()) {
        }
    } catch (const rtl::EDatabaseError& e) {
        return e.what();
    }
    return "no error";
}

// Packages both databases have; their SQL runs on the database they are called in.
void RegisterPackages() {
    // The SQL goes through call.connection, not a captured one, so the same registration counts 2
    // boxes when called locally and 3 when called as CAIXAS@MASTER. The flag after the modes is
    // true for the two routines that return a value and false for those that return Null; a query
    // naming one of the latter expects ORA-06576.
    db::Routines().Add({"KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.CAIXAS", {ParamMode::In}, true, [](RoutineCall& call) {
                            auto st = call.connection.Prepare(
                                "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = :1");
                            st->Bind(0, call.args.at(0));
                            // COUNT(*) yields one row even when nothing matches, so the result of
                            // Step needs no check here.
                            st->Step();
                            return st->Column(0);
                        }});
    // a function whose own SQL calls another: over a link it stays on the link
    db::Routines().Add({"KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.RESUMO", {ParamMode::In}, true, [](RoutineCall& call) {
                            // The inner CAIXAS carries no @MASTER, yet it must count on the
                            // database RESUMO was called in. For item 1 that gives "20:3" over the
                            // link and "10:2" locally; a mix such as "20:2" would mean the nested
                            // call fell back to the local file. The repeated :1 is one parameter,
                            // bound once.
                            auto st = call.connection.Prepare(
                                "SELECT SEQUENCIAL_PEDIDO || ':' || KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.CAIXAS(:1) "
                                "FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :1");
                            st->Bind(0, call.args.at(0));
                            st->Step();
                            return st->Column(0);
                        }});
    db::Routines().Add({"KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", {ParamMode::In}, false,
                        [](RoutineCall& call) {
                            // The affected-row count is what detects an unknown item: the key
                            // matches one row or none. Item 5 exists in neither file, so it gives
                            // 0 rows and the ORA-20010 that the failure test relies on.
                            const int64_t rows = call.connection.Execute(
                                "UPDATE KORVA_VEN.ITEM_PEDIDO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = :1",
                                {call.args.at(0)});
                            if (rows != 1) throw rtl::EDatabaseError("ORA-20010: item de pedido inexistente");
                            return Variant::Null();
                        }});
    // The flag is worked out at registration and captured by value: 'E' of ENABLE stores 1, the
    // 'D' of DISABLE stores 0. The UPDATE has no WHERE and needs the single REPLICACAO row that
    // CreateSchema inserts; without that row it would change nothing.
    for (const char* mode : {"ENABLE", "DISABLE"})
        db::Routines().Add({std::string("KORVA.PKG_RPL.") + mode + "_REPLICATION_MODE", {}, false,
                            [on = mode[0] == 'E'](RoutineCall& call) {
                                call.connection.Execute("UPDATE KORVA.REPLICACAO SET LIGADA = :1", {Variant(on ? 1 : 0)});
                                return Variant::Null();
                            }});
}

// One schema script for both files, as a link's database has the same schemas.
void CreateSchema(Connection& c, int firstBox, int orderNumber, int boxes) {
    for (const char* ddl : {
             "CREATE TABLE KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO NUMBER(10) PRIMARY KEY, "
             "SEQUENCIAL_PEDIDO NUMBER(10) NOT NULL, EXPEDIDO NUMBER(1) DEFAULT 0)",
             "CREATE TABLE KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE NUMBER(10) PRIMARY KEY, "
             "SEQUENCIAL_ITEM_PEDIDO NUMBER(10) NOT NULL, NUMERO_CAIXA NUMBER(10), "
             "PESO NUMBER(12,3), DATA_PRODUCAO DATE)",
             "CREATE TABLE KORVA.REPLICACAO (LIGADA NUMBER(1))",
             "INSERT INTO KORVA.REPLICACAO (LIGADA) VALUES (0)",
         })
        c.Execute(ddl);
    // Starting 100 above the first box keeps new keys clear of the inserted ones and shows which
    // file a value came from: 101 locally, 107 on the master.
    c.Execute("CREATE SEQUENCE KORVA_VEN.SQ_ITEM_PEDIDO_LOTE START WITH " + std::to_string(firstBox + 100));
    // The item key is 1 in both files so that joins across the link match; only the order number
    // tells the two rows apart. EXPEDIDO is left to its default 0, which later checks treat as
    // "not touched".
    c.Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO) VALUES (1, :1)",
              {Variant(orderNumber)});
    // Box numbers are 1000 plus the key: 1001 and 1002 locally, 1007 to 1009 on the master. The IN
    // query subtracts 6 from the master's, giving 1001 to 1003, of which two exist locally.
    for (int k = 0; k < boxes; ++k)
        c.Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, "
                  "PESO, DATA_PRODUCAO) VALUES (:1, 1, :2, 10.5, TO_DATE('01/03/2024', 'DD/MM/YYYY'))",
                  {Variant(firstBox + k), Variant(1000 + firstBox + k)});
}

// Gives each test a fresh pair of files with the same schema but different contents, so a result
// shows which database answered. Tests open their own connections and let them go before TearDown
// deletes the directory.
class DatabaseLink : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPackages();
        // The process id keeps test processes running side by side apart. A directory left by an
        // earlier run with the same id is removed first, as CREATE TABLE would fail on files that
        // already hold the schema.
        dir_ = fs::temp_directory_path() / ("korva_link_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // local order 10 with boxes 1 and 2; the master's order 20 with boxes 7, 8 and 9
        CreateSchema(*Connection::Open(Main()), 1, 10, 2);
        // The connection is a temporary that ends with the statement, so no setup connection is
        // still open on either file when the test body starts.
        CreateSchema(*Connection::Open(Master()), 7, 20, 3);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Main() const { return (dir_ / "local.db").string(); }
    std::string Master() const { return (dir_ / "master.db").string(); }
    // The path is not checked here, and opening succeeds even when it is missing or no database;
    // the refusal comes with the first statement that names the link. UnavailableLinksAreNamed
    // depends on that.
    std::unique_ptr<Connection> OpenLinked(const std::string& master) const {
        db::OpenOptions options;
        options.links["MASTER"] = master;
        return Connection::Open(Main(), options);
    }
    // What each file holds, read by a connection of its own (no link).
    int64_t Count(const std::string& file, const std::string& sql) const {
        // A new connection sees only what was committed to the file, not what an open transaction
        // still holds. It is not read-only: a NEXTVAL query passed here advances the sequence for
        // good.
        auto c = Connection::Open(file);
        return One(*c, sql).AsInt64();
    }

    fs::path dir_;
};

// Counts and order numbers differ between the files, so a link that was ignored, or applied to a
// name without @, changes the answer. The rows also cover a lower-case link name, a table without
// its schema, ROWNUM, joins, subqueries and functions.
TEST_F(DatabaseLink, QueriesReachTheLinkedDatabase) {
    auto c = OpenLinked(Master());
    struct Case {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER", "3"},
        {"SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE", "2"},
        {"SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE@master L WHERE L.PESO = 10.5", "3"},
        {"SELECT COUNT(*) FROM ITEM_PEDIDO_LOTE@MASTER", "3"},
        {"SELECT I.SEQUENCIAL_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO@MASTER I WHERE ROWNUM = 1", "20"},
        {"SELECT L.SEQUENCIAL_PEDIDO || '/' || R.SEQUENCIAL_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO L "
         "JOIN KORVA_VEN.ITEM_PEDIDO@MASTER R ON R.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO",
         "10/20"},
        {"SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE NUMERO_CAIXA IN "
         "(SELECT NUMERO_CAIXA - 6 FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER)",
         "2"},
        {"SELECT TO_CHAR(MAX(DATA_PRODUCAO), 'DD/MM/YYYY') FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER", "01/03/2024"},
        {"SELECT KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.CAIXAS@MASTER(1) FROM DUAL", "3"},
        {"SELECT KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.CAIXAS(1) FROM DUAL", "2"},
        {"SELECT KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.RESUMO@MASTER(1) FROM DUAL", "20:3"},
        {"SELECT KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.RESUMO(1) FROM DUAL", "10:2"},
        {"SELECT COUNT(*) FROM KORVA.DUAL@MASTER", "1"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        // Compared as text, since the rows mix counts, dates and joined strings.
        EXPECT_EQ(One(*c, row.sql).AsString(), row.expected);
    }
    // a date read over the link is a date field before the first row
    auto st = c->Prepare("SELECT DATA_PRODUCAO FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER");
    // Asked before any Step, so the type has to come from the column's declaration on the linked
    // database and not from a fetched value.
    EXPECT_EQ(st->ColumnTypeOf(0).kind, db::ColumnKind::Date);
    // a handle adopted by another module keeps the link
    auto adopted = Connection::Adopt(c->Handle());
    // The new Connection is given only the handle and no link options, so the link must be found
    // through the handle itself.
    EXPECT_EQ(One(*adopted, "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER").AsInt64(), 3);
}

// Each database has its own sequence: NEXTVAL@MASTER advances the master's,
// and one row takes one value of each.
TEST_F(DatabaseLink, SequencesOfEachDatabase) {
    auto c = OpenLinked(Master());
    // Both NEXTVAL@MASTER in the row share one value, 107, while the local sequence gives its own
    // 101.
    EXPECT_EQ(One(*c, "SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER || '/' || "
                      "KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER || '/' || KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL "
                      "FROM DUAL")
                  .AsString(),
              "107/107/101");
    // CURRVAL repeats the value this connection last drew, so it must follow the NEXTVAL above and
    // does not advance anything.
    EXPECT_EQ(One(*c, "SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.CURRVAL@MASTER FROM DUAL").AsInt64(), 107);
    EXPECT_EQ(One(*c, "SELECT SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER FROM DUAL").AsInt64(), 108);
    // Still 101 after the master went on to 108: the two current values are kept apart.
    EXPECT_EQ(One(*c, "SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.CURRVAL FROM DUAL").AsInt64(), 101);
    // Read by a separate connection on the master's file, 109 shows that 107 and 108 were stored
    // there and not just counted in the linked session.
    EXPECT_EQ(Count(Master(), "SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL FROM DUAL"), 109);
}

// A box moved from the local order to the master's, as the transfer screen's
// block does it: copied there with the master's key, deleted here, the
// master's item recomputed, replication mode on and off on both sides.
constexpr const char* kMoveToMaster =
    "BEGIN "
    "  BEGIN "
    "    KORVA.PKG_RPL.ENABLE_REPLICATION_MODE; "
    "    KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; "
    "    INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, "
    "      PESO, DATA_PRODUCAO) "
    "    SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER, :seq_item_pedido_destino, NUMERO_CAIXA, PESO, "
    "      DATA_PRODUCAO FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
    "    DELETE FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
    "    KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO@MASTER(:seq_item_pedido_destino); "
    "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE; "
    "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; "
    "  EXCEPTION WHEN OTHERS THEN "
    "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE; "
    "    KORVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; "
    "    RAISE; "
    "  END; "
    "END;";

TEST_F(DatabaseLink, BlockMovesABoxBetweenTheDatabases) {
    {
        auto c = OpenLinked(Master());
        // Values go to the named parameters by first appearance in the block: item 1 on the
        // master, then box 2 here. Later uses of the same name take the same value, so two values
        // serve all the places.
        c->Execute(kMoveToMaster, {Variant(1), Variant(2)});
    }
    EXPECT_EQ(Count(Main(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE"), 1);
    // Key 107 is the master's first sequence value, while number 1002 and the weight come from
    // local box 2. Together they show that the row was copied and only its key and item were
    // replaced.
    EXPECT_EQ(Count(Master(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 107 "
                              "AND NUMERO_CAIXA = 1002 AND PESO = 10.5"),
              1);
    // The item is marked on the master alone, since the procedure was called with @MASTER; the
    // local item has the same key 1 and must stay 0.
    EXPECT_EQ(Count(Master(), "SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO"), 1);
    EXPECT_EQ(Count(Main(), "SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO"), 0);
    EXPECT_EQ(Count(Main(), "SELECT LIGADA FROM KORVA.REPLICACAO"), 0);
    EXPECT_EQ(Count(Master(), "SELECT LIGADA FROM KORVA.REPLICACAO"), 0);
}

// Writes to both files in one transaction are undone on both when a step fails.
TEST_F(DatabaseLink, FailureUndoesBothFiles) {
    struct Case {
        const char* name;
        bool explicitTransaction;
        std::vector<Variant> params;  // item on the master, box here
    } cases[] = {
        {"the block alone: the master has no item 5", false, {Variant(5), Variant(1)}},
        {"inside a transaction the screen started", true, {Variant(5), Variant(2)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        {
            auto c = OpenLinked(Master());
            if (row.explicitTransaction) {
                c->StartTransaction();
                // These updates leave uncommitted work in both files before the block runs, so the
                // later EXPEDIDO checks prove that Rollback reaches the linked file as well as the
                // local one.
                c->Execute("UPDATE KORVA_VEN.ITEM_PEDIDO@MASTER SET EXPEDIDO = 1");
                c->Execute("UPDATE KORVA_VEN.ITEM_PEDIDO SET EXPEDIDO = 1");
            }
            // the master refuses the item only after both files were written
            try {
                // With item 5 the block takes 107, inserts the box on the master (the schema has
                // no foreign key to stop it) and deletes the local one; only then does
                // ATUALIZA_ITEM_PEDIDO match no row and raise.
                c->Execute(kMoveToMaster, row.params);
                ADD_FAILURE() << "no error";
            } catch (const rtl::EDatabaseError& e) {
                // The block's handler makes two more calls before RAISE, so this also checks that
                // the original error survives them.
                EXPECT_NE(std::string(e.what()).find("ORA-20010"), std::string::npos) << e.what();
            }
            if (row.explicitTransaction) {
                // A failed block must not end a transaction it did not start; that decision stays
                // with the caller, who rolls back here. In the other case the block has to undo
                // its own writes.
                EXPECT_TRUE(c->InTransaction());
                c->Rollback();
            }
        }
        EXPECT_EQ(Count(Main(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE"), 2);
        EXPECT_EQ(Count(Master(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE"), 3);
        EXPECT_EQ(Count(Main(), "SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO"), 0);
        EXPECT_EQ(Count(Master(), "SELECT EXPEDIDO FROM KORVA_VEN.ITEM_PEDIDO"), 0);
        EXPECT_EQ(Count(Master(), "SELECT LIGADA FROM KORVA.REPLICACAO"), 0);
        // Had the failed block's draw been kept, this would give 108.
        EXPECT_EQ(Count(Master(), "SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL FROM DUAL"), 107)
            << "the master's sequence is undone with the rest";
        // the probe above took 107: give it back for the next row
        Connection::Open(Master())->Execute("UPDATE korva_sequence SET value = value - 1");
    }
}

// A link that is not set, or whose file is missing or no database, is refused
// by name when a statement names it; the connection's own file still works.
TEST_F(DatabaseLink, UnavailableLinksAreNamed) {
    const fs::path notADatabase = dir_ / "texto.db";
    // The stream is a temporary, so the text is flushed and the file closed before a connection
    // tries to attach it.
    std::ofstream(notADatabase) << "not a database file, just text long enough to be read as a header ..........";
    // Each string in expected must occur somewhere in the message, so the wording around the code,
    // link name and file is free to change.
    struct Case {
        const char* name;
        std::string linkFile;  // "" = no link set
        const char* sql;
        std::vector<const char*> expected;
    } cases[] = {
        {"no link set", "", "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO@MASTER",
         {"ORA-02019", "database link MASTER", "KORVA_DBLINK_MASTER"}},
        {"another link than the one set", Master(), "SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO@FILIAL",
         {"ORA-02019", "database link FILIAL"}},
        {"file missing", (dir_ / "nada.db").string(), "SELECT KORVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER FROM DUAL",
         {"ORA-12154", "database link MASTER", "nada.db", "does not exist"}},
        {"not a database", notADatabase.string(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO@MASTER",
         {"ORA-12154", "database link MASTER", "not a database"}},
        {"the connection's own file", Main(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO@MASTER",
         {"database link MASTER", "own file"}},
        {"SQLite's own schema names are no links", Master(), "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO@MAIN",
         {"database link MAIN"}},
        {"a procedure from a query", Master(), "SELECT KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER FROM DUAL",
         {"ORA-06576"}},
        {"a link on a column", Master(), "SELECT SEQUENCIAL_PEDIDO@MASTER FROM KORVA_VEN.ITEM_PEDIDO",
         {"database link (SEQUENCIAL_PEDIDO@MASTER)"}},
        {"a link inside a block", "", "BEGIN KORVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; END;",
         {"ORA-02019", "database link MASTER"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // An empty linkFile opens without options. Those rows also need KORVA_DBLINK_MASTER to be
        // absent from the environment, since Open would take the link from there.
        auto c = row.linkFile.empty() ? Connection::Open(Main()) : OpenLinked(row.linkFile);
        // If the statement succeeds, ErrorOf returns "no error", which contains none of the
        // expected parts, so the row fails.
        const std::string error = ErrorOf(*c, row.sql);
        for (const char* part : row.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
        // Run on the same connection after the refusal: the failed link must not leave it unusable
        // for local tables.
        EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE").AsInt64(), 2);
    }
    // SQLite by default creates a missing file when it attaches one, which would turn a mistyped
    // path into an empty database.
    EXPECT_FALSE(fs::exists(dir_ / "nada.db")) << "a missing link file is never created";
    db::OpenOptions bad;
    // The file is a valid one, so the name is the only ground for refusal. Unlike a missing file,
    // a malformed name is rejected by Open itself, before any statement.
    bad.links["MASTER;DROP"] = Master();
    EXPECT_THROW(Connection::Open(Main(), bad), rtl::EDatabaseError);
}

// The link's file is a setting: KORVA_DBLINK_<NAME> in the environment.
TEST_F(DatabaseLink, FileFromTheEnvironment) {
    ::setenv("KORVA_DBLINK_MASTER", Master().c_str(), 1);
    // The variable is removed again before the query runs, so Open must already have taken the
    // setting. Removing it also keeps it from giving later tests in this process a link they did
    // not ask for.
    auto c = Connection::Open(Main());
    ::unsetenv("KORVA_DBLINK_MASTER");
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE@MASTER").AsInt64(), 3);
}

}  // namespace
