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

// The demo's remittance files go to a folder beside the database, so each
// demo database has its own and a second run never meets the first's files.
fs::path PlaceDemoRemittanceFolder(db::Connection& connection, const fs::path& database) {
    fs::path folder = fs::absolute(database).parent_path() / "remessas";
    fs::create_directories(folder);
    std::string text = folder.string();
    if (text.back() != '/') text += '/';
    connection.Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = :1",
                       {rtl::Variant(text)});
    return folder;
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
        if (demo) {
            const size_t loaded = database::LoadDemo(*connection).size();
            scripts += loaded;
            if (loaded) PlaceDemoRemittanceFolder(*connection, target);
        }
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
        if (demo) {
            database::LoadDemo(*connection);
            PlaceDemoRemittanceFolder(*connection, target);
        }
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
    if (demo)
        context.out << "remittance files of the demo accounts go to "
                    << (fs::absolute(target).parent_path() / "remessas").string() << "\n";
    return 0;
#else
    (void)demo;
    (void)force;
    throw rtl::Exception("init is not available in this build: the database schemas (database/) are not built");
#endif
}

}  // namespace erphost
