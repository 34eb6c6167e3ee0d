#pragma once
// Running a plug-in's routine export as the host does: the host's screen
// objects live in this module, on a "Data_Base" of the host's own over the
// database file; the plug-in gets the same native handle through DBSync, so
// whichever module's code opens a screen's dataset, it reads and writes the
// same connection. The export receives the screens' addresses.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/Erphost.h"
#include "host/HostSession.h"
#include "host/Plugins.h"
#include "platform/db/Database.h"

namespace erphost {

class HostedPlugin {
public:
    // Opens the database, registers the host's "Data_Base" on it, loads the
    // plug-in and hands the session over (HandOver).
    HostedPlugin(const Options& options, const std::string& plugin);
    // LibExit, then unloads the plug-in. Every object the export worked on
    // must be gone by then: some of its parts may carry the plug-in's code.
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    db::Connection& Connection() { return *connection_; }
    db::TDatabase& DataBase() { return *dataBase_; }
    const HostSession& Session() const { return session_; }
    // The entry point, or nullptr when the plug-in does not export it.
    void* Find(const std::string& name) const { return library_->Find(name); }

private:
    std::unique_ptr<db::Connection> connection_;
    HostSession session_;
    std::unique_ptr<db::TDatabase> dataBase_;
    std::unique_ptr<PluginLibrary> library_;
    void (*libExit_)() = nullptr;
};

// The remittance of one approved batch through the generator its bank names.
// overwrite / asName answer a proposed file name that already exists (both
// empty: the batch is not sent). Prints "Lote N enviado. Arquivo de remessa:
// FILE" (the file goes to `file` too when given), or the titles the
// validation refused; returns 0 when the batch was sent, 1 otherwise.
int SendBatch(HostedPlugin& plugin, const std::string& batch, bool overwrite, const std::string& asName,
              std::ostream& out, std::ostream& err, std::string* file = nullptr);
// What comes before the file in the line of a sent batch.
inline constexpr const char* kSentFile = "Arquivo de remessa: ";

// A bank's return file through the plug-in's return routine of that bank.
// Prints what was read in Portuguese (table: the screen's result table and
// state, tab-separated); returns 0 when items were read, 1 when the file gave
// none, 2 for a bank without routine.
int ReadReturn(HostedPlugin& plugin, const std::string& bank, const std::string& file, std::ostream& out,
               std::ostream& err, bool table = false);

// The tour's routine steps: each approved batch sent, and the demo CNAB 240
// return read into outDir/return_cnab240.tsv; what happened goes to log.
// Returns the files produced, one line each.
std::vector<std::string> TourRoutines(const Options& options, const std::filesystem::path& outDir, std::ostream& log);

// A routine name taken from the database or the command line names an entry
// point only when it is made of lower-case letters, digits and "_" and starts
// with the routine family's prefix: nothing else of the plug-in is called
// with the screens' addresses.
bool IsRoutineName(const std::string& name, const std::string& prefix);

}  // namespace erphost
