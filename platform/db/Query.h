#pragma once
// Queries over the engine: SQL text as lines, typed parameters that survive
// a change of the text, master-detail, live and cached writes through
// generated statements or an update object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"
#include "platform/rtl/StringList.h"

namespace db {

class Statement;

// Lines of an SQL text; every change is reported to the owner (a query closes
// and re-reads its parameters).
class TSQLStrings {
public:
    explicit TSQLStrings(std::function<void()> onChange = {}) : onChange_(std::move(onChange)) {}
    int Count() const { return lines_.Count(); }
    const std::string& operator[](int index) const { return lines_[index]; }
    const std::string& Strings(int index) const { return lines_[index]; }
    void SetStrings(int index, const std::string& line);
    int Add(const std::string& line);
    void Insert(int index, const std::string& line);
    void Delete(int index);
    void Clear();
    int IndexOf(const std::string& line) const { return lines_.IndexOf(line); }
    std::string Text() const { return lines_.Text(); }
    void SetText(const std::string& text);
    void Assign(const rtl::TStringList& lines);
    const rtl::TStringList& List() const { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_.Lines(); }
    // Several changes, one notification.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

private:
    void Changed();
    rtl::TStringList lines_;
    std::function<void()> onChange_;
    int updating_ = 0;
    bool dirty_ = false;
};

// Insert, modify and delete statements of a cached query. Parameters named
// like a field take its new value; "OLD_" + field name its old value.
class TUpdateSQL {
public:
    explicit TUpdateSQL(std::string name = {}) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    rtl::TStringList& InsertSQL() { return insertSQL_; }
    rtl::TStringList& ModifySQL() { return modifySQL_; }
    rtl::TStringList& DeleteSQL() { return deleteSQL_; }
    rtl::TStringList& SQL(TUpdateKind kind);

private:
    std::string name_;
    rtl::TStringList insertSQL_, modifySQL_, deleteSQL_;
};

enum class TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
using enum TUpdateMode;

// What TQuery and TFDQuery share.
class TCustomQuery : public TDataSet, private PendingRead {
public:
    explicit TCustomQuery(std::string name = {});
    ~TCustomQuery() override;

    TSQLStrings& SQL() { return sql_; }
    const TSQLStrings& SQL() const { return sql_; }
    TParams& Params() { return params_; }
    TParam& ParamByName(const std::string& name) { return params_.ParamByName(name); }
    int ParamCount() const { return params_.Count(); }

    // Runs a statement that returns no rows; RowsAffected tells how many changed.
    void ExecSQL();
    int64_t RowsAffected() const { return rowsAffected_; }
    void Prepare();
    void UnPrepare();
    bool Prepared() const { return statement_ != nullptr; }

    // Master-detail: parameters not bound by the program take the master's
    // fields of the same name; the detail reopens when the master scrolls.
    TDataSource* DataSource() const { return masterLink_.DataSource(); }
    void SetDataSource(TDataSource* source) { masterLink_.SetDataSource(source); }

    // Insert/update/delete generation for live and cached writes.
    TUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(TUpdateMode m) { updateMode_ = m; }
    // Table the generated statements write; by default the single table
    // after FROM of the query text.
    std::string UpdateTableName() const;
    void SetUpdateTableName(std::string v) { updateTableName_ = std::move(v); }
    TUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TUpdateSQL* u) { updateObject_ = u; }
    // A query is read-only unless it asks for a live result (writes through
    // generated statements on its single table) or has an update object.
    bool RequestLive() const { return requestLive_; }
    void SetRequestLive(bool v);
    bool CanModify() const override;
    // Reads one row at a time while the program moves forward, instead of
    // every row at Open: for long runs over many rows. Read-only.
    bool UniDirectional() const { return IsUniDirectional(); }
    void SetUniDirectional(bool v) { SetUniDirectionalMode(v); }
    // Reads every row at Open, as the platform's fetch-all mode does: for a
    // query whose text computes every row before its first anyway, where a
    // read left pending would only add its count and a read at the next write.
    bool FetchAllAtOpen() const { return fetchAll_; }
    void SetFetchAllAtOpen(bool v) { fetchAll_ = v; }
    // A column whose value on every row is the number of rows the text
    // gives (a count the text computes anyway, joined to each row): the rows
    // not yet read are counted from it, without a count statement of their own.
    const std::string& RowCountField() const { return rowCountField_; }
    void SetRowCountField(std::string name) { rowCountField_ = std::move(name); }

    // The statement and values the current record would be written with.
    struct Command {
        std::string sql;
        std::vector<std::string> names;
        std::vector<rtl::Variant> values;
    };
    Command UpdateCommand(TUpdateKind kind) const;

    // The connection the query runs on; raises when there is none.
    virtual TCustomConnection& Connection() const = 0;
    void ConnectionClosing() override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost(TRecord& record, TUpdateKind kind) override;
    void InternalDelete(TRecord& record) override;
    void InternalRefresh() override;
    bool FetchNextRow(TRecord& record) override;
    bool FetchRows(int count) override;
    int UnreadRows() const override;
    // Refuses kinds of writes the query does not allow (raises).
    virtual void CheckCanApply(TUpdateKind kind) const;
    // Applies the pending records in the order they changed. Each record runs
    // inside a savepoint; everything inside a savepoint of the whole apply,
    // or a transaction of its own when none is open. stopOnError: the first
    // failure rolls all back and raises; otherwise failures are counted.
    int ApplyPending(bool stopOnError, int maxErrors);
    // Generated UPDATEs set only the fields whose value changed.
    bool changedOnly_ = true;
    // Writes through generated statements are possible: the engine's row id
    // of each record is then read with it, to find the record again.
    virtual bool GeneratesWrites() const;

public:
    // Messages of the records that failed in the last apply.
    std::vector<std::string> UpdateErrors();

private:
    void SQLChanged();
    void Attach(TCustomConnection& c);
    void Detach();
    // The prepared statement, or a new one held in own.
    Statement& StatementFor(std::unique_ptr<Statement>& own);
    void BindParams(Statement& st);
    Command BuildCommand(const TRecord& record, TUpdateKind kind) const;
    void RunCommand(TRecord& record, TUpdateKind kind);
    void RunLive(TRecord& record, TUpdateKind kind);  // a post or delete without cache
    void MasterChanged();
    // The text that runs: the SQL, with the row id read too when writes are
    // generated and the text is a plain select of one table.
    const std::string& RunText();
    std::unique_ptr<Statement> PrepareRunText(db::Connection& engine);

    class MasterLink : public TDataLink {
    public:
        explicit MasterLink(TCustomQuery& owner) : owner_(owner) {}
        void DataEvent(TDataEvent event, TField* field) override;

    private:
        TCustomQuery& owner_;
    };

    TSQLStrings sql_;
    TParams params_;
    // Parameter names of the text last run, so that reopening reads it once.
    std::string paramText_;
    std::vector<std::string> paramNames_;
    bool paramTextRead_ = false;
    std::unique_ptr<Statement> statement_;
    TCustomConnection* attachedTo_ = nullptr;
    int64_t rowsAffected_ = 0;
    MasterLink masterLink_{*this};
    TUpdateMode updateMode_ = upWhereAll;
    // Commits of other connections when the rows were read (PRAGMA data_version).
    int64_t readVersion_ = -1;
    std::string updateTableName_;
    TUpdateSQL* updateObject_ = nullptr;
    bool requestLive_ = false;
    // The text last run and its form with the row id (empty: read without).
    std::string runSource_, runRowIdSource_, runWithRowId_;
    bool runRead_ = false;
    bool rowIdRefused_ = false;  // the engine cannot read a row id there (a view)
    // The statement still stepping (a unidirectional query's, or one with
    // rows left to read), where its columns go, and the rows read and counted.
    static constexpr int kFirstRows = 100;
    bool fetchAll_ = false;
    std::string rowCountField_;
    void ReadRest() override;
    bool ReadCursor(int count);  // false once the statement is done
    int64_t CountRows();         // -1: the database cannot count the text
    void EndCursor();
    std::unique_ptr<Statement> cursorOwn_;
    Statement* cursor_ = nullptr;
    db::Connection* cursorOn_ = nullptr;  // where the read is pending
    std::vector<int> cursorSlots_;
    std::vector<ColumnValue> cursorRead_;
    bool cursorRowId_ = false;
    int64_t rowsRead_ = 0;
    int64_t snapshotStamp_ = -1;  // the commits the snapshot of the rows left holds
    mutable int64_t rowsCounted_ = -1;
    // Table of the generated statements, read once per text.
    mutable std::string tableSource_, tableName_;
    mutable bool tableRead_ = false;
};

// The first-generation query, on the TDatabase named by DatabaseName.
class TQuery : public TCustomQuery {
public:
    explicit TQuery(std::string name = {}) : TCustomQuery(std::move(name)) {}
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(std::string v);
    TDatabase* Database() const { return TDatabase::Find(databaseName_); }
    TCustomConnection& Connection() const override;
    // Writes every cached change in one transaction (a savepoint inside the
    // caller's); the first failure rolls all back, keeps the cache and the
    // values as they are, and raises. The cache stays until CommitUpdates.
    void ApplyUpdates();

private:
    std::string databaseName_;
};

// A table read whole: "SELECT * FROM " TableName, in the order of the index
// named IndexName (the table's index of that name, or else its column of
// that name). Live unless ReadOnly; Filter and IndexFieldNames as any dataset.
class TTable : public TQuery {
public:
    explicit TTable(std::string name = {});
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string v);
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(std::string v);
    bool CanModify() const override { return TDataSet::CanModify(); }

protected:
    void InternalOpen() override;
    bool GeneratesWrites() const override { return true; }

private:
    std::string tableName_, indexName_;
};

// A stored procedure of the database named by DatabaseName, called with its
// parameters in the order they were created; output parameters take the
// procedure's values after ExecProc.
class TStoredProc {
public:
    explicit TStoredProc(std::string name = {});
    const std::string& Name() const { return name_; }
    void SetDatabaseName(std::string v) { query_.SetDatabaseName(std::move(v)); }
    const std::string& StoredProcName() const { return procName_; }
    // A qualified name: letters, digits, "_", "$", "#" and dots only.
    void SetStoredProcName(std::string v);
    TParams& Params() { return params_; }
    TParam& ParamByName(const std::string& name) { return params_.ParamByName(name); }
    void ExecProc();

private:
    std::string name_, procName_;
    TParams params_;
    TQuery query_;
};

}  // namespace db
