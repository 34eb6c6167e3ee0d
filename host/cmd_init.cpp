// erphost init: creates the database file with the KORVA schemas, and the
// demo data with --demo. A new database is built beside the target and moved
// into place only when complete, so a failure never leaves half a database
// under the real name.
#include <filesystem>
#include <ostream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "platform/rtl/SysUtils.h"

#if KORVA_HAVE_DATABASE
#include "database/Database.h"
#endif

namespace erphost {

namespace fs = std::filesystem;

#if KORVA_HAVE_DATABASE
namespace {

void RemoveDatabaseFiles(const fs::path& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        fs::path p = path;
        p += suffix;
        fs::remove(p);
    }
}

}  // namespace
#endif

int RunInit(CommandContext& context) {
    Arguments args(context.args);
    bool demo = args.Flag("--demo");
    bool force = args.Flag("--force");
    args.ExpectNoMore();
#if KORVA_HAVE_DATABASE
    const fs::path target = context.options.db;
    if (fs::exists(target) && !force) {
        // An existing database gets what it lacks; its rows stay.
        auto connection = OpenDatabase(target.string());
        size_t scripts = database::CreateOrUpgrade(*connection).size();
        if (demo) scripts += database::LoadDemo(*connection).size();
        DatabaseSummary summary = Summarise(*connection);
        context.out << "upgraded " << target.string() << " (" << scripts << " new scripts): " << summary.tables
                    << " tables, " << summary.rows << " rows\n";
        return 0;
    }
    fs::path building = target;
    building += ".new";
    RemoveDatabaseFiles(building);
    DatabaseSummary summary;
    try {
        auto connection = OpenNewDatabase(building.string());
        database::CreateOrUpgrade(*connection);
        if (demo) database::LoadDemo(*connection);
        summary = Summarise(*connection);
    } catch (...) {
        RemoveDatabaseFiles(building);
        throw;
    }
    // The connection is closed here, so the write-ahead log is already folded in.
    RemoveDatabaseFiles(target);
    fs::rename(building, target);
    context.out << "created " << target.string() << (demo ? " with demo data" : "") << ": " << summary.tables
                << " tables, " << summary.rows << " rows\n";
    return 0;
#else
    (void)demo;
    (void)force;
    throw rtl::Exception("init is not available in this build: the database schemas (database/) are not built");
#endif
}

}  // namespace erphost
