#include "platform/db/Database.h"

#include <algorithm>
#include <atomic>

#include <sqlite3.h>

#include "platform/db/DataSet.h"
#include "platform/db/Names.h"
#include "platform/db/WritesEnded.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// The module's session: every TDatabase by name. One per module, as each
// plug-in carries its own copy of this layer.
std::vector<TDatabase*>& SessionDatabases() {
    static std::vector<TDatabase*> list;
    return list;
}

// Every connection component alive in the module, while there is one. A bare
// pointer has no destructor: a data module the application object holds goes
// after the module's other statics, and the list must still be there for it.
std::vector<TCustomConnection*>* liveConnections = nullptr;

void (*onWritesEnded)() = nullptr;

void WritesMayHaveEnded() {
    if (onWritesEnded && !AnyConnectionWriting()) onWritesEnded();
}

}  // namespace

void SetOnWritesEnded(void (*hook)()) { onWritesEnded = hook; }

TCustomConnection::TCustomConnection() {
    if (!liveConnections) liveConnections = new std::vector<TCustomConnection*>;
    liveConnections->push_back(this);
}

bool AnyConnectionWriting() {
    if (!liveConnections) return false;
    for (const TCustomConnection* c : *liveConnections)
        if (sqlite3* h = c->Handle(); h && sqlite3_txn_state(h, nullptr) == SQLITE_TXN_WRITE) return true;
    return false;
}

TCustomConnection::~TCustomConnection() {
    auto& live = *liveConnections;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (live.empty()) {
        delete liveConnections;
        liveConnections = nullptr;
    }
    // Datasets must not keep a pointer to a component that is gone.
    std::vector<TDataSet*> copy = dataSets_;
    for (TDataSet* ds : copy) ds->ConnectionClosing();
    dataSets_.clear();
}

void TCustomConnection::Open() {
    if (conn_) return;
    conn_ = OpenOwnConnection();
    adopted_ = false;
    if (!AfterConnect) return;
    try {
        AfterConnect(*this);
    } catch (...) {
        // A failing after-connect step leaves no usable connection behind.
        conn_.reset();
        throw;
    }
}

void TCustomConnection::Close() {
    if (!conn_) return;
    if (BeforeDisconnect) BeforeDisconnect(*this);
    std::vector<TDataSet*> copy = dataSets_;
    for (TDataSet* ds : copy) ds->ConnectionClosing();
    dataSets_.clear();
    if (!adopted_ && conn_->InTransaction()) conn_->Rollback();
    conn_.reset();
    adopted_ = false;
}

void TCustomConnection::AdoptHandle(sqlite3* handle) {
    if (!handle) throw rtl::EDatabaseError("Cannot adopt an empty database handle");
    Close();
    conn_ = Connection::Adopt(handle);
    adopted_ = true;
}

void TCustomConnection::DropHandle() {
    if (!adopted_) return;
    Close();
}

sqlite3* TCustomConnection::Handle() const { return conn_ ? conn_->Handle() : nullptr; }

Connection& TCustomConnection::Engine() const {
    if (!conn_) throw rtl::EDatabaseError((name_.empty() ? std::string("Database") : name_) + ": not connected");
    return *conn_;
}

void TCustomConnection::StartTransaction() { Engine().StartTransaction(); }
void TCustomConnection::Commit() {
    Engine().Commit();
    WritesMayHaveEnded();
}
void TCustomConnection::Rollback() {
    Engine().Rollback();
    WritesMayHaveEnded();
}
bool TCustomConnection::InTransaction() const { return conn_ && conn_->InTransaction(); }

int64_t OthersCommits(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int64_t version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

TCustomConnection::ChangeStamp TCustomConnection::Changes() const {
    // unique stamps for what cannot be told, kept apart from any counter read
    static std::atomic<int64_t> unknown{0};
    const auto unique = [] { return ChangeStamp{-1, --unknown}; };
    sqlite3* db = Engine().Handle();
    // a read snapshot (an open transaction, a pending read) would show an old version
    if (sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE) return unique();
    const int64_t version = OthersCommits(db);
    if (version < 0) return unique();
    return {version, static_cast<int64_t>(sqlite3_total_changes64(db))};
}

int64_t TCustomConnection::ExecSQL(const std::string& sql, const std::vector<rtl::Variant>& params) {
    return Engine().Execute(sql, params);
}

void TCustomConnection::AttachDataSet(TDataSet* ds) {
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end()) dataSets_.push_back(ds);
}

void TCustomConnection::DetachDataSet(TDataSet* ds) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

TDatabase::TDatabase() = default;

TDatabase::~TDatabase() {
    auto& list = SessionDatabases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TDatabase::SetDatabaseName(const std::string& name) {
    if (SameName(name, databaseName_)) {
        databaseName_ = name;
        return;
    }
    if (Connected()) throw rtl::EDatabaseError("Cannot change the name of a connected database");
    if (!name.empty() && Find(name))
        throw rtl::EDatabaseError("Duplicate database name '" + name + "'");
    auto& list = SessionDatabases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    databaseName_ = name;
    if (!name.empty()) list.push_back(this);
}

TDatabase* TDatabase::Find(const std::string& databaseName) {
    for (TDatabase* d : SessionDatabases())
        if (SameName(d->databaseName_, databaseName)) return d;
    return nullptr;
}

std::unique_ptr<Connection> TDatabase::OpenOwnConnection() {
    std::string path = params_.Values("SERVER NAME");
    if (path.empty()) throw rtl::EDatabaseError("Database '" + databaseName_ + "': no SERVER NAME parameter");
    OpenOptions options;
    options.create = false;  // a mistyped path must not become a new, empty database
    std::string user = params_.Values("USER NAME");
    if (!user.empty()) options.user = rtl::UpperCase(user);
    // the password as typed, checked by the engine and then forgotten
    options.password = params_.Values("PASSWORD");
    return Connection::Open(path, options);
}

namespace {

void RunSavepointCommand(Connection& engine, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(engine.Handle(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw rtl::EDatabaseError(msg);
    }
}

}  // namespace

TSavepoint::TSavepoint(TCustomConnection& connection) : engine_(connection.Engine()) {
    own_ = !engine_.InTransaction();
    if (own_) engine_.StartTransaction();
    else RunSavepointCommand(engine_, "SAVEPOINT korva_unidade");
}

void TSavepoint::Release() {
    if (done_) return;
    if (own_) engine_.Commit();
    else RunSavepointCommand(engine_, "RELEASE korva_unidade");
    done_ = true;
    if (own_) WritesMayHaveEnded();
}

TSavepoint::~TSavepoint() {
    if (done_) return;
    try {
        if (own_) engine_.Rollback();
        else RunSavepointCommand(engine_, "ROLLBACK TO korva_unidade; RELEASE korva_unidade");
    } catch (...) {
        // Undoing runs while an error leaves; that error is the one to report.
    }
}

void InWriteTransaction(TCustomConnection& database, const std::function<void()>& work,
                        const std::function<void()>& undo) {
    try {
        TSavepoint unit(database);
        work();
        unit.Release();
    } catch (...) {
        if (undo) undo();
        throw;
    }
}

}  // namespace db
