#pragma once
// Internals shared by the engine's units (not for the dataset layer).
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/db/engine/Routines.h"
#include "platform/db/engine/Translator.h"

namespace db {

// Raises rtl::EDatabaseError with the handle's message when rc is an error.
void Check(sqlite3* db, int rc, const char* what = nullptr);
// The same after stepping `stmt`: a constraint it broke is raised as Oracle raises it.
void CheckStep(sqlite3_stmt* stmt, int rc);
// Runs SQLite text (one or more statements, no parameters).
void ExecDirect(sqlite3* db, const std::string& sql);
// The error Oracle raises for what SQLite reports of a constraint on running
// `sql` (a unique key, a NOT NULL column, a parent or child row, a check);
// any other message as it stands.
std::string OracleMessage(sqlite3* db, const std::string& message, const std::string& sql);

void BindVariant(sqlite3_stmt* stmt, int index, const rtl::Variant& value);
rtl::Variant ValueToVariant(sqlite3_value* value);
void ResultVariant(sqlite3_context* ctx, const rtl::Variant& value);

// The engine's own tables, temp views and private tables of a new handle.
void PrepareHandle(sqlite3* db);
// SQL functions (ora_*) and the routines of `registry` on a handle; the
// Session is owned by the handle from then on.
void RegisterFunctions(sqlite3* db, std::unique_ptr<Session> session, const RoutineRegistry& registry);

// The pointer type of korva_statement_memo(): a std::shared_ptr<StatementMemo>
// the statements hold while they run (from their first step until they end or
// are reset), so the routines they call row after row share the memo whatever
// their arguments. A function of the handle, so that a plug-in's statements
// on the host's handle reach the session the host's module owns.
inline constexpr char kStatementMemoPointer[] = "korva_statement_memo";
// The pointer type of korva_pending_reads(): the handle's Session::pendingReads.
inline constexpr char kPendingReadsPointer[] = "korva_pending_reads";

// A connection on a handle whose user is known (routines run their SQL on it).
std::unique_ptr<Connection> AdoptHandle(sqlite3* db, const std::string& user);
// The same, for this module's routines on a handle whose functions it registered.
std::unique_ptr<Connection> AdoptHandle(sqlite3* db, Session& session);
// The memo of the statements running on the handle now, or a new one
// (what korva_statement_memo() gives).
std::shared_ptr<StatementMemo> CurrentMemo(sqlite3* db, Session& session);
// Changes whenever a connection of this process ran DDL (translations made
// before may resolve names differently).
uint64_t TranslationGeneration();
// The same, working over a database link attached to the handle: the owners'
// names it translates mean the link's objects (a routine called over the link).
std::unique_ptr<Connection> AdoptLinkHandle(sqlite3* db, const std::string& user, const std::string& link);
// Attaches the links of `options` and of the environment (KORVA_DBLINK_<NAME>)
// to a new handle; a link that cannot be attached is recorded with its error.
void AttachLinks(sqlite3* db, const std::string& mainPath, const OpenOptions& options);
// "" when the link (upper case) is attached to the handle; otherwise the error
// that names it and says why.
std::string LinkError(sqlite3* db, const std::string& link);

// The pointer type of the key that opens korva_call (sqlite3_bind_pointer):
// only the block runner binds it.
inline constexpr const char* kRoutineCallKeyType = "korva_routine_call";

// Routine call results travel between modules as text.
std::string EncodeValues(const std::vector<rtl::Variant>& values);
std::vector<rtl::Variant> DecodeValues(const std::string& text);

// Runs a PL/SQL anonymous block on a connection; returns the output parameters.
class BlockRunner {
public:
    virtual ~BlockRunner() = default;
    virtual TranslatorCatalog Catalog() = 0;
    virtual sqlite3* Db() = 0;
    virtual Connection& Conn() = 0;
    virtual bool IsRoutine(const std::string& name) = 0;
    virtual std::string RoutineModes(const std::string& name) = 0;  // "I", "O", "B" per parameter
    // sqlite3_prepare_v3 of translated SQL; a statement that writes into a
    // table of the file finds the table's column type triggers on the handle.
    virtual int PrepareWriting(const std::string& sql, unsigned flags, sqlite3_stmt** statement, const char** tail,
                               std::vector<std::string>* writes = nullptr) = 0;
};
void RunBlock(BlockRunner& runner, const std::vector<Token>& tokens, const std::vector<std::string>& paramNames,
              std::vector<rtl::Variant>& paramValues, int64_t& rowsAffected);

// Checks a role password against the configured one; never echoes either.
void CheckRole(const std::string& role, const std::string& password);

}  // namespace db
