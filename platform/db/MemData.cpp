/*
 * Fills an in-memory dataset from a copy source, from a provider's dataset or from its own field
 * definitions, in that order of precedence. The choice is made on every open, and both kinds of
 * source go through Load.
 */
#include "platform/db/MemData.h"

#include "platform/rtl/SysUtils.h"

namespace db {

void TClientDataSet::InternalOpen() {
    if (copySource_) {
        Load(*copySource_);
        return;
    }
    if (provider_) {
        if (!provider_->DataSet()) Error("Provider has no dataset");
        Load(*provider_->DataSet());
        return;
    }
    if (FieldCount() == 0) Error("Cannot create a dataset without fields");
    for (const auto& f : Fields())
        if (!f->Calculated()) BindColumn(f->FieldName(), f->DataType(), f->Size());
    FinishFieldLayout();
}

void TClientDataSet::Load(TDataSet& source) {
    // True when this call opens the source, which is then closed at the end; a source already open
    // gets its position back instead.
    const bool opened = !source.Active();
    if (opened) source.Open();
    std::vector<TField*> columns;
    for (const auto& f : source.Fields()) {
        TField& mine = BindColumn(f->FieldName(), f->DataType(), f->Size());
        if (mine.DisplayLabel() == mine.FieldName()) mine.SetDisplayLabel(f->DisplayLabel());
        if (mine.DisplayFormat().empty()) mine.SetDisplayFormat(f->DisplayFormat());
        columns.push_back(&mine);
    }
    FinishFieldLayout();
    source.DisableControls();
    TBookmark keep = source.GetBookmark();
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            TRecord& r = AppendRow();
            // columns follows the source's field order, while Index gives the place in this
            // dataset, which may differ.
            for (size_t i = 0; i < columns.size(); ++i) r.Set(columns[i]->Index(), source.Fields()[static_cast<int>(i)].Value());
        }
        if (!opened && source.BookmarkValid(keep)) source.GotoBookmark(keep);
    } catch (...) {
        source.EnableControls();
        throw;
    }
    source.EnableControls();
    if (opened) source.Close();
}

void TClientDataSet::EmptyDataSet() {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
    Cancel();
    ClearRows();
    Notify(deDataSetChange);
}

void TClientDataSet::CopyFrom(TDataSet& source) {
    Close();
    // The old fields go first so that the source alone decides the new layout.
    RemoveAllFields();
    copySource_ = &source;
    try {
        Open();
    } catch (...) {
        copySource_ = nullptr;
        throw;
    }
    // Cleared on success and failure alike, or a later Open would read this source again.
    copySource_ = nullptr;
}

}  // namespace db
