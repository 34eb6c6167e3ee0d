#pragma once
// The database components: a connection to the engine that datasets work
// on, opened from parameters or adopted from a native handle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/StringList.h"

struct sqlite3;

namespace db {

class TDataSet;

// What TDatabase and TFDConnection share: one engine connection, the
// datasets attached to it, transactions and the after-connect handler.
class TCustomConnection {
public:
    TCustomConnection();
    virtual ~TCustomConnection();
    TCustomConnection(const TCustomConnection&) = delete;
    TCustomConnection& operator=(const TCustomConnection&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string v) { name_ = std::move(v); }

    bool Connected() const { return conn_ != nullptr; }
    void SetConnected(bool v) { v ? Open() : Close(); }
    // Opens a connection of its own from the parameters, then runs
    // AfterConnect; a failing handler closes the connection again and raises.
    void Open();
    // Closes every attached dataset, then the connection (an adopted native
    // handle is left open for its owner).
    void Close();

    // Works on a native handle another module opened; AfterConnect does not run.
    void AdoptHandle(sqlite3* handle);
    // Lets go of an adopted handle without closing it.
    void DropHandle();
    sqlite3* Handle() const;
    bool HandleAdopted() const { return adopted_; }

    // Raises EDatabaseError when not connected.
    Connection& Engine() const;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // What has been written to the database, as this connection can tell:
    // other connections' commits and this connection's own row changes
    // (temporary tables too). Two equal stamps: nothing was written in
    // between. A stamp taken inside a transaction, or that cannot be read,
    // equals no other.
    struct ChangeStamp {
        int64_t othersCommits = -1;
        int64_t ownChanges = -1;
        bool operator==(const ChangeStamp&) const = default;
    };
    ChangeStamp Changes() const;

    // Runs a statement with positional values; rows affected.
    int64_t ExecSQL(const std::string& sql, const std::vector<rtl::Variant>& params = {});

    std::function<void(TCustomConnection&)> AfterConnect;
    std::function<void(TCustomConnection&)> BeforeDisconnect;

    // Datasets register while open so that closing the connection closes them.
    void AttachDataSet(TDataSet* ds);
    void DetachDataSet(TDataSet* ds);
    int DataSetCount() const { return static_cast<int>(dataSets_.size()); }

protected:
    // Path and options of the connection this component opens itself.
    virtual std::unique_ptr<Connection> OpenOwnConnection() = 0;

private:
    std::string name_;
    std::unique_ptr<Connection> conn_;
    bool adopted_ = false;
    std::vector<TDataSet*> dataSets_;
};

// Work undone unless released: a write transaction of its own when none is
// open (the write lock taken at once, under the busy timeout), else a
// savepoint inside the open one. Undone when destroyed before Release.
class TSavepoint {
public:
    explicit TSavepoint(TCustomConnection& connection);
    ~TSavepoint();
    TSavepoint(const TSavepoint&) = delete;
    TSavepoint& operator=(const TSavepoint&) = delete;
    void Release();

private:
    Connection& engine_;
    bool own_ = false;
    bool done_ = false;
};

// Whether any connection of this module (the host's adopted one, a screen's
// own second one) holds a write transaction: a question asked then keeps
// another workstation's save waiting.
bool AnyConnectionWriting();

// The first-generation database component. Datasets find it by its
// DatabaseName, compared without regard to case ("Data_Base" = "data_base").
// Own connections read the parameters "SERVER NAME" (the database file) and
// "USER NAME"; "PASSWORD" is checked against the user's stored credential and never kept.
class TDatabase : public TCustomConnection {
public:
    TDatabase();
    ~TDatabase() override;

    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& name);
    rtl::TStringList& Params() { return params_; }
    const rtl::TStringList& Params() const { return params_; }
    bool LoginPrompt() const { return false; }
    std::string DriverName() const { return driverName_; }
    void SetDriverName(std::string v) { driverName_ = std::move(v); }

    // The database registered under that name in this module, or nullptr.
    static TDatabase* Find(const std::string& databaseName);

protected:
    std::unique_ptr<Connection> OpenOwnConnection() override;

private:
    std::string databaseName_;
    std::string driverName_ = "ORACLE";
    rtl::TStringList params_;
};

// Runs work as one TSavepoint: a write transaction of its own, committed at
// the end, or a savepoint inside the caller's (the caller ends it). On a
// failure the work is undone in the database, then undo (what the work left
// in memory) runs, and the failure goes on.
void InWriteTransaction(TCustomConnection& database, const std::function<void()>& work,
                        const std::function<void()>& undo = {});

// What other connections committed to the handle's database, as a counter
// that changes with each of their commits (never with the handle's own);
// -1 where it cannot be read.
int64_t OthersCommits(sqlite3* db);

}  // namespace db
