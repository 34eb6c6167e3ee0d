// The connection under the dataset layer: transactions, cache, hand-over of
// the handle, private tables, column kinds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;
using rtl::Variant;

// Parameters are bound by position, counted from 0. A query with no row and one whose first column
// is NULL both give NULL. The statement is dropped on return, so no read stays open on the
// connection, which the tests with two connections depend on.
Variant One(Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// A path of its own for each tag and process, so runs at the same time do not share a file.
std::string TempFile(const char* tag) {
    const auto p = std::filesystem::temp_directory_path() /
                   ("korva_engine_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".db");
    // An earlier process may have had the same number. SQLite keeps its log and shared memory in
    // files beside the database, so those are removed with it: old ones must not be found next to
    // a new file.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(p.string() + suffix);
    return p.string();
}

// The in-memory default is for tests with one connection. A test that opens a second one must pass
// a path, because each opening of ":memory:" is a database of its own.
std::unique_ptr<Connection> WithTable(const std::string& path = ":memory:") {
    auto c = Connection::Open(path);
    c->Execute("CREATE TABLE KORVA.T (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20), DATA DATE)");
    return c;
}

TEST(Connection, AutocommitAndExplicitTransactions) {
    auto c = WithTable();
    EXPECT_FALSE(c->InTransaction());
    c->Execute("INSERT INTO KORVA.T (ID) VALUES (1)");
    EXPECT_FALSE(c->InTransaction()) << "a statement outside a transaction commits on its own";
    c->StartTransaction();
    EXPECT_TRUE(c->InTransaction());
    // Transactions do not nest. The refused call leaves the first one open, and the insert and the
    // rollback after it belong to that one.
    EXPECT_THROW(c->StartTransaction(), rtl::EDatabaseError);
    c->Execute("INSERT INTO KORVA.T (ID) VALUES (2)");
    // Takes back ID 2 only; ID 1 was committed by its own statement before the transaction began.
    c->Rollback();
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T").AsInt64(), 1);
    c->StartTransaction();
    c->Execute("INSERT INTO KORVA.T (ID) VALUES (3)");
    c->Commit();
    // IDs 1 and 3.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T").AsInt64(), 2);
    EXPECT_THROW(c->Execute("INSERT INTO KORVA.T (ID) VALUES (3)"), rtl::EDatabaseError);
    EXPECT_NO_THROW(c->Execute("COMMIT")) << "no transaction to end is no error";
    EXPECT_NO_THROW(c->Execute("ROLLBACK"));
    c->StartTransaction();
    c->Execute("INSERT INTO KORVA.T (ID) VALUES (4)");
    // COMMIT sent as text ends a transaction begun through the method, so InTransaction must
    // follow both ways of ending one.
    c->Execute("COMMIT");
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T").AsInt64(), 3);
}

TEST(Connection, CachedStatementsKeepWorkingAndResetKeepsBindings) {
    auto c = WithTable();
    for (int i = 1; i <= 3; ++i) c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (:id, :nome)", {i, "n" + std::to_string(i)});
    // Both statements are open at once with the same text. If they shared one compiled statement,
    // the bind of 2 would also change what the first one reads.
    auto a = c->Prepare("SELECT NOME FROM KORVA.T WHERE ID = :id");
    auto b = c->Prepare("SELECT NOME FROM KORVA.T WHERE ID = :id");  // same text while the first is open
    // Parameter names match in any case and with or without the colon: "ID" and ":id" both mean
    // :id.
    a->Bind("ID", 1);
    b->Bind(":id", 2);
    ASSERT_TRUE(a->Step());
    ASSERT_TRUE(b->Step());
    EXPECT_EQ(a->Column(0).AsString(), "n1");
    EXPECT_EQ(b->Column(0).AsString(), "n2");
    // Goes back to the start without clearing :id, so the next Step finds n1 again with no new
    // bind.
    a->Reset();
    ASSERT_TRUE(a->Step());
    EXPECT_EQ(a->Column(0).AsString(), "n1");
    EXPECT_FALSE(a->Step());
    // An unknown name is an error and is not passed over, so a misspelt parameter cannot silently
    // stay NULL.
    EXPECT_THROW(a->Bind("NAO_EXISTE", 1), rtl::EDatabaseError);
}

// A routine runs one text again and again: the statement it drops is kept
// for the next of its text, which must start as a new one would.
TEST(Connection, AStatementPreparedAgainStartsAfresh) {
    auto c = WithTable();
    for (int i = 1; i <= 3; ++i) c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (:id, :nome)", {i, "n" + std::to_string(i)});
    // One string for the next three blocks, because a kept statement is found again by its text.
    const std::string from = "SELECT NOME FROM KORVA.T WHERE ID >= :id ORDER BY ID";
    {
        auto st = c->Prepare(from);
        st->Bind(0, 1);
        ASSERT_TRUE(st->Step());
        EXPECT_EQ(st->Column(0).AsString(), "n1");  // dropped with rows left
    }
    {
        // The statement before this one was dropped on a row, with 1 bound. Had either been
        // carried over, this Step would find a row.
        auto st = c->Prepare(from);
        EXPECT_FALSE(st->Step());  // nothing bound: NULL finds nothing
    }
    {
        // Two of the same text taken together after one was dropped: if both were handed the same
        // kept statement, binding 3 would move the first one as well.
        auto a = c->Prepare(from);
        auto b = c->Prepare(from);
        a->Bind(0, 2);
        b->Bind(0, 3);
        ASSERT_TRUE(a->Step());
        ASSERT_TRUE(b->Step());
        EXPECT_EQ(a->Column(0).AsString(), "n2");
        EXPECT_EQ(b->Column(0).AsString(), "n3");
    }
    // a bound date made the item a date; a number bound next time is a number
    const std::string item = "SELECT :v V FROM KORVA.T WHERE ID = 1";
    {
        // The item :v has no declaration, so its kind comes from the value bound, and that must
        // not stick to the text for the next use.
        auto st = c->Prepare(item);
        st->Bind(0, Variant::FromDate(rtl::EncodeDate(2025, 3, 1)));
        ASSERT_TRUE(st->Step());
        EXPECT_TRUE(st->Column(0).IsDate());
    }
    {
        auto st = c->Prepare(item);
        st->Bind(0, 7);
        ASSERT_TRUE(st->Step());
        EXPECT_FALSE(st->Column(0).IsDate());
        EXPECT_EQ(st->Column(0).AsInteger(), 7);
    }
    // after the table changes, the text is read again
    const std::string all = "SELECT * FROM KORVA.T WHERE ID = :id";
    // Prepared and dropped at once, to leave a statement for this text from the time when the
    // table had three columns.
    c->Prepare(all);
    c->Execute("ALTER TABLE KORVA.T ADD EXTRA VARCHAR2(5)");
    c->Execute("UPDATE KORVA.T SET EXTRA = 'x' || ID");
    {
        auto st = c->Prepare(all);
        st->Bind(0, 2);
        ASSERT_TRUE(st->Step());
        // ID, NOME, DATA and the new EXTRA. A statement kept from before the ALTER would still
        // answer 3.
        ASSERT_EQ(st->ColumnCount(), 4);
        EXPECT_EQ(st->Column(3).AsString(), "x2");
    }
    // a write kept and taken again writes every time
    for (int i = 4; i <= 6; ++i) {
        auto st = c->Prepare("INSERT INTO KORVA.T (ID, NOME) VALUES (:id, :nome)");
        st->Bind(0, i);
        st->Bind(1, "n" + std::to_string(i));
        // An INSERT gives no row, so Step returns false although it has done its work;
        // RowsAffected tells that one row was written.
        EXPECT_FALSE(st->Step());
        EXPECT_EQ(st->RowsAffected(), 1);
    }
    // Three rows from the start and IDs 4 to 6.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.T").AsInteger(), 6);
}

TEST(Connection, ColumnKindsFollowDeclarationsAndDateExpressions) {
    auto c = WithTable();
    c->Execute("INSERT INTO KORVA.T (ID, NOME, DATA) VALUES (1, 'x', :d)", {Variant::FromDate(rtl::EncodeDate(2024, 1, 31))});
    // The items are in the order of the expected kinds below. The dates come from a column,
    // arithmetic, functions and NVL; TO_CHAR gives text, and the difference of two dates gives a
    // number of days.
    auto st = c->Prepare(
        "SELECT ID, NOME, DATA, DATA + 1 AMANHA, TO_DATE('01/02/2024', 'DD/MM/YYYY') D2, "
        "ADD_MONTHS(DATA, 1) D3, LAST_DAY(DATA) D4, NVL(DATA, SYSDATE) D5, 2.5 F, "
        "TO_CHAR(DATA, 'DD/MM/YYYY') T, SYSDATE - DATA DIAS FROM KORVA.T");
    ASSERT_TRUE(st->Step());
    const db::ColumnKind expected[] = {db::ColumnKind::Integer, db::ColumnKind::String, db::ColumnKind::Date,
                                       db::ColumnKind::Date,    db::ColumnKind::Date,   db::ColumnKind::Date,
                                       db::ColumnKind::Date,    db::ColumnKind::Date,   db::ColumnKind::Float,
                                       db::ColumnKind::String,  db::ColumnKind::Float};
    for (int i = 0; i < st->ColumnCount(); ++i)
        EXPECT_EQ(static_cast<int>(st->ColumnKindOf(i)), static_cast<int>(expected[i])) << st->ColumnName(i);
    // The kind of the column and the value read must agree: a date comes back as a date, not as
    // the number it may be stored as.
    EXPECT_TRUE(st->Column(2).IsDate());
    EXPECT_EQ(st->Column(2).AsDateTime(), rtl::EncodeDate(2024, 1, 31));
    EXPECT_EQ(st->Column(9).AsString(), "31/01/2024");
}

// A row read whole gives what each column read on its own gives, whatever
// the shape of the statement (compound arms fill their rows from different
// places), and off a row it gives nulls as each column does.
TEST(Connection, ARowReadWholeIsWhatItsColumnsAre) {
    auto c = WithTable();
    c->Execute("CREATE TABLE KORVA.B (ID NUMBER(5), DADOS BLOB)");
    // The bytes include 0 and 255, so a read that stops at a zero byte or treats the value as text
    // would show. The second row has a NULL in the same column.
    c->Execute("INSERT INTO KORVA.B (ID, DADOS) VALUES (1, :b)", {Variant::FromBlob({0, 1, 2, 255})});
    c->Execute("INSERT INTO KORVA.B (ID, DADOS) VALUES (2, NULL)");
    // Row 3 has no NOME, so a NULL falls between texts, and the added quarters of a day give the
    // first three dates a time of day.
    for (int i = 1; i <= 4; ++i)
        c->Execute("INSERT INTO KORVA.T (ID, NOME, DATA) VALUES (:i, :n, :d)",
                   {i, i == 3 ? Variant::Null() : Variant("nome " + std::to_string(i)),
                    Variant::FromDate(rtl::EncodeDate(2024, 1, i) + 0.25 * i)});
    // Builds a row of 40 columns, ID and 39 more, in which every third one is text and the others
    // are numbers.
    std::string wide = "SELECT ID";
    for (int i = 1; i < 40; ++i) wide += i % 3 ? ", ID + " + std::to_string(i) : ", NOME || '" + std::to_string(i) + "'";
    wide += " FROM KORVA.T ORDER BY ID";
    struct Case {
        std::string sql;
        std::vector<Variant> params;
        int rows;
    };
    // The union gives 1 row from its first arm, 3 from the second and 1 from the last, 5 in all.
    // The grouping gives 4, because the NULL name forms a group of its own beside the three names.
    const Case cases[] = {
        {"SELECT ID, NOME, DATA, NULL N, 2.5 F, 'é' A FROM KORVA.T ORDER BY ID", {}, 4},
        {"SELECT ID, NOME FROM KORVA.T WHERE ID = 1 UNION ALL SELECT ID * 10, 'outro ' || NOME FROM KORVA.T "
         "WHERE ID > 1 UNION ALL SELECT 99, NULL FROM DUAL",
         {}, 5},
        {"SELECT NVL(NOME, '-') NOME, COUNT(*) Q, MAX(DATA) M FROM KORVA.T GROUP BY NOME ORDER BY 1", {}, 4},
        {"SELECT ID, :d D FROM KORVA.T ORDER BY ID", {Variant::FromDate(rtl::EncodeDate(2025, 6, 30))}, 4},
        {"SELECT ID, DADOS FROM KORVA.B ORDER BY ID", {}, 2},
        {wide, {}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        auto st = c->Prepare(k.sql);
        for (size_t i = 0; i < k.params.size(); ++i) st->Bind(static_cast<int>(i), k.params[i]);
        int rows = 0;
        std::vector<db::ColumnValue> row;
        for (; st->Step(); ++rows) {
            const int n = st->ColumnCount();
            // Filled with blank values before each read, so that nothing from the row before can
            // pass for part of this one.
            row.assign(static_cast<size_t>(n), db::ColumnValue{});
            size_t bytes = 0;
            for (int i = 0; i < n; ++i) {
                const db::ColumnValue v = st->ColumnRaw(i);
                // Adds up the bytes of texts and blobs column by column; numbers and nulls do not
                // count. ColumnsRaw must return the same total for the row.
                if (v.kind == db::ColumnValue::Kind::Text || v.kind == db::ColumnValue::Kind::Blob) bytes += v.size;
            }
            EXPECT_EQ(st->ColumnsRaw(row.data(), n), bytes);
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE("row " + std::to_string(rows) + ", column " + std::to_string(i));
                // Row and single column are compared as Variants, by type and by debug text, which
                // works for each kind without a separate accessor.
                const Variant whole = row[i].ToVariant(), alone = st->Column(i);
                EXPECT_EQ(whole.Type(), alone.Type());
                EXPECT_EQ(whole.ToDebugString(), alone.ToDebugString());
            }
        }
        EXPECT_EQ(rows, k.rows);
        // The loop ended because Step returned false, so the statement is no longer on a row.
        // Reading it whole must then give 0 bytes and a null in each column.
        const int n = st->ColumnCount();
        row.assign(static_cast<size_t>(n), db::ColumnValue{});
        EXPECT_EQ(st->ColumnsRaw(row.data(), n), 0u);
        for (const db::ColumnValue& v : row) EXPECT_EQ(static_cast<int>(v.kind), static_cast<int>(db::ColumnValue::Kind::Null));
    }
}

TEST(Connection, AggregatesOfAnEmptyTableKeepTheirKinds) {
    auto c = WithTable();
    // No row was inserted, but aggregates without GROUP BY still answer one row. SUM and MAX are
    // NULL in it, so their kinds must come from the query and the declarations, not from the
    // values.
    auto st = c->Prepare("SELECT COUNT(*) QTDE, SUM(ID) TOTAL, MAX(DATA) ULTIMA, 0 ZERO, NVL(MAX(NOME), 'x') NOME FROM KORVA.T");
    ASSERT_TRUE(st->Step());
    const db::ColumnKind expected[] = {db::ColumnKind::Integer, db::ColumnKind::Float, db::ColumnKind::Date,
                                       db::ColumnKind::Integer, db::ColumnKind::String};
    for (int i = 0; i < st->ColumnCount(); ++i)
        EXPECT_EQ(static_cast<int>(st->ColumnKindOf(i)), static_cast<int>(expected[i])) << st->ColumnName(i);
    EXPECT_TRUE(st->Column(1).IsNull());
}

TEST(Connection, AdoptedHandleIsLeftAsFound) {
    auto owner = WithTable();
    // Walks the statements SQLite still holds open on the handle, kept ones included. Comparing
    // the set of pointers, and not just its size, shows that they are the very same statements.
    auto statements = [&] {
        std::set<sqlite3_stmt*> all;
        for (sqlite3_stmt* s = sqlite3_next_stmt(owner->Handle(), nullptr); s; s = sqlite3_next_stmt(owner->Handle(), s))
            all.insert(s);
        return all;
    };
    // Taken after the table is made, so whatever the owner keeps for itself is part of the
    // starting point.
    const std::set<sqlite3_stmt*> owners = statements();
    {
        // Works on a handle that stays the owner's: when the inner scope ends, the handle must
        // still be open and usable.
        auto adopted = Connection::Adopt(owner->Handle());
        adopted->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'via adopted')");
        // Left on a row until the scope ends. It is declared after the adopted connection and is
        // therefore destroyed before it.
        auto open = adopted->Prepare("SELECT NOME FROM KORVA.T");
        ASSERT_TRUE(open->Step());
        // Shows that the adopting side did add statements; without this the equality below would
        // prove nothing.
        EXPECT_GT(statements().size(), owners.size());
    }
    // nothing of the adopting side is left on the handle
    EXPECT_EQ(statements(), owners);
    EXPECT_EQ(One(*owner, "SELECT NOME FROM KORVA.T").AsString(), "via adopted");
    // The owner must still be able to use user and dual, which plain SQLite does not provide,
    // after the adopting side has gone.
    EXPECT_EQ(One(*owner, "SELECT user FROM dual").AsString(), "KORVA");
}

TEST(Connection, SecondConnectionToTheSameFileAndPrivateTables) {
    const std::string path = TempFile("second");
    auto a = WithTable(path);
    // Created before the second connection opens, which must know the table from its definition in
    // the file while keeping its rows to itself.
    a->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.CHAVES (CHAVE NUMBER(10), NUMERO NUMBER) ON COMMIT PRESERVE ROWS");
    auto b = Connection::Open(path);
    a->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'compartilhado')");
    a->Execute("INSERT INTO KORVA.CHAVES (CHAVE, NUMERO) VALUES (0, 10)");
    b->Execute("INSERT INTO KORVA.CHAVES (CHAVE, NUMERO) VALUES (0, 20)");
    EXPECT_EQ(One(*b, "SELECT NOME FROM KORVA.T WHERE ID = 1").AsString(), "compartilhado");
    // Each connection sees just the row it wrote. Were the rows shared, both sums would be 30.
    EXPECT_EQ(One(*a, "SELECT SUM(NUMERO) FROM KORVA.CHAVES").AsInt64(), 10);
    EXPECT_EQ(One(*b, "SELECT SUM(NUMERO) FROM KORVA.CHAVES").AsInt64(), 20);
    EXPECT_EQ(a->Path(), path);
    // Both connections are closed before the files under them are removed.
    a.reset();
    b.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// What was read stays current while the data version inside a transaction
// is the one seen during the read: any commit, by another connection or by
// this one, changes it; a private table's rows do not.
TEST(Connection, DataVersionChangesWithEveryCommitToTheFile) {
    const std::string path = TempFile("version");
    auto a = WithTable(path);
    a->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.MARCAS (N NUMBER) ON COMMIT PRESERVE ROWS");
    auto b = Connection::Open(path);
    a->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'um')");
    // Reads and then takes the version while the statement is still on its row, so the number
    // belongs to the data just read.
    const auto lida = [&] {
        auto st = a->Prepare("SELECT NOME FROM KORVA.T");
        EXPECT_TRUE(st->Step());
        return a->DataVersion();
    };
    // Takes the version the way a caller checks what it has kept, inside a transaction. It is
    // rolled back, so the check commits nothing and does not change the number it measures.
    const auto naTransacao = [&] {
        a->StartTransaction();
        const uint64_t v = a->DataVersion();
        a->Rollback();
        return v;
    };

    uint64_t v = lida();
    EXPECT_EQ(naTransacao(), v) << "nothing committed";
    a->Execute("INSERT INTO KORVA.MARCAS (N) VALUES (1)");
    EXPECT_EQ(naTransacao(), v) << "a private table's row";

    b->Execute("UPDATE KORVA.T SET NOME = 'dois' WHERE ID = 1");
    EXPECT_NE(naTransacao(), v) << "another connection committed";

    // A new starting point is needed here: against the old one, the next check would pass on the
    // other connection's commit alone.
    v = lida();
    a->Execute("UPDATE KORVA.T SET NOME = 'tres' WHERE ID = 1");
    EXPECT_NE(naTransacao(), v) << "this connection committed";

    a.reset();
    b.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// A number drawn outside a transaction while another workstation writes
// waits for it (under the busy timeout) instead of failing as locked, and
// leaves no transaction behind.
TEST(Connection, ASequenceDrawnWhileAnotherConnectionWritesWaitsForIt) {
    const std::string path = TempFile("draw");
    auto a = WithTable(path);
    // Started at 7 so the draws can be followed through the test: 7 and 8 on the second
    // connection, then 9 on it, then 10 on the first.
    a->Execute("CREATE SEQUENCE KORVA.SQ_T START WITH 7");
    auto b = Connection::Open(path);
    EXPECT_EQ(One(*b, "SELECT KORVA.SQ_T.NEXTVAL FROM DUAL").AsInt64(), 7);
    a->StartTransaction();
    // From here until the commit this connection holds the write lock, and SQLite allows one
    // writer at a time in a file.
    a->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'escrevendo')");
    a->Execute("UPDATE KORVA.T SET NOME = 'ainda' WHERE ID = 1");
    std::string erro;
    int64_t numero = 0;
    // The draw needs a thread of its own, since it blocks until this thread commits. The exception
    // is caught inside because one that escapes a thread's function ends the program. Both results
    // are read only after the join.
    std::thread outra([&] {
        try {
            numero = One(*b, "SELECT KORVA.SQ_T.NEXTVAL FROM DUAL").AsInt64();
        } catch (const std::exception& e) {
            erro = e.what();
        }
    });
    // Gives the other thread time to reach the lock. If it starts later than this, the test still
    // passes, but the draw has not had to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a->Commit();
    outra.join();
    EXPECT_EQ(erro, "");
    EXPECT_EQ(numero, 8);
    EXPECT_FALSE(b->InTransaction());

    // a draw left half-read ends before the caller's own transaction starts
    auto st = b->Prepare("SELECT KORVA.SQ_T.NEXTVAL FROM DUAL");
    // Draws 9 and stays on its row, with the statement still open.
    ASSERT_TRUE(st->Step());
    EXPECT_FALSE(b->InTransaction());
    // Would throw as a second transaction if the draw had left its own open.
    b->StartTransaction();
    b->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (2, 'depois')");
    // Undoes row 2 but not the 9 already drawn, which the two checks below confirm.
    b->Rollback();
    EXPECT_EQ(One(*a, "SELECT KORVA.SQ_T.NEXTVAL FROM DUAL").AsInt64(), 10) << "the number drawn stays drawn";
    EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM KORVA.T").AsInt64(), 1);
    // The statement was prepared on the second connection, so it is released before that
    // connection is closed.
    st.reset();
    a.reset();
    b.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

TEST(Connection, APrivateTableMadeAgainHasItsNewColumnsInEveryConnection) {
    const std::string path = TempFile("again");
    {
        auto a = WithTable(path);
        // The table is made, dropped and made again with one more column, all on one connection.
        // The scope then closes it, so the next one starts from what the file holds.
        a->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.CHAVES (CHAVE NUMBER(10)) ON COMMIT PRESERVE ROWS");
        a->Execute("DROP TABLE KORVA.CHAVES");
        a->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.CHAVES (CHAVE NUMBER(10), VALOR NUMBER(15,2)) "
                   "ON COMMIT PRESERVE ROWS");
        a->Execute("INSERT INTO KORVA.CHAVES (CHAVE, VALOR) VALUES (1, 2.5)");
        EXPECT_DOUBLE_EQ(One(*a, "SELECT VALOR FROM KORVA.CHAVES").AsFloat(), 2.5);
    }
    auto b = Connection::Open(path);
    b->Execute("INSERT INTO KORVA.CHAVES (CHAVE, VALOR) VALUES (2, 3.5)");
    // 3.5 and not 6: the row of the first connection was private to it.
    EXPECT_DOUBLE_EQ(One(*b, "SELECT SUM(VALOR) FROM KORVA.CHAVES").AsFloat(), 3.5);
    // One entry for the table, so the definition that was dropped did not stay beside the new one.
    EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM korva_temp_table").AsInt64(), 1);
    b.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

TEST(Connection, TextWrittenIntoDateAndNumberColumnsIsConverted) {
    auto c = Connection::Open(":memory:");
    c->Execute("CREATE GLOBAL TEMPORARY TABLE KORVA.CHAVES (CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER "
               "VARCHAR2(100)) ON COMMIT PRESERVE ROWS");
    const char* insert = "INSERT INTO KORVA.CHAVES ( CHAVE , NUMERO, DATA, CARACTER ) VALUES ( :CHAVE , :N, :D, :C )";
    // All four values are given as text. The columns decide: the first becomes a number, "1234,5"
    // is read with a decimal comma, and the same "31/01/2024" becomes a date in DATA but stays
    // text in CARACTER.
    c->Execute(insert, {"1", "1234,5", "31/01/2024", "31/01/2024"});
    // Values that already have the right type go through the same statement unchanged.
    c->Execute(insert, {2, 7, Variant::FromDate(rtl::EncodeDate(2024, 2, 1)), "x"});
    auto st = c->Prepare("SELECT CHAVE, NUMERO, DATA, CARACTER FROM KORVA.CHAVES ORDER BY CHAVE");
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(0).AsInt64(), 1);
    EXPECT_DOUBLE_EQ(st->Column(1).AsFloat(), 1234.5);
    EXPECT_EQ(st->Column(2).AsDateTime(), rtl::EncodeDate(2024, 1, 31));
    EXPECT_EQ(st->Column(3).AsString(), "31/01/2024");
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Column(2).AsDateTime(), rtl::EncodeDate(2024, 2, 1));
    // A text that is no number is refused instead of being stored as text, which SQLite by itself
    // would allow in a numeric column.
    EXPECT_THROW(c->Execute(insert, {3, "abc", Variant::Null(), Variant::Null()}), rtl::EDatabaseError);
    // The conversion applies to an UPDATE too, and keeps the time of day when the text has one.
    c->Execute("UPDATE KORVA.CHAVES SET DATA = :d WHERE CHAVE = 2", {"15/03/2024 10:30:00"});
    EXPECT_EQ(One(*c, "SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') FROM KORVA.CHAVES WHERE CHAVE = 2").AsString(),
              "15/03/2024 10:30");
}

TEST(Connection, UpdateAndDeleteWithTableAlias) {
    auto c = WithTable();
    c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'a')");
    c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (2, 'b')");
    // SQLite does not accept an alias before the column being set, so the engine has to deal with
    // tr.NOME on the left side. Execute returns the number of rows changed.
    EXPECT_EQ(c->Execute("UPDATE KORVA.T tr SET tr.NOME = tr.NOME || 'x', tr.DATA = SYSDATE WHERE tr.ID = :id", {1}), 1);
    EXPECT_EQ(One(*c, "SELECT NOME FROM KORVA.T WHERE ID = 1").AsString(), "ax");
    EXPECT_EQ(c->Execute("DELETE FROM KORVA.T t WHERE t.ID = 2"), 1);
    // Oracle lets DELETE go without FROM; SQLite does not.
    EXPECT_EQ(c->Execute("DELETE KORVA.T t WHERE t.ID = 1"), 1);
    EXPECT_EQ(c->Execute("UPDATE DUAL SET DUMMY = DUMMY"), 1) << "the update that writes nothing";
}

TEST(Connection, DoubleQuotedWordsAreAlwaysNames) {
    auto c = WithTable();
    c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (1, 'a')");
    EXPECT_EQ(One(*c, "SELECT \"NOME\" FROM KORVA.T").AsString(), "a");
    // SQLite would read an unknown quoted name as a text; a sort or filter on a
    // missing column must fail instead of quietly comparing a constant.
    EXPECT_THROW(One(*c, "SELECT ID FROM KORVA.T ORDER BY \"NAO_EXISTE\""), rtl::EDatabaseError);
    // Read as a text, the quoted word would equal the literal beside it, and the row would come
    // back where an error is due.
    EXPECT_THROW(One(*c, "SELECT ID FROM KORVA.T WHERE \"NAO_EXISTE\" = 'NAO_EXISTE'"), rtl::EDatabaseError);
}

TEST(Connection, UnqualifiedNamesReachTheOneOwnersTable) {
    auto c = WithTable();
    // The table belongs to another owner than T, and the statements below name it without an
    // owner. That works while a single owner has a table of this name.
    c->Execute("CREATE TABLE KORVA_FIN.WORK_CHEQUE (ID NUMBER(5), VALOR NUMBER(15,2))");
    c->Execute("INSERT INTO KORVA.T (ID) VALUES (1)");
    c->Execute("INSERT INTO WORK_CHEQUE (ID, VALOR) VALUES (1, 10.5)");
    c->Execute("UPDATE WORK_CHEQUE SET VALOR = VALOR * 2");
    // 10.5 doubled by the update. The bare name must also be found as the second table of a join.
    EXPECT_EQ(One(*c, "SELECT w.VALOR FROM KORVA.T t, WORK_CHEQUE w WHERE w.ID = 1").AsFloat(), 21.0);
    c->Execute("DELETE FROM WORK_CHEQUE");
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA_FIN.WORK_CHEQUE").AsInt64(), 0);
    // A second owner makes the bare name ambiguous, and the DELETE is refused rather than sent to
    // one of the two tables.
    c->Execute("CREATE TABLE KORVA_VEN.WORK_CHEQUE (ID NUMBER(5))");
    EXPECT_THROW(c->Execute("DELETE FROM WORK_CHEQUE"), rtl::EDatabaseError) << "two owners: no guess";
}

TEST(Connection, ListsWindowsAndRowNumbers) {
    auto c = WithTable();
    for (int i = 1; i <= 3; ++i) c->Execute("INSERT INTO KORVA.T (ID, NOME) VALUES (:1, :2)", {i, "n" + std::to_string(i)});
    // Single values that stand for a whole result: SUM(ID) OVER () is 1 + 2 + 3 = 6, ROWNUM < 3
    // lets two rows through, and MINUS takes ID 2 out of three and leaves 2.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT WM_CONCAT(NOME) FROM (SELECT NOME FROM KORVA.T ORDER BY ID)", "n1,n2,n3"},
        {"SELECT LISTAGG(NOME, ';') WITHIN GROUP (ORDER BY ID) FROM (SELECT NOME, ID FROM KORVA.T ORDER BY ID)", "n1;n2;n3"},
        {"SELECT MAX(SOMA) FROM (SELECT SUM(ID) OVER () SOMA FROM KORVA.T)", "6"},
        {"SELECT MAX(N) FROM (SELECT ROWNUM N, NOME FROM KORVA.T)", "3"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM KORVA.T WHERE ROWNUM < 3)", "2"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM KORVA.T WHERE ROWNUM <= :1)", "3"},
        {"SELECT COUNT(*) FROM (SELECT ID FROM KORVA.T MINUS SELECT 2 FROM DUAL)", "2"},
        {"SELECT 'it''s' || NOME FROM KORVA.T WHERE ID = 1", "it'sn1"},
        {"SELECT LOWER(t.NOME) || '-' || TO_CHAR(t.ID) FROM KORVA.T t WHERE t.ID = 2", "n2-2"},
        {"SELECT COUNT(*) FROM KORVA.T WHERE NOME = :1 || ''", "1"},
    };
    for (const auto& [sql, expected] : cases) {
        SCOPED_TRACE(sql);
        std::vector<Variant> params;
        // The longer pattern is tested first, because ":1" is found in that text too. The bound 5
        // is more than the three rows there are, so all 3 are counted; the other query gets a name
        // to look for.
        if (std::string(sql).find("<= :1") != std::string::npos) params.push_back(5);
        else if (std::string(sql).find(":1") != std::string::npos) params.push_back("n3");
        // Numbers are compared as text as well, so one column of expected strings serves for all
        // the cases.
        EXPECT_EQ(One(*c, sql, params).AsString(), expected);
    }
}

}  // namespace
