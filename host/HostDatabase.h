#pragma once
// The host's side of the embedded database: opening the file the plug-ins
// will work on and writing the session hand-over rows.
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/engine/Connection.h"

namespace erphost {

// Opens an existing database file; raises rtl::Exception saying how to create
// it when the file is missing. A write waits busyTimeoutMs for another
// connection's lock.
// user: what USER answers on it (empty: the engine's default user).
std::unique_ptr<db::Connection> OpenDatabase(const std::string& path, int busyTimeoutMs = 5000,
                                             const std::string& user = {});

// Creates a new, empty database file (the file must not exist).
std::unique_ptr<db::Connection> OpenNewDatabase(const std::string& path);

using SessionParameters = std::vector<std::pair<std::string, std::string>>;

// Raises UsageError on an override ("--param NAME=VALUE") without a name or
// "=", and on one of DEFAULT COMPANY (the session's company is --company's).
void CheckSessionOverrides(const std::vector<std::string>& overrides);

// The parameters the host hands over: SERVER NAME (the database file),
// USER NAME, DEFAULT COMPANY (`company`) and LANGUAGE, then each
// "NAME=VALUE" override in order (a name given again replaces the earlier
// value in place). Raises UsageError as CheckSessionOverrides does.
SessionParameters BuildSessionParameters(const std::string& dbPath, const std::string& user,
                                         const std::vector<std::string>& overrides, int64_t company = 1);

// Replaces the hand-over rows of KORVA.KORVA_SESSION by `params`
// ("*BDE*" + name, value, order from 1), in one transaction. The rows live in
// the connection's temporary schema (a table of the same name that hides the
// file's own from this handle), so they never reach the database file; rows
// an older version left in the file are removed first.
void WriteSessionRows(db::Connection& connection, const SessionParameters& params);
// Hand-over rows still in the table.
int64_t CountSessionRows(db::Connection& connection);
// Deletes what a plug-in left unread, so that no parameter outlives the hand-over.
void DeleteSessionRows(db::Connection& connection);

struct HostSession;
// One plug-in's hand-over: load it, HandOver (HostSession.h), LibExit,
// unload. Reports the steps on `out`.
void SyncPlugin(db::Connection& connection, const std::string& path, const HostSession& session, std::ostream& out);

// Tables and rows of the database, for the host's reports.
struct DatabaseSummary {
    int64_t tables = 0;
    int64_t rows = 0;
};
DatabaseSummary Summarise(db::Connection& connection);

}  // namespace erphost
