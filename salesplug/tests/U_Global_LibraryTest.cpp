/*
 * Exercises the library object that holds the second database connection, and the log file it
 * writes. The connection tests fill the session parameters in BancoVendas, call Abre and then look
 * at Global_Library and the U_RotinasGlobaisXE routines that depend on it, in places comparing
 * them with what the host's own connection sees. The log tests open no database: their fixture
 * creates the library alone, points XDG_DATA_HOME at a temporary folder and replaces the clock, so
 * that file names and time stamps are known in advance.
 */
#include "salesplug/U_Global_Library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/FireDAC.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "salesplug/U_RotinasGlobaisXE.h"
#include "salesplug/tests/BancoVendas.h"

using vendas_teste::BancoVendas;

namespace {

TEST(GlobalLibrary, CompanyOfTheSecondConnectionComesFromTheSession) {
    struct Caso {
        const char* nome;
        const char* empresa;  // nullptr: the parameter is missing
        int esperada;
    };
    const Caso casos[] = {
        {"given", "3", 3},
        {"missing", nullptr, 0},
        {"not a number", "abc", 0},
        {"empty", "", 0},
    };
    for (const Caso& caso : casos) {
        BancoVendas banco;
        // Setting an empty text leaves no entry under the name, which is how the missing case is
        // produced; the assertion below checks that this still holds.
        banco.Sessao.SetValue("DEFAULT COMPANY", caso.empresa ? caso.empresa : "");
        if (!caso.empresa) {
            ASSERT_EQ(banco.Sessao.IndexOfName("DEFAULT COMPANY"), -1);
        }
        banco.Abre();
        // A company that cannot be read as a number gives 0 rather than an error, so \"abc\" does
        // not stop the connection from opening.
        EXPECT_EQ(U_RotinasGlobaisXE::EmpresaAtual().AsInteger(), caso.esperada) << caso.nome;
    }
}

TEST(GlobalLibrary, SecondConnectionEnablesTheRoleAndTheNlsSettings) {
    BancoVendas banco;
    banco.Abre();
    db::TFDQuery q;
    // Roles and NLS settings belong to one database session, so the query has to run on the second
    // connection itself; the host's connection would say nothing about it.
    q.SetConnection(Global_Library->DBXConnection.get());
    q.SQL().SetText("SELECT ROLE FROM SESSION_ROLES");
    q.Open();
    ASSERT_FALSE(q.IsEmpty()) << "no SET ROLE after connecting";
    EXPECT_EQ(q.FieldByName("ROLE").AsString(), "KORVA_USER");
    q.Close();
    q.SQL().SetText("SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_NUMERIC_CHARACTERS'");
    q.Open();
    ASSERT_FALSE(q.IsEmpty()) << "no NLS settings after connecting";
    // The first character is the decimal separator and the second the group separator, so 1234.5
    // is written 1.234,5.
    EXPECT_EQ(q.FieldByName("VALUE").AsString(), ",.");
}

TEST(GlobalLibrary, SameServerAndUserKeepTheConnection) {
    BancoVendas banco;
    TGlobal_Library& primeira = banco.Abre();
    // The address of the engine identifies the physical connection: the library object can stay
    // the same while its connection is replaced, so both addresses are compared.
    db::Connection* conexao = &primeira.DBXConnection->Engine();
    TGlobal_Library& segunda = banco.Abre();
    EXPECT_EQ(&primeira, &segunda);
    EXPECT_EQ(&segunda.DBXConnection->Engine(), conexao) << "reconnected for the same server and user";
    EXPECT_EQ(U_RotinasGlobaisXE::UsuarioBanco(), "JOAO");

    banco.Sessao.SetValue("USER NAME", "MARIA");
    banco.Abre();
    EXPECT_EQ(U_RotinasGlobaisXE::UsuarioBanco(), "MARIA") << "another user must reconnect";
    // The library object outlives the change of user, so the old reference still serves, but its
    // SQLconectionThreads connection must not stay open after the switch.
    EXPECT_FALSE(primeira.SQLconectionThreads->Connected());
}

TEST(GlobalLibrary, GoesAwayWithItsOwner) {
    {
        BancoVendas banco;
        banco.Abre();
        // Shows that the pointer was set inside the block; without this the null check after it
        // would also pass if Abre had created nothing.
        ASSERT_NE(Global_Library, nullptr);
    }
    EXPECT_EQ(Global_Library, nullptr);
    // With the library gone the routines must raise an exception instead of reaching through the
    // null pointer.
    EXPECT_THROW(U_RotinasGlobaisXE::UsuarioBanco(), rtl::Exception);
}

TEST(GlobalLibrary, TwoConnectionsOfOneUserHaveTheirOwnTransactions) {
    BancoVendas banco;
    TGlobal_Library& library = banco.Abre();
    db::TFDConnection& segunda = *library.DBXConnection;
    const std::string conta = "SELECT COUNT(*) FROM KORVA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = 77";

    // The row is counted twice through the host, before and after the commit: 0 and then 1 proves
    // two separate sessions, where a shared one would show 1 both times.
    segunda.StartTransaction();
    segunda.ExecSQL("INSERT INTO KORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (77, 'OC')");
    EXPECT_EQ(banco.Valor(conta).AsInteger(), 0) << "the host's session sees an uncommitted row";
    EXPECT_FALSE(banco.Host().InTransaction());
    segunda.Commit();
    EXPECT_EQ(banco.Valor(conta).AsInteger(), 1) << "the host's session misses a committed row";

    // And the other way round: what the host commits, the second connection reads.
    banco.Host().Execute("INSERT INTO KORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (78, 'OV')");
    EXPECT_EQ(U_RotinasGlobaisXE::BuscaValorCampo("KORVA.PROCESSO_NOTIFICACAO", "DESCRICAO",
                                                  "ID_PROCESSO_NOTIFICACAO", "", rtl::Variant(78)).AsString(),
              "OV");
}

// The twins of the second connection run the first generation's statements
// and keep their own ways of binding the key and giving the value back.
TEST(GlobalLibrary, TwinsKeepTheirBindingAndResultRules) {
    BancoVendas banco;
    banco.Abre();
    banco.Host().Execute(
        "INSERT INTO KORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO) VALUES (77, NULL), (78, 'OV')");
    // Puts the kind of the result in front of its text, because AsString alone gives \"78\" for
    // the number as well as for the string and would hide the difference under test.
    auto Mostra = [](const rtl::Variant& v) {
        if (v.IsNull()) return std::string("null");
        return std::string(v.Type() == rtl::VarType::String ? "text " : "value ") + v.AsString();
    };
    struct Caso {
        const char* campo;
        int chave;
        const char* primeira;
        const char* segunda;
    } const casos[] = {
        {"DESCRICAO", 78, "text OV", "text OV"},
        {"DESCRICAO", 77, "null", "text "},  // a null column: the twin gives empty text
        {"DESCRICAO", 99, "null", "null"},   // no row
        {"ID_PROCESSO_NOTIFICACAO", 78, "value 78", "text 78"},
    };
    for (const Caso& c : casos) {
        const rtl::Variant chave(c.chave);
        // The leading :: picks the first generation's function; the twin of the same name lives in
        // U_RotinasGlobaisXE and gives a number back as text.
        EXPECT_EQ(Mostra(::BuscaValorCampo("KORVA.PROCESSO_NOTIFICACAO", c.campo, "ID_PROCESSO_NOTIFICACAO", "", chave)),
                  c.primeira)
            << c.campo << " " << c.chave;
        EXPECT_EQ(Mostra(U_RotinasGlobaisXE::BuscaValorCampo("KORVA.PROCESSO_NOTIFICACAO", c.campo,
                                                             "ID_PROCESSO_NOTIFICACAO", "", chave)),
                  c.segunda)
            << c.campo << " " << c.chave;
    }
}

TEST(GlobalLibrary, AWrongServerIsRaisedToTheScreen) {
    BancoVendas banco;
    banco.Sessao.SetValue("SERVER NAME", banco.Path() + ".nao_existe");
    try {
        banco.Abre();
        FAIL() << "opened a database that does not exist";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
    }
    // SQLite can create a missing file when it opens one, so a failed attempt must also leave no
    // empty database under the wrong name.
    EXPECT_FALSE(std::filesystem::exists(banco.Path() + ".nao_existe"));
}

// ---- the log file

class LogTeste : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is kept before it is overwritten, and tinha_ tells an unset variable from
        // an empty one, so TearDown can restore either state.
        if (const char* v = std::getenv("XDG_DATA_HOME")) antigo_ = v, tinha_ = true;
        // The process id keeps test processes running at the same time out of each other's folder;
        // anything left there under a reused id is removed next.
        pasta_ = std::filesystem::temp_directory_path() / ("korva_log_" + std::to_string(::getpid()));
        std::filesystem::remove_all(pasta_);
        ::setenv("XDG_DATA_HOME", pasta_.c_str(), 1);
        library_ = ui::MakeOwned<TGlobal_Library>("Global_Library");
        // The clock reads agora_ at each call, so a test moves the time by changing the field. The
        // lambda holds the fixture's address and must not outlive it.
        library_->Relogio = [this] { return agora_; };
    }
    void TearDown() override {
        library_.reset();
        std::filesystem::remove_all(pasta_);
        if (tinha_) ::setenv("XDG_DATA_HOME", antigo_.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    // A file that does not exist gives an empty string, so a log that was not written shows up as
    // a failed comparison.
    std::string Conteudo(const std::string& arquivo) {
        std::ifstream in(pasta_ / "korva" / "LogPDV" / arquivo, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path pasta_;
    std::string antigo_;
    bool tinha_ = false;
    // The time is a fraction of a day: 14:07:09 is 50829 seconds, and 50829 / 86400 is about
    // 0.588.
    rtl::TDateTime agora_ = rtl::EncodeDate(2024, 3, 5) + (14 * 3600 + 7 * 60 + 9) / 86400.0;
    ui::TOwned<TGlobal_Library> library_;
};

TEST_F(LogTeste, LinesAsTheMessageAsks) {
    library_->SaveLog("INICIO DO ENVIO", "");
    library_->SaveLog("Pedido 12 enviado", "");
    library_->SaveLog("FIM DO ENVIO", "");
    library_->SaveLog("Outro log", "Compras_");
    // Messages that open with INICIO or FIM are written without a time stamp, and the FIM line is
    // followed by an empty one. An empty second argument selects the Notificacoes_ prefix; the
    // date in the name is year, month and day, two digits each.
    EXPECT_EQ(Conteudo("Notificacoes_240305.txt"),
              "INICIO DO ENVIO\n"
              "05/03/2024 14:07:09 - Pedido 12 enviado\n"
              "FIM DO ENVIO\n"
              "\n");
    EXPECT_EQ(Conteudo("Compras_240305.txt"), "05/03/2024 14:07:09 - Outro log\n");
}

TEST_F(LogTeste, EachDayHasItsFile) {
    library_->SaveLog("um", "");
    // One whole day later at the same time of day: only the date in the name and in the line may
    // change.
    agora_ += 1;
    library_->SaveLog("dois", "");
    EXPECT_EQ(Conteudo("Notificacoes_240305.txt"), "05/03/2024 14:07:09 - um\n");
    EXPECT_EQ(Conteudo("Notificacoes_240306.txt"), "06/03/2024 14:07:09 - dois\n");
}

TEST_F(LogTeste, NoFolderNoLog) {
    // The data folder is a file: the folder cannot be made, and nothing is raised.
    std::filesystem::create_directories(pasta_);
    // A plain file takes the name of the parent folder, so creating LogPDV below it has to fail.
    std::ofstream(pasta_ / "korva") << "not a folder";
    EXPECT_NO_THROW(library_->SaveLog("perdido", ""));
    EXPECT_FALSE(std::filesystem::exists(pasta_ / "korva" / "LogPDV"));
}

TEST_F(LogTeste, NeverBesideTheExecutable) {
    EXPECT_EQ(TGlobal_Library::PastaLog(), (pasta_ / "korva" / "LogPDV").string());
    ::unsetenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset the path falls back to .local/share under HOME. TearDown puts the
    // variable back afterwards.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(TGlobal_Library::PastaLog(), (std::filesystem::path(home) / ".local/share/korva/LogPDV").string());
}

}  // namespace
