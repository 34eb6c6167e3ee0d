/*
 * Keeps report rows in memory and answers for the one under the cursor. AddRow holds each row to
 * the length of the field list, which lets FieldValue use a field's position as the index into the
 * row without a further check.
 */
#include "platform/print/Pipeline.h"

#include "platform/print/Page.h"
#include "platform/rtl/Strings.h"

namespace print {

TMemoryPipeline::TMemoryPipeline(std::vector<std::string> fields) : fields_(std::move(fields)) {}

void TMemoryPipeline::AddRow(std::vector<rtl::Variant> values) {
    if (values.size() != fields_.size())
        throw EPrintError("Linha com " + std::to_string(values.size()) + " valores para " +
                          std::to_string(fields_.size()) + " campos");
    rows_.push_back(std::move(values));
}

void TMemoryPipeline::SetDisplayLabel(const std::string& field, const std::string& label) {
    labels_[field] = label;
}

rtl::Variant TMemoryPipeline::FieldValue(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (rtl::SameText(fields_[i], name)) {
            // Past the last row a known field gives Null, while an unknown name raises even then.
            if (row_ >= rows_.size()) return rtl::Variant::Null();
            return rows_[row_][i];
        }
    }
    throw EPrintError("Campo não encontrado: " + name);
}

std::string TMemoryPipeline::DisplayLabel(const std::string& name) const {
    auto it = labels_.find(name);
    return it == labels_.end() ? name : it->second;
}

}  // namespace print
