#include "platform/db/MemData.h"

#include "platform/rtl/SysUtils.h"

namespace db {

void TClientDataSet::InternalOpen() {
    if (FieldCount() == 0) Error("Cannot create a dataset without fields");
    for (const auto& f : Fields())
        if (!f->Calculated()) BindColumn(f->FieldName(), f->DataType(), f->Size());
    FinishFieldLayout();
}

void TClientDataSet::EmptyDataSet() {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
    Cancel();
    ClearRows();
    Notify(deDataSetChange);
}

void TClientDataSet::CopyFrom(TDataSet& source) {
    Close();
    RemoveAllFields();
    for (const auto& f : source.Fields()) {
        TField& mine = AddField(f->FieldName(), f->DataType(), f->Size(), f->FieldKind());
        mine.SetDisplayLabel(f->DisplayLabel());
        mine.SetDisplayFormat(f->DisplayFormat());
    }
    Open();
    DisableControls();
    TBookmark keep = source.GetBookmark();
    source.First();
    while (!source.Eof()) {
        TRecord& r = AppendRow();
        for (int i = 0; i < source.FieldCount(); ++i) r.values[i] = source.Fields()[i].Value();
        source.Next();
    }
    if (source.BookmarkValid(keep)) source.GotoBookmark(keep);
    First();
    EnableControls();
}

}  // namespace db
