#pragma once
// Server routines: C++ stand-ins for the database's PL/SQL packages, callable
// by their qualified names from SQL expressions and from blocks.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

struct sqlite3;

namespace db {

class Connection;
class PendingRead;

// What the routines of the statements running now share: a title's balance
// read for one column serves the other columns and the rows that ask for it
// again, so a list computes it once and not once per column and row. The
// engine keeps a memo while a statement that used it runs and starts a new
// one once anything was written, a transaction rolled back or a definition
// changed on the handle: what it holds is never older than what the
// statement reads (a statement still running across a ROLLBACK TO of writes
// made before it started would keep its values: no caller does). Over a database
// link a call gets a memo of its own. Each routine keeps its items under a
// key of its own; an item is default-made on first use.
class StatementMemo {
public:
    template <class T>
    T& Item(const std::string& key) {
        std::shared_ptr<void>& slot = items_[key];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // What the handle looked like when the memo was made (the engine's).
    struct Stamp {
        int64_t changes = -1;
        uint64_t rollbacks = 0;
        uint64_t generation = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp;

private:
    std::map<std::string, std::shared_ptr<void>> items_;
};

// The queries of a handle with rows still unread, which hold its read
// snapshot, and what tells whether that snapshot still is the file: a
// handle of its own on the file, whose data_version moves with every commit.
struct PendingReads {
    std::vector<PendingRead*> reads;
    int64_t since = -1;  // the probe's data_version the snapshot holds (-1: unknown)
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> probe{nullptr, nullptr};
    bool noProbe = false;  // the file cannot be opened again (-1 then)
};

// What belongs to one database connection (one sqlite3 handle). It lives in
// the handle, so every module working on the handle sees the same state.
struct Session {
    std::string user = "KORVA";
    int64_t uid = 1;
    rtl::Variant company = rtl::Variant::Null();
    std::string form;                  // screen whose rights the rights getters answer
    char decimalSeparator = ',';       // NLS_NUMERIC_CHARACTERS
    char groupSeparator = '.';
    std::map<std::string, int64_t> currval;  // last NEXTVAL per sequence on this connection
    // Package variables the routines hold for the connection ("PKG.NAME"),
    // as a PL/SQL package's state lives with its session.
    std::map<std::string, rtl::Variant> packageState;
    // The routines' own connection on this handle, kept so their SQL is
    // translated and prepared once, not on every call; renewed after DDL.
    // The handle's owner releases it before closing the handle.
    std::shared_ptr<Connection> routineConnection;
    uint64_t routineGeneration = 0;
    // The memo of the statements running now (alive while one of them runs)
    // and the rollbacks seen on the handle, which make it stale.
    std::weak_ptr<StatementMemo> memo;
    uint64_t rollbacks = 0;
    // The engine's statements of this module running on the handle now (from
    // their first step until they end or are reset) and the memo made while
    // they run, which lives until the last of them ends.
    int runningStatements = 0;
    std::shared_ptr<StatementMemo> runningMemo;
    // Queries of any module with rows still unread (read before a write).
    PendingReads pendingReads;
};

enum class ParamMode { In, Out, InOut };

struct RoutineCall {
    Session& session;
    Connection& connection;          // the caller's connection, for the routine's own SQL
    std::vector<rtl::Variant>& args; // Out and InOut arguments are written back here
    // A table function's result rows, one value per column of its definition.
    std::vector<std::vector<rtl::Variant>>* rows = nullptr;
    // What the routines of the running statement share (never null).
    StatementMemo* memo = nullptr;
};

// A table function's rows given one at a time, as its statement reads them.
// Made when the statement starts reading the function and dropped when the
// statement is reset or closed, read to the end or not; an exception from
// Next is the statement's error.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The next row, one value per column of the definition; false past the last.
    virtual bool Next(std::vector<rtl::Variant>& row) = 0;
};

struct RoutineDef {
    std::string name;                // qualified, upper case: "KORVA.PKG_KORVA.GET_EMPRESA"
    std::vector<ParamMode> params;
    bool isFunction = true;          // a procedure answers Null in SQL
    std::function<rtl::Variant(RoutineCall&)> body;
    // Not empty: a table function ("FROM TABLE(PKG.F(...))") whose rows have
    // these columns ("NAME NUMBER(15,4)"); its body fills RoutineCall::rows.
    std::vector<std::string> columns = {};
    // The answer depends only on the arguments, the tables and the day (as a
    // statement's row reads them): a call with the arguments of the call
    // before it, while nothing was written and on the same day, is answered
    // again without running. A list asking a title's value for three columns
    // runs the routine once a row.
    bool stable = false;
    // Set: the table function gives its rows through the source this makes
    // (its body then may be empty), so a statement over many rows holds one.
    // The call's connection and memo live until the source is dropped; the
    // call itself and its arguments only while this runs.
    std::function<std::unique_ptr<RowSource>(RoutineCall&)> source = {};
};

// The routines this module knows; a connection opened by the module gets them
// all. Filled explicitly at start-up (database::RegisterRoutines).
class RoutineRegistry {
public:
    void Add(RoutineDef def);
    const RoutineDef* Find(const std::string& name) const;  // case-insensitive
    const std::map<std::string, RoutineDef>& All() const { return defs_; }

private:
    std::map<std::string, RoutineDef> defs_;
};

// The module's registry (routine definitions are code, never connection state).
RoutineRegistry& Routines();

// The role password: the setting KORVA_ROLE_PASSWORD (rtl::Setting: the
// environment variable, else the file KORVA_ROLE_PASSWORD_FILE names), else
// the built-in default "KORVA".
std::string ConfiguredRolePassword();
// The configured role password as it may stand in "SET ROLE ... IDENTIFIED
// BY": letters and digits only (it goes into the statement's text), else an
// error that never shows it.
std::string RolePasswordForStatement();

}  // namespace db
