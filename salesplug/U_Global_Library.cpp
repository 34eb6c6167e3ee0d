/*
 * Keeps one second Oracle session for the sales screens and writes their daily log.
 * AbreGlobalLibrary creates the form when needed, fills in the connection and opens it; the
 * AfterConnect handler then sets role, language and company. ConexaoGlobalLibrary gives the
 * connection to code that expects a screen to have set it up already. The log uses only the file
 * system and the clock, not the connection.
 */
#include "salesplug/U_Global_Library.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/data/U_Datamodule_Library.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "salesplug/C_PesquisaGlobalXE.h"

TGlobal_Library* Global_Library = nullptr;

TGlobal_Library::TGlobal_Library() {
    DBXConnection = std::make_unique<db::TFDConnection>();
    DBXConnection->SetName("DBXConnection");
    DBXConnection->SetConnectionName("OracleConnection");
    DBXConnection->SetDriverName("Ora");
    // Set in the constructor so that it is in place before the first Open.
    DBXConnection->AfterConnect = [this](db::TCustomConnection& sender) { DBXConnectionAfterConnect(sender); };
    SQLconectionThreads = std::make_unique<db::TFDConnection>();
    SQLconectionThreads->SetName("SQLconectionThreads");
}

TGlobal_Library::~TGlobal_Library() {
    // Only the registered instance clears the pointer; the next AbreGlobalLibrary then creates a
    // new form instead of using a destroyed one.
    if (Global_Library == this) Global_Library = nullptr;
}

void TGlobal_Library::AfterConstruction() {
    ui::TForm::AfterConstruction();
    FormCreate();
}

void TGlobal_Library::FormCreate() { SQLconectionThreads->Close(); }

// SET ROLE lasts only as long as the Oracle session, so each reconnect has to come through here
// again.
void TGlobal_Library::DBXConnectionAfterConnect(db::TCustomConnection& Sender) {
    db::TFDQuery q;
    q.SetConnection(static_cast<db::TFDConnection*>(&Sender));
    const std::string senha = SenhaPapel();
    q.SQL().SetText("SET ROLE KORVA_USER IDENTIFIED BY " + senha);
    try {
        q.ExecSQL();
    } catch (const rtl::EDatabaseError&) {
        // The driver's text may quote the statement, and with it the secret.
        throw rtl::EDatabaseError("SET ROLE KORVA_USER failed");
    }
    q.SQL().SetText("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    q.ExecSQL();
    // Missing or not a number: company 0 (the host's connection uses 1).
    double empresa = 0;
    if (!rtl::TryStrToFloat(DBXConnection->Params().Values("DEFAULT COMPANY"), empresa)) empresa = 0;
    q.SQL().SetText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(empresa);
    q.ExecSQL();
}

// Changes the company of the open session only: the DEFAULT COMPANY parameter stays as it was, and
// the next reconnect goes back to it.
void TGlobal_Library::SetEmpresa(double codigo_empresa) {
    db::TFDQuery q;
    q.SetConnection(DBXConnection.get());
    q.SQL().SetText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(codigo_empresa);
    q.ExecSQL();
}

std::string TGlobal_Library::PastaLog() {
    namespace fs = std::filesystem;
    fs::path base;
    // A variable set to nothing counts as unset. With only HOME=/home/u the folder is
    // /home/u/.local/share/korva/LogPDV.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / "korva" / "LogPDV").string();
}

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) {
    namespace fs = std::filesystem;
    const std::string pasta = PastaLog();
    if (pasta.empty()) return;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec || !fs::is_directory(pasta, ec)) return;  // no folder, no log: the caller's work goes on

    // Read once, so that file name and entry agree on the day even around midnight.
    const rtl::TDateTime agora = Relogio();
    const std::string arquivo =
        (Nome.empty() ? std::string("Notificacoes_") : Nome) + rtl::FormatDateTime("yymmdd", agora) + ".txt";
    const fs::path caminho = fs::path(pasta) / arquivo;
    std::ofstream out(caminho, std::ios::app | std::ios::binary);
    if (!out) throw rtl::Exception("I/O error: cannot open " + caminho.string());
    // INICIO is tested first and wins when both words occur. Neither kind gets a time; FIM adds an
    // empty line that parts one run from the next.
    if (msg.find("INICIO") != std::string::npos) {
        out << msg << "\n";
    } else if (msg.find("FIM") != std::string::npos) {
        out << msg << "\n\n";
    } else {
        out << rtl::FormatDateTime("dd/mm/yyyy hh:mm:ss", agora) << " - " << msg << "\n";
    }
    // Closing flushes the buffer, so a full disk may show up only now; the test has to follow it.
    out.close();
    if (!out) throw rtl::Exception("I/O error: cannot write " + caminho.string());
}

TGlobal_Library& AbreGlobalLibrary(ui::TComponent& Dono, const std::string& ServerName, const std::string& UserName,
                                   const std::string& Password, const std::string& DefaultCompany) {
    if (!Global_Library) Global_Library = &ui::Create<TGlobal_Library>(Dono, "Global_Library");
    db::TFDConnection& con = *Global_Library->DBXConnection;
    // Password and company are not compared: a change in these alone leaves the open session as it
    // is.
    if (!con.Connected() || con.Database() != ServerName || con.UserName() != UserName) {
        con.Close();
        con.SetDatabase(ServerName);
        con.SetUserName(UserName);
        con.SetPassword(Password);
        // Has to precede Open, as DBXConnectionAfterConnect reads it while connecting.
        con.Params().SetValue("DEFAULT COMPANY", DefaultCompany);
        con.Open();
    }
    // The dialog's query is given this connection only while it has none.
    if (F_PesquisaGlobalXE && !F_PesquisaGlobalXE->query->FDConnection()) F_PesquisaGlobalXE->query->SetConnection(&con);
    return *Global_Library;
}

TGlobal_Library& AbreGlobalLibrary(ui::TComponent& Dono, const rtl::TStringList& ParametrosSessao) {
    return AbreGlobalLibrary(Dono, ParametrosSessao.Values("SERVER NAME"), ParametrosSessao.Values("USER NAME"),
                             ParametrosSessao.Values("PASSWORD"), ParametrosSessao.Values("DEFAULT COMPANY"));
}

db::TFDConnection& ConexaoGlobalLibrary() {
    if (!Global_Library) throw rtl::Exception("Global_Library has not been created");
    return *Global_Library->DBXConnection;
}
