// Schema creation, session state per connection, blocks and server routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "database/Database.h"
#include "database/Scripts.h"
#include "platform/rtl/SysUtils.h"

namespace {

using db::Connection;
using rtl::Variant;

// Checks how a database is created, upgraded, shared between connections and driven through its
// server routines. Fresh opens a connection and applies the scripts, and LoadDemo adds the demo
// rows where a test needs them. Tests about upgrades or several connections work on a file named
// by TempFile, which they close and open again or open twice; the others stay in memory. Routines
// are registered once, before any test opens a connection, because the schemas and blocks call
// them.
class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database::RegisterRoutines(); }
    // The user given here is the one the session answers as USER, so tests of rights and of the
    // log depend on it.
    static std::unique_ptr<Connection> Fresh(const std::string& path = ":memory:", const std::string& user = "KORVA") {
        db::OpenOptions o;
        o.user = user;
        auto c = Connection::Open(path, o);
        database::CreateOrUpgrade(*c);
        return c;
    }
    // Binds by position from 0 and returns the first column of the first row. No row and a null
    // value both give Null.
    static Variant One(Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
        auto st = c.Prepare(sql);
        for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    // The process number keeps runs at the same time apart, and the tag keeps the tests of one run
    // apart. The -wal and -shm files belong to SQLite's write-ahead log and go too, so that a
    // leftover log does not meet a new database. Removing a file that does not exist is not an
    // error.
    static std::string TempFile(const char* tag) {
        const auto p = std::filesystem::temp_directory_path() /
                       ("korva_db_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(p);
        std::filesystem::remove(p.string() + "-wal");
        std::filesystem::remove(p.string() + "-shm");
        return p.string();
    }
};

TEST_F(DatabaseTest, NewDatabaseGetsEverythingOnce) {
    auto c = Fresh();
    // The result lists the scripts applied by this call, so an empty list means that the database
    // was already up to date.
    EXPECT_TRUE(database::CreateOrUpgrade(*c).empty()) << "nothing left to apply";
    EXPECT_FALSE(database::LoadDemo(*c).empty());
    EXPECT_TRUE(database::LoadDemo(*c).empty()) << "demo loads once";
}

// The second list holds one script already applied, one new and one that fails halfway, in mixed
// order. Together they show that a script is skipped when known, stored by itself when it succeeds
// and undone as a whole when it fails.
TEST_F(DatabaseTest, AnOlderDatabaseGetsWhatIsMissingAndKeepsItsRows) {
    const std::string path = TempFile("upgrade");
    const database::Script v1[] = {{"0001_a.sql", "CREATE TABLE KORVA.A (ID NUMBER(5) PRIMARY KEY);"}};
    const database::Script v2[] = {
        {"0002_b.sql", "CREATE TABLE KORVA.B (ID NUMBER(5)); INSERT INTO KORVA.B (ID) VALUES (7);"},
        {"0001_a.sql", "CREATE TABLE KORVA.A (ID NUMBER(5) PRIMARY KEY);"},
        {"0003_bad.sql", "CREATE TABLE KORVA.C (ID NUMBER(5)); INSERT INTO KORVA.NAO_EXISTE VALUES (1);"},
    };
    {
        auto c = Connection::Open(path);
        EXPECT_EQ(database::ApplyScripts(*c, {std::begin(v1), std::end(v1)}, ""), (std::vector<std::string>{"0001_a.sql"}));
        // This row tells a kept table from one made again: after the second round it must still be
        // there.
        c->Execute("INSERT INTO KORVA.A (ID) VALUES (1)");
    }
    auto c = Connection::Open(path);
    try {
        // Script 0001 has to be skipped, since its CREATE TABLE would fail on the existing table.
        // 0002 runs and stays, and 0003 creates its table before failing on an insert into a table
        // that does not exist.
        database::ApplyScripts(*c, {std::begin(v2), std::end(v2)}, "");
        ADD_FAILURE() << "the bad script went through";
    } catch (const rtl::EDatabaseError& e) {
        // The error has to name the script, not just the statement, so that whoever runs the
        // upgrade knows where it stopped.
        EXPECT_NE(std::string(e.what()).find("0003_bad.sql"), std::string::npos) << e.what();
    }
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.A").AsInt64(), 1) << "rows kept";
    EXPECT_EQ(One(*c, "SELECT ID FROM KORVA.B").AsInt64(), 7) << "the missing script ran";
    // The schema is part of the stored table name in SQLite's catalogue, hence the dot inside the
    // literal.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVA.C'").AsInt64(), 0)
        << "a failed script leaves nothing behind";
    // Scripts 0001 and 0002 are recorded. The failed one is not, which leaves it to be tried again
    // by the next upgrade.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.VERSAO_SCRIPT").AsInt64(), 2);
    // The connection is closed before its files are removed.
    c.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Tables and columns renamed to the names outside readers use keep their rows.
TEST_F(DatabaseTest, RenamedTablesAndColumnsKeepTheirRows) {
    const std::string path = TempFile("renames");
    std::vector<database::Script> antes;
    for (const auto& s : database::SchemaScripts())
        if (std::string(s.name) < "9930_") antes.push_back(s);
    {
        // The inner block ends this connection before the upgrade opens the file again, so what is
        // checked later was really stored.
        auto c = Connection::Open(path);
        database::ApplyScripts(*c, antes, "");
        // The rows go in under the old names, the table CONVERSAO_RECEBER here and the column
        // USUARIO of the invoice payment below. The checks after the upgrade read them under the
        // new ones.
        c->Execute("INSERT INTO KORVA_FIN.CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, USUARIO, CODIGO_CLIENTE) "
                   "VALUES (77, TO_DATE('01/12/2026', 'DD/MM/YYYY'), 'MARIA', 5)");
        // The item hangs on header 77. After the rename another item is tried for header 78, which
        // does not exist, and the foreign key must refuse it.
        c->Execute("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM) "
                   "VALUES (77, 1001)");
        c->Execute("INSERT INTO KORVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, "
                   "DATA_PAGAMENTO, USUARIO, SITUACAO) VALUES (5, 46001, TO_DATE('02/12/2026', 'DD/MM/YYYY'), 'JOAO', 'P')");
    }
    auto c = Connection::Open(path);
    database::CreateOrUpgrade(*c);
    EXPECT_EQ(One(*c, "SELECT USUARIO || '/' || CODIGO_CLIENTE || '/' || TO_CHAR(DATA, 'DD/MM/YYYY') "
                      "FROM KORVA_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = 77")
                  .AsString(),
              "MARIA/5/01/12/2026");
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER I JOIN KORVA_FIN.CONVERSAO_TITULO_RECEBER C "
                      "ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO")
                  .AsInt64(),
              1);
    EXPECT_EQ(One(*c, "SELECT USUARIO_CRIACAO || '/' || TO_CHAR(DATA, 'DD/MM/YYYY') FROM KORVA_GER.PAGAMENTO_FATURA_WF "
                      "WHERE ID_PAGAMENTO_FATURA_WF = 5")
                  .AsString(),
              "JOAO/02/12/2026");
    // the item still refers to its header under the new name
    EXPECT_THROW(c->Execute("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM) "
                            "VALUES (78, 1002)"),
                 rtl::EDatabaseError);
    // The old table must be gone, so the upgrade may not leave a copy under the former name.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'KORVA_FIN.CONVERSAO_RECEBER'").AsInt64(), 0);
    c.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Hand-typed receivable titles left pending in a company that approves none
// are approved by the upgrade, by who saved them; the others keep theirs.
TEST_F(DatabaseTest, TheUpgradeApprovesManualTitlesLeftPendingWhereNoneNeedApproval) {
    const std::string path = TempFile("manual-pending");
    std::vector<database::Script> antes;
    for (const auto& s : database::SchemaScripts())
        if (std::string(s.name) < "9919_") antes.push_back(s);
    {
        auto c = Connection::Open(path);
        database::ApplyScripts(*c, antes, "");
        // In SQLite this setting belongs to the connection and is not stored in the file, so the
        // connection that runs the upgrade below does not inherit it.
        c->Execute("PRAGMA foreign_keys = OFF");  // the titles alone, without their companies and clients
        // Company 1 needs no approval for manual titles and company 2 does. Company 3 gets no row,
        // to test the missing parameter.
        c->Execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, OBRIG_APROV_RECEBER_MANUAIS) VALUES (1, 0)");
        c->Execute("INSERT INTO KORVA_FIN.PARAMETROS (CODIGO_EMPRESA, OBRIG_APROV_RECEBER_MANUAIS) VALUES (2, 1)");
        struct Titulo {
            int sequencial, empresa, manual;
            const char* situacao;
        } const titulos[] = {
            {501, 1, 1, "P"},  // stuck: approved
            {502, 2, 1, "P"},  // its company approves manual titles: kept pending
            {503, 1, 0, "P"},  // not typed by hand: kept
            {504, 1, 1, "R"},  // rejected: kept
            {505, 3, 1, "P"},  // a company without parameters approves none: approved
        };
        for (const Titulo& t : titulos)
            c->Execute("INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, MANUAL, "
                       "SITUACAO_APROVACAO, USUARIO_CRIACAO, DATA_CRIACAO) VALUES (" +
                       std::to_string(t.sequencial) + ", " + std::to_string(t.empresa) + ", " + std::to_string(t.manual) +
                       ", '" + t.situacao + "', 'MARIA', TO_DATE('03/12/2026', 'DD/MM/YYYY'))");
    }
    auto c = Connection::Open(path);
    database::CreateOrUpgrade(*c);
    // The five titles are read as one text in key order, with a dash for a null approver or date.
    // Approved titles carry the user and the date of their creation, 03/12/2026, and not the day
    // of the upgrade.
    EXPECT_EQ(One(*c, "SELECT LISTAGG(SEQUENCIAL_TITULO_RECEBER || ':' || SITUACAO_APROVACAO || ':' || "
                      "NVL(USUARIO_APROVACAO, '-') || ':' || NVL(TO_CHAR(DATA_APROVACAO, 'DD/MM/YYYY'), '-'), ' ') "
                      "WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_RECEBER) FROM KORVA_FIN.TITULO_RECEBER")
                  .AsString(),
              "501:A:MARIA:03/12/2026 502:P:-:- 503:P:-:- 504:R:-:- 505:A:MARIA:03/12/2026");
    c.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Scripts run by the number their names start with: a five-digit number
// comes after every four-digit one, whatever the order they are given in.
TEST_F(DatabaseTest, ScriptsRunInTheOrderOfTheirNumbers) {
    // Sorted as text, 10010 and 10200 would come before 1950; by number they come last. Script
    // 0100 must be first in any case, because the others insert into the table it creates.
    const database::Script scripts[] = {
        {"10200_d.sql", "INSERT INTO KORVA.ORDEM (PASSO) SELECT COUNT(*) FROM KORVA.ORDEM;"},
        {"9700_c.sql", "INSERT INTO KORVA.ORDEM (PASSO) SELECT COUNT(*) FROM KORVA.ORDEM;"},
        {"0100_a.sql", "CREATE TABLE KORVA.ORDEM (PASSO NUMBER(5));"},
        {"10010_d.sql", "INSERT INTO KORVA.ORDEM (PASSO) SELECT COUNT(*) FROM KORVA.ORDEM;"},
        {"1950_b.sql", "INSERT INTO KORVA.ORDEM (PASSO) SELECT COUNT(*) FROM KORVA.ORDEM;"},
    };
    auto c = Connection::Open(":memory:");
    EXPECT_EQ(database::ApplyScripts(*c, {std::begin(scripts), std::end(scripts)}, ""),
              (std::vector<std::string>{"0100_a.sql", "1950_b.sql", "9700_c.sql", "10010_d.sql", "10200_d.sql"}));
    // A COUNT without grouping returns one row even on an empty table, so each of the four inserts
    // adds exactly one: PASSO goes 0, 1, 2, 3.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.ORDEM").AsInt64(), 4);
}

// A database link's file is a database made like any other: same scripts,
// same schemas, its own sequences.
TEST_F(DatabaseTest, ALinkedDatabaseIsMadeTheSameWay) {
    const std::string masterPath = TempFile("master");
    // Creates the file with its schemas and closes it at once, so that it is complete before the
    // main connection opens it as a link.
    Fresh(masterPath).reset();
    db::OpenOptions o;
    o.links["MASTER"] = masterPath;
    auto c = Connection::Open(":memory:", o);
    database::CreateOrUpgrade(*c);
    // Compares the number of objects in both catalogues, which avoids a fixed count that would
    // change with each new script.
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM sqlite_schema").AsInt64(),
              One(*c, "SELECT COUNT(*) FROM MASTER.sqlite_schema").AsInt64());
    // Both sequences answer 1000: taking a number through the link must not move the local one.
    EXPECT_EQ(One(*c, "SELECT KORVA_VEN.SQ_ENTIDADE.NEXTVAL@MASTER FROM DUAL").AsInt64(), 1000);
    EXPECT_EQ(One(*c, "SELECT KORVA_VEN.SQ_ENTIDADE.NEXTVAL FROM DUAL").AsInt64(), 1000);
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE@MASTER").AsInt64(), 0);
    c.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(masterPath + suffix);
}

TEST_F(DatabaseTest, DemoDataIsCoherent) {
    auto c = Fresh();
    database::LoadDemo(*c);
    // the demo grows with the system: check that it holds together, not how much of it there is
    const std::pair<const char*, int64_t> cases[] = {
        {"SELECT COUNT(*) FROM KORVA_FIN.CONTA_CORRENTE c WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.BANCO b "
         "WHERE b.CODIGO_BANCO = c.CODIGO_BANCO) OR NOT EXISTS (SELECT 1 FROM KORVA_FIS.EMPRESA e "
         "WHERE e.CODIGO_EMPRESA = c.CODIGO_EMPRESA)", 0},
        {"SELECT COUNT(*) FROM KORVA_FIS.EMPRESA e WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIN.PARAMETROS p "
         "WHERE p.CODIGO_EMPRESA = e.CODIGO_EMPRESA)", 0},
        {"SELECT CASE WHEN COUNT(*) > 0 THEN 1 ELSE 0 END FROM KORVA_VEN.ENTIDADE WHERE FORNECEDOR = 1", 1},
        {"SELECT CASE WHEN COUNT(*) > 0 THEN 1 ELSE 0 END FROM KORVA_VEN.ENTIDADE WHERE CLIENTE = 1", 1},
        {"SELECT COUNT(*) FROM KORVA.CONFIG_KORVA", 1},
        {"SELECT COUNT(*) FROM KORVA_FIS.FILIAL WHERE CODIGO_EMPRESA = CODIGO_EMPRESA_FILIAL", 0},
        {"PRAGMA foreign_key_check", -1},
    };
    // The queries with 0 count rows that break a rule, and those with 1 ask whether something
    // exists or is there exactly once. The negative number marks the foreign key check, which has
    // no count to compare.
    for (const auto& [sql, expected] : cases) {
        if (expected < 0) {
            // SQLite's foreign_key_check returns one row for each violation, so a first step that
            // finds nothing means that the references hold.
            auto st = c->Prepare(sql);
            EXPECT_FALSE(st->Step()) << "a row breaks a foreign key";
            continue;
        }
        EXPECT_EQ(One(*c, sql).AsInt64(), expected) << sql;
    }
    // The key is bound as a float and the column is written in mixed case; both must still find
    // company 1.
    EXPECT_EQ(One(*c, "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa", {1.0}).AsString(),
              "Frigorífico Vale do Sertão Ltda");
}

// The browser's demo user DEMO holds every right the demo gives user KORVA:
// the companies, kinds, regions and groups it sees and the employee flags
// the screens read (without them the payable list shows a user only the
// titles he created).
TEST_F(DatabaseTest, TheBrowsersDemoUserHasTheDemoUsersRights) {
    auto c = Fresh();
    database::LoadDemo(*c);
    // Names a table, its user column and the expression that stands for a right in it. Several
    // columns are joined with a slash, so that a difference in any of them makes the rows differ.
    struct Caso {
        const char* tabela;
        const char* usuario;
        const char* chave;
    } casos[] = {
        {"KORVA.EMPRESA_USUARIO", "USUARIO", "CODIGO_EMPRESA"},
        {"KORVA_FIN.ESPECIE_TITULO_USUARIO", "USUARIO", "ID_ESPECIE_TITULO"},
        {"KORVA_FIN.REGIAO_USUARIO", "USERNAME", "SEQUENCIAL_REGIAO_VENDA"},
        {"KORVA.GRUPO_DOCUMENTO_USUARIO", "USUARIO", "ID_GRUPO_DOCUMENTO"},
        {"KORVA_MAT.GRUPO_USUARIO", "USUARIO", "CODIGO_FAMILIA || '/' || CODIGO_GRUPO || '/' || PERMITE_COMPRA_DIRETA"},
        {"KORVA_MAT.USUARIO_ALCADA", "CODIGO_USUARIO", "SEQUENCIAL_ALCADA || '/' || VALOR_LIMITE"},
        {"KORVA_MAT.USUARIO_ALCADA_ESPECIAL", "CODIGO_USUARIO", "SEQUENCIAL_ALCADA_ESPECIAL || '/' || VALOR_LIMITE"},
        {"KORVA_RH.FUNCIONARIO", "USERNAME",
         "VISUALIZAR_TITULO_PAGAR || '/' || ALTERAR_DISTRIBUICAO || '/' || PERMITE_EXCLUIR_DISTRIB_FIN || '/' || "
         "PERMITE_EXCLUIR_OCORRENCIA || '/' || ALTERAR_TITULO || '/' || VISUALIZAR_TITULO_RECEBER || '/' || "
         "PERMITE_EXCLUIR_INSTRUCOES || '/' || MODO_EMISSAO_DOCUMENTO_EDOC || '/' || CANCELAR_LIQUIDACAO || '/' || "
         "ALTERAR_DATA_BASE_LIQUIDACAO || '/' || VISUALIZAR_PEDIDOS"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tabela);
        const std::string de = std::string(" FROM ") + caso.tabela + " WHERE " + caso.usuario + " = ";
        const std::string korva = "SELECT " + std::string(caso.chave) + de + "'KORVA'";
        const std::string demo = "SELECT " + std::string(caso.chave) + de + "'DEMO'";
        // Two empty sets would pass the comparisons below, so the demo user must have at least one
        // row first.
        EXPECT_GT(One(*c, "SELECT COUNT(*)" + de + "'DEMO'").AsInt64(), 0);
        // EXCEPT is run in both directions: this one finds rights that DEMO lacks, the next one
        // finds rights it has beyond those of KORVA. One direction alone would accept a larger or
        // a smaller set.
        EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM (" + korva + " EXCEPT " + demo + ")").AsInt64(), 0);
        EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM (" + demo + " EXCEPT " + korva + ")").AsInt64(), 0);
    }
}

// Columns the remittance layouts read: modality codes of three characters
// (Citibank "073", Safra "TED"), the bank's title number and the Citibank branch.
TEST_F(DatabaseTest, RemittanceColumnsHoldWhatTheLayoutsWrite) {
    auto c = Fresh();
    const struct {
        const char* tabela;
        const char* coluna;
        const char* tipo;
    } cases[] = {
        {"KORVA_FIN.TITULO_PAGAR_MODALIDADE", "MODALIDADE_PAGAMENTO", "VARCHAR2(3)"},
        {"KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA", "MODALIDADE_PAGAMENTO", "VARCHAR2(3)"},
        {"KORVA_FIN.TITULO_PAGAR_MODALIDADE", "CODIGO_FILIAL", "VARCHAR2(3)"},
        {"KORVA_FIN.TITULO_PAGAR", "NUMERO_TITULO_BANCO", "VARCHAR2(30)"},
    };
    // The declared type is read from SQLite's table description. A missing table or column gives
    // no row there, and so fails the comparison as well.
    for (const auto& k : cases)
        EXPECT_EQ(One(*c, "SELECT type FROM pragma_table_info(:1) WHERE name = :2", {k.tabela, k.coluna}).AsString(),
                  k.tipo)
            << k.tabela << "." << k.coluna;
}

// Two connections share one file, but the current company is session state: what one sets must not
// be seen by the other.
TEST_F(DatabaseTest, CompanyBelongsToItsConnection) {
    const std::string path = TempFile("company");
    auto a = Fresh(path);
    auto b = Connection::Open(path);
    // The company is bound as 5.0 and read back as the whole number 5.
    a->Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {5.0});
    EXPECT_EQ(One(*a, "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual").AsInt64(), 5);
    EXPECT_TRUE(One(*b, "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual").IsNull());
    // another module working on the same handle sees the same session
    auto adopted = Connection::Adopt(a->Handle());
    EXPECT_EQ(One(*adopted, "select KORVA.PKG_KORVA.GET_EMPRESA from KORVA.dual").AsInt64(), 5);
    // Dropping the adopted connection must leave the handle open, because it still belongs to the
    // first one; the query that follows would fail otherwise.
    adopted.reset();
    EXPECT_EQ(One(*a, "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual").AsInt64(), 5);
    a.reset();
    b.reset();
    std::filesystem::remove(path);
}

// The key list table exists for both connections, but its rows belong to the one that inserted
// them. Both can therefore use the same key 0 at once without mixing their lists.
TEST_F(DatabaseTest, KeyListRowsArePrivateToTheConnection) {
    const std::string path = TempFile("clausula");
    auto a = Fresh(path);
    auto b = Connection::Open(path);
    // The number is bound as text and read back as 123 at the end.
    a->Execute("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {0, "123"});
    EXPECT_EQ(One(*a, "SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsInt64(), 1);
    EXPECT_EQ(One(*b, "SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsInt64(), 0);
    // Deletes key 0 on the second connection, without FROM as Oracle allows. The rows of the first
    // connection must survive it.
    b->Execute("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", {0});
    EXPECT_EQ(One(*a, "SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0").AsInt64(), 123);
    a.reset();
    b.reset();
    std::filesystem::remove(path);
}

TEST_F(DatabaseTest, ScreenRightsPerUserAndForm) {
    auto setup = Fresh(":memory:", "MARIA");
    database::LoadDemo(*setup);
    // Here 1 means that the action is denied. NVL turns a missing restriction into 0, so the three
    // columns can be compared as numbers.
    const char* rights =
        "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL";
    // Deleting is denied to MARIA in all three cases, while inserting and updating are denied in
    // F_TITULO_PAGAR alone. The last case also shows that the restrictions of a form end when
    // another form is set.
    struct Case {
        const char* form;
        int64_t noInsert, noUpdate, noDelete;
    } cases[] = {{"", 0, 0, 1}, {"F_TITULO_PAGAR", 1, 1, 1}, {"F_OUTRA", 0, 0, 1}};
    for (const auto& row : cases) {
        setup->Execute("BEGIN KORVA.PKG_KORVA.SET_FORMULARIO(:f); END;", {std::string(row.form)});
        auto st = setup->Prepare(rights);
        ASSERT_TRUE(st->Step());
        // The alias decides the column name, which callers that look fields up by name depend on.
        EXPECT_EQ(st->ColumnName(0), "NO_INSERT");
        EXPECT_EQ(st->Column(0).AsInt64(), row.noInsert) << row.form;
        EXPECT_EQ(st->Column(1).AsInt64(), row.noUpdate) << row.form;
        EXPECT_EQ(st->Column(2).AsInt64(), row.noDelete) << row.form;
    }
}

// Each parameter appears twice in the block but is bound once, in order of first appearance: the
// value first, then the name.
TEST_F(DatabaseTest, InsertOrUpdateBlock) {
    auto c = Fresh();
    const char* block =
        "BEGIN\n"
        "  UPDATE KORVA.KORVA_SESSION SET C_VALUE = :valor WHERE NAME = :nome;\n"
        "  IF SQL%NOTFOUND THEN\n"
        "    INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:nome, :valor, 1);\n"
        "  END IF;\n"
        "END;";
    // The update finds no row, so SQL%NOTFOUND is true and the block inserts one.
    c->Execute(block, {"novo", "*BDE*LANGUAGE"});
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInt64(), 1);
    // Now the update finds the row and the insert is skipped. The count stays at 1 and the value
    // changes from "novo" to "2".
    c->Execute(block, {"2", "*BDE*LANGUAGE"});
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInt64(), 1);
    EXPECT_EQ(One(*c, "SELECT C_VALUE FROM KORVA.KORVA_SESSION WHERE NAME = '*BDE*LANGUAGE'").AsString(), "2");
}

// The audit block commits by itself, and that commit reaches whatever the caller has open. Code
// that writes to the log in the middle of a transaction can no longer undo its earlier work.
TEST_F(DatabaseTest, AuditBlockSwallowsErrorsAndCommits) {
    auto c = Fresh();
    const char* audit =
        "begin\n begin\n  insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
        "    values (USER, sysdate, :form, :action, :log ); \n  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;";
    c->StartTransaction();
    c->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('pendente', 'x', 1)");
    c->Execute(audit, {"F_TITULO_PAGAR", "Exclusão", "Título 123"});
    EXPECT_FALSE(c->InTransaction()) << "the block's COMMIT commits the open transaction";
    // Nothing is left to undo here, so the pending row inserted before the block is still counted
    // below.
    c->Rollback();
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInt64(), 1);
    EXPECT_EQ(One(*c, "SELECT FORM || '/' || ACTION || '/' || USUARIO FROM KORVA.LOG_KORVA").AsString(),
              "F_TITULO_PAGAR/Exclusão/KORVA");
    // a failing insert inside is swallowed
    c->Execute("DROP TABLE KORVA.LOG_KORVA");
    // Without the table the insert fails before the commit. The handler of the inner block catches
    // the error and does nothing, so the caller sees a normal end.
    EXPECT_NO_THROW(c->Execute(audit, {"F", "A", "L"}));
}

// The first insert is valid and the second breaks the rule that a name is required. The block
// counts as one unit, so the valid row has to disappear too.
TEST_F(DatabaseTest, FailingBlockUndoesItsWork) {
    auto c = Fresh();
    EXPECT_THROW(c->Execute("BEGIN INSERT INTO KORVA.KORVA_SESSION (NAME) VALUES ('a'); "
                            "INSERT INTO KORVA.KORVA_SESSION (NAME) VALUES (NULL); END;"),
                 rtl::EDatabaseError);
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInt64(), 0);
    // The caller opened no transaction, so the failed block may not leave one behind.
    EXPECT_FALSE(c->InTransaction());
}

TEST_F(DatabaseTest, OutputParameters) {
    db::RoutineRegistry& r = db::Routines();
    // The routine is registered before the database is opened. The list of modes matches the
    // arguments by position, so the result goes into args[1], and the Null returned stands for a
    // procedure without a value.
    r.Add({"KORVA_FIN.PKG_TESTE.DOBRA", {db::ParamMode::In, db::ParamMode::Out}, false, [](db::RoutineCall& call) {
               call.args[1] = Variant(call.args[0].AsInt64() * 2);
               return Variant::Null();
           }});
    auto c = Fresh();
    // The block has one value going in and two coming out: :resultado is filled by the routine,
    // :texto by an assignment in the block itself. Although :valor is used twice, it is bound once
    // by name.
    auto st = c->Prepare("BEGIN KORVA_FIN.PKG_TESTE.DOBRA(:valor, :resultado); :texto := 'ok' || :valor; END;");
    st->Bind("valor", 21);
    st->Step();
    // The name is given in capitals while the block has it in small letters, so the lookup must
    // ignore case. 21 doubled gives 42, and 'ok' joined with 21 gives "ok21".
    EXPECT_EQ(st->OutParam("RESULTADO").AsInt64(), 42);
    EXPECT_EQ(st->OutParam("texto").AsString(), "ok21");
}

TEST_F(DatabaseTest, ErrorMessageForTheUser) {
    auto c = Fresh();
    // What stands before the Oracle code, the code itself and the lines after the message are
    // dropped. "General SQL error. ORA-01400: cannot insert NULL" leaves "cannot insert NULL", and
    // a text without a code passes unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"ORA-20001: Título já baixado\nORA-06512: at \"KORVA_FIN.PKG_TITULO_PAGAR\", line 10", "Título já baixado"},
        {"General SQL error.\nORA-00001: unique constraint violated", "unique constraint violated"},
        {"General SQL error. ORA-01400: cannot insert NULL", "cannot insert NULL"},
        {"[FireDAC][Phys][Ora] ORA-20100: Saldo insuficiente", "Saldo insuficiente"},
        {"Mensagem simples", "Mensagem simples"},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(One(*c, "select KORVA.pkg_erro.mensagem_erro(:1) mensagem from dual", {std::string(raw)}).AsString(),
                  expected)
            << raw;
}

// Inconsistencies start in a pending table, and grava_inconsistencia brings them into the one that
// is read. The cleaning block then has two parts, one for each table, and both must end up empty.
TEST_F(DatabaseTest, AccountingInconsistencies) {
    auto c = Fresh();
    c->Execute("INSERT INTO KORVA_FIS.INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
               "DESCRICAO_ERRO) VALUES (1, SYSDATE, '77', 'NF', '123', 'Conta contábil não informada')");
    c->Execute("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(One(*c, "select count(*) from KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO i").AsInt64(), 1);
    c->Execute("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
               "DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(One(*c, "select count(*) from KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").AsInt64(), 0);
    EXPECT_EQ(One(*c, "select count(*) from KORVA_FIS.INCONSISTENCIA_PENDENTE").AsInt64(), 0);
}

TEST_F(DatabaseTest, SmallRoutinesAndNls) {
    auto c = Fresh();
    // Sets the separators of the session. The number format below asks for the session's group and
    // decimal signs, so 1234.5 comes out as 1.234,50.
    c->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    const std::pair<const char*, const char*> cases[] = {
        {"KORVA.SO_NUMERO('11.222.333/0001-81')", "11222333000181"},
        {"KORVA.SO_NUMERO('abc')", "<null>"},
        {"TO_CHAR(1234.5, 'FM99G999G990D00')", "1.234,50"},
    };
    for (const auto& [expr, expected] : cases) {
        const Variant v = One(*c, std::string("SELECT ") + expr + " FROM DUAL");
        // Text without a digit must give null, as an empty text does in Oracle. The marker makes
        // that visible in the comparison.
        EXPECT_EQ(v.IsNull() ? "<null>" : v.AsString(), expected) << expr;
    }
}

TEST_F(DatabaseTest, RolePasswordComesFromTheSetting) {
    auto c = Fresh();
    ::setenv("KORVA_ROLE_PASSWORD", "S3GREDO", 1);
    // The setting is made after the connection was opened, so it has to be read when the statement
    // runs and not when the database is opened.
    EXPECT_NO_THROW(c->Execute("SET ROLE KORVA_USER IDENTIFIED BY S3GREDO"));
    try {
        c->Execute("SET ROLE KORVA_USER IDENTIFIED BY ERRADA");
        ADD_FAILURE() << "wrong password accepted";
    } catch (const rtl::EDatabaseError& e) {
        const std::string msg = e.what();
        // Neither the password tried nor the expected one may appear in the error, since messages
        // end up on screens and in logs.
        EXPECT_EQ(msg.find("ERRADA"), std::string::npos);
        EXPECT_EQ(msg.find("S3GREDO"), std::string::npos);
    }
    ::unsetenv("KORVA_ROLE_PASSWORD");
}

}  // namespace

namespace {

// The statements the framework's routines send, as they send them, on the demo data.
TEST_F(DatabaseTest, FrameworkStatementsRunAsWritten) {
    // The statements run in the order of the table on one connection, with the user, the company
    // and the session rows prepared below. Several expected values come straight from this
    // preparation.
    auto c = Fresh(":memory:", "MARIA");
    database::LoadDemo(*c);
    c->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    // Some queries take the company from the session instead of a parameter, so it must be set
    // before they run.
    c->Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {1.0});
    // The first number taken from a new sequence is its start value, hence the expected 5.
    c->Execute("CREATE SEQUENCE KORVA.SQ_TESTE START WITH 5");
    // This row has the higher N_VALUE, 2 against 1, so the query sorted by that column must return
    // the language row first although it is inserted later.
    c->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*USER NAME', 'MARIA', 2)");
    c->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '2', 1)");
    // The name in small letters checks that LIKE respects case, as in Oracle; SQLite's own LIKE
    // ignores it for plain letters. The pattern with *BDE* must match two of the three rows.
    c->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*bde*outro', 'x', 3)");
    struct Case {
        const char* sql;
        std::vector<Variant> params;
        const char* expected;  // first column of the first row as text, "<none>" without a row
    } cases[] = {
        {"select user \"USER\" from dual", {}, "MARIA"},
        {"select uid \"CODIGO_USER\" from dual", {}, "1"},
        {"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual", {}, "1"},
        {"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa", {2.0}, "Vale do Sertão Alimentos S.A."},
        {"SELECT RAMO_ATIVIDADE FROM KORVA_FIS.EMPRESA   WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ", {1.0}, "Frigorífico"},
        {"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA", {}, "<null>"},
        {" select ativa    from KORVA_VEN.entidade   where id_entidade = :id_entidade ", {6.0}, "0"},
        {"SELECT ativa_log_auditoria FROM KORVA.CONFIG_KORVA", {}, "0"},
        {"SELECT KORVA.SQ_TESTE.NEXTVAL SEQUENCIAL FROM DUAL", {}, "5"},
        {"SELECT NOME FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :1\nAND (CLIENTE = 1)", {"4"}, "Supermercados Planalto Ltda"},
        {"select * from KORVA.KORVA_SESSION where name like '*BDE*%' order by n_value", {}, "*BDE*LANGUAGE"},
        {"SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE name like '*BDE*%'", {}, "2"},
        {"select hb.versao_patch ,  nvl(hb.homologado,0)homologado ,  hb.chave_boleto from KORVA_fin.homologacao_boleto hb "
         "where hb.id_especie_cobranca = :id_especie_cobranca and hb.sequencial_conta_corrente = :sequencial_conta_corrente",
         {1.0, 101.0}, "1.0.0"},
        {"SELECT 1 ORDEM, REMETENTE_DEFAULT FROM KORVA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO "
         "UNION SELECT 2 ORDEM, EM.EMAIL REMETENTE_DEFAULT FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE_EMAIL EM "
         "WHERE F.ID_ENTIDADE = EM.ID_ENTIDADE AND TRIM(F.USERNAME) = TRIM(:USUARIO) ORDER BY 1",
         {9.0, "MARIA"}, "2"},
        {"SELECT DISTINCT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM KORVA.DUAL WHERE SYSDATE - 1 < SYSDATE", {}, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sql);
        auto st = c->Prepare(row.sql);
        // Named parameters are bound by position too, in the order in which the statement mentions
        // them.
        for (size_t i = 0; i < row.params.size(); ++i) st->Bind(static_cast<int>(i), row.params[i]);
        const bool found = st->Step();
        // No expected text means that the value depends on the day; it is enough that the query
        // runs and returns a row.
        if (!row.expected) {
            EXPECT_TRUE(found);
            continue;
        }
        // The column is read after a row was found, and a null gets its own marker, so no row,
        // null and text stay three different results.
        const std::string got = !found ? "<none>" : st->Column(0).IsNull() ? "<null>" : st->Column(0).AsString();
        EXPECT_EQ(got, row.expected);
    }
    // Execute returns the number of rows changed: the two names in capitals are deleted and the
    // one in small letters remains.
    EXPECT_EQ(c->Execute("delete KORVA.KORVA_SESSION where name like '*BDE*%'"), 2);
    EXPECT_EQ(One(*c, "SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInt64(), 1);
}

}  // namespace
