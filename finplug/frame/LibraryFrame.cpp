#include "finplug/frame/LibraryFrame.h"

#include <cstdio>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace frame {

namespace {

sqlite3* hostHandle = nullptr;
ErrorHandler errorHandler = nullptr;

void WriteToStandardError(const char* message) noexcept {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
}

}  // namespace

sqlite3* HostHandle() { return hostHandle; }

void AdoptHostHandle(sqlite3* handle) { hostHandle = handle; }

void DropHostHandle() { hostHandle = nullptr; }

void SetErrorHandler(ErrorHandler handler) { errorHandler = handler; }

void ReportExportError(const std::exception& error) noexcept {
    // The silent abort ends an action without a message, by design.
    if (dynamic_cast<const rtl::EAbort*>(&error)) return;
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
    std::fprintf(stderr, "%s: unknown error\n", exportName);
    std::fflush(stderr);
}

void NotAvailableYet(const char* exportName) { throw rtl::Exception(std::string(exportName) + ": not available yet"); }

void DBSync(sqlite3* handle) {
    if (!handle) throw rtl::EDatabaseError("DBSync: the host gave no database handle");
    AdoptHostHandle(handle);
}

void LibExit() {
    DropHostHandle();
    SetErrorHandler(nullptr);
}

}  // namespace frame
