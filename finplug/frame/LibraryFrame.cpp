#include "finplug/frame/LibraryFrame.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "common/data/U_Datamodule_Library.h"
#include "common/errors/U_Erro.h"
#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/C_PesquisaGlobal5Report.h"
#include "common/routines/U_RotinasGlobais.h"
#include "database/Database.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Script.h"
#include "platform/ui/Session.h"

namespace frame {

namespace {

sqlite3* hostHandle = nullptr;
ErrorHandler errorHandler = nullptr;
std::function<rtl::TDateTime(rtl::TDateTime)> localClock;

void WriteToStandardError(const char* message) noexcept {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
}

// Every error that reaches the library goes to the application, whose
// handler is the error form's Translate.
void ToApplication(const std::exception& error) { ui::Application().HandleException(nullptr, error); }

// What the application owned right after the start-up: the global objects.
std::vector<ui::TComponent*>& GlobalObjects() {
    static std::vector<ui::TComponent*> objects;
    return objects;
}

SearchDialogs& ChosenDialogs() {
    static SearchDialogs dialogs;
    return dialogs;
}

// What the start-up created, so that LibExit frees exactly those.
SearchDialogs& CreatedDialogs() {
    static SearchDialogs dialogs;
    return dialogs;
}

void FreeForm(ui::TCustomForm& form) {
    if (ui::TComponent* owner = form.Owner()) owner->FreeComponent(form);
    else ui::TComponentDeleter()(&form);
}

// The language number of the "LANGUAGE" parameter; 1 when missing, not a
// number or not one of the three languages.
int Language(const std::string& text) {
    double value = 0;
    if (!rtl::TryStrToFloat(rtl::Trim(text), value)) return ui::LangPortuguese;
    const int language = static_cast<int>(value);
    if (language != value || language < ui::LangPortuguese || language > ui::LangEnglish) return ui::LangPortuguese;
    return language;
}

// The drawing libraries under the print layer set up state when loaded that
// they release only at process exit: unloading this library must not unload
// them with it, so they stay for the process's life.
const bool drawingLibrariesKept = [] {
    for (const char* shared : {"libcairo.so.2", "libfontconfig.so.1"})
        dlopen(shared, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}();

}  // namespace

sqlite3* HostHandle() { return hostHandle; }

void SetErrorHandler(ErrorHandler handler) { errorHandler = handler; }

// Under `erphost screen` the host judges the run by its transcript: a failure
// that left the export is an "error: " line there too, whoever else shows it.
void NoteInTranscript(const char* message) noexcept {
    const char* path = std::getenv("KORVA_SCREEN_TRANSCRIPT");
    if (!path || !*path) return;
    if (std::FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "error: %s\n", message);
        std::fclose(f);
    }
}

void ReportExportError(const std::exception& error) noexcept {
    // The silent abort ends an action without a message, by design.
    if (dynamic_cast<const rtl::EAbort*>(&error)) return;
    NoteInTranscript(error.what());
    if (errorHandler) {
        try {
            errorHandler(error);
            return;
        } catch (const std::exception& inner) {
            // The handler itself failed: the original message must still reach someone.
            WriteToStandardError(inner.what());
        } catch (...) {
        }
    }
    WriteToStandardError(error.what());
}

void ReportUnknownExportError(const char* exportName) noexcept {
    NoteInTranscript("unknown error");
    std::fprintf(stderr, "%s: unknown error\n", exportName);
    std::fflush(stderr);
}

SearchDialogs FinanceSearchDialogs() {
    return {GlobalDialog(F_PesquisaGlobal, "F_PesquisaGlobal"), GlobalDialog(F_PesquisaGlobal2, "F_PesquisaGlobal2"),
            GlobalDialog(F_PesquisaGlobal5, "F_PesquisaGlobal5"),
            GlobalDialog(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report")};
}

void SetSearchDialogs(SearchDialogs dialogs) { ChosenDialogs() = std::move(dialogs); }

void NotAvailableYet(const char* exportName) { throw rtl::Exception(std::string(exportName) + ": not available yet"); }

void CriaObjetosGlobais() {
    static const bool registered = (database::RegisterRoutines(), true);
    (void)registered;
    // The module's list of databases must outlive the application object,
    // whose components (the data module's Database1) leave it when the
    // library is unloaded: made first, it is destroyed last.
    (void)db::TDatabase::Find("Data_Base");
    ui::TApplication& app = ui::Application();
    SearchDialogs& created = CreatedDialogs();
    for (SearchDialog& dialog : ChosenDialogs().empty() ? FinanceSearchDialogs() : ChosenDialogs()) {
        dialog.Create();
        created.push_back(dialog);
    }
    F_Erro = &app.CreateForm<TF_Erro>("F_Erro");
    DataModule_Library = &ui::Create<TDataModule_Library>(app, "DataModule_Library");
    rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    GlobalObjects() = app.ComponentList();
}

namespace {
// Cleared by LibExit: a library that stays mapped after the host unloads it
// (thread-local storage keeps it) must start again when it is loaded again.
bool startedUp = false;

std::function<void()>& ServiceRegistration() {
    static std::function<void()> registration;
    return registration;
}

// Registrations stay in force while the library is loaded: LibExit keeps them.
bool servicesRegistered = false;
}  // namespace

void SetServiceRegistration(std::function<void()> registration) { ServiceRegistration() = std::move(registration); }

namespace {
std::function<void()>& ExitStep() {
    static std::function<void()> step;
    return step;
}
}  // namespace

void SetExitStep(std::function<void()> step) { ExitStep() = std::move(step); }

void EnsureLoaded() {
    if (startedUp) return;
    if (!servicesRegistered && ServiceRegistration()) {
        ServiceRegistration()();
        servicesRegistered = true;
    }
    startedUp = true;
    CriaObjetosGlobais();
}

void DBSync(sqlite3* handle) {
    if (!handle) throw rtl::EDatabaseError("DBSync: the host gave no database handle");
    if (!DataModule_Library || !F_Erro) throw rtl::Exception("DBSync: the library's start-up did not run");
    ui::Application().OnException = [](ui::TObject* sender, const std::exception& e) {
        if (!F_Erro) throw rtl::Exception(e.what());
        F_Erro->Translate(sender, e);
    };
    SetErrorHandler(ToApplication);
    db::TDatabase& database = *DataModule_Library->Database1;
    database.Close();
    database.AdoptHandle(handle);
    hostHandle = handle;
    const std::string parametros = LeParametrosSessaoBDE();
    database.DropHandle();
    database.Params().SetText(parametros);
    database.AdoptHandle(handle);
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(Language(database.Params().Values("LANGUAGE")));
}

namespace {

// The wait of a write for another's lock, as the host set it on its handle.
std::chrono::milliseconds BusyTimeout() {
    int ms = db::OpenOptions{}.busyTimeoutMs;
    sqlite3_stmt* statement = nullptr;
    if (hostHandle && sqlite3_prepare_v2(hostHandle, "PRAGMA busy_timeout", -1, &statement, nullptr) == SQLITE_OK) {
        if (sqlite3_step(statement) == SQLITE_ROW) ms = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    return std::chrono::milliseconds(ms);
}

}  // namespace

void LibExit() {
    // Audit rows still waiting for the caller's write lock are written, or
    // named on standard error, before the library goes.
    EncerraLogAuditoria(BusyTimeout(), std::cerr);
    // A screen left open without the modal flag is closed and freed first:
    // it would otherwise outlive the data module its queries work on.
    for (ui::TComponent* c : ui::Application().ComponentList()) {
        auto* form = dynamic_cast<ui::TCustomForm*>(c);
        const auto& globais = GlobalObjects();
        if (!form || std::find(globais.begin(), globais.end(), c) != globais.end()) continue;
        form->Close();
        // a close action may already have freed it
        const auto restantes = ui::Application().ComponentList();
        if (std::find(restantes.begin(), restantes.end(), c) != restantes.end()) ui::Application().FreeComponent(*form);
    }
    GlobalObjects().clear();
    // In the order of creation.
    SearchDialogs dialogs = std::move(CreatedDialogs());
    CreatedDialogs().clear();
    for (SearchDialog& dialog : dialogs) dialog.Free();
    FreeGlobal(F_Erro);
    FreeGlobal(DataModule_Library);
    if (ExitStep()) ExitStep()();
    // the private copies of opened files go with the library
    ApagaArquivosArmazenados();
    ui::Application().OnException = nullptr;
    hostHandle = nullptr;
    SetErrorHandler(nullptr);
    startedUp = false;
}

void SetLocalClock(std::function<rtl::TDateTime(rtl::TDateTime)> clock) { localClock = std::move(clock); }

void ExibeFormulario(ui::TCustomForm& Form, bool Modal) {
    rtl::TDateTime servidor = 0;
    try {
        servidor = DataHoraServidor();
    } catch (...) {
        FreeForm(Form);  // the form never shows: nothing else holds it
        throw;
    }
    const rtl::TDateTime local = localClock ? localClock(servidor) : rtl::Now();
    if (!Modal) {
        Form.Show();
        return;
    }
    struct Libera {
        ui::TCustomForm& form;
        ~Libera() { FreeForm(form); }
    } libera{Form};
    if (servidor - 0.125 > local || servidor + 0.125 < local) {
        ui::MessageBox("Data/hora do servidor é muito diferente do computador local.", ui::Application().Title,
                       ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    Form.ShowModal();
}

namespace {

// Another workstation's save waits on a write lock held while this user
// reads a question or fills a modal form: the host's connection or any a
// screen opened of its own (the sales library's second one) may hold it.
std::string WriteTransactionWhileAsking() {
    return (hostHandle && sqlite3_txn_state(hostHandle, nullptr) == SQLITE_TXN_WRITE) || db::AnyConnectionWriting()
               ? std::string("a question asked inside a write transaction")
               : std::string();
}

// A script's commands, watching every question the screen asks: one asked
// inside a write transaction is named on standard error and, with
// KORVA_SCREEN_STRICT set (the tests' walks), fails the run.
class WatchedScript : public ui::TListCommandSource {
public:
    using ui::TListCommandSource::TListCommandSource;
    void Asking(const ui::TDialogRequest* request) override {
        Keep(ui::WarningWhileAsking(WriteTransactionWhileAsking, request));
    }
    void ShowingModal(const ui::TCustomForm& form) override {
        Keep(ui::WarningWhileAsking(WriteTransactionWhileAsking, form));
    }
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void Keep(std::string warning) {
        if (!warning.empty()) problems_.push_back(std::move(warning));
    }
    std::vector<std::string> problems_;
};

}  // namespace

void RunScreen(const std::function<void()>& run) {
    // A workstation's browser tab (erphost serve): "IN,OUT" descriptors of
    // its command lines and states, the worker's folder its working one.
    if (const char* channel = std::getenv("KORVA_SCREEN_SESSION"); channel && *channel) {
        int in = -1, out = -1;
        if (std::sscanf(channel, "%d,%d", &in, &out) != 2 || in < 0 || out < 0)
            throw rtl::Exception(std::string("KORVA_SCREEN_SESSION wants IN,OUT descriptors, got ") + channel);
        ui::TScreenSession session(in, out, ".");
        session.CheckWhileAsking = WriteTransactionWhileAsking;
        session.Run(run);
        return;
    }
    const char* scriptPath = std::getenv("KORVA_SCREEN_SCRIPT");
    if (!scriptPath || !*scriptPath) {
        run();
        return;
    }
    const char* transcriptPath = std::getenv("KORVA_SCREEN_TRANSCRIPT");
    std::ofstream file;
    if (transcriptPath && *transcriptPath) {
        file.open(transcriptPath, std::ios::binary | std::ios::trunc);
        if (!file) throw rtl::Exception(std::string("Cannot write the screen transcript ") + transcriptPath);
    }
    std::ostream& out = file.is_open() ? static_cast<std::ostream&>(file) : std::cout;
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        out << "error: cannot read the script " << scriptPath << "\n";
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<ui::TScriptCommand> commands;
    try {
        commands = ui::ParseScript(text.str());
    } catch (const ui::EInteractionFailure& e) {
        out << "error: " << e.what() << "\n";
        return;
    }
    WatchedScript source(std::move(commands));
    ui::TScriptRunner runner(source, out);
    runner.Run(run);
    if (const char* strict = std::getenv("KORVA_SCREEN_STRICT"); strict && *strict)
        for (const std::string& problem : source.Problems()) out << "error: " << problem << "\n";
    out.flush();
}

}  // namespace frame
