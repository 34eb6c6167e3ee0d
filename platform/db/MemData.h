#pragma once
// Datasets held only in memory, with fields defined in code, for the
// dialogs that keep rows of their own.
#include <string>

#include "platform/db/DataSet.h"

namespace db {

// Feeds a client dataset from another dataset (a query, usually).
class TDataSetProvider {
public:
    explicit TDataSetProvider(TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* d) { dataSet_ = d; }

private:
    TDataSet* dataSet_;
};

// Either fields defined with AddField and CreateDataSet (or Open), or a
// provider whose dataset is read on every Open: the rows are copied into
// memory, and the provider's dataset is closed again when Open opened it.
// Rows written with Insert/Append/Post stay in memory.
class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(std::string name = {}) : TDataSet(std::move(name)) {}
    void CreateDataSet() { Open(); }
    TDataSetProvider* Provider() const { return provider_; }
    void SetProvider(TDataSetProvider* p) { provider_ = p; }
    // Removes every row, the dataset stays open.
    void EmptyDataSet();
    // Copies the fields and rows of another dataset (reopens this one).
    void CopyFrom(TDataSet& source);

protected:
    void InternalOpen() override;

private:
    void Load(TDataSet& source);
    TDataSetProvider* provider_ = nullptr;
    TDataSet* copySource_ = nullptr;
};

// The memory table of the grid suite: same behaviour.
class TMemTable : public TClientDataSet {
public:
    explicit TMemTable(std::string name = {}) : TClientDataSet(std::move(name)) {}
};

}  // namespace db
