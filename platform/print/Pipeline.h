#pragma once
// The rows a report walks: field values by name, First/Next/Eof and a record
// count. Datasets of the data layer reach the reports through an adapter of
// this interface; TMemoryPipeline holds rows built in code.
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

namespace print {

class TDataPipeline {
public:
    virtual ~TDataPipeline() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    // Raises EPrintError naming the field when the pipeline has no such field.
    virtual rtl::Variant FieldValue(const std::string& name) const = 0;
    virtual std::vector<std::string> FieldNames() const = 0;
    // The caption a column of this field shows (the field name by default).
    virtual std::string DisplayLabel(const std::string& name) const { return name; }
};

class TMemoryPipeline : public TDataPipeline {
public:
    explicit TMemoryPipeline(std::vector<std::string> fields);
    // Values in the order of the fields; raises EPrintError on a wrong count.
    void AddRow(std::vector<rtl::Variant> values);
    void SetDisplayLabel(const std::string& field, const std::string& label);

    void First() override { row_ = 0; }
    void Next() override {
        if (row_ < rows_.size()) ++row_;
    }
    bool Eof() const override { return row_ >= rows_.size(); }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    rtl::Variant FieldValue(const std::string& name) const override;
    std::vector<std::string> FieldNames() const override { return fields_; }
    std::string DisplayLabel(const std::string& name) const override;

private:
    std::vector<std::string> fields_;
    std::map<std::string, std::string> labels_;
    std::vector<std::vector<rtl::Variant>> rows_;
    size_t row_ = 0;
};

}  // namespace print
