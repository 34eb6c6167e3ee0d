#pragma once
// TGlobal_Library: the sales library's second connection, opened with the
// server, user, password and company of the host's session, and its daily
// text log. A form that is never shown; its owner is the screen that asked
// for it first.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/FireDAC.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Forms.h"

class TGlobal_Library : public ui::TForm {
public:
    TGlobal_Library();
    ~TGlobal_Library() override;

    std::unique_ptr<db::TFDConnection> DBXConnection;
    // Kept closed: nothing in the system opens it.
    std::unique_ptr<db::TFDConnection> SQLconectionThreads;
    // The offline point-of-sale mode is not part of this system.
    bool FePDVOFFLine = false;

    void FormCreate();
    // Role, language parameters and company on the connection that connected.
    void DBXConnectionAfterConnect(db::TCustomConnection& Sender);
    void SetEmpresa(double codigo_empresa);

    // Appends one entry to the day's log file in LogPDV of the user's data
    // folder; an empty Nome writes to "Notificacoes_<yymmdd>.txt". Gives up
    // silently when the folder cannot be made; raises on file errors.
    void SaveLog(const std::string& msg, const std::string& Nome);
    // The folder of the logs: $XDG_DATA_HOME/korva/LogPDV, else
    // ~/.local/share/korva/LogPDV; never beside the executable.
    static std::string PastaLog();
    // The clock of the log (tests set another day).
    std::function<rtl::TDateTime()> Relogio = [] { return rtl::Now(); };

    void AfterConstruction() override;
};

// The one instance, null while none exists.
extern TGlobal_Library* Global_Library;

// Gives the second connection to a screen: creates Global_Library owned by
// Dono when there is none, and (re)connects it unless it is already connected
// to the same database with the same user. The password is passed on in
// memory only.
TGlobal_Library& AbreGlobalLibrary(ui::TComponent& Dono, const std::string& ServerName, const std::string& UserName,
                                   const std::string& Password, const std::string& DefaultCompany);

// The same, with the four values read from the parameters of the host's
// session ("SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY").
TGlobal_Library& AbreGlobalLibrary(ui::TComponent& Dono, const rtl::TStringList& ParametrosSessao);

// The connection of Global_Library; raises when it has not been created.
db::TFDConnection& ConexaoGlobalLibrary();

