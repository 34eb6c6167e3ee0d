/*
 * Opens database connections from named parameters and fits the shared query machinery with a set
 * of update options. The options act at different moments: key fields are marked on open,
 * permissions are tested before a record is written, and the remaining settings are copied over
 * when ApplyUpdates starts.
 */
#include "platform/db/FireDAC.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

TFDConnection::~TFDConnection() = default;

std::unique_ptr<Connection> TFDConnection::OpenOwnConnection() {
    std::string path = params_.Values("Database");
    if (path.empty()) throw rtl::EDatabaseError("FireDAC connection: no Database parameter");
    OpenOptions options;
    options.create = false;  // a mistyped path must not become a new, empty database
    std::string user = params_.Values("User_Name");
    if (!user.empty()) options.user = rtl::UpperCase(user);
    return Connection::Open(path, options);
}

TFDQuery::TFDQuery(std::string name) : TCustomQuery(std::move(name)) { SetUpdateMode(upWhereKeyOnly); }

TCustomConnection& TFDQuery::Connection() const {
    if (!connection_) Error("No connection assigned");
    return *connection_;
}

void TFDQuery::InternalOpen() {
    // The base open has to come first: it binds the result's columns, which FieldByName looks up
    // below.
    TCustomQuery::InternalOpen();
    std::string keys = updateOptions_.KeyFields;
    std::string cur;
    auto mark = [&](const std::string& name) {
        std::string n = rtl::Trim(name);
        if (n.empty()) return;
        TField& f = FieldByName(n);
        f.SetProviderFlags(f.ProviderFlags() | pfInKey | pfInWhere);
    };
    for (char c : keys) {
        if (c == ';' || c == ',') {
            mark(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last name has no separator after it: in "A;B" the loop marks A and leaves B for this
    // call.
    mark(cur);
    if (updateOptions_.ReadOnly) SetReadOnly(true);
}

// RunCommand calls this before building any SQL. Under cached updates ApplyPending catches the
// refusal, so it counts as that row's error.
void TFDQuery::CheckCanApply(TUpdateKind kind) const {
    if (updateOptions_.ReadOnly) Error("Cannot modify a read-only dataset");
    if (kind == ukInsert && !updateOptions_.EnableInsert) Error("Inserting is not allowed");
    if (kind == ukModify && !updateOptions_.EnableUpdate) Error("Updating is not allowed");
    if (kind == ukDelete && !updateOptions_.EnableDelete) Error("Deleting is not allowed");
}

int TFDQuery::ApplyUpdates(int maxErrors) {
    SetUpdateMode(updateOptions_.UpdateMode);
    if (!updateOptions_.UpdateTableName.empty()) SetUpdateTableName(updateOptions_.UpdateTableName);
    changedOnly_ = updateOptions_.UpdateChangedFields;
    return ApplyPending(false, maxErrors);
}

}  // namespace db
