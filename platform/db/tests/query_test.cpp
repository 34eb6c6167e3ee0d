// Queries, database components and cached updates on the real engine.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/FireDAC.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// Run in this order for each new database file, since the rows need their tables. The tests count
// on these numbers: three titles, two of them of company 1, and three instalments, two for title
// 10, one for title 20 and none for title 30. CHAVE is the primary key of TITULO, while PARCELA
// has no key, which the tests on identical rows and on joins depend on.
const char* const kSchema[] = {
    "CREATE TABLE KORVA_FIN.TITULO (CODIGO_EMPRESA NUMBER(5) NOT NULL, CHAVE NUMBER(10) PRIMARY KEY, "
    "NOME VARCHAR2(40) NOT NULL, VALOR NUMBER(12,2), VENCIMENTO DATE)",
    "CREATE TABLE KORVA_FIN.PARCELA (CHAVE NUMBER(10), PARCELA NUMBER(3), VALOR NUMBER(12,2))",
    "INSERT INTO KORVA_FIN.TITULO VALUES (1, 10, 'Alfa', 100.5, TO_DATE('31/01/2024', 'DD/MM/YYYY'))",
    "INSERT INTO KORVA_FIN.TITULO VALUES (1, 20, 'Beta', 200, TO_DATE('29/02/2024', 'DD/MM/YYYY'))",
    "INSERT INTO KORVA_FIN.TITULO VALUES (2, 30, 'Gama', 300, NULL)",
    "INSERT INTO KORVA_FIN.PARCELA VALUES (10, 1, 50)",
    "INSERT INTO KORVA_FIN.PARCELA VALUES (10, 2, 50.5)",
    "INSERT INTO KORVA_FIN.PARCELA VALUES (20, 1, 200)",
};

// A database file per test, so that a second connection can reach it.
struct DbFile {
    std::string path;
    DbFile() {
        // The process id and the test's name go into the file name, so test programs running side
        // by side do not share a database.
        path = (std::filesystem::temp_directory_path() /
                ("korva_db_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                   .string();
        // A run that ended early may have left its file behind, and the CREATE TABLE statements
        // would then fail on tables that already exist.
        Remove();
        // This connection lives only until the constructor returns. The tests open their own
        // connections to the finished file.
        auto c = Connection::Open(path);
        for (const char* sql : kSchema) c->Execute(sql);
    }
    ~DbFile() { Remove(); }
    void Remove() {
        // The other two names are the files SQLite keeps beside a database in WAL mode, and they
        // have to go with it. Removing a file that does not exist is no error for
        // std::filesystem::remove.
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(path + ext);
    }
};

struct Db : ::testing::Test {
    // Declared before the database so that it is destroyed after it: members go in reverse order,
    // and the file is removed when the component using it is gone.
    DbFile file;
    TDatabase database;
    void SetUp() override {
        // The queries reach the database through this name, not through a pointer. The lookup
        // ignores case, which is why Stored can ask for "data_base".
        database.SetDatabaseName("Data_Base");
        database.Params().Add("SERVER NAME=" + file.path);
        database.Params().Add("USER NAME=korva_test");
        database.Open();
    }
    // Reads the table as stored, on the same connection.
    std::vector<std::string> Stored(const std::string& table = "KORVA_FIN.TITULO") {
        TQuery q;
        q.SetDatabaseName("data_base");
        // Both tables have a CHAVE column, so one text serves either. The order is by that column
        // alone: rows of PARCELA that share a CHAVE have no fixed order among themselves.
        q.SQL().SetText("SELECT * FROM " + table + " ORDER BY CHAVE");
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            // A null reads as empty text, so title 30 gives "2|30|Gama|300|" with nothing after
            // the last bar. The bar is added only once the row holds some text, which works
            // because the first column of both tables is filled in these tests.
            for (const auto& f : q.Fields()) row += (row.empty() ? "" : "|") + f->AsString();
            out.push_back(row);
        }
        return out;
    }
    std::unique_ptr<TQuery> Titles(const std::string& where = {}) {
        auto q = std::make_unique<TQuery>("Q_Titulo");
        q->SetDatabaseName("Data_Base");
        q->SQL().Add("SELECT /*PRG# 1*/ T.CODIGO_EMPRESA, T.CHAVE, T.NOME, T.VALOR, T.VENCIMENTO");
        q->SQL().Add("FROM KORVA_FIN.TITULO T");
        if (!where.empty()) q->SQL().Add(where);
        q->SQL().Add("ORDER BY T.CHAVE");
        q->SetRequestLive(true);
        return q;
    }
};

// The types follow the column declarations: NUMBER without decimals gives an integer field,
// NUMBER(12,2) a float field and DATE a date-time field. As text, a float uses the decimal comma,
// and a date at midnight shows no time.
TEST_F(Db, OpenGivesTypedFields) {
    auto q = Titles();
    q->Open();
    EXPECT_EQ(q->RecordCount(), 3);
    struct Row {
        const char* field;
        TFieldType type;
        const char* first;
    } rows[] = {
        {"CODIGO_EMPRESA", ftInteger, "1"},
        {"CHAVE", ftInteger, "10"},
        {"NOME", ftString, "Alfa"},
        {"VALOR", ftFloat, "100,5"},
        {"VENCIMENTO", ftDateTime, "31/01/2024"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(q->FieldByName(r.field).DataType(), r.type) << r.field;
        EXPECT_EQ(q->FieldByName(r.field).AsString(), r.first) << r.field;
    }
    // The last record is title 30, the one stored without a due date.
    q->Last();
    EXPECT_TRUE(q->FieldByName("VENCIMENTO").IsNull());
    try {
        q->FieldByName("SALDO");
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Q_Titulo: Field 'SALDO' not found");
    }
}

// The parameters are set on the first text and must reach the second, where they stand in the
// opposite order. Matched by name they select company 1 from key 20 on, which is Beta alone.
// Matched by position the same values would ask for keys from 1 on in company 20 and find nothing.
TEST_F(Db, ParametersSurviveARewriteOfTheText) {
    auto q = Titles("WHERE T.CODIGO_EMPRESA = :EMPRESA AND T.CHAVE >= :CHAVE");
    q->ParamByName("empresa").SetAsInteger(1);
    q->ParamByName("CHAVE").SetAsFloat(20);
    // A before-open handler rewrites the text, as the criteria blocks do.
    q->BeforeOpen = [](TDataSet& ds) {
        auto& query = static_cast<TQuery&>(ds);
        // Index 2 is the condition line that Titles added third, so the select list, the FROM and
        // the ORDER BY stay as they were.
        query.SQL().SetStrings(2, "WHERE T.CHAVE >= :CHAVE /* sem empresa */ AND T.CODIGO_EMPRESA = :EMPRESA");
    };
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Beta");
    EXPECT_EQ(q->ParamByName("EMPRESA").DataType(), ftInteger);
}

// Any change to the lines counts, even an empty line that leaves the statement's meaning alone.
// Adding and deleting are both tried, with a new Open between them, because the query has to be
// open for the second check to mean something.
TEST_F(Db, ChangingTheTextClosesTheQuery) {
    auto q = Titles();
    q->Open();
    q->SQL().Add("");
    EXPECT_FALSE(q->Active());
    q->Open();
    q->SQL().Delete(q->SQL().Count() - 1);
    EXPECT_FALSE(q->Active());
}

// The parameter exists but was given no value. Open raises instead of running the statement with a
// null, and the query is left closed.
TEST_F(Db, UnsetParameterRaisesNamingIt) {
    auto q = Titles("WHERE T.CHAVE = :CHAVE");
    try {
        q->Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Q_Titulo: No value for parameter 'CHAVE'");
    }
    EXPECT_FALSE(q->Active());
}

// The quoted time holds two colons and the condition one real parameter, so the count must be 1.
// Reading the column back shows that the literal reached the engine unchanged.
TEST_F(Db, LiteralColonsAreNoParameters) {
    TQuery q("Q_Texto");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT '10::30' HORA, NOME FROM KORVA_FIN.TITULO WHERE CHAVE = :CHAVE");
    EXPECT_EQ(q.ParamCount(), 1);
    q.ParamByName("CHAVE").SetAsInteger(10);
    q.Open();
    EXPECT_EQ(q.FieldByName("HORA").AsString(), "10::30");
}

// The text holds a quote and a whole DELETE statement. It is bound as a value, so it ends up in
// NOME as it is and does not run: the two titles of company 1 are updated and all three titles are
// still there.
TEST_F(Db, ExecSQLCountsRowsAndBindsTextSafely) {
    TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("UPDATE KORVA_FIN.TITULO SET NOME = :NOME WHERE CODIGO_EMPRESA = :EMPRESA");
    q.ParamByName("NOME").SetAsString("x'; DELETE FROM KORVA_FIN.TITULO; --");
    q.ParamByName("EMPRESA").SetAsInteger(1);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(Stored().size(), 3u);
}

// No update object is set, so the statements come from the query itself, and each Post or Delete
// reaches the table without an apply. The new record leaves VALOR and VENCIMENTO unset and they
// are stored as nulls, which is why its row ends in two bars. Title 20 is gone from the result
// because of the last step.
TEST_F(Db, LiveEditingWritesThroughGeneratedStatements) {
    auto q = Titles();
    q->Open();
    q->Edit();
    q->FieldByName("VALOR").SetAsFloat(111);
    q->Post();
    q->Append();
    q->FieldByName("CODIGO_EMPRESA").SetAsInteger(3);
    q->FieldByName("CHAVE").SetAsInteger(40);
    q->FieldByName("NOME").SetAsString("Delta");
    q->Post();
    q->Locate("CHAVE", 20);
    q->Delete();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|10|Alfa|111|31/01/2024", "2|30|Gama|300|", "3|40|Delta||"}));
}

// The table refuses the null, not the dataset, so the error comes back from the write. The record
// must stay in edit state with both typed values, so that the user can correct it. Cancel then
// brings back the values as they were read.
TEST_F(Db, RefusedLivePostKeepsEditStateAndValues) {
    auto q = Titles();
    q->Open();
    q->Edit();
    q->FieldByName("NOME").Clear();  // NOT NULL in the table
    q->FieldByName("VALOR").SetAsFloat(7);
    EXPECT_THROW(q->Post(), rtl::EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName("VALOR").AsFloat(), 7.0);
    q->Cancel();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Alfa");
}

// Adds an update object and a query with cached updates to the base fixture. The update object is
// declared before the query that points to it, so it is destroyed after the query.
struct Cached : Db {
    TUpdateSQL upd{"UPD_Titulo"};
    std::unique_ptr<TQuery> q;
    void SetUp() override {
        // This override replaces the base version, so it has to call it. Without that, no database
        // named Data_Base would be open for the query below.
        Db::SetUp();
        upd.InsertSQL().SetText(
            "INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME, VALOR) VALUES (:CODIGO_EMPRESA, :CHAVE, :NOME, "
            ":VALOR)");
        // A parameter with the OLD_ prefix takes the value the record had when it was read. That
        // is how a record whose key was changed from 10 to 11 still finds its row: the statement
        // sets CHAVE to 11 where CHAVE is 10. VENCIMENTO is in neither this statement nor the
        // insert, so a modified title keeps its date and an inserted one has none.
        upd.ModifySQL().SetText(
            "UPDATE KORVA_FIN.TITULO SET CHAVE = :CHAVE, NOME = :NOME, VALOR = :VALOR WHERE CHAVE = :OLD_CHAVE");
        upd.DeleteSQL().SetText("DELETE KORVA_FIN.TITULO WHERE CHAVE = :OLD_CHAVE");
        q = Titles();
        q->SetCachedUpdates(true);
        q->SetUpdateObject(&upd);
        q->Open();
    }
    // Insert 40, change 10 (key too) and delete 20, all in the cache.
    void ThreeChanges(const char* newName) {
        q->Append();
        q->FieldByName("CODIGO_EMPRESA").SetAsInteger(1);
        q->FieldByName("CHAVE").SetAsInteger(40);
        q->FieldByName("NOME").SetAsString("Delta");
        q->Post();
        q->Locate("CHAVE", 10);
        q->Edit();
        q->FieldByName("CHAVE").SetAsInteger(11);
        // A null pointer asks for a cleared name. The column is NOT NULL, so the modify will be
        // refused when the cache is applied, while the insert and the delete are valid on their
        // own.
        if (newName) {
            q->FieldByName("NOME").SetAsString(newName);
        } else {
            q->FieldByName("NOME").Clear();
        }
        q->Post();
        q->Locate("CHAVE", 20);
        q->Delete();
    }
};

// Apply and commit are two steps. ApplyUpdates writes the three changes and ends its own
// transaction, but the cache still counts as pending until CommitUpdates drops it. The stored rows
// come back by key, so the changed title appears as 11 before 30 and the new one last.
TEST_F(Cached, InsertModifyDeleteAppliedWithOldParameters) {
    ThreeChanges("Alfa 2");
    EXPECT_EQ(Stored().size(), 3u) << "nothing written before the apply";
    q->ApplyUpdates();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|11|Alfa 2|100,5|31/01/2024", "2|30|Gama|300|", "1|40|Delta||"}));
    EXPECT_TRUE(q->UpdatesPending()) << "the cache stays until CommitUpdates";
    q->CommitUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_FALSE(database.InTransaction());
}

// One refused change must undo the other two as well, so the table is compared with its full
// starting content. The cache must come through untouched, because the user's work exists nowhere
// else at that moment.
TEST_F(Cached, FailingModifyRollsAllBackAndKeepsTheCache) {
    ThreeChanges(nullptr);  // NOME null breaks NOT NULL on the modify
    EXPECT_THROW(q->ApplyUpdates(), rtl::EDatabaseError);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|10|Alfa|100,5|31/01/2024", "1|20|Beta|200|29/02/2024",
                                                  "2|30|Gama|300|"}));
    EXPECT_FALSE(database.InTransaction());
    EXPECT_TRUE(q->UpdatesPending());
    // The cache shows the records as edited: title 10 under its new key with the cleared name,
    // title 20 absent because its delete is pending, and the new title 40.
    std::vector<std::string> cache;
    for (q->First(); !q->Eof(); q->Next())
        cache.push_back(q->FieldByName("CHAVE").AsString() + ":" + q->FieldByName("NOME").AsString());
    EXPECT_EQ(cache, (std::vector<std::string>{"11:", "30:Gama", "40:Delta"}));
    // The user mends the value and saves again.
    q->Locate("CHAVE", 11);
    q->Edit();
    q->FieldByName("NOME").SetAsString("Alfa 3");
    q->Post();
    // The failed attempt must not have changed the old values. The record is now found on screen
    // under key 11, but its update still has to look for key 10 in the table.
    q->ApplyUpdates();
    q->CommitUpdates();
    EXPECT_EQ(Stored(), (std::vector<std::string>{"1|11|Alfa 3|100,5|31/01/2024", "2|30|Gama|300|", "1|40|Delta||"}));
}

// Another workstation changes or removes title 10 after this one read it:
// a save or delete finds its row as it was read (all the columns it writes,
// the changed ones, or the key alone, as the update mode says), else it
// writes nothing, says why in the platform's words and keeps the edit.
TEST_F(Cached, ARowChangedByAnotherConnectionIsNotOverwritten) {
    // The first three cases compare the whole row as read, so a change to VALOR alone is enough to
    // refuse the write. Comparing the changed columns refuses only when NOME itself was changed
    // elsewhere. The update object's own text looks for the key alone, so the refusals come from
    // the update mode and not from that text.
    const struct Caso {
        const char* nome;
        TUpdateMode modo;
        const char* outro;  // what the other workstation runs
        bool exclui;        // this one deletes instead of renaming
        bool gravado;
    } casos[] = {
        {"where all, another column changed", upWhereAll, "UPDATE KORVA_FIN.TITULO SET VALOR = 7 WHERE CHAVE = 10", false,
         false},
        {"where all, the row removed", upWhereAll, "DELETE FROM KORVA_FIN.TITULO WHERE CHAVE = 10", false, false},
        {"where all, delete of a changed row", upWhereAll, "UPDATE KORVA_FIN.TITULO SET VALOR = 7 WHERE CHAVE = 10",
         true, false},
        {"where changed, the same column changed", upWhereChanged,
         "UPDATE KORVA_FIN.TITULO SET NOME = 'Outro' WHERE CHAVE = 10", false, false},
        {"where changed, another column changed", upWhereChanged,
         "UPDATE KORVA_FIN.TITULO SET VALOR = 7 WHERE CHAVE = 10", false, true},
        {"key only", upWhereKeyOnly, "UPDATE KORVA_FIN.TITULO SET VALOR = 7 WHERE CHAVE = 10", false, true},
        {"nobody else", upWhereAll, "", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts again from the same title 10, whatever the case before it wrote or
        // deleted. Nothing is pending on the old query by now: a refused case cancels its updates
        // and a written one commits them.
        database.ExecSQL("DELETE FROM KORVA_FIN.TITULO WHERE CHAVE = 10");
        database.ExecSQL("INSERT INTO KORVA_FIN.TITULO VALUES (1, 10, 'Alfa', 100.5, TO_DATE('31/01/2024', 'DD/MM/YYYY'))");
        q = Titles();
        q->SetCachedUpdates(true);
        q->SetUpdateObject(&upd);
        q->SetUpdateMode(c.modo);
        q->Open();
        ASSERT_TRUE(q->Locate("CHAVE", 10));
        // Runs after the query has read title 10 and before this side edits it. The connection is
        // a temporary, so it is closed again at the end of the statement. The last case has an
        // empty text and skips the step.
        if (*c.outro) Connection::Open(file.path)->Execute(c.outro);
        // Taken after the other workstation's change. If the refused apply writes anything at all,
        // the comparison further down shows it.
        const std::vector<std::string> antes = Stored();
        if (c.exclui) {
            q->Delete();
        } else {
            q->Edit();
            q->FieldByName("NOME").SetAsString("Alfa B");
            q->Post();
        }
        if (!c.gravado) {
            try {
                q->ApplyUpdates();
                ADD_FAILURE() << "written";
            } catch (const rtl::EDatabaseError& e) {
                // the engine's text alone, as the user reads it
                EXPECT_EQ(std::string(e.what()), std::string("Não foi possível ") + (c.exclui ? "excluir" : "gravar") +
                                                     " o registro porque outro usuário o alterou ou excluiu depois "
                                                     "que foi lido.");
            }
            EXPECT_EQ(Stored(), antes);
            EXPECT_TRUE(q->UpdatesPending()) << "the edit stays for another try";
            if (!c.exclui) EXPECT_EQ(q->FieldByName("NOME").AsString(), "Alfa B");
            // The refused edit is still pending, so it is dropped here before the next case
            // replaces the query.
            q->CancelUpdates();
            continue;
        }
        q->ApplyUpdates();
        q->CommitUpdates();
        // The eleven characters are exactly "1|10|Alfa B". The amount after them is left out of
        // the comparison, since in some cases the other workstation has changed it.
        EXPECT_EQ(Stored()[0].substr(0, 11), "1|10|Alfa B");
    }
}

// The generated statements of a live query: a post over a row changed on the
// other connection is refused, and the edit stays on screen.
TEST_F(Db, ALivePostOverARowChangedElsewhereKeepsTheEdit) {
    auto q = Titles();
    q->Open();
    // The write comes between the read and the edit, so the record on screen still holds 100.5
    // while the table already holds 7.
    Connection::Open(file.path)->Execute("UPDATE KORVA_FIN.TITULO SET VALOR = 7 WHERE CHAVE = 10");
    q->Edit();
    q->FieldByName("NOME").SetAsString("Alfa B");
    EXPECT_THROW(q->Post(), rtl::EDatabaseError);
    EXPECT_EQ(q->State(), dsEdit);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Alfa B");
    // The other workstation's 7 is still there and the name is still the old one, so the refused
    // post wrote no column.
    EXPECT_EQ(Stored()[0], "1|10|Alfa|7|31/01/2024");
    q->Cancel();
}

// The caller already has a transaction with one new instalment in it when the apply fails. The
// three title changes must be undone, leaving three titles, while the fourth instalment stays.
// Stored reads on the same connection and therefore sees it before any commit.
TEST_F(Cached, FailureInsideTheCallersTransactionUndoesOnlyTheApply) {
    database.StartTransaction();
    database.ExecSQL("INSERT INTO KORVA_FIN.PARCELA VALUES (30, 1, 300)");
    ThreeChanges(nullptr);
    EXPECT_THROW(q->ApplyUpdates(), rtl::EDatabaseError);
    EXPECT_TRUE(database.InTransaction()) << "the caller decides about its own transaction";
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(Stored("KORVA_FIN.PARCELA").size(), 4u);
    database.Rollback();
}

TEST_F(Db, SavepointUndoesItsWorkUnlessReleasedAndLeavesTheCallersTransaction) {
    struct Caso {
        const char* nome;
        bool transacaoDoChamador, libera;
        // Two titles remain after the clean-up, the caller's insert adds one and a released
        // savepoint adds one more: 2 + 1 + 1 = 4 in the third case.
        size_t linhas;  // rows of KORVA_FIN.TITULO afterwards (two at the start)
    } casos[] = {
        {"own transaction, released", false, true, 3},
        {"own transaction, undone", false, false, 2},
        {"inside the caller's, released", true, true, 4},
        {"inside the caller's, undone", true, false, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Keeps titles 10 and 20 and removes title 30 as well as rows 50 and 60 of the case
        // before, so each case starts with two.
        database.ExecSQL("DELETE FROM KORVA_FIN.TITULO WHERE CHAVE > 20");
        if (c.transacaoDoChamador) {
            database.StartTransaction();
            database.ExecSQL("INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME) VALUES (1, 50, 'Do chamador')");
        }
        {
            // The block matters: the savepoint's work is undone when the object goes out of scope
            // without Release. With no transaction open it starts one of its own, which is over by
            // the end of the block. Inside the caller's transaction it leaves that one open.
            TSavepoint unidade(database);
            EXPECT_TRUE(database.InTransaction());
            database.ExecSQL("INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME) VALUES (1, 60, 'Da unidade')");
            if (c.libera) unidade.Release();
        }
        EXPECT_EQ(database.InTransaction(), c.transacaoDoChamador);
        // The caller commits after the savepoint has ended, so its own row 50 has to survive even
        // when the savepoint's row 60 was undone.
        if (c.transacaoDoChamador) database.Commit();
        EXPECT_EQ(Stored().size(), c.linhas);
    }
}

// A program can replace the modify text for one apply so that the cache is accepted without a
// change to the table. The edited name then stays in the record, and the row keeps its old one.
TEST_F(Cached, SwappedModifyTextRefreshesWithoutWriting) {
    q->Edit();
    q->FieldByName("NOME").SetAsString("Only on screen");
    q->Post();
    // This is a copy of the lines, not a reference, so the original text survives the replacement
    // and can be put back afterwards.
    rtl::TStringList saved = upd.ModifySQL();
    // Setting the column to itself still finds the row of title 10, so the apply has a row to its
    // name, but the stored values stay the same.
    upd.ModifySQL().SetText("UPDATE KORVA_FIN.TITULO SET NOME = NOME WHERE CHAVE = :OLD_CHAVE");
    q->ApplyUpdates();
    q->CommitUpdates();
    upd.ModifySQL() = saved;
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Only on screen");
    EXPECT_EQ(Stored()[0], "1|10|Alfa|100,5|31/01/2024");
}

// Parameters of an update object are filled from fields of the same name, with OLD_CHAVE taken
// from CHAVE. APELIDO matches no field, so the apply raises and the message names it.
TEST_F(Cached, UpdateObjectParameterWithoutFieldRaises) {
    upd.ModifySQL().SetText("UPDATE KORVA_FIN.TITULO SET NOME = :APELIDO WHERE CHAVE = :OLD_CHAVE");
    q->Edit();
    q->FieldByName("NOME").SetAsString("x");
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("'APELIDO'"), std::string::npos) << e.what();
    }
}

// The detail's :CHAVE has no value of its own and is filled from the master's field of that name.
// Each Locate moves the master and makes the detail read again. Title 30 has no instalments, and
// the detail is then open and empty, not closed.
TEST_F(Db, MasterScrollReopensTheDetailWithTheNewKey) {
    auto master = Titles();
    TDataSource dsMaster(master.get());
    TQuery detail("Q_Parcela");
    detail.SetDatabaseName("Data_Base");
    detail.SQL().SetText("SELECT PARCELA, VALOR FROM KORVA_FIN.PARCELA WHERE CHAVE = :CHAVE ORDER BY PARCELA");
    detail.SetDataSource(&dsMaster);
    master->Open();
    detail.Open();
    struct Row {
        int chave;
        int parcelas;
    } rows[] = {{10, 2}, {20, 1}, {30, 0}};
    for (const auto& r : rows) {
        ASSERT_TRUE(master->Locate("CHAVE", r.chave));
        EXPECT_TRUE(detail.Active());
        EXPECT_EQ(detail.RecordCount(), r.parcelas) << "CHAVE " << r.chave;
    }
    // A parameter the program set is not taken from the master.
    detail.ParamByName("CHAVE").SetAsInteger(10);
    // The master ends on title 20, which has one instalment. The detail still shows two because
    // the program has set its parameter to 10.
    master->First();
    master->Next();
    EXPECT_EQ(detail.RecordCount(), 2);
}

// Names are unique without regard to case, so a second component cannot take "data_base" while the
// fixture's database has "Data_Base". Closing the database closes the queries that use it, and a
// destroyed query is no longer counted.
TEST_F(Db, DatabaseNamesAndClosingDatasets) {
    EXPECT_EQ(TDatabase::Find("DATA_BASE"), &database);
    TDatabase other;
    EXPECT_THROW(other.SetDatabaseName("data_base"), rtl::EDatabaseError);
    auto q = Titles();
    q->Open();
    EXPECT_EQ(database.DataSetCount(), 1);
    database.Close();
    EXPECT_FALSE(q->Active());
    q.reset();
    EXPECT_EQ(database.DataSetCount(), 0);
}

// A prepared statement belongs to one connection, so closing the database has to drop it. The
// query keeps its text and its parameter value, and the next ExecSQL opens the database again and
// runs with the same 1.
TEST_F(Db, PreparedStatementDoesNotOutliveItsConnection) {
    TQuery q("Q_Upd");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("UPDATE KORVA_FIN.TITULO SET VALOR = :V WHERE CHAVE = 10");
    q.ParamByName("V").SetAsFloat(1);
    q.Prepare();
    EXPECT_TRUE(q.Prepared());
    database.Close();
    EXPECT_FALSE(q.Prepared());
    q.ExecSQL();  // opens the database again from its parameters
    EXPECT_EQ(q.RowsAffected(), 1);
}

TEST_F(Db, FieldsDefinedInCodeKeepTheirSettings) {
    auto q = Titles();
    // Defined before Open, so Open has to use this very object. The test compares addresses,
    // because a second field of the same name would lose the label and the format.
    TField& valor = q->AddField<TFloatField>("VALOR");
    valor.SetDisplayLabel("Valor");
    valor.SetDisplayFormat("#,##0.00");
    q->Open();
    EXPECT_EQ(&q->FieldByName("VALOR"), &valor);
    EXPECT_EQ(valor.DisplayText(), "100,50");
    // VALOR was defined first but is the fourth column. The fields are put in the order of the
    // columns after Open, so NOME stays at index 2.
    EXPECT_EQ(q->FieldByName("NOME").Index(), 2) << "columns keep their order";
    q->Close();
    // No column of the query has this name, so the next Open fails on it. That failure must leave
    // the fields defined earlier in place, with their settings.
    q->AddField<TStringField>("SALDO");
    try {
        q->Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Q_Titulo: Field 'SALDO' not found");
    }
    EXPECT_EQ(q->FindField("VALOR"), &valor) << "a failed open keeps the fields defined in code";
    EXPECT_EQ(valor.DisplayLabel(), "Valor");
}

// The update goes around the query, which keeps showing the name it read until Refresh. Record 2
// is title 20, and it is still the current record afterwards.
TEST_F(Db, RefreshReadsTheDatabaseAgainAndKeepsThePosition) {
    auto q = Titles();
    q->Open();
    q->SetRecNo(2);
    database.ExecSQL("UPDATE KORVA_FIN.TITULO SET NOME = 'Beta 2' WHERE CHAVE = 20");
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Beta");
    q->Refresh();
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Beta 2");
}

// Both tables contribute a column called CHAVE. The first keeps the name and the second gets a
// number added, so that each can be found by name.
TEST_F(Db, ColumnsOfTheSameNameGetDistinctFields) {
    TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT T.CHAVE, P.CHAVE, P.PARCELA FROM KORVA_FIN.TITULO T, KORVA_FIN.PARCELA P "
                    "WHERE P.CHAVE = T.CHAVE AND T.CHAVE = 20");
    q.Open();
    EXPECT_EQ(q.Fields()[0].FieldName(), "CHAVE");
    EXPECT_EQ(q.Fields()[1].FieldName(), "CHAVE_1");
}

// The client dataset opens the query through the provider, takes its rows and leaves it closed.
// The parameter belongs to the query, so a new value takes effect when the client dataset is
// closed and opened again: company 1 gives two rows, company 2 gives Gama.
TEST_F(Db, ClientDataSetReadsThroughItsProvider) {
    auto q = Titles("WHERE T.CODIGO_EMPRESA = :EMPRESA");
    q->ParamByName("EMPRESA").SetAsInteger(1);
    TDataSetProvider dsp(q.get());
    TClientDataSet cds("cdsMain");
    cds.SetProvider(&dsp);
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_FALSE(q->Active()) << "the provider closes what it opened";
    EXPECT_EQ(cds.FieldByName("VENCIMENTO").DataType(), ftDateTime);
    cds.Close();
    q->ParamByName("EMPRESA").SetAsInteger(2);
    cds.Open();
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "Gama");
    // Rows edited in memory never reach the table.
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("Local");
    cds.Post();
    EXPECT_EQ(Stored()[2], "2|30|Gama|300|");
}

TEST_F(Db, QueryOnAnUnknownDatabaseRaises) {
    TQuery q("Q_X");
    q.SetDatabaseName("Outra_Base");
    q.SQL().SetText("SELECT 1 X FROM DUAL");
    EXPECT_THROW(q.Open(), rtl::EDatabaseError);
}

// A handle can be lent to another component. The one that opened the connection runs its
// AfterConnect, while the one that adopts the handle counts as connected without running its own,
// so the shared counter stays at 1.
TEST(Database, AfterConnectRunsOnlyOnItsOwnConnection) {
    DbFile file;
    TDatabase d;
    d.SetDatabaseName("Base_Propria");
    d.Params().Add("SERVER NAME=" + file.path);
    int afterConnect = 0;
    d.AfterConnect = [&](TCustomConnection&) { ++afterConnect; };
    d.Open();
    EXPECT_EQ(afterConnect, 1);
    sqlite3* handle = d.Handle();

    TDatabase adopter;
    adopter.SetDatabaseName("Base_Adotada");
    adopter.AfterConnect = [&](TCustomConnection&) { ++afterConnect; };
    adopter.AdoptHandle(handle);
    EXPECT_TRUE(adopter.Connected());
    EXPECT_EQ(afterConnect, 1);
    EXPECT_EQ(adopter.ExecSQL("UPDATE KORVA_FIN.TITULO SET VALOR = 1 WHERE CHAVE = 10"), 1);
    // Lets go of the handle without closing it. The owner's update afterwards proves that the
    // connection still works.
    adopter.DropHandle();
    EXPECT_FALSE(adopter.Connected());
    // The handle still belongs to its owner and works.
    EXPECT_EQ(d.ExecSQL("UPDATE KORVA_FIN.TITULO SET VALOR = 2 WHERE CHAVE = 10"), 1);
}

// The file itself opens and the handler fails afterwards. The exception reaches the caller of
// Open, and the component must not be left connected.
TEST(Database, FailingAfterConnectLeavesNoConnection) {
    DbFile file;
    TDatabase d;
    d.SetDatabaseName("Base_Falha");
    d.Params().Add("SERVER NAME=" + file.path);
    d.AfterConnect = [](TCustomConnection&) { throw rtl::EDatabaseError("role refused"); };
    EXPECT_THROW(d.Open(), rtl::EDatabaseError);
    EXPECT_FALSE(d.Connected());
}

TEST(Database, MissingFileIsNotCreated) {
    TDatabase d;
    d.SetDatabaseName("Base_Inexistente");
    std::string path = (std::filesystem::temp_directory_path() / "korva_db_test_missing.db").string();
    // Clears a leftover from an earlier run, so that the last check can tell whether Open created
    // the file. SQLite creates an absent file by default when asked to open it.
    std::filesystem::remove(path);
    d.Params().Add("SERVER NAME=" + path);
    EXPECT_THROW(d.Open(), rtl::EDatabaseError);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A connection and a query of the second component family on the same schema, with cached updates
// on. The file is declared first and so outlives the connection, and the connection outlives the
// query that uses it.
struct FireDAC : ::testing::Test {
    DbFile file;
    TFDConnection conn;
    TFDQuery q{"MainTable"};
    void SetUp() override {
        conn.SetDatabase(file.path);
        conn.SetUserName("korva");
        conn.SetPassword("secret");
        conn.Params().SetValue("DEFAULT COMPANY", "1");
        conn.Open();
        q.SetConnection(&conn);
        q.SQL().SetText("SELECT CODIGO_EMPRESA, CHAVE, NOME, VALOR, VENCIMENTO FROM KORVA_FIN.TITULO ORDER BY CHAVE");
        q.SetCachedUpdates(true);
        // The flags are set after this call because they belong to the fields, which this query
        // gets when it opens.
        q.Open();
        // The screens' SetFlagKey / SetFlagField.
        for (const auto& f : q.Fields()) f->SetProviderFlags(0);
        // CHAVE is the one field that finds the row, and it may be written as well. NOME and VALOR
        // are written but not compared. CODIGO_EMPRESA and VENCIMENTO keep no flags and take no
        // part in the statements.
        q.FieldByName("CHAVE").SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
        q.FieldByName("NOME").SetProviderFlags(pfInUpdate);
        q.FieldByName("VALOR").SetProviderFlags(pfInUpdate);
    }
};

// The three statements follow from the flags set in the fixture. The modify names NOME and VALOR:
// CHAVE may be written but was not changed, and CODIGO_EMPRESA was changed but may not be written.
// The insert lists all three writable fields.
TEST_F(FireDAC, FlagsShapeTheGeneratedStatements) {
    q.Edit();
    q.FieldByName("NOME").SetAsString("Alfa 2");
    q.FieldByName("VALOR").SetAsFloat(1);
    q.FieldByName("CODIGO_EMPRESA").SetAsInteger(9);  // not in update: never written
    q.Post();
    struct Row {
        TUpdateKind kind;
        const char* sql;
    } rows[] = {
        {ukModify, "UPDATE KORVA_FIN.TITULO SET NOME = :NOME, VALOR = :VALOR WHERE CHAVE = :OLD_CHAVE"},
        {ukDelete, "DELETE FROM KORVA_FIN.TITULO WHERE CHAVE = :OLD_CHAVE"},
        {ukInsert, "INSERT INTO KORVA_FIN.TITULO (CHAVE, NOME, VALOR) VALUES (:CHAVE, :NOME, :VALOR)"},
    };
    for (const auto& r : rows) EXPECT_EQ(q.UpdateCommand(r.kind).sql, r.sql) << static_cast<int>(r.kind);
    EXPECT_EQ(q.ApplyUpdates(), 0);
    q.CommitUpdates();

    // A second connection sees committed data only, so finding the new values here proves that the
    // apply ended its transaction. The company is still 1, not the 9 typed on screen.
    TFDConnection second;
    second.SetDatabase(file.path);
    second.Open();
    TFDQuery check;
    check.SetConnection(&second);
    check.SQL().SetText("SELECT CODIGO_EMPRESA, NOME, VALOR FROM KORVA_FIN.TITULO WHERE CHAVE = 10");
    check.Open();
    EXPECT_EQ(check.FieldByName("CODIGO_EMPRESA").AsInteger(), 1);
    EXPECT_EQ(check.FieldByName("NOME").AsString(), "Alfa 2");
    EXPECT_EQ(check.FieldByName("VALOR").AsFloat(), 1.0);
}

// The question covers the connections of both component families at once, so the same checks run
// through a transaction on each of them. The open query of the fixture does not count as writing.
TEST_F(FireDAC, AWriteOnEitherConnectionOfTheModuleIsSeen) {
    TDatabase host;
    host.SetDatabaseName("Data_Base_Escrita");
    host.Params().Add("SERVER NAME=" + file.path);
    host.Params().Add("USER NAME=korva_test");
    host.Open();
    EXPECT_FALSE(AnyConnectionWriting());
    // a transaction takes the write lock when it starts
    conn.StartTransaction();
    // Asked before any statement has run: starting the transaction is already enough.
    EXPECT_TRUE(AnyConnectionWriting());
    conn.ExecSQL("UPDATE KORVA_FIN.TITULO SET VALOR = 1 WHERE CHAVE = 10");
    EXPECT_TRUE(AnyConnectionWriting());
    conn.Rollback();
    EXPECT_FALSE(AnyConnectionWriting());
    host.StartTransaction();
    host.ExecSQL("UPDATE KORVA_FIN.TITULO SET VALOR = 1 WHERE CHAVE = 10");
    EXPECT_TRUE(AnyConnectionWriting());
    host.Commit();
    EXPECT_FALSE(AnyConnectionWriting());
    {
        // a connection gone is no longer looked at
        TFDConnection other;
        other.SetDatabase(file.path);
        other.Open();
        EXPECT_FALSE(AnyConnectionWriting());
    }
    EXPECT_FALSE(AnyConnectionWriting());
}

// Without an argument, ApplyUpdates does not stop at a refused row. It returns the number of
// failures, here 1, keeps that row pending with its error and writes the others. No transaction is
// left open afterwards.
TEST_F(FireDAC, ApplyCountsFailingRows) {
    q.Edit();
    q.FieldByName("NOME").Clear();  // refused by NOT NULL
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName("VALOR").SetAsFloat(222);
    q.Post();
    EXPECT_EQ(q.ApplyUpdates(), 1);
    EXPECT_EQ(q.UpdateErrors().size(), 1u);
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_FALSE(conn.InTransaction());
    TFDQuery check;
    check.SetConnection(&conn);
    check.SQL().SetText("SELECT NOME, VALOR FROM KORVA_FIN.TITULO ORDER BY CHAVE");
    check.Open();
    EXPECT_EQ(check.FieldByName("NOME").AsString(), "Alfa");
    check.Next();
    EXPECT_EQ(check.FieldByName("VALOR").AsFloat(), 222.0) << "the good row is written";
}

// The argument 0 means that no failure is accepted. The first row is valid and comes before the
// bad one, but with one failure against a limit of 0 it is undone too, and title 10 keeps 100.5.
TEST_F(FireDAC, MaxErrorsExceededRollsEverythingBack) {
    q.Edit();
    q.FieldByName("VALOR").SetAsFloat(5);
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName("NOME").Clear();
    q.Post();
    EXPECT_EQ(q.ApplyUpdates(0), 1);
    TFDQuery check;
    check.SetConnection(&conn);
    check.SQL().SetText("SELECT VALOR FROM KORVA_FIN.TITULO WHERE CHAVE = 10");
    check.Open();
    EXPECT_EQ(check.FieldByName("VALOR").AsFloat(), 100.5);
}

TEST_F(FireDAC, KeyFieldsOptionAndNoKeyRefusal) {
    TFDQuery keyed;
    keyed.SetConnection(&conn);
    // Names the key in the options instead of setting flags on the fields. The generated condition
    // is the same as the one the flags give.
    keyed.UpdateOptions().KeyFields = "CHAVE";
    keyed.SQL().SetText("SELECT CHAVE, NOME FROM KORVA_FIN.TITULO ORDER BY CHAVE");
    keyed.SetCachedUpdates(true);
    keyed.Open();
    keyed.Edit();
    keyed.FieldByName("NOME").SetAsString("k");
    keyed.Post();
    EXPECT_EQ(keyed.UpdateCommand(ukModify).sql, "UPDATE KORVA_FIN.TITULO SET NOME = :NOME WHERE CHAVE = :OLD_CHAVE");

    // The result comes from two tables and no key was named for it. The live Post is refused, and
    // the record stays in edit state.
    TFDQuery joined;
    joined.SetConnection(&conn);
    joined.SQL().SetText("SELECT T.CHAVE, P.PARCELA FROM KORVA_FIN.TITULO T, KORVA_FIN.PARCELA P WHERE T.CHAVE = P.CHAVE");
    joined.Open();
    joined.Edit();
    joined.FieldByName("PARCELA").SetAsInteger(9);
    EXPECT_THROW(joined.Post(), rtl::EDatabaseError);
    EXPECT_EQ(joined.State(), dsEdit);
}

// The delete empties the table inside the transaction, and the rollback has to bring back all
// three instalments.
TEST_F(FireDAC, TransactionsOnTheConnection) {
    conn.StartTransaction();
    conn.ExecSQL("DELETE FROM KORVA_FIN.PARCELA");
    conn.Rollback();
    TFDQuery check;
    check.SetConnection(&conn);
    check.SQL().SetText("SELECT * FROM KORVA_FIN.PARCELA");
    check.Open();
    EXPECT_EQ(check.RecordCount(), 3);
}


// ---------------------------------------------------------------- live writes, one row each

TEST_F(Db, QueriesAreReadOnlyUnlessLiveIsAskedFor) {
    TUpdateSQL upd("UPD_Titulo");
    upd.ModifySQL().SetText("UPDATE KORVA_FIN.TITULO SET NOME = :NOME WHERE CHAVE = :OLD_CHAVE");
    // A first-generation query can be edited when RequestLive or an update object makes it so.
    // Cached updates alone do not, and a join stays read-only even with RequestLive. The update
    // object needs no RequestLive beside it.
    struct Case {
        const char* name;
        const char* sql;
        bool live, updateObject, cached;
        bool canModify;
    } cases[] = {
        {"plain query", "SELECT CHAVE, NOME FROM KORVA_FIN.TITULO", false, false, false, false},
        {"cached without update object", "SELECT CHAVE, NOME FROM KORVA_FIN.TITULO", false, false, true, false},
        {"RequestLive", "SELECT CHAVE, NOME FROM KORVA_FIN.TITULO", true, false, false, true},
        {"update object", "SELECT CHAVE, NOME FROM KORVA_FIN.TITULO", false, true, false, true},
        {"cached with update object", "SELECT CHAVE, NOME FROM KORVA_FIN.TITULO", false, true, true, true},
        {"RequestLive on a join",
         "SELECT T.CHAVE, T.NOME FROM KORVA_FIN.TITULO T, KORVA_FIN.PARCELA P WHERE T.CHAVE = P.CHAVE", true, false,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuery q("Q_Titulo");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(c.sql);
        q.SetRequestLive(c.live);
        if (c.updateObject) q.SetUpdateObject(&upd);
        q.SetCachedUpdates(c.cached);
        q.Open();
        EXPECT_EQ(q.CanModify(), c.canModify);
        if (c.canModify) {
            EXPECT_NO_THROW(q.Edit());
            // Leaves the edit state again without writing, so the cases that allow editing change
            // nothing in the table.
            q.Cancel();
            continue;
        }
        // Goes through the four methods by member pointer, so that each one is refused with the
        // same message. The state is checked after every call, because a refused action must not
        // leave the query half way into editing.
        for (auto action : {&TDataSet::Edit, &TDataSet::Insert, &TDataSet::Append, &TDataSet::Delete}) {
            try {
                (q.*action)();
                ADD_FAILURE() << "modified";
            } catch (const rtl::EDatabaseError& e) {
                EXPECT_EQ(std::string(e.what()), "Q_Titulo: Cannot modify a read-only dataset");
            }
            EXPECT_EQ(q.State(), dsBrowse);
        }
        // A data-aware control goes through the data source, which refuses too.
        TDataSource source(&q);
        EXPECT_THROW(source.Edit(), rtl::EDatabaseError);
        EXPECT_EQ(q.State(), dsBrowse);
    }
    TFDConnection fd;
    fd.SetDatabase(file.path);
    fd.Open();
    TFDQuery fq("MainTable");
    fq.SetConnection(&fd);
    fq.SQL().SetText("SELECT CHAVE, NOME FROM KORVA_FIN.TITULO");
    fq.Open();
    EXPECT_TRUE(fq.CanModify()) << "the second generation is live by default";
    fq.Close();
    // Changed while the query is closed and tried after it is opened again. The option takes away
    // what the default allows.
    fq.UpdateOptions().ReadOnly = true;
    fq.Open();
    EXPECT_THROW(fq.Edit(), rtl::EDatabaseError);
}

// Two identical instalments of title 30: nothing in their values tells them apart.
struct Twins : Db {
    void SetUp() override {
        Db::SetUp();
        // With these two the table holds five instalments, a number checked further down.
        database.ExecSQL("INSERT INTO KORVA_FIN.PARCELA VALUES (30, 1, 5)");
        database.ExecSQL("INSERT INTO KORVA_FIN.PARCELA VALUES (30, 1, 5)");
    }
    // Returns an open live query on the two twins. Live edits go to the table on Post or Delete,
    // cached ones wait for ApplyUpdates.
    std::unique_ptr<TQuery> Parcelas(bool cached) {
        auto q = std::make_unique<TQuery>("Q_Parcela");
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("SELECT CHAVE, PARCELA, VALOR FROM KORVA_FIN.PARCELA WHERE CHAVE = 30");
        q->SetRequestLive(true);
        q->SetCachedUpdates(cached);
        q->Open();
        return q;
    }
    // Keeps the rows whose text starts with "30|". Their order is not fixed, so a caller expecting
    // different rows has to sort them first.
    std::vector<std::string> Thirty() {
        std::vector<std::string> out;
        for (const auto& row : Stored("KORVA_FIN.PARCELA"))
            if (row.rfind("30|", 0) == 0) out.push_back(row);
        return out;
    }
};

// A condition on the values would find both twins, since all their columns are equal. The
// generated statement therefore has to know which row the record was read from. One twin changes
// or goes, and the other keeps its 5.
TEST_F(Twins, GeneratedWritesTouchOneOfTwoIdenticalRows) {
    struct Case {
        const char* name;
        bool cached;
        bool remove;
        std::vector<std::string> stored;
    } cases[] = {
        {"live delete", false, true, {"30|1|5"}},
        {"cached delete", true, true, {"30|1|5"}},
        {"live modify", false, false, {"30|1|5", "30|1|7"}},
        {"cached modify", true, false, {"30|1|5", "30|1|7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the twins, so both are written anew before the next one reads them.
        database.ExecSQL("DELETE FROM KORVA_FIN.PARCELA WHERE CHAVE = 30");
        database.ExecSQL("INSERT INTO KORVA_FIN.PARCELA VALUES (30, 1, 5)");
        database.ExecSQL("INSERT INTO KORVA_FIN.PARCELA VALUES (30, 1, 5)");
        auto q = Parcelas(c.cached);
        q->Last();
        if (c.remove) {
            q->Delete();
        } else {
            q->Edit();
            q->FieldByName("VALOR").SetAsFloat(7);
            q->Post();
        }
        if (c.cached) q->ApplyUpdates();
        auto stored = Thirty();
        // Either twin may come first out of the table. Sorted as text, "30|1|5" stands before
        // "30|1|7".
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, c.stored);
    }
}

// After the first Post three rows hold 30, 1 and 5. The edit to 9 and the delete must both reach
// the row just inserted, so the record has to learn its row id from the insert. What remains are
// the two twins of the fixture.
TEST_F(Twins, AnInsertedRowIsFoundAgainByItsRowId) {
    auto q = Parcelas(false);
    q->Append();
    q->FieldByName("CHAVE").SetAsInteger(30);
    q->FieldByName("PARCELA").SetAsInteger(1);
    q->FieldByName("VALOR").SetAsFloat(5);
    q->Post();
    q->Edit();
    q->FieldByName("VALOR").SetAsFloat(9);
    q->Post();
    q->Delete();
    EXPECT_EQ(Thirty(), (std::vector<std::string>{"30|1|5", "30|1|5"}));
}

// Here the program's own statements match two rows for one record. That counts as a failure, and
// the whole write is undone: a changed 99 or a removed twin would show in the rows compared at the
// end of each case.
TEST_F(Twins, UpdateObjectTouchingSeveralRowsFailsAndChangesNothing) {
    TUpdateSQL upd("UPD_Parcela");
    upd.ModifySQL().SetText("UPDATE KORVA_FIN.PARCELA SET VALOR = :VALOR WHERE CHAVE = :OLD_CHAVE");
    upd.DeleteSQL().SetText("DELETE FROM KORVA_FIN.PARCELA WHERE CHAVE = :OLD_CHAVE AND PARCELA = :OLD_PARCELA");
    struct Case {
        const char* name;
        bool cached;
        bool remove;
    } cases[] = {
        {"cached modify keyed by a shared column", true, false},
        {"live modify keyed by a shared column", false, false},
        {"cached delete of one of two twins", true, true},
        {"live delete of one of two twins", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = Parcelas(c.cached);
        q->SetUpdateObject(&upd);
        try {
            if (c.remove) {
                q->Delete();
            } else {
                q->Edit();
                q->FieldByName("VALOR").SetAsFloat(99);
                q->Post();
            }
            // Only the cached cases are meant to get this far and fail here. In the live ones the
            // error already comes from the Delete or the Post above.
            q->ApplyUpdates();
            ADD_FAILURE() << "written";
        } catch (const rtl::EDatabaseError& e) {
            // Checks how the message starts: searched backwards from position 0, the text can be
            // found at 0 or not at all.
            EXPECT_EQ(std::string(e.what()).rfind("Q_Parcela: Update failed", 0), 0u) << e.what();
            if (c.cached) {
                EXPECT_TRUE(q->UpdatesPending()) << "the cache is kept";
            } else {
                EXPECT_EQ(q->RecordCount(), 2) << "the record stays";
            }
        } catch (...) {
            // An exception of another type is recorded here instead of ending the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "other error";
        }
        EXPECT_EQ(Thirty(), (std::vector<std::string>{"30|1|5", "30|1|5"}));
        EXPECT_EQ(Stored("KORVA_FIN.PARCELA").size(), 5u);
        EXPECT_FALSE(database.InTransaction());
    }
}

// Ordered by amount, the instalment of title 20 is the last of five with its 200. The update makes
// it 1 and moves it to the front. Keeping the record number would show another row, and searching
// for the old values would find none, so the refresh has to follow the row itself.
TEST_F(Twins, RefreshKeepsTheRecordWhoseRowMoved) {
    auto q = std::make_unique<TQuery>("Q_Parcela");
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText("SELECT CHAVE, PARCELA, VALOR FROM KORVA_FIN.PARCELA ORDER BY VALOR");
    q->SetRequestLive(true);
    q->Open();
    ASSERT_TRUE(q->Locate("VALOR", 200));
    database.ExecSQL("UPDATE KORVA_FIN.PARCELA SET VALOR = 1 WHERE CHAVE = 20");
    q->Refresh();
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->FieldByName("CHAVE").AsInteger(), 20);
    EXPECT_EQ(q->FieldByName("VALOR").AsFloat(), 1.0);
}

// ---------------------------------------------------------------- master and detail

struct MasterDetail : Db {
    // Declared in order of use: the data source points to the master and the detail to the data
    // source. Destruction runs the other way, so the detail goes first.
    std::unique_ptr<TQuery> master;
    std::unique_ptr<TDataSource> dsMaster;
    TQuery detail{"Q_Parcela"};
    void SetUp() override {
        Db::SetUp();
        master = Titles();
        dsMaster = std::make_unique<TDataSource>(master.get());
        detail.SetDatabaseName("Data_Base");
        detail.SQL().SetText("SELECT CHAVE, PARCELA, VALOR FROM KORVA_FIN.PARCELA WHERE CHAVE = :CHAVE ORDER BY PARCELA");
        detail.SetRequestLive(true);
        detail.SetDataSource(dsMaster.get());
        // The master is opened first because the detail takes its :CHAVE from the master's current
        // record.
        master->Open();
        detail.Open();
    }
};

TEST_F(MasterDetail, WhatTheDetailHoldsIsPostedBeforeTheMasterMoves) {
    struct Case {
        const char* name;
        bool append;
        // A plain function pointer is enough, since the actions capture nothing and get the master
        // as an argument.
        void (*master)(TQuery&);
    } cases[] = {
        {"append, master Next", true, [](TQuery& m) { m.Next(); }},
        {"edit, master Next", false, [](TQuery& m) { m.Next(); }},
        {"append, master Locate", true, [](TQuery& m) { m.Locate("CHAVE", 30); }},
        {"edit, master post", false,
         [](TQuery& m) {
             m.Edit();
             m.FieldByName("VALOR").SetAsFloat(100.5);
             m.Post();
         }},
        {"append, master refresh", true, [](TQuery& m) { m.Refresh(); }},
        {"edit, master close", false, [](TQuery& m) { m.Close(); }},
    };
    // Gives each case its own number, so a row left by an earlier case cannot pass for the wanted
    // one. The first case appends "10|10|10", and the second sets the first instalment to 11 and
    // looks for "10|1|11".
    int next = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!master->Active()) master->Open();
        master->First();
        if (c.append) {
            detail.Append();
            detail.FieldByName("CHAVE").SetAsInteger(10);
            detail.FieldByName("PARCELA").SetAsInteger(next);
        } else {
            // The detail is ordered by PARCELA, so its first record is instalment 1, which the
            // expected text names.
            detail.First();
            detail.Edit();
        }
        detail.FieldByName("VALOR").SetAsFloat(next);
        // The test itself never posts the detail. If its row is stored afterwards, the action on
        // the master has posted it.
        c.master(*master);
        EXPECT_EQ(detail.State(), dsBrowse);
        auto stored = Stored("KORVA_FIN.PARCELA");
        const std::string wanted = c.append ? "10|" + std::to_string(next) + "|" + std::to_string(next)
                                            : "10|1|" + std::to_string(next);
        EXPECT_NE(std::find(stored.begin(), stored.end(), wanted), stored.end()) << wanted;
        ++next;
    }
}

// PARCELA is required but left empty, so the detail refuses the post that the master's move asks
// for. The error comes out of the master's Next. The master has to stay on title 10, because a
// move would make the detail read other rows and lose what was typed.
TEST_F(MasterDetail, ADetailThatCannotPostKeepsTheMasterWhereItIs) {
    detail.FieldByName("PARCELA").SetRequired(true);
    detail.Append();
    detail.FieldByName("VALOR").SetAsFloat(1);
    try {
        master->Next();
        FAIL() << "the master moved";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()), "Campo 'PARCELA' deve ter um valor");
    }
    EXPECT_EQ(master->FieldByName("CHAVE").AsInteger(), 10);
    EXPECT_EQ(detail.State(), dsInsert);
    EXPECT_EQ(detail.FieldByName("VALOR").AsFloat(), 1.0) << "what was typed is still there";
}

// ---------------------------------------------------------------- table component

TEST_F(Db, TableReadsInTheOrderOfItsIndexAndWritesLive) {
    // The descending company in this index puts Gama of company 2 first, and the name then orders
    // Alfa before Beta within company 1. That order differs from the order by key, so the cases
    // can tell whether the index was used.
    database.ExecSQL("CREATE INDEX KORVA_FIN.IX_TITULO_EMPRESA ON KORVA_FIN.TITULO (CODIGO_EMPRESA DESC, NOME)");
    struct Case {
        const char* index;
        std::vector<std::string> names;  // empty: the index is refused
    } cases[] = {
        {"", {"Alfa", "Beta", "Gama"}},
        {"IX_TITULO_EMPRESA", {"Gama", "Alfa", "Beta"}},
        {"ix_titulo_empresa", {"Gama", "Alfa", "Beta"}},
        {"NOME", {"Alfa", "Beta", "Gama"}},  // no index of that name: the column
        {"NO_SUCH_INDEX", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TTable t("TB_Titulo");
        t.SetDatabaseName("Data_Base");
        t.SetTableName("KORVA_FIN.TITULO");
        t.SetIndexName(c.index);
        if (c.names.empty()) {
            EXPECT_THROW(t.Open(), rtl::EDatabaseError);
            continue;
        }
        t.Open();
        std::vector<std::string> names;
        for (; !t.Eof(); t.Next()) names.push_back(t.FieldByName("NOME").AsString());
        EXPECT_EQ(names, c.names);
    }

    TTable t("TB_Titulo");
    t.SetDatabaseName("Data_Base");
    t.SetTableName("KORVA_FIN.TITULO");
    // The star stands for any ending, so Beta is the one title that passes. The edit that follows
    // works on the filtered table and must reach title 20.
    t.SetFilter("NOME = 'B*'");
    t.SetFiltered(true);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 1);
    t.Edit();
    t.FieldByName("VALOR").SetAsFloat(250);
    t.Post();
    EXPECT_EQ(Stored()[1], "1|20|Beta|250|29/02/2024");

    TTable bad("TB_Bad");
    bad.SetDatabaseName("Data_Base");
    // The name carries a second statement, and Open refuses it.
    bad.SetTableName("KORVA_FIN.TITULO; DROP TABLE X");
    EXPECT_THROW(bad.Open(), rtl::EDatabaseError);
}


// ---------------------------------------------------------------- field classes from column types

TEST_F(Db, FieldClassesComeFromTheColumnsTypeNotTheFirstValue) {
    // The view puts a computed amount and a computed date behind plain column names, so the type
    // has to be followed through the view to its expressions.
    database.ExecSQL("CREATE VIEW KORVA_FIN.V_TITULO AS SELECT CHAVE, VALOR * 1 VALOR_VISTA, VENCIMENTO + 0 DATA_VISTA "
                     "FROM KORVA_FIN.TITULO");
    struct Case {
        const char* expression;  // of title 30 (VALOR 300, no due date) unless it says otherwise
        TFieldType type;
        int size;
        const char* display;  // with ",0.00" on floats, "dd/mm/yyyy" on dates
    } cases[] = {
        {"CHAVE", ftInteger, 0, "30"},
        {"NOME", ftString, 40, "Gama"},
        {"VALOR", ftFloat, 0, "300,00"},
        {"NVL(VALOR, 0)", ftFloat, 0, "300,00"},
        {"DECODE(CHAVE, 30, VALOR, 0)", ftFloat, 0, "300,00"},
        {"CASE WHEN CHAVE = 30 THEN VALOR ELSE 0 END", ftFloat, 0, "300,00"},
        {"ROUND(VALOR)", ftFloat, 0, "300,00"},
        {"VALOR * 1", ftFloat, 0, "300,00"},
        {"CHAVE * 10", ftFloat, 0, "300,00"},
        {"(SELECT MAX(P.VALOR) FROM KORVA_FIN.PARCELA P WHERE P.CHAVE = 10)", ftFloat, 0, "50,50"},
        {"(SELECT V.VALOR_VISTA FROM KORVA_FIN.V_TITULO V WHERE V.CHAVE = 30)", ftFloat, 0, "300,00"},
        {"NVL(VENCIMENTO, TO_DATE('29/02/2024', 'DD/MM/YYYY'))", ftDateTime, 0, "29/02/2024"},
        {"(SELECT V.DATA_VISTA FROM KORVA_FIN.V_TITULO V WHERE V.CHAVE = 20)", ftDateTime, 0, "29/02/2024"},
        {"(SELECT COUNT(*) FROM KORVA_FIN.PARCELA)", ftFloat, 0, "3,00"},  // a NUMBER, as BDE describes it
        {"SUBSTR(NOME, 1, 2)", ftString, 2, "Ga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        TQuery q("Q_Expressao");
        q.SetDatabaseName("Data_Base");
        // Every expression gets the name X and is evaluated on title 30. Its 300 has no decimals,
        // so a type taken from the value would give an integer field where a float is expected.
        // CHAVE * 10 counts as a float too, although both factors are whole.
        q.SQL().SetText(std::string("SELECT ") + c.expression + " X FROM KORVA_FIN.TITULO WHERE CHAVE = 30");
        q.Open();
        TField& f = q.FieldByName("X");
        EXPECT_EQ(f.DataType(), c.type) << FieldTypeName(f.DataType());
        // The size is compared for strings alone, and the other cases carry a 0 there. A part of a
        // text gets the size of the part: SUBSTR(NOME, 1, 2) gives 2, not 40.
        if (c.type == ftString) {
            EXPECT_EQ(f.Size(), c.size);
        }
        if (c.type == ftFloat) f.SetDisplayFormat(",0.00");
        if (c.type == ftDateTime) f.SetDisplayFormat("dd/mm/yyyy");
        EXPECT_EQ(f.DisplayText(), c.display);
    }

    // A floating value read as a whole number is never silently rounded up.
    TQuery q("Q_Valor");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT NVL(VALOR, 0) VALOR FROM KORVA_FIN.TITULO WHERE CHAVE = 10");
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").DataType(), ftFloat);
    EXPECT_EQ(q.FieldByName("VALOR").AsFloat(), 100.5);
    EXPECT_EQ(q.FieldByName("VALOR").AsInteger(), 100) << "half to even";
}

// The size comes from VARCHAR2(40). Of the 45 letters typed, the field keeps 40, so the table is
// never handed a text that is too long.
TEST_F(Db, StringFieldsOfAQueryHoldTheColumnsSize) {
    auto q = Titles();
    q->Open();
    EXPECT_EQ(q->FieldByName("NOME").Size(), 40);
    q->Edit();
    q->FieldByName("NOME").SetAsString(std::string(45, 'x'));
    q->Post();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), std::string(40, 'x'));
    EXPECT_EQ(Stored()[0], "1|10|" + std::string(40, 'x') + "|100,5|31/01/2024") << "cut as typed, never refused";
}

}  // namespace

namespace {

// A unidirectional query holds one record and refills it as it moves forward.
TEST_F(Db, UniDirectionalQueryReadsForwardOnly) {
    TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT CHAVE, NOME FROM KORVA_FIN.TITULO ORDER BY CHAVE");
    q.SetUniDirectional(true);
    q.Open();
    std::vector<std::string> nomes;
    int scrolls = 0;
    // Set after Open, so positioning on the first record during Open is not counted.
    q.AfterScroll = [&](TDataSet&) { ++scrolls; };
    // First is accepted here because the query still stands on its first record. The last Next
    // finds no further row, sets Eof and fires no scroll event, which is why three records give
    // three events and not four.
    for (q.First(); !q.Eof(); q.Next()) nomes.push_back(q.FieldByName("NOME").AsString());
    EXPECT_EQ(nomes, (std::vector<std::string>{"Alfa", "Beta", "Gama"}));
    EXPECT_EQ(scrolls, 3);  // First, then two moves
    EXPECT_FALSE(q.CanModify());
    const struct {
        const char* acao;
        std::function<void()> faz;
    } recusadas[] = {
        {"First", [&] { q.First(); }},
        {"Prior", [&] { q.Prior(); }},
        {"Last", [&] { q.Last(); }},
        {"RecordCount", [&] { (void)q.RecordCount(); }},
        {"Locate", [&] { q.Locate("CHAVE", rtl::Variant(10)); }},
        {"Refresh", [&] { q.Refresh(); }},
        {"Edit", [&] { q.Edit(); }},
    };
    // The query has been read to its end by now. The refused actions would need a row already
    // passed, a row not yet read, the full count or an edit, and a query that holds one record
    // offers none of these.
    for (const auto& r : recusadas) {
        SCOPED_TRACE(r.acao);
        EXPECT_THROW(r.faz(), rtl::EDatabaseError);
    }
    // Reopened, it starts over; an empty result is at its end at once.
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("CHAVE").AsInteger(), 10);
    q.Close();
    q.SQL().SetText("SELECT CHAVE FROM KORVA_FIN.TITULO WHERE CHAVE < 0");
    q.Open();
    EXPECT_TRUE(q.Eof());
    // The setting cannot be changed while the query is open.
    EXPECT_THROW(q.SetUniDirectional(false), rtl::EDatabaseError);
}

}  // namespace

namespace {

// A list longer than what a query reads at once.
struct Long : Db {
    static constexpr int kRows = 1003;  // the three of the schema and a thousand more
    void SetUp() override {
        Db::SetUp();
        // Adds keys 1001 to 2000 with amounts 1 to 1000 and names running backwards from "Nome
        // 1999" to "Nome 1000". Later tests rely on this: ordering by name reverses the order by
        // key, and the amounts 200 and 300 now occur twice, once here and once in the schema's
        // titles.
        database.Engine().Execute(
            "INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME, VALOR)\n"
            "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < 1000)\n"
            "SELECT 1, 1000 + I, 'Nome ' || (2000 - I), I FROM N");
    }
    // A list opened with rows left unread.
    std::unique_ptr<TQuery> List(const std::string& sql) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(sql);
        q->Open();
        // Makes sure the list is long enough for rows to be left pending. Otherwise the tests
        // built on it would check nothing.
        EXPECT_FALSE(q->AllRowsRead());
        return q;
    }
};

// A list whose rows carry their own count (the text computes it anyway)
// counts the rows left unread from the column, without a count statement:
// the column's value is the count, whatever a count would find; without
// that column the rows are counted as any list's.
TEST_F(Long, ARowCountColumnCountsTheRowsLeftUnread) {
    const struct {
        const char* campo;
        int contadas;
    } casos[] = {{"LINHAS", kRows + 7}, {"OUTRA", kRows}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        TQuery q;
        q.SetDatabaseName("Data_Base");
        // The column holds the real count plus seven, 1010 instead of 1003. The difference shows
        // where the total came from: 1010 means it was read from the column, 1003 that the rows
        // were counted. The field name of the second case is not in the result, so it falls back
        // to counting.
        q.SQL().SetText("WITH N AS (SELECT COUNT(*) + 7 LINHAS FROM KORVA_FIN.TITULO)\n"
                        "SELECT T.CHAVE, N.LINHAS FROM KORVA_FIN.TITULO T CROSS JOIN N ORDER BY T.CHAVE");
        q.SetRowCountField(c.campo);
        q.Open();
        EXPECT_EQ(q.TotalRecordCount(), c.contadas);
        EXPECT_FALSE(q.AllRowsRead());
        // Reads the remaining rows and reports how many there really are, whatever the column
        // said.
        EXPECT_EQ(q.RecordCount(), kRows);
    }
}

TEST_F(Long, RowsAreReadAsNeededAndWhatNeedsThemAllSeesThemAll) {
    // The flag tells whether the action has to read to the end. A total for a grid, a row at some
    // depth or a search that succeeds early can leave the rest unread. A sort, a filter, an append
    // or the last record needs all rows.
    const struct {
        const char* what;
        std::function<void(TQuery&)> does;
        bool readsAll;
    } cases[] = {
        {"a grid's count", [](TQuery& q) { EXPECT_EQ(q.TotalRecordCount(), kRows); }, false},
        {"a row far down",
         [](TQuery& q) {
             // The index starts at 0. The three schema titles take indexes 0 to 2 and key 1001 has
             // index 3, so index 500 holds key 1498.
             EXPECT_EQ(q.ValueAt(500, q.FieldByName("CHAVE")).AsInteger(), 1498);
             EXPECT_EQ(q.TotalRecordCount(), kRows);  // counted once, read rows and unread ones
         },
         false},
        {"RecordCount", [](TQuery& q) { EXPECT_EQ(q.RecordCount(), kRows); }, true},
        {"Last",
         [](TQuery& q) {
             q.Last();
             EXPECT_EQ(q.FieldByName("CHAVE").AsInteger(), 2000);
             EXPECT_EQ(q.RecNo(), kRows);
         },
         true},
        {"Locate",
         [](TQuery& q) {
             ASSERT_TRUE(q.Locate("CHAVE", rtl::Variant(1900)));
             // Record numbers start at 1, so key 1001 is record 4 and key 1900 is record 903.
             EXPECT_EQ(q.RecNo(), 903);
         },
         false},
        {"Lookup", [](TQuery& q) { EXPECT_EQ(q.Lookup("CHAVE", {rtl::Variant(2000)}, "NOME").AsString(), "Nome 1000"); },
         true},
        {"a walk",
         [](TQuery& q) {
             int n = 0;
             for (q.First(); !q.Eof(); q.Next()) ++n;
             EXPECT_EQ(n, kRows);
         },
         true},
        {"an order",
         [](TQuery& q) {
             q.SetIndexFieldNames("NOME");
             q.Last();
             EXPECT_EQ(q.FieldByName("NOME").AsString(), "Nome 1999");
         },
         true},
        {"a filter",
         [](TQuery& q) {
             q.SetFilter("VALOR > 995");
             // Amounts from 996 to 1000 pass, five in all. They lie at the end of the list, so
             // filtering just the rows already read would find none.
             q.SetFiltered(true);
             EXPECT_EQ(q.RecordCount(), 5);
         },
         true},
        {"an append",
         [](TQuery& q) {
             q.Append();
             EXPECT_EQ(q.RecNo(), kRows + 1);
             q.Cancel();
         },
         true},
        {"a move", [](TQuery& q) { q.MoveBy(700); EXPECT_EQ(q.FieldByName("CHAVE").AsInteger(), 1698); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new query for each case, because an action that reads everything would spoil the
        // starting condition of the next one.
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT CHAVE, NOME, VALOR FROM KORVA_FIN.TITULO ORDER BY CHAVE");
        q.SetRequestLive(true);
        q.Open();
        EXPECT_FALSE(q.AllRowsRead());
        c.does(q);
        EXPECT_EQ(q.AllRowsRead(), c.readsAll);
    }
}

TEST_F(Long, AWriteOnTheConnectionReadsThePendingRowsFirst) {
    // Another workstation writes while the list waits with rows unread: the
    // list keeps what it opened on, and this connection's writes still work.
    auto other = Connection::Open(file.path);
    // The raw SQLite handle lets one case write through a separate Connection object that shares
    // the same underlying connection.
    sqlite3* handle = database.Engine().Handle();
    const struct {
        const char* what;
        std::function<void()> writes;
    } cases[] = {
        {"a statement", [&] { database.Engine().Execute("UPDATE KORVA_FIN.TITULO SET VALOR = 1 WHERE CHAVE = 10"); }},
        {"a transaction",
         [&] {
             database.StartTransaction();
             database.Engine().Execute("DELETE FROM KORVA_FIN.PARCELA WHERE CHAVE = 20");
             database.Commit();
         }},
        {"a block", [&] { database.Engine().Execute("BEGIN UPDATE KORVA_FIN.TITULO SET VALOR = 2 WHERE CHAVE = 10; END;"); }},
        {"another module's connection on the handle",
         [&] { Connection::Adopt(handle)->Execute("UPDATE KORVA_FIN.TITULO SET VALOR = 3 WHERE CHAVE = 10"); }},
        {"a live post",
         [&] {
             auto t = Titles("WHERE T.CHAVE = 20");
             t->Open();
             t->Edit();
             t->FieldByName("VALOR").SetAsFloat(250);
             t->Post();
         }},
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = List("SELECT CHAVE FROM KORVA_FIN.TITULO ORDER BY CHAVE");
        // The count when the list was opened. The cases themselves add no title, so the list must
        // end up with this number, without the row the other connection inserts next.
        const int before = kRows + added;
        // Commits a row while the list is still being read. In WAL mode SQLite refuses to start a
        // write on a connection whose read is older than the last commit, so the pending rows have
        // to be read before the write can work.
        other->Execute("INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME) VALUES (1, " +
                       std::to_string(5000 + added++) + ", 'Outro')");
        ASSERT_NO_THROW(c.writes());
        EXPECT_TRUE(q->AllRowsRead());
        EXPECT_EQ(q->RecordCount(), before);
    }
}

TEST_F(Long, AReadOnTheConnectionSeesWhatAnotherWorkstationCommittedWhileAListWaits) {
    // A list left with rows unread holds the connection's snapshot; an editor
    // opened next on the same connection must read the balance as it is now.
    auto other = Connection::Open(file.path);
    sqlite3* handle = database.Engine().Handle();
    const struct {
        const char* what;
        // Each reader returns the amount it sees, and those that could miss the row return -1, a
        // value no case expects.
        std::function<double()> reads;  // VALOR of title 10
    } cases[] = {
        {"an editor's query",
         [&] {
             auto t = Titles("WHERE T.CHAVE = 10");
             t->Open();
             return t->FieldByName("VALOR").AsFloat();
         }},
        {"another module's connection on the handle",
         [&] {
             auto module = Connection::Adopt(handle);
             auto st = module->Prepare("SELECT VALOR FROM KORVA_FIN.TITULO WHERE CHAVE = 10");
             return st->Step() ? st->Column(0).AsFloat() : -1.0;
         }},
        {"a second list",
         [&] {
             TQuery l;
             l.SetDatabaseName("Data_Base");
             l.SQL().SetText("SELECT CHAVE, VALOR FROM KORVA_FIN.TITULO ORDER BY VALOR DESC");
             l.Open();
             return l.Locate("CHAVE", rtl::Variant(10)) ? l.FieldByName("VALOR").AsFloat() : -1.0;
         }},
    };
    int added = 0;
    // The amount in the table before the case's own change. It starts with the schema's 100.5 and
    // takes over each new value at the end of a round.
    double now = 100.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto q = List("SELECT CHAVE, VALOR FROM KORVA_FIN.TITULO ORDER BY CHAVE");
        const int before = kRows + added;
        // nothing committed since the list opened: its snapshot is the file, it stays pending
        EXPECT_DOUBLE_EQ(c.reads(), now);
        EXPECT_FALSE(q->AllRowsRead());
        // Taken before the counter goes up further down. The first round changes 100.5 to 1000,
        // the second 1000 to 1001, so each round can tell the old amount from the new one.
        const double next = 1000 + added;
        other->Execute("UPDATE KORVA_FIN.TITULO SET VALOR = " + std::to_string(1000 + added) + " WHERE CHAVE = 10");
        other->Execute("INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME) VALUES (1, " +
                       std::to_string(6000 + added++) + ", 'Outro')");
        // The same reader as before the commit, and now it must see the new amount. The connection
        // can only move on to the new state once the pending list has been read to its end.
        EXPECT_DOUBLE_EQ(c.reads(), next);
        // the list was read to its end on the snapshot it opened on
        EXPECT_TRUE(q->AllRowsRead());
        EXPECT_EQ(q->RecordCount(), before);
        ASSERT_TRUE(q->Locate("CHAVE", rtl::Variant(10)));
        // The list keeps the amount from when it was opened, although the reader beside it has
        // just seen the new one.
        EXPECT_DOUBLE_EQ(q->FieldByName("VALOR").AsFloat(), now);
        now = next;
    }
}

TEST_F(Long, ClosingEndsTheReadAndAQueryInsideATransactionReadsAtOnce) {
    TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT CHAVE FROM KORVA_FIN.TITULO ORDER BY CHAVE");
    // A prepared statement outlives Close. The close must still end its read, or the connection
    // would stay on the old state of the file.
    q.Prepare();
    q.Open();
    ASSERT_FALSE(q.AllRowsRead());
    q.Close();
    // nothing is left holding the old snapshot: another connection's row is seen
    Connection::Open(file.path)->Execute("INSERT INTO KORVA_FIN.TITULO (CODIGO_EMPRESA, CHAVE, NOME) VALUES (1, 9000, 'X')");
    // Inside a transaction the query reads all its rows at Open and leaves none pending. The
    // expected count includes row 9000, inserted by the other connection after the first Close.
    database.StartTransaction();
    q.Open();
    EXPECT_TRUE(q.AllRowsRead());
    EXPECT_EQ(q.RecordCount(), kRows + 1);
    database.Rollback();
    // a query told to read everything at Open does so outside a transaction too
    q.Close();
    // Set while the query is closed, so that the next Open follows it.
    q.SetFetchAllAtOpen(true);
    q.Open();
    EXPECT_TRUE(q.AllRowsRead());
    EXPECT_EQ(q.RecordCount(), kRows + 1);
}

}  // namespace

namespace {

// The total of an unread list has to equal the rows the list will really deliver, also where
// counting could skip a join. The expected numbers follow from the data: title 10 has two
// instalments, so joining them adds one row to kRows, and the amounts 200 and 300 occur twice, so
// 1003 titles have 1001 different amounts.
TEST_F(Long, TheCountOfRowsNotReadIsTheRowsThatFollow) {
    const struct {
        const char* sql;
        int rows;
    } cases[] = {
        {"SELECT CHAVE, NOME FROM KORVA_FIN.TITULO ORDER BY CHAVE", kRows},
        {"SELECT VALOR, COUNT(*) N FROM KORVA_FIN.TITULO GROUP BY VALOR ORDER BY VALOR", 1001},
        {"SELECT DISTINCT VALOR FROM KORVA_FIN.TITULO ORDER BY 1", 1001},
        {"SELECT CHAVE FROM KORVA_FIN.TITULO UNION ALL SELECT CHAVE FROM KORVA_FIN.TITULO", 2 * kRows},
        {"WITH T AS (SELECT CHAVE FROM KORVA_FIN.TITULO WHERE VALOR > 10) SELECT CHAVE FROM T ORDER BY CHAVE",
         990 + 3},
        {"SELECT T.CHAVE, (SELECT COUNT(*) FROM KORVA_FIN.PARCELA P WHERE P.CHAVE = T.CHAVE) PARCELAS, "
         "ROW_NUMBER() OVER (ORDER BY T.NOME) ORDEM FROM KORVA_FIN.TITULO T WHERE T.CHAVE > :c ORDER BY T.CHAVE",
         kRows - 1},
        // a sub-query grouped by the key it is joined on adds no row; the same
        // named in the WHERE, grouped by more than the key, two groupings
        // together or another column named as the key are counted as they are
        {"SELECT T.CHAVE, P.N FROM KORVA_FIN.TITULO T LEFT JOIN (SELECT X.CHAVE, COUNT(*) N FROM KORVA_FIN.PARCELA X "
         "GROUP BY X.CHAVE) P ON P.CHAVE = T.CHAVE ORDER BY T.CHAVE",
         kRows},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN (SELECT CHAVE, COUNT(*) N FROM KORVA_FIN.PARCELA "
         "GROUP BY CHAVE) P ON P.CHAVE = T.CHAVE WHERE P.N IS NULL ORDER BY T.CHAVE",
         kRows - 2},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN (SELECT CHAVE, PARCELA FROM KORVA_FIN.PARCELA GROUP BY CHAVE, PARCELA) P "
         "ON P.CHAVE = T.CHAVE ORDER BY T.CHAVE",
         kRows + 1},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN (SELECT CHAVE FROM KORVA_FIN.PARCELA GROUP BY CHAVE "
         "UNION ALL SELECT CHAVE FROM KORVA_FIN.PARCELA GROUP BY CHAVE) P ON P.CHAVE = T.CHAVE ORDER BY T.CHAVE",
         kRows + 2},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN (SELECT 10 CHAVE FROM KORVA_FIN.PARCELA GROUP BY CHAVE) P "
         "ON P.CHAVE = T.CHAVE ORDER BY T.CHAVE",
         kRows + 1},
        // a table joined on its key adds no row (nor one joined on that one's key);
        // one joined on a column that is not its key is counted as it is
        {"SELECT T.CHAVE, U.NOME, V.NOME FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.TITULO U ON U.CHAVE = T.CHAVE "
         "LEFT JOIN KORVA_FIN.TITULO V ON V.CHAVE = U.CHAVE ORDER BY T.CHAVE",
         kRows},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.PARCELA P ON P.CHAVE = T.CHAVE ORDER BY T.CHAVE",
         kRows + 1},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.TITULO U ON U.CHAVE = T.CHAVE "
         "LEFT JOIN KORVA_FIN.PARCELA P ON P.CHAVE = U.CHAVE ORDER BY T.CHAVE",
         kRows + 1},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.TITULO U ON U.VALOR = T.VALOR ORDER BY T.CHAVE",
         kRows + 4},  // 200 and 300 twice
        // a column that bears the alias's name is not the alias; the alias on both sides finds every row
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.TITULO CHAVE ON CHAVE.CHAVE = T.CHAVE "
         "ORDER BY T.CHAVE",
         kRows},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.TITULO U ON U.CHAVE = U.CHAVE "
         "WHERE T.CHAVE <= 20 ORDER BY T.CHAVE",
         2 * kRows},
        // a table joined on 1 = 1 gives each row its rows, or one where it has
        // none; counted so unless its alias is named, the ON says more, a
        // right join follows or the table is the text's own
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.PARCELA P ON 1 = 1 ORDER BY T.CHAVE", 3 * kRows},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.VAZIA V ON 1 = 1 "
         "JOIN KORVA_FIN.TITULO U ON U.CHAVE = T.CHAVE WHERE T.CHAVE > :c ORDER BY T.CHAVE",
         kRows - 1},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.PARCELA P ON 1 = 1 "
         "LEFT JOIN KORVA_FIN.PARCELA Q ON 1 = 1 WHERE T.CHAVE > :c ORDER BY T.CHAVE",
         9 * (kRows - 1)},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.PARCELA P ON 1 = 1 WHERE P.VALOR > 50 "
         "ORDER BY T.CHAVE",
         2 * kRows},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.PARCELA P ON 1 = 1 AND P.VALOR > 50 "
         "ORDER BY T.CHAVE",
         2 * kRows},
        {"SELECT T.CHAVE FROM KORVA_FIN.PARCELA X LEFT JOIN KORVA_FIN.PARCELA P ON 1 = 1 "
         "RIGHT JOIN KORVA_FIN.TITULO T ON T.CHAVE = X.CHAVE ORDER BY T.CHAVE",
         kRows - 2 + 9},  // titles 10 and 20 meet the three by three rows of their parts
        {"WITH P AS (SELECT CHAVE FROM KORVA_FIN.PARCELA) SELECT T.CHAVE FROM KORVA_FIN.TITULO T "
         "LEFT JOIN P ON 1 = 1 ORDER BY T.CHAVE",
         3 * kRows},
        // a table joined on its key keeps the rows that find it, with the WHERE
        // as it was or none; joined on another column, or before a right join,
        // it is counted as it is
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T JOIN KORVA_FIN.TITULO U ON U.CHAVE = T.CHAVE + 500 "
         "WHERE T.CHAVE > :c OR T.CHAVE = 10 ORDER BY T.CHAVE",
         500},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T INNER JOIN KORVA_FIN.TITULO V ON V.CHAVE = T.CHAVE "
         "JOIN KORVA_FIN.TITULO U ON U.CHAVE = T.CHAVE + 500 ORDER BY T.CHAVE",
         500},
        {"SELECT T.CHAVE FROM KORVA_FIN.TITULO T JOIN KORVA_FIN.TITULO U ON U.VALOR = T.VALOR ORDER BY T.CHAVE",
         kRows + 4},
        {"SELECT T.CHAVE FROM KORVA_FIN.PARCELA X JOIN KORVA_FIN.TITULO U ON U.CHAVE = X.CHAVE "
         "RIGHT JOIN KORVA_FIN.TITULO T ON T.CHAVE = X.CHAVE ORDER BY T.CHAVE",
         kRows + 1},
        // every column of a sub-query counts as the sub-query; with a WHERE
        // of its own the outer query is counted as it is
        {"SELECT * FROM (SELECT T.CHAVE, U.NOME FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.TITULO U "
         "ON U.CHAVE = T.CHAVE ORDER BY T.NOME) X ORDER BY 1",
         kRows},
        {"SELECT X.* FROM (SELECT T.CHAVE FROM KORVA_FIN.TITULO T LEFT JOIN KORVA_FIN.PARCELA P ON P.CHAVE = T.CHAVE) X "
         "ORDER BY X.CHAVE",
         kRows + 1},
        {"SELECT X.* FROM (SELECT CHAVE FROM KORVA_FIN.TITULO) X WHERE X.CHAVE > :c ORDER BY 1", kRows - 1},
    };
    // An empty table for the case of a join that finds no row and still has to keep each title
    // once.
    database.Engine().Execute("CREATE TABLE KORVA_FIN.VAZIA (X NUMBER(1))");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(c.sql);
        // Some of the texts have a parameter and others none. The value 10 leaves out title 10
        // where the condition asks for larger keys, which gives kRows - 1.
        if (q.ParamCount() > 0) q.ParamByName("c").SetValue(rtl::Variant(10));
        q.Open();
        EXPECT_FALSE(q.AllRowsRead());
        EXPECT_EQ(q.TotalRecordCount(), c.rows);
        // Asked again to show that counting did not read the list to its end. The RecordCount
        // after it does, and so checks the counted total against the rows actually read.
        EXPECT_FALSE(q.AllRowsRead());
        EXPECT_EQ(q.RecordCount(), c.rows);
    }
}

}  // namespace
