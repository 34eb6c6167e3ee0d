#pragma once
// The frame the three libraries share: what the library creates when the
// host loads it (CriaObjetosGlobais), the connection and session hand-over
// (DBSync), the show routine of the screen exports (ExibeFormulario), what
// it frees before the host unloads it (LibExit), and the one place where an
// export's failure is reported. An exception never crosses an export's C
// boundary into the host.
#include <exception>
#include <functional>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/ui/Forms.h"

struct sqlite3;

namespace frame {

// A search dialog of the library's own set: the start-up creates it, owned
// by the application, into its global instance; LibExit clears the instance
// and frees it.
struct SearchDialog {
    std::function<void()> Create;
    std::function<void()> Free;
};
using SearchDialogs = std::vector<SearchDialog>;

// Clears a global instance and frees the object through its owner.
template <class T>
void FreeGlobal(T*& instance) {
    T* object = instance;
    instance = nullptr;
    if (!object) return;
    if (ui::TComponent* owner = object->Owner()) owner->FreeComponent(*object);
}

// The dialog of class T kept in the global instance, created under its name.
template <class T>
SearchDialog GlobalDialog(T*& instance, const char* name) {
    return {[&instance, name] { instance = &ui::Application().CreateForm<T>(name); },
            [&instance] { FreeGlobal(instance); }};
}

// finplug's and reportplug's set: TF_PesquisaGlobal, TF_PesquisaGlobal2,
// TF_PesquisaGlobal5 and TF_PesquisaGlobal5Report.
SearchDialogs FinanceSearchDialogs();
// A library whose set differs gives it, in the order of creation, before its
// first entry point runs; an empty set brings finplug's back.
void SetSearchDialogs(SearchDialogs dialogs);

// The host's open database handle as DBSync received it; nullptr before the
// first DBSync and after LibExit. The host owns it: the library never closes it.
sqlite3* HostHandle();

// Reports a failure that reached an export. The silent abort reports
// nothing. Until DBSync installs the application's handler the message goes
// to standard error.
using ErrorHandler = void (*)(const std::exception& error);
void SetErrorHandler(ErrorHandler handler);  // nullptr restores standard error
void ReportExportError(const std::exception& error) noexcept;
// A failure that is no std::exception: named by the export that met it.
void ReportUnknownExportError(const char* exportName) noexcept;

// Raises rtl::Exception "<name>: not available yet" for an entry point whose
// screen or routine this build does not carry.
[[noreturn]] void NotAvailableYet(const char* exportName);

// Runs an export's body and reports whatever it raises.
template <typename Body>
void RunExport(const char* exportName, Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        ReportExportError(e);
    } catch (...) {
        ReportUnknownExportError(exportName);
    }
}

// What the library releases of its own at LibExit, after its forms are freed
// (drivers it bound at first use); set once, at load.
void SetExitStep(std::function<void()> step);
// The registration of the library's SOAP declaration units. The start-up
// runs it before CriaObjetosGlobais, once per load; a library gives it
// before its first entry point runs.
void SetServiceRegistration(std::function<void()> registration);

// Runs the start-up once, before the library's first entry point runs. The
// start-up waits for that first call rather than running among the static
// initialisers at load, whose order across the library's units is not fixed.
void EnsureLoaded();

// An entry point of a library: the start-up, then the body, every failure reported.
template <typename Body>
void RunEntry(const char* exportName, Body&& body) noexcept {
    RunExport(exportName, [&] {
        EnsureLoaded();
        body();
    });
}

// Start-up: the library's search dialogs, the error form and the data
// module, owned by the application object; the short date format "dd/mm/yyyy". Also
// registers the server routines for connections the library opens itself.
void CriaObjetosGlobais();
// The hand-over: exception handler, Database1 on the host's handle with the
// session parameters the host left in KORVA.KORVA_SESSION, active language.
void DBSync(sqlite3* hostHandle);
// Frees every object the start-up created, in the order of creation.
void LibExit();

// Shows a screen export's form. Modal: refuses with a warning when the
// server clock and the local clock differ by more than 0.125 day, else shows
// it modally; the form is freed in both cases. Not modal: shows it and
// leaves it open. The server clock is read in both modes.
void ExibeFormulario(ui::TCustomForm& Form, bool Modal);
// The local clock the show routine compares with (tests set their own,
// given the server time just read, so that a boundary is met exactly).
void SetLocalClock(std::function<rtl::TDateTime(rtl::TDateTime servidor)> clock);

// Runs a screen export under the script named by the environment variable
// KORVA_SCREEN_SCRIPT when the host set one (erphost screen), writing what
// the user would see to the file named by KORVA_SCREEN_TRANSCRIPT (standard
// output when unset); the script's runner then hands the screen's errors to
// the application as a user's action does. Otherwise runs it as it is.
void RunScreen(const std::function<void()>& run);

// The screen export's body: create the form, then show it.
template <typename Create>
void RunScreenExport(const char* exportName, bool modal, Create&& create) noexcept {
    RunEntry(exportName, [&] { RunScreen([&] { ExibeFormulario(create(), modal); }); });
}

}  // namespace frame

// Entry points whose screen or routine a later build brings; each reports
// "not available yet" through the frame. Signatures are the host's.
#define KORVA_PENDING_SCREEN_EXPORT(name)                                                      \
    KORVA_EXPORT void name(void*, bool modal) {                                                \
        frame::RunScreenExport(#name, modal, []() -> ui::TCustomForm& { frame::NotAvailableYet(#name); }); \
    }
#define KORVA_PENDING_ROUTINE_EXPORT1(name) \
    KORVA_EXPORT void name(void*) { frame::RunEntry(#name, [] { frame::NotAvailableYet(#name); }); }
#define KORVA_PENDING_ROUTINE_EXPORT2(name) \
    KORVA_EXPORT void name(void*, void*) { frame::RunEntry(#name, [] { frame::NotAvailableYet(#name); }); }

// Load, DBSync and LibExit of a library, over the shared frame.
#define KORVA_FRAME_EXPORTS                                                                    \
    KORVA_EXPORT void DBSync(void*, sqlite3* hostHandle, void*) {                              \
        frame::RunEntry("DBSync", [hostHandle] { frame::DBSync(hostHandle); });                \
    }                                                                                          \
    KORVA_EXPORT void LibExit() { frame::RunExport("LibExit", [] { frame::LibExit(); }); }
