// Global database routines: SQL texts, key lists, look-ups, audit log,
// session hand-over and the locking of edit controls.
#include "common/routines/U_RotinasGlobais.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "common/routines/GravadorAutonomo.h"
#include "database/testing/BancoTeste.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

using rtl::Variant;
using testes::BancoTeste;

namespace {

// Gives the text of the exception fn raises, so a test can compare the whole message. When nothing
// is raised it gives a fixed text that matches no expected message here, so a missing exception
// fails the comparison. Something thrown that is not a std::exception passes through.
std::string Mensagem(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

// Sets the session's company, as the data module does after connecting.
void DataModuleEmpresa(BancoTeste& banco, int empresa) {
    // QueriesAndMarkers depends on this step: with 1 set here, EmpresaAtual answers 1 and
    // LogotipoEmpresa looks for the logo of company 1.
    banco.Database1().ExecSQL("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {Variant(empresa)});
}

}  // namespace

// Inserted text is not searched again: with "a" to "aa", the three letters of "aaa" give six,
// where a rescan would find a new "a" for ever. An empty search text returns the input as it is.
// The marker row shows why this matters: the replacement carries the marker itself, so a later
// call can add more at the same place.
TEST(SubstituiTexto, ReplacesLeftToRightWithoutRescanning) {
    struct Row {
        const char* texto;
        const char* de;
        const char* para;
        const char* esperado;
    } rows[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaa", "", "x", "aaa"},
        {"abcabc", "bc", "", "aa"},
        {"/* Clausula WHERE */", "/* Clausula WHERE */", "WHERE X = 1 /* Clausula WHERE */",
         "WHERE X = 1 /* Clausula WHERE */"},
        {"Ação", "ç", "c", "Acão"},
        {"ABC", "b", "x", "ABC"},  // case-sensitive
    };
    for (const Row& r : rows) EXPECT_EQ(SubstituiTexto(r.texto, r.de, r.para), r.esperado) << r.texto << " / " << r.de;
}

// Switching off turns the (I) and (F) marks of a block into one SQL comment closed by (R) on both
// sides, and doubles each colon inside so that a parameter name there is no longer taken for a
// parameter. Switching on undoes both changes.
TEST(AlternaBlocosSQL, SwitchesNamedBlocks) {
    // Block A stands twice with block B between them, so a call for one name has to pass over the
    // other. The literal 'x::y' already holds a double colon, which checks that doubling and
    // halving are exact opposites.
    const std::string sql =
        "SELECT * FROM KORVA_FIN.TITULO_PAGAR T\n"
        "WHERE 1 = 1\n"
        "/*CRITERIO-A(I)*/ AND T.CODIGO_EMPRESA = :empresa /*CRITERIO-A(F)*/\n"
        "/*CRITERIO-B(I)*/ AND T.OBS = 'x::y' /*CRITERIO-B(F)*/\n"
        "/*CRITERIO-A(I)*/ AND T.CODIGO_FORNECEDOR = :fornecedor /*CRITERIO-A(F)*/\n";
    struct Row {
        const char* caso;
        std::string texto;
        std::vector<std::string> blocos;
        bool ativa;
        std::string esperado;
    } rows[] = {
        {"off switches every block of the name",
         sql,
         {"CRITERIO-A"},
         false,
         "SELECT * FROM KORVA_FIN.TITULO_PAGAR T\n"
         "WHERE 1 = 1\n"
         "/*CRITERIO-A(R) AND T.CODIGO_EMPRESA = ::empresa CRITERIO-A(R)*/\n"
         "/*CRITERIO-B(I)*/ AND T.OBS = 'x::y' /*CRITERIO-B(F)*/\n"
         "/*CRITERIO-A(R) AND T.CODIGO_FORNECEDOR = ::fornecedor CRITERIO-A(R)*/\n"},
        {"a literal :: doubles while off",
         sql,
         {"CRITERIO-B"},
         false,
         "SELECT * FROM KORVA_FIN.TITULO_PAGAR T\n"
         "WHERE 1 = 1\n"
         "/*CRITERIO-A(I)*/ AND T.CODIGO_EMPRESA = :empresa /*CRITERIO-A(F)*/\n"
         "/*CRITERIO-B(R) AND T.OBS = 'x::::y' CRITERIO-B(R)*/\n"
         "/*CRITERIO-A(I)*/ AND T.CODIGO_FORNECEDOR = :fornecedor /*CRITERIO-A(F)*/\n"},
        {"a name with no block changes nothing", sql, {"CRITERIO-Z"}, false, sql},
        {"switching on an active block changes nothing", sql, {"CRITERIO-A"}, true, sql},
        {"end before start leaves the text", "X /*A(F)*/ Y /*A(I)*/ :p", {"A"}, false, "X /*A(F)*/ Y /*A(I)*/ :p"},
        {"on again", "/*A(R) AND X = ::x A(R)*/", {"A"}, true, "/*A(I)*/ AND X = :x /*A(F)*/"},
    };
    for (const Row& r : rows) EXPECT_EQ(AlternaBlocosTexto(r.texto, r.blocos, r.ativa), r.esperado) << r.caso;

    // Off and on again through a query gives the text back, parameters included.
    db::TQuery q;
    // The text ends with a line break because the query's text list gives one back after its last
    // line; without it the comparison after the round trip would fail.
    q.SQL().SetText(sql);
    AlternaBlocosSQL(q, {"CRITERIO-A", "CRITERIO-B"}, false);
    // With both blocks off, :empresa reads ::empresa and :fornecedor reads ::fornecedor, so
    // neither counts. Switched on again they are the two parameters, while the literal goes from
    // 'x::y' to 'x::::y' and back without becoming one.
    EXPECT_EQ(q.ParamCount(), 0);
    AlternaBlocosSQL(q, {"CRITERIO-A", "CRITERIO-B"}, true);
    EXPECT_EQ(q.SQL().Text(), sql);
    EXPECT_EQ(q.ParamCount(), 2);
}

TEST(NomeEmpresa, AllCompaniesWithoutAQuery) {
    // No "Data_Base" exists here: a query would raise.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-1), "<Todas>");
    // A real company number does go to the database and fails here, which proves that the two
    // calls above answered without a query.
    EXPECT_THROW(NomeEmpresa(1), std::exception);
}

TEST(RotinasGlobais, LookUps) {
    BancoTeste banco("JOAO", true);
    EXPECT_EQ(UsuarioBanco(), "JOAO");
    // The name comes back in upper case whatever the table holds, so the expected value is
    // converted too. An unknown company gives an empty text instead of an exception.
    EXPECT_EQ(NomeEmpresa(1), rtl::UpperCase(banco.Valor("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").AsString()));
    EXPECT_EQ(NomeEmpresa(999), "");
    EXPECT_TRUE(BuscaValorCampo("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(999)).IsNull());
    // The fourth argument is a further condition joined to the key. Company 1 exists, but
    // CODIGO_EMPRESA < 0 shuts it out, so the answer is null; the next call, with an empty
    // condition, finds the same row.
    EXPECT_EQ(BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA < 0", Variant(1))
                  .IsNull(),
              true);
    EXPECT_EQ(BuscaValorCampo("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", "", Variant(1)).AsInteger(), 1);

    // The record comes back as one parameter per selected column, in the order of the select list
    // and named after the column. A column without a value, as LOGOTIPO here, reads as an empty
    // text.
    auto params = BuscaRegistroParams("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA, LOGOTIPO", "CODIGO_EMPRESA", "", Variant(1));
    // The pointer has to be tested before use: a key with no row gives nullptr, as the last of
    // these calls shows, and not an empty list.
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->Count(), 2);
    EXPECT_EQ((*params)[0].Name(), "CODIGO_EMPRESA");
    EXPECT_EQ((*params)[0].AsString(), "1");
    EXPECT_EQ((*params)[0].ParamType(), db::ptInputOutput);
    EXPECT_EQ((*params)[1].AsString(), "");
    EXPECT_EQ(BuscaRegistroParams("KORVA_FIS.EMPRESA", "*", "CODIGO_EMPRESA", "", Variant(999)), nullptr);

    EXPECT_FALSE(ValorConfiguracao("MOEDA_NACIONAL").IsNull());
    // The same item has a value before the row is deleted and none after it, so the look-up reads
    // the table again instead of keeping an earlier answer.
    banco.Host().Execute("DELETE KORVA.CONFIG_KORVA");
    EXPECT_TRUE(ValorConfiguracao("MOEDA_NACIONAL").IsNull());
    EXPECT_EQ(LogotipoEmpresa(), std::nullopt);  // no company set, no logo
    EXPECT_EQ(PermissaoFormulario("TF_Qualquer"), 1);
}

TEST(RotinasGlobais, ProximoSequencial) {
    BancoTeste banco;
    // The blanks around the name are trimmed before use: the second call, written without them,
    // must continue the same sequence with the next number. The message for an unknown sequence
    // shows the trimmed name as well.
    const double primeiro = ProximoSequencial(" KORVA.SQ_NOTIFICACAO ");
    EXPECT_EQ(ProximoSequencial("KORVA.SQ_NOTIFICACAO"), primeiro + 1);
    EXPECT_EQ(Mensagem([] { ProximoSequencial(" KORVA.SQ_NADA "); }), "Sequence KORVA.SQ_NADA não existe!");
}

// The type held by the Variant chooses the column that receives the value: numbers go to NUMERO,
// text to CARACTER and dates to DATA. Booleans and nulls have no column and are refused.
TEST(RotinasGlobais, InsereClausulaInByValueType) {
    BancoTeste banco;
    struct Row {
        const char* caso;
        Variant valor;
        const char* coluna;  // nullptr: refused
        // Null in two cases: a refused value, where nothing is read back, and the date, which is
        // compared as a date and not as text. The double is expected as "12,5" because the text
        // form uses a decimal comma. The key 4294967301 is 2^32 + 5, so cutting it to 32 bits
        // would give 5.
        const char* esperado;
    } rows[] = {
        {"integer", Variant(42), "NUMERO", "42"},
        {"double", Variant(12.5), "NUMERO", "12,5"},
        {"small int", Variant::SmallInt(7), "NUMERO", "7"},
        {"text", Variant("SP-01"), "CARACTER", "SP-01"},
        {"date", Variant::FromDate(rtl::EncodeDate(2024, 3, 15)), "DATA", nullptr},
        {"boolean", Variant(true), nullptr, nullptr},
        {"64-bit integer", Variant(int64_t{5}), "NUMERO", "5"},
        {"64-bit key past 32 bits", Variant(int64_t{4294967301}), "NUMERO", "4294967301"},
        {"null", Variant::Null(), nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caso);
        // Clears what the previous row stored under key 3; otherwise the count of zero and the
        // single-value select below would meet old entries.
        LimpaClausulaIn(3);
        if (!r.coluna) {
            EXPECT_EQ(Mensagem([&] { InsereClausulaIn(3, r.valor); }), "Tipo de dado inválido!");
            // The refusal has to come before anything is written, so the table must still be empty
            // after the exception.
            EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").AsInteger(), 0);
            continue;
        }
        InsereClausulaIn(3, r.valor);
        const Variant stored = banco.Valor(std::string("SELECT ") + r.coluna + " FROM KORVA.CLAUSULA_IN WHERE CHAVE = 3");
        if (r.esperado) EXPECT_EQ(stored.AsString(), r.esperado);
        else EXPECT_EQ(stored.AsDateTime(), rtl::EncodeDate(2024, 3, 15));
    }
    LimpaClausulaIn(3);
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").AsInteger(), 0);
}

// The answer depends on the state of the query as well as its values: no query, a closed one, an
// empty one and one that is only browsing all count as unchanged. While inserting or editing, the
// field values decide.
TEST(RotinasGlobais, RegistroAlterado) {
    BancoTeste banco;
    EXPECT_FALSE(RegistroAlterado(nullptr));
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT NAME, C_VALUE, N_VALUE FROM KORVA.KORVA_SESSION");
    q.SetRequestLive(true);
    EXPECT_FALSE(RegistroAlterado(&q));  // closed
    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q));  // no record
    q.Insert();
    EXPECT_FALSE(RegistroAlterado(&q));  // every field null
    q.FieldByName("NAME").SetAsString("X");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.FieldByName("N_VALUE").SetAsInteger(1);
    q.Post();
    EXPECT_FALSE(RegistroAlterado(&q));  // browsing
    q.Edit();
    // The field is assigned, but with the "X" it already had. The answer stays false, so the
    // comparison is between old and new values and not about whether a field was touched.
    q.FieldByName("NAME").SetAsString("X");
    EXPECT_FALSE(RegistroAlterado(&q));  // same value
    q.FieldByName("C_VALUE").SetAsString("novo");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
}

// A value the save never writes is no change of the record: a column marked
// out of the update; every other column still counts.
TEST(RotinasGlobais, RegistroAlteradoOnlyByWhatTheSaveWrites) {
    BancoTeste banco;
    banco.Host().Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('A', 'um', 1)");
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT NAME, C_VALUE, N_VALUE, N_VALUE * 2 DOBRO FROM KORVA.KORVA_SESSION");
    q.SetRequestLive(true);
    q.Open();
    // Clearing the provider flags marks DOBRO as a column that takes no part in the update.
    // RegistroAlterado reads this mark to leave the column out.
    q.FieldByName("DOBRO").SetProviderFlags(0);
    q.Edit();
    // DOBRO was 2, from N_VALUE 1 times 2, so this is a real change of value; it is ignored
    // because of the flags alone.
    q.FieldByName("DOBRO").SetAsFloat(0);
    EXPECT_FALSE(RegistroAlterado(&q));  // a computed column the update leaves out
    // One written column that differs is enough, even with the ignored change to DOBRO still in
    // the record.
    q.FieldByName("N_VALUE").SetAsInteger(4);
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
    q.Insert();
    q.FieldByName("DOBRO").SetAsFloat(8);
    EXPECT_FALSE(RegistroAlterado(&q));  // a new record holding only a value the save leaves out
    q.FieldByName("C_VALUE").SetAsString("dois");
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
}

TEST(RotinasGlobais, LeParametrosSessaoBDE) {
    BancoTeste banco;
    // The rows go in with N_VALUE 3, 1, 2 to show that the result follows that number and not the
    // order of insertion. LANG*BDE*UAGE has the mark in the middle of the name too, and both marks
    // must go to leave LANGUAGE.
    banco.Host().Execute(
        "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES "
        "('*BDE*USER NAME', 'MARIA', 3), ('*BDE*SERVER NAME', 'erp.db', 1), ('*BDE*LANG*BDE*UAGE', '2', 2), "
        "('OUTRA', 'fica', 0), ('*bde*MINUSCULA', 'x', 4)");
    EXPECT_EQ(LeParametrosSessaoBDE(), "SERVER NAME=erp.db\nLANGUAGE=2\nUSER NAME=MARIA\n");
    // Reading also consumes: the rows handed over are deleted, so a second call gives an empty
    // text. OUTRA and the lower-case *bde* name do not match the mark, which is why two rows
    // remain.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'").AsInteger(), 0);
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInteger(), 2);
    EXPECT_EQ(LeParametrosSessaoBDE(), "");
}

namespace {

// Shared set-up for the audit tests. The two values reset in TearDown are global, so without the
// reset a later test would run with the audit still switched on.
struct AuditoriaTest : testing::Test {
    void TearDown() override {
        LogAuditoriaAtivo = false;
        FormAtual.clear();
    }
    // Leaves the configuration table with one row holding the given value, or with no row when
    // ativa is null. The cases below write audit rows with 0 and none with 1.
    static void Configura(BancoTeste& banco, const char* ativa) {
        banco.Host().Execute("DELETE KORVA.CONFIG_KORVA");
        if (ativa) banco.Host().Execute(std::string("INSERT INTO KORVA.CONFIG_KORVA (ATIVA_LOG_AUDITORIA) VALUES (") + ativa + ")");
    }
};

}  // namespace

// A row is written when three things hold together: the global switch is on, the user is not
// exactly KORVA, and a configuration row holds 0. Each failing case breaks one of them.
TEST_F(AuditoriaTest, WritesOnlyForOtherUsersWhileActive) {
    struct Row {
        const char* usuario;
        bool ativo;
        const char* configuracao;  // nullptr: no configuration row
        int linhas;
    } rows[] = {
        {"JOAO", true, "0", 1},
        {"KORVA", true, "0", 0},
        {"korva", true, "0", 1},  // the comparison is exact
        {"JOAO", false, "0", 0},
        {"JOAO", true, "1", 0},
        {"JOAO", true, nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.usuario) + (r.ativo ? " active " : " inactive ") + (r.configuracao ? r.configuracao : "none"));
        // A new database for each case, so the count of audit rows starts from zero and the
        // connected user is the one under test.
        BancoTeste banco(r.usuario);
        Configura(banco, r.configuracao);
        LogAuditoriaAtivo = r.ativo;
        GravaLogAuditoria("Título 10 alterado", "ALTERACAO", "TF_Titulo_Pagar");
        // Counted without waiting for the writer: when the caller has no transaction open, the row
        // is expected to be there as soon as GravaLogAuditoria returns.
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA").AsInteger(), r.linhas);
        if (r.linhas == 1) {
            EXPECT_EQ(banco.Valor("SELECT USUARIO || '|' || FORM || '|' || ACTION || '|' || OBSERVACAO FROM KORVA.LOG_KORVA")
                          .AsString(),
                      std::string(r.usuario) + "|TF_Titulo_Pagar|ALTERACAO|Título 10 alterado");
        }
    }
}

TEST_F(AuditoriaTest, AuditRowSurvivesTheCallersRollback) {
    BancoTeste banco;
    Configura(banco, "0");
    LogAuditoriaAtivo = true;
    db::TDatabase& database = banco.Database1();
    database.StartTransaction();
    // This insert is the business work to be undone. It also leaves the caller holding a lock, so
    // the audit row can be written only after the transaction ends.
    database.ExecSQL("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('NEGOCIO', 'x', 1)");
    GravaLogAuditoria("exclusão", "EXCLUSAO", "TF_Titulo_Pagar");
    EXPECT_TRUE(database.InTransaction());  // the audit did not commit the caller's work
    database.Rollback();
    // The writer works on its own thread and gets through after the rollback has released the
    // lock. Counting without this wait could come too early and miss the row.
    EXPECT_TRUE(AguardaLogAuditoria());
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInteger(), 0);
    EXPECT_EQ(banco.Valor("SELECT OBSERVACAO FROM KORVA.LOG_KORVA WHERE USUARIO = 'JOAO'").AsString(), "exclusão");

    // Committed work and its audit row both stay.
    database.StartTransaction();
    database.ExecSQL("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('NEGOCIO', 'y', 2)");
    GravaLogAuditoria("inclusão", "INCLUSAO", "TF_Titulo_Pagar");
    database.Commit();
    EXPECT_TRUE(AguardaLogAuditoria());
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").AsInteger(), 1);
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA").AsInteger(), 2);
}

TEST_F(AuditoriaTest, UnloadWaitsForRowsBehindTheCallersLockAndNamesTheLost) {
    BancoTeste banco;
    Configura(banco, "0");
    LogAuditoriaAtivo = true;
    db::TDatabase& database = banco.Database1();

    // Unloaded right after the caller's commit, while the writer still
    // waits to retry: the row is written, not dropped.
    database.StartTransaction();
    GravaLogAuditoria("baixa", "ALTERACAO", "TF_Titulo_Pagar");
    database.Commit();
    std::ostringstream erros;
    // The duration is an upper limit for the wait, and the result is the number of rows given up.
    // Zero with an empty message means that the queued row reached the table.
    EXPECT_EQ(EncerraLogAuditoria(std::chrono::seconds(20), erros), 0);
    EXPECT_EQ(erros.str(), "");
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA WHERE OBSERVACAO = 'baixa'").AsInteger(), 1);

    // The lock outlasts the wait: the row is named, not silently dropped.
    database.StartTransaction();
    database.ExecSQL("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('NEGOCIO', 'x', 1)");
    GravaLogAuditoria("estorno 77", "EXCLUSAO", "TF_Titulo_Pagar");
    // The transaction is still open, so 300 milliseconds cannot be enough. One row is given up,
    // and its text goes to the stream together with the name of the table.
    EXPECT_EQ(EncerraLogAuditoria(std::chrono::milliseconds(300), erros), 1);
    database.Rollback();
    EXPECT_NE(erros.str().find("estorno 77"), std::string::npos) << erros.str();
    EXPECT_NE(erros.str().find("LOG_KORVA"), std::string::npos) << erros.str();
    // Checked after the rollback has freed the table: a row reported as lost must not turn up
    // later, or the report would be false.
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA WHERE OBSERVACAO = 'estorno 77'").AsInteger(), 0);

    // The writer starts again afterwards (a library loaded again).
    database.StartTransaction();
    // Queuing a row after the shutdown has to bring the writer back by itself; there is no
    // separate call to start it.
    GravaLogAuditoria("depois", "INCLUSAO", "TF_Titulo_Pagar");
    database.Commit();
    EXPECT_TRUE(AguardaLogAuditoria());
    EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA WHERE OBSERVACAO = 'depois'").AsInteger(), 1);
}

// The leak check at exit asks this. A child made by fork while the writer
// was busy cannot free what the parent's worker held on its stack (the child
// has no such thread): that child turns the check off.
bool FilhoSemChecagemDeVazamento = false;
// LeakSanitizer looks this function up by name, so it needs C linkage and default visibility. A
// result other than zero turns the check off. The flag is set in the child after the fork, in its
// own copy of memory, so the parent keeps its check.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off() { return FilhoSemChecagemDeVazamento ? 1 : 0; }

namespace {

// Two parameters, bound in this order: the user and the text of the log. Form and action are fixed
// in the statement.
const char* const kInsereLog =
    "insert into KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO) "
    "values (:usuario, sysdate, 'TF_Titulo_Pagar', 'INCLUSAO', :log)";

// Waits for the child within a generous bound, polling; one still running
// then is killed and reported as never ending.
bool TerminaDentroDe(pid_t pid, std::chrono::seconds limite, int& status) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
        // With WNOHANG the call returns 0 at once while the child is still running, which leads to
        // the check of the deadline and a short sleep.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        // An interrupted call is tried again; another error means there is no child to wait for,
        // and looping on would only use up the time limit.
        if (r < 0 && errno != EINTR) return false;
        // After the kill a blocking wait collects the child, so that it does not stay behind as a
        // zombie process.
        if (std::chrono::steady_clock::now() >= fim) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// A process that ends by exit, as a program does, ends: with the writer's
// thread idle or busy in the parent it forked from, or with a writer of its
// own and a row still queued (written before it ends). The parent's rows are
// written once, by the parent.
TEST_F(AuditoriaTest, AProcessThatEndsByExitEndsWithTheWriterStarted) {
    // Has to match the names of the fixture and of this test: it is the filter with which the
    // program started below runs this test and no other.
    const std::string nome = "AuditoriaTest.AProcessThatEndsByExitEndsWithTheWriterStarted";
    // The variable is set only for the program started below and holds the path of the parent's
    // database. With it the test takes the child's role and ends here, before it would create a
    // database or start children of its own.
    if (const char* banco = std::getenv("KORVA_GRAVADOR_BANCO")) {
        // the program run afresh: queues a row and ends before it is written
        TGravadorAutonomo::Instancia().Grava(banco, "JOAO", kInsereLog, {Variant("JOAO"), Variant("programa")});
        // std::exit runs the exit handlers and destroys static objects, which is the ending under
        // test. The row queued just before has to be written during it.
        std::exit(0);
    }
    enum class Filho { ForkEnquantoOciosa, ForkComLinhasDoPaiNaFila, ProgramaNovo };
    struct Caso {
        const char* nome;
        Filho filho;
        std::vector<std::pair<const char*, int>> linhas;  // OBSERVACAO, rows with it
    } casos[] = {
        {"fork while the writer waits idle", Filho::ForkEnquantoOciosa, {{"pai antes", 1}}},
        {"fork while the parent's rows wait behind its lock",
         Filho::ForkComLinhasDoPaiNaFila,
         {{"pai 1", 1}, {"pai 2", 1}}},
        {"the program run afresh", Filho::ProgramaNovo, {{"programa", 1}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        BancoTeste banco;
        Configura(banco, "0");
        LogAuditoriaAtivo = true;
        db::TDatabase& database = banco.Database1();
        pid_t pid = 0;
        if (caso.filho == Filho::ProgramaNovo) {
            // The own entry comes first and an inherited one of the same name is left out, so the
            // child finds a single value.
            std::vector<std::string> ambiente = {"KORVA_GRAVADOR_BANCO=" + banco.Path()};
            for (char** e = environ; *e; ++e)
                if (!std::string(*e).starts_with("KORVA_GRAVADOR_BANCO=")) ambiente.emplace_back(*e);
            std::vector<char*> envp;
            // The pointers lead into the strings of ambiente, so that vector must not grow or
            // change from here until the spawn. The list ends with a null pointer, as posix_spawn
            // requires.
            for (std::string& e : ambiente) envp.push_back(e.data());
            envp.push_back(nullptr);
            std::string filtro = "--gtest_filter=" + nome;
            char* argv[] = {const_cast<char*>("/proc/self/exe"), filtro.data(), nullptr};
            ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
        } else if (caso.filho == Filho::ForkEnquantoOciosa) {
            database.StartTransaction();
            GravaLogAuditoria("pai antes", "INCLUSAO", "TF_Titulo_Pagar");
            database.Commit();
            // Once the queue is empty the writer's thread has nothing to do, which is the idle
            // state this case needs at the moment of the fork.
            ASSERT_TRUE(AguardaLogAuditoria());
            // fork copies only the calling thread. The child has the writer's object in memory but
            // not its thread, so an ending that waited for that thread would hang.
            pid = ::fork();
            if (pid == 0) std::exit(0);
        } else {
            // The transaction stays open across the fork, so both rows are still queued in the
            // parent when the child is made.
            database.StartTransaction();
            GravaLogAuditoria("pai 1", "INCLUSAO", "TF_Titulo_Pagar");
            GravaLogAuditoria("pai 2", "INCLUSAO", "TF_Titulo_Pagar");
            pid = ::fork();
            // the child's writer starts empty: nothing of the parent's to
            // wait for, nor to write again
            if (pid == 0) {
                FilhoSemChecagemDeVazamento = true;
                // Exit code 3 tells a wait that failed apart from a normal end; the check of the
                // status below accepts only 0.
                std::exit(TGravadorAutonomo::Instancia().Aguarda() ? 0 : 3);
            }
            // Committed only after the fork: this frees the parent's writer to write both rows,
            // once.
            database.Commit();
        }
        // Catches a failed fork, which returns -1. Waiting on that number would wait for any
        // child.
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_TRUE(TerminaDentroDe(pid, std::chrono::seconds(120), status)) << "the child never ended";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Settles the parent's own queue. In the case of the program run afresh that queue is
        // empty, and the row must already be there because the child wrote it before ending.
        EXPECT_TRUE(AguardaLogAuditoria());
        for (const auto& [observacao, quantas] : caso.linhas) {
            EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA WHERE OBSERVACAO = :1", {Variant(observacao)})
                          .AsInteger(),
                      quantas)
                << observacao;
        }
        // The total equals the number of expected texts because each is expected once. A child
        // that wrote the parent's rows again would raise it.
        EXPECT_EQ(banco.Valor("SELECT COUNT(*) FROM KORVA.LOG_KORVA").AsInteger(), static_cast<int>(caso.linhas.size()));
    }
}

TEST(ControlesFormulario, LockingActsByExactClass) {
    ui::TForm form;
    auto& edit = ui::Create<ui::TEdit>(form, "E_Codigo");
    edit.SetParent(&form);
    // Adds nothing to TEdit, so the class itself is the one difference between the two edits. The
    // derived one must come through the locking untouched.
    struct TEditDerivado : ui::TEdit {};
    auto& derivado = ui::Create<TEditDerivado>(form, "E_Derivado");
    derivado.SetParent(&form);
    auto& memo = ui::Create<ui::TMemo>(form, "M_Obs");
    memo.SetParent(&form);

    HabilitaEdicaoControle(edit, 0);
    HabilitaEdicaoControle(derivado, 0);
    HabilitaEdicaoControle(memo, false);
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_FALSE(edit.TabStop());
    EXPECT_EQ(edit.Color(), ui::clMenu);
    EXPECT_TRUE(edit.Enabled());  // locked fields can still be selected and copied
    EXPECT_FALSE(derivado.ReadOnly());
    EXPECT_TRUE(derivado.TabStop());
    EXPECT_TRUE(memo.ReadOnly());
    // Unlike the edit, a locked memo stays in the tab order.
    EXPECT_TRUE(memo.TabStop());

    HabilitaEdicaoControle(edit, 1);
    EXPECT_FALSE(edit.ReadOnly());
    EXPECT_TRUE(edit.TabStop());
    EXPECT_EQ(edit.Color(), ui::clWhite);
}

// Visible buttons are placed side by side in the order of their tags: B_Novo (tag 0, width 40) at
// 0, B_Exclui (tag 2, width 30) at 40 and B_Altera (tag 3) at 70. The hidden B_Oculto takes up no
// room and keeps its place, and so does B_Fora with tag 9.
TEST(ControlesFormulario, ReorganizaToolBarByTag) {
    ui::TForm form;
    auto& bar = ui::Create<ui::TToolBar>(form, "ToolBar1");
    bar.SetParent(&form);
    struct Row {
        const char* nome;
        int tag, width;
        bool visible;
        int left;  // expected
    } rows[] = {
        {"B_Exclui", 2, 30, true, 40}, {"B_Novo", 0, 40, true, 0},     {"B_Oculto", 1, 50, false, 500},
        {"B_Altera", 3, 20, true, 70}, {"B_Fora", 9, 10, true, 900},
    };
    for (const Row& r : rows) {
        auto& b = ui::Create<ui::TToolButton>(form, r.nome);
        b.SetParent(&bar);
        b.SetTag(r.tag);
        b.SetWidth(r.width);
        // B_Oculto and B_Fora start at the 500 and 900 they must keep. B_Novo starts at 1, so
        // ending at 0 takes a real move.
        b.SetLeft(r.left == 0 ? 1 : r.left);
        b.SetVisible(r.visible);
    }
    ReorganizaToolBar(bar);
    for (const Row& r : rows) {
        auto* b = dynamic_cast<ui::TControl*>(form.FindComponent(r.nome));
        EXPECT_EQ(b->Left(), r.left) << r.nome;
    }
}

// The edit and the button sit inside the panel, so reaching them means going down through the
// parents. The edit is made read-only while the button and the check box are disabled. The panel
// must stay enabled, because a disabled parent would also block the edit inside it.
TEST(ControlesFormulario, HabilitaControlesReachesNestedControls) {
    ui::TForm form;
    auto& painel = ui::Create<ui::TPanel>(form, "Panel1");
    painel.SetParent(&form);
    auto& edit = ui::Create<ui::TEdit>(form, "E_Nome");
    edit.SetParent(&painel);
    auto& botao = ui::Create<ui::TButton>(form, "B_Grava");
    botao.SetParent(&painel);
    auto& check = ui::Create<ui::TCheckBox>(form, "CB_Ativo");
    check.SetParent(&form);
    auto& rotulo = ui::Create<ui::TLabel>(form, "Label1");
    rotulo.SetParent(&form);

    HabilitaControles(form, false);
    EXPECT_TRUE(edit.ReadOnly());
    EXPECT_TRUE(edit.Enabled());
    EXPECT_FALSE(botao.Enabled());
    EXPECT_FALSE(check.Enabled());
    EXPECT_TRUE(rotulo.Enabled());  // left alone
    EXPECT_TRUE(painel.Enabled());

    HabilitaControles(form, true);
    EXPECT_FALSE(edit.ReadOnly());
    EXPECT_TRUE(botao.Enabled());
    EXPECT_TRUE(check.Enabled());
}

TEST(RotinasGlobais, QueriesAndMarkers) {
    BancoTeste banco("JOAO", true);
    std::unique_ptr<db::TQuery> consulta;
    // The query is created in the caller's unique_ptr and returned open. The reference is to that
    // same object, so it is valid only while consulta holds it.
    db::TQuery& q = AbreConsulta(consulta, "SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    EXPECT_EQ(&q, consulta.get());
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.Fields()[0].AsInteger(), 1);

    db::TQuery marcada;
    marcada.SQL().SetText("SELECT * FROM X\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
    // The new clause repeats the marker, which stays in the text for a further condition. Changing
    // the text also renews the parameter list, so :a is counted afterwards.
    SubstituiMarcadorSQL(marcada, "/* Clausula WHERE */", "WHERE A = :a /* Clausula WHERE */");
    EXPECT_EQ(marcada.SQL().Text(), "SELECT * FROM X\nWHERE A = :a /* Clausula WHERE */\n/* Clausula ORDER BY */\n");
    EXPECT_EQ(marcada.ParamCount(), 1);

    // The current company's logo, none without one.
    DataModuleEmpresa(banco, 1);
    // A company is set now, but its row has no logo yet: that gives the same empty answer as
    // having no company.
    EXPECT_EQ(LogotipoEmpresa(), std::nullopt);
    banco.Host().Execute("UPDATE KORVA_FIS.EMPRESA SET LOGOTIPO = :1 WHERE CODIGO_EMPRESA = 1",
                         {Variant::FromBlob(rtl::Blob{0x89, 'P', 'N', 'G'})});
    EXPECT_EQ(LogotipoEmpresa(), (rtl::Blob{0x89, 'P', 'N', 'G'}));
    EXPECT_EQ(EmpresaAtual().AsInteger(), 1);
}

// The audit is an extra to the user's action, so a failure inside it must not stop that action or
// show up as its error.
TEST_F(AuditoriaTest, NoDatabaseErrorReachesTheScreen) {
    LogAuditoriaAtivo = true;
    // No "Data_Base" here: every look-up of the audit fails inside it.
    EXPECT_NO_THROW(GravaLogAuditoria("x", "ALTERACAO", "TF_Titulo_Pagar"));
}

// The release is found by company, supplier, number, user and due date together. Each refused case
// changes just one of them from the stored row, so a comparison left out of the query would show
// up as a 1. The user alone is compared without regard to case.
TEST(RotinasGlobais, LiberacaoVencimentoPagar) {
    BancoTeste banco("JOAO", true);
    banco.Host().Execute(
        "INSERT INTO KORVA_FIN.LIBERACAO_VENCIMENTO_PAGAR (ID_LIBERACAO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "NUMERO_TITULO, USUARIO_LIBERADO, DATA_VENCIMENTO) VALUES (1, 1, 77, 'NF 123/1', 'MARIA', :1)",
        {Variant::FromDate(rtl::EncodeDate(2026, 3, 16))});
    struct Caso {
        const char* nome;
        double empresa, fornecedor;
        const char* numero;
        const char* usuario;
        int ano, mes, dia;
        int liberado;
    } casos[] = {
        {"the release row", 1, 77, "NF 123/1", "MARIA", 2026, 3, 16, 1},
        {"user in another case", 1, 77, "NF 123/1", "maria", 2026, 3, 16, 1},
        {"another company", 2, 77, "NF 123/1", "MARIA", 2026, 3, 16, 0},
        {"another supplier", 1, 78, "NF 123/1", "MARIA", 2026, 3, 16, 0},
        {"another number", 1, 77, "NF 123/2", "MARIA", 2026, 3, 16, 0},
        {"another user", 1, 77, "NF 123/1", "JOAO", 2026, 3, 16, 0},
        {"another due date", 1, 77, "NF 123/1", "MARIA", 2026, 3, 17, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ConsultaLiberacaoVencimentoPagar(c.numero, c.usuario, c.empresa, c.fornecedor,
                                                   rtl::EncodeDate(c.ano, c.mes, c.dia)),
                  c.liberado);
    }
}

// The result is the number, a separator and the instalment. An empty separador takes the one set
// for the company, "/" for 1 and "-" for 2. The format applies to the instalment: "00" turns 3
// into 03. With no number and no separator the instalment stands alone.
TEST(RotinasGlobais, FormataNumeroTitulo) {
    BancoTeste banco("JOAO", true);
    struct Caso {
        const char* numero;
        const char* separador;
        const char* formato;
        double empresa, parcela;
        const char* esperado;
    } casos[] = {
        {"1234", "", "", 1, 2, "1234/2"},   // the company's separator
        {"1234", "", "", 2, 2, "1234-2"},
        {"1234", ".", "", 2, 3, "1234.3"},  // the given separator wins
        {"1234", "", "00", 1, 3, "1234/03"},
        {"", "", "", 9, 5, "5"},            // a company without parameters has no separator
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataNumeroTitulo(c.numero, c.separador, c.formato, c.empresa, c.parcela), c.esperado)
            << c.numero << " " << c.empresa << " " << c.parcela;
}
