#pragma once
// A dataset of the data layer as the rows of a report: the report walks the
// dataset itself (First/Next), so the screen's current record moves as it
// would under the original report kit's pipeline.
#include "platform/db/DataSet.h"
#include "platform/print/Pipeline.h"

namespace print {

class TDBPipeline : public TDataPipeline {
public:
    explicit TDBPipeline(db::TDataSet& dataSet) : dataSet_(dataSet) {}
    void First() override { dataSet_.First(); }
    void Next() override { dataSet_.Next(); }
    bool Eof() const override { return dataSet_.Eof(); }
    int RecordCount() const override { return dataSet_.RecordCount(); }
    // Raises the data layer's error for an unknown field.
    rtl::Variant FieldValue(const std::string& name) const override { return dataSet_.FieldByName(name).Value(); }
    std::vector<std::string> FieldNames() const override;
    std::string DisplayLabel(const std::string& name) const override;

private:
    db::TDataSet& dataSet_;
};

}  // namespace print
