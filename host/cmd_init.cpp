// erphost init: creates the database file with the KORVA schemas, and the
// demo data with --demo. A new database is built beside the target and moved
// into place only when complete, so a failure never leaves half a database
// under the real name.
#include <sqlite3.h>

#include <filesystem>
#include <optional>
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

// The old database held alone while init --force replaces it: a connection
// still open on it would go on writing into the old file, and what it
// committed next would be lost with it. Refused when any other connection has
// it open; while held, nobody else can open it.
class SoleHold {
public:
    explicit SoleHold(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "cannot open";
            Release();
            throw rtl::Exception("init --force: " + path.string() + " cannot be opened to be replaced (" + why + ")");
        }
        // Leaving WAL mode needs every other connection gone; the exclusive lock keeps them out.
        const bool alone = Exec("PRAGMA locking_mode=EXCLUSIVE") && Mode("PRAGMA journal_mode=DELETE") == "delete" &&
                           Exec("BEGIN EXCLUSIVE");
        if (!alone) {
            Release();
            throw rtl::Exception("init --force: " + path.string() +
                                 " is open in another program or workstation; nothing was replaced: close it there "
                                 "and run init --force again");
        }
    }
    ~SoleHold() { Release(); }
    SoleHold(const SoleHold&) = delete;
    SoleHold& operator=(const SoleHold&) = delete;

private:
    bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::string Mode(const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string mode;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_text(st, 0))
            mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return mode;
    }
    void Release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3* db_ = nullptr;
};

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
    std::optional<SoleHold> hold;
    if (fs::exists(target)) hold.emplace(target);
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
