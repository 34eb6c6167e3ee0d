#pragma once
// Datasets held only in memory, with fields defined in code, for the
// dialogs that keep rows of their own.
#include <string>

#include "platform/db/DataSet.h"

namespace db {

// Define fields with AddField, then CreateDataSet (or Open); rows written
// with Insert/Append/Post stay in memory.
class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(std::string name = {}) : TDataSet(std::move(name)) {}
    void CreateDataSet() { Open(); }
    // Removes every row, the dataset stays open.
    void EmptyDataSet();
    // Copies the fields and rows of another open dataset.
    void CopyFrom(TDataSet& source);

protected:
    void InternalOpen() override;
};

// The memory table of the grid suite: same behaviour.
class TMemTable : public TClientDataSet {
public:
    explicit TMemTable(std::string name = {}) : TClientDataSet(std::move(name)) {}
};

}  // namespace db
