#pragma once
// The second-generation connection and query (FireDAC terms) on the same
// engine and dataset machinery as TDatabase/TQuery.
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace db {

// Own connections read the parameters "Database" (the database file),
// "User_Name" and "Password"; "DEFAULT COMPANY" is left for AfterConnect.
// Two components on the same database hold two connections to it.
class TFDConnection : public TCustomConnection {
public:
    TFDConnection() = default;
    ~TFDConnection() override;
    rtl::TStringList& Params() { return params_; }
    const rtl::TStringList& Params() const { return params_; }
    std::string Database() const { return params_.Values("Database"); }
    void SetDatabase(const std::string& v) { params_.SetValue("Database", v); }
    std::string UserName() const { return params_.Values("User_Name"); }
    void SetUserName(const std::string& v) { params_.SetValue("User_Name", v); }
    void SetPassword(const std::string& v) { params_.SetValue("Password", v); }
    std::string DriverName() const { return driverName_; }
    void SetDriverName(std::string v) { driverName_ = std::move(v); }
    const std::string& ConnectionName() const { return connectionName_; }
    void SetConnectionName(std::string v) { connectionName_ = std::move(v); }
    bool LoginPrompt() const { return false; }

protected:
    std::unique_ptr<Connection> OpenOwnConnection() override;

private:
    rtl::TStringList params_;
    std::string driverName_ = "Ora";
    std::string connectionName_;
};

struct TFDUpdateOptions {
    std::string UpdateTableName;      // empty: the single table of the text
    std::string KeyFields;            // "A;B": marks those fields pfInKey on open
    TUpdateMode UpdateMode = upWhereKeyOnly;
    bool UpdateChangedFields = true;  // SET only the fields that changed
    bool EnableInsert = true, EnableUpdate = true, EnableDelete = true;
    bool ReadOnly = false;
};

class TFDQuery : public TCustomQuery {
public:
    explicit TFDQuery(std::string name = {});
    TFDConnection* FDConnection() const { return connection_; }
    void SetConnection(TFDConnection* c) { connection_ = c; }
    TCustomConnection& Connection() const override;
    TFDUpdateOptions& UpdateOptions() { return updateOptions_; }
    // Applies the cached changes, counting the rows that fail (each failing
    // row is undone alone and keeps its change and its error). With
    // maxErrors >= 0 and more failures than that, everything is rolled back.
    // Without an open transaction the apply runs in one of its own. The cache,
    // written rows included, stays until CommitUpdates.
    int ApplyUpdates(int maxErrors = -1);
    // Live unless its update options say read-only.
    bool CanModify() const override { return TDataSet::CanModify() && !updateOptions_.ReadOnly; }

protected:
    void InternalOpen() override;
    bool GeneratesWrites() const override { return !UpdateObject(); }
    void CheckCanApply(TUpdateKind kind) const override;

private:
    TFDConnection* connection_ = nullptr;
    TFDUpdateOptions updateOptions_;
};

}  // namespace db
