/*
 * Gives a report the column names and labels of its dataset, in field order.
 */
#include "platform/print/DBPipeline.h"

namespace print {

std::vector<std::string> TDBPipeline::FieldNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < dataSet_.FieldCount(); ++i) names.push_back(dataSet_.Fields()[i].FieldName());
    return names;
}

// An unknown field yields the name itself, where FieldValue raises an error.
std::string TDBPipeline::DisplayLabel(const std::string& name) const {
    const db::TField* f = dataSet_.FindField(name);
    return f ? f->DisplayLabel() : name;
}

}  // namespace print
