// erphost sync: the host's connection hand-over. For each plug-in: load it,
// hand the session over (HandOver: role, NLS, company, session rows, DBSync
// with the native database handle), then LibExit, and unload it.
#include <ostream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostSession.h"
#include "host/Plugins.h"

namespace erphost {

namespace {

using LibExitFn = void (*)();

}  // namespace

void SyncPlugin(db::Connection& connection, const std::string& path, const HostSession& session,
                std::ostream& out) {
    PluginLibrary library(path);
    auto libExit = library.Entry<LibExitFn>("LibExit");
    const SessionParameters params = session.Parameters();
    HandOver(connection, library, session);
    int64_t unread = CountSessionRows(connection);
    libExit();
    if (unread > 0) DeleteSessionRows(connection);
    out << "  DBSync: " << params.size() << " session parameters handed over (company " << session.company << ")";
    if (unread > 0) out << ", " << unread << " left unread and removed by the host";
    out << "\n  LibExit: done\n";
}

int RunSync(CommandContext& context) {
    Arguments args(context.args);
    std::vector<std::string> plugins = SelectedPlugins(args);
    std::vector<std::string> overrides = args.Values("--param");
    args.ExpectNoMore();
    CheckSessionOverrides(overrides);
    auto connection = OpenDatabase(context.options.db, context.options.busyTimeoutMs);
    const HostSession session = ResolveSession(*connection, context.options, overrides);
    for (const auto& name : plugins) {
        context.out << name << ":\n";
        SyncPlugin(*connection, PluginPath(context.options.PluginDir(), name), session, context.out);
    }
    return 0;
}

}  // namespace erphost
