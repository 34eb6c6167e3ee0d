#pragma once
// What the three plug-ins share of their frame: the host's database handle,
// and the one place where an export's failure is reported. An exception
// never crosses an export's C boundary into the host.
#include <exception>

struct sqlite3;

namespace frame {

// The host's open database handle as DBSync received it; nullptr before the
// first DBSync and after LibExit. The host owns it: the library never closes it.
sqlite3* HostHandle();
void AdoptHostHandle(sqlite3* handle);
void DropHostHandle();

// Reports a failure that reached an export. The silent abort reports
// nothing. Until the application's handler is installed the message goes to
// standard error.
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

// The exports every plug-in has.
void DBSync(sqlite3* hostHandle);
void LibExit();

}  // namespace frame

// Entry points whose screen or routine a later build brings; each reports
// "not available yet" through the frame. Signatures are the host's.
#define KORVA_PENDING_SCREEN_EXPORT(name) \
    KORVA_EXPORT void name(void*, bool) { frame::RunExport(#name, [] { frame::NotAvailableYet(#name); }); }
#define KORVA_PENDING_ROUTINE_EXPORT1(name) \
    KORVA_EXPORT void name(void*) { frame::RunExport(#name, [] { frame::NotAvailableYet(#name); }); }
#define KORVA_PENDING_ROUTINE_EXPORT2(name) \
    KORVA_EXPORT void name(void*, void*) { frame::RunExport(#name, [] { frame::NotAvailableYet(#name); }); }

// DBSync and LibExit of a plug-in, over the shared frame.
#define KORVA_FRAME_EXPORTS                                                                    \
    KORVA_EXPORT void DBSync(void*, sqlite3* hostHandle, void*) {                              \
        frame::RunExport("DBSync", [hostHandle] { frame::DBSync(hostHandle); });               \
    }                                                                                          \
    KORVA_EXPORT void LibExit() { frame::RunExport("LibExit", [] { frame::LibExit(); }); }
