/*
 * Opens or creates the database file and carries the session parameters to the plug-ins through a
 * table. The parameters are built as an ordered list of names and values, checked, and then
 * written as prefixed rows into a temporary table of the connection. The rows therefore exist only
 * on that connection, and whoever reads them must use the same one. Counting and deleting go by
 * the same prefix, so it has to stay identical in every statement here.
 */
#include "host/HostDatabase.h"

#include <sqlite3.h>

#include <filesystem>

#include "host/Erphost.h"
#if KORVA_HAVE_DATABASE
#include "database/Database.h"
#endif
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

// The server routines are code of this module; connections it opens get them.
void RegisterServerRoutines() {
#if KORVA_HAVE_DATABASE
    // The static's initialiser runs once per process, at the first open; the comma expression only
    // gives it a value to hold.
    static const bool registered = (database::RegisterRoutines(), true);
    (void)registered;
#endif
}

}  // namespace

std::unique_ptr<db::Connection> OpenNewDatabase(const std::string& path) {
    if (std::filesystem::exists(path)) throw rtl::Exception("database " + path + " already exists");
    RegisterServerRoutines();
    return db::Connection::Open(path);
}

std::unique_ptr<db::Connection> OpenDatabase(const std::string& path, int busyTimeoutMs, const std::string& user) {
    RegisterServerRoutines();
    if (!std::filesystem::exists(path))
        throw rtl::Exception("database " + path + " does not exist; create it with 'erphost --db " + path + " init'");
    db::OpenOptions options;
    // The test above gives the helpful message; this keeps the opening from making an empty
    // database should the file vanish in between.
    options.create = false;
    options.busyTimeoutMs = busyTimeoutMs;
    if (!user.empty()) options.user = rtl::UpperCase(user);
    return db::Connection::Open(path, options);
}

// Names are trimmed and compared without regard to case, so " default company =2" is refused as
// well. An empty value, as in "NAME=", is accepted.
void CheckSessionOverrides(const std::vector<std::string>& overrides) {
    for (const auto& item : overrides) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos || rtl::Trim(item.substr(0, eq)).empty())
            throw UsageError{"--param wants NAME=VALUE, got '" + item + "'"};
        if (rtl::SameText(rtl::Trim(item.substr(0, eq)), "DEFAULT COMPANY"))
            throw UsageError{"the session's company is given with --company N, not --param"};
    }
}

SessionParameters BuildSessionParameters(const std::string& dbPath, const std::string& user,
                                         const std::vector<std::string>& overrides, int64_t company) {
    SessionParameters params = {{"SERVER NAME", dbPath},
                                {"USER NAME", user},
                                {"DEFAULT COMPANY", std::to_string(company)},
                                {"LANGUAGE", "1"}};
    // Has to come before the loop, which relies on each item having an "=".
    CheckSessionOverrides(overrides);
    for (const auto& item : overrides) {
        // Only the first "=" separates: "A=b=c" gives the name A and the value "b=c".
        const size_t eq = item.find('=');
        std::string name = item.substr(0, eq), value = item.substr(eq + 1);
        bool replaced = false;
        for (auto& p : params)
            if (rtl::SameText(p.first, name)) {
                // Replacing in place keeps the position, which WriteSessionRows stores as the
                // row's number: "language=2" changes the fourth entry and it stays number 4, while
                // a new name is appended as 5.
                p.second = value;
                replaced = true;
            }
        if (!replaced) params.emplace_back(name, value);
    }
    return params;
}

namespace {

// Straight to SQLite: the temporary schema is no Oracle notion.
void RunNative(db::Connection& connection, const char* sql) {
    // SQLite allocates the message, so it is copied before being freed and only then thrown.
    char* message = nullptr;
    if (sqlite3_exec(connection.Handle(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw rtl::EDatabaseError(text);
    }
}

// The main prefix reaches the file's own table even when the temporary one hides it. The quoted
// name is a single table name with a dot in it, and the asterisks are literal in LIKE. A file
// without that table raises an error here.
bool StaleFileRows(db::Connection& connection) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(connection.Handle(),
                           "SELECT 1 FROM main.\"KORVA.KORVA_SESSION\" WHERE NAME LIKE '*BDE*%' LIMIT 1", -1, &query,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(query);
        throw rtl::EDatabaseError(sqlite3_errmsg(connection.Handle()));
    }
    const bool found = sqlite3_step(query) == SQLITE_ROW;
    sqlite3_finalize(query);
    return found;
}

void PrivateSessionTable(db::Connection& connection) {
    // What an older host wrote into the file, passwords included, goes first;
    // looked for before, so that a start takes no write lock when there is none.
    if (StaleFileRows(connection))
        RunNative(connection, "DELETE FROM main.\"KORVA.KORVA_SESSION\" WHERE NAME LIKE '*BDE*%'");
    // A second hand-over on the same connection finds the table already there and reuses it.
    RunNative(connection,
              "CREATE TEMP TABLE IF NOT EXISTS \"KORVA.KORVA_SESSION\" (NAME VARCHAR2(100) NOT NULL, "
              "C_VALUE VARCHAR2(4000), N_VALUE NUMBER)");
}

}  // namespace

void WriteSessionRows(db::Connection& connection, const SessionParameters& params) {
    PrivateSessionTable(connection);
    // Only the connection's own temporary table is written: no need to wait
    // for the file's write lock.
    RunNative(connection, "BEGIN");
    try {
        // The table is to hold only this hand-over's rows.
        DeleteSessionRows(connection);
        int order = 1;
        for (const auto& [name, value] : params)
            connection.Execute(
                "INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)",
                {rtl::Variant("*BDE*" + name), rtl::Variant(value), rtl::Variant(order++)});
        RunNative(connection, "COMMIT");
    } catch (...) {
        // SQLite ends the transaction by itself on some errors; a ROLLBACK then would fail and
        // replace the original exception.
        if (connection.InTransaction()) RunNative(connection, "ROLLBACK");
        throw;
    }
}

int64_t CountSessionRows(db::Connection& connection) {
    auto statement = connection.Prepare("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'");
    return statement->Step() ? statement->Column(0).AsInt64() : 0;
}

void DeleteSessionRows(db::Connection& connection) {
    connection.Execute("DELETE FROM KORVA.KORVA_SESSION WHERE NAME LIKE '*BDE*%'");
}

// Counts the tables of the file alone, since sqlite_master does not list temporary ones. Each
// count reads through its table, so the time grows with the data.
DatabaseSummary Summarise(db::Connection& connection) {
    // Straight to SQLite: the catalogue is not Oracle SQL.
    sqlite3* handle = connection.Handle();
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &list,
                           nullptr) != SQLITE_OK)
        throw rtl::EDatabaseError(sqlite3_errmsg(handle));
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    DatabaseSummary summary;
    summary.tables = static_cast<int64_t>(tables.size());
    for (const auto& table : tables) {
        std::string sql = "SELECT COUNT(*) FROM \"";
        // Quoting is needed because table names contain dots; a quote inside a name is doubled, so
        // a"b is written "a""b".
        for (char c : table) sql += c == '"' ? std::string("\"\"") : std::string(1, c);
        sql += "\"";
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &count, nullptr) != SQLITE_OK)
            throw rtl::EDatabaseError(sqlite3_errmsg(handle));
        if (sqlite3_step(count) == SQLITE_ROW) summary.rows += sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    return summary;
}

}  // namespace erphost
