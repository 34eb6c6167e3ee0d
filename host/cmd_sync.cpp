// erphost sync: the host's connection hand-over. For each plug-in: load it,
// write the session rows, call DBSync with the native database handle, then
// LibExit, and unload it.
#include <ostream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/Plugins.h"

struct sqlite3;

namespace erphost {

namespace {

using DBSyncFn = void (*)(void*, sqlite3*, void*);
using LibExitFn = void (*)();

}  // namespace

void SyncPlugin(db::Connection& connection, const std::string& path, const SessionParameters& params,
                std::ostream& out) {
    PluginLibrary library(path);
    auto dbSync = library.Entry<DBSyncFn>("DBSync");
    auto libExit = library.Entry<LibExitFn>("LibExit");
    WriteSessionRows(connection, params);
    dbSync(nullptr, connection.Handle(), nullptr);
    int64_t unread = CountSessionRows(connection);
    libExit();
    if (unread > 0) DeleteSessionRows(connection);
    out << "  DBSync: " << params.size() << " session parameters handed over";
    if (unread > 0) out << ", " << unread << " left unread and removed by the host";
    out << "\n  LibExit: done\n";
}

int RunSync(CommandContext& context) {
    Arguments args(context.args);
    std::vector<std::string> plugins = SelectedPlugins(args);
    std::vector<std::string> overrides = args.Values("--param");
    args.ExpectNoMore();
    SessionParameters params = BuildSessionParameters(context.options.db, db::OpenOptions{}.user, overrides);
    auto connection = OpenDatabase(context.options.db, context.options.busyTimeoutMs);
    for (const auto& name : plugins) {
        context.out << name << ":\n";
        SyncPlugin(*connection, PluginPath(context.options.PluginDir(), name), params, context.out);
    }
    return 0;
}

}  // namespace erphost
