/*
 * Implements the database grids: a column grid over a dataset, the grid suite's table and banded
 * views with master-detail levels, and a simple record grid. Rows are identified by zero-based
 * dataset row numbers or bookmarks, and columns find their fields by name, so little data is
 * copied here. Typed text is held in one editor buffer shared by the whole grid; CommitEditor
 * validates it and stores it in the field. Dataset events empty that buffer, so code that moves
 * the row or the column commits first. Groups and summaries are worked out afresh from the shown
 * rows on each request.
 */
#include "platform/ui/DBGrids.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

// ---- columns ----

db::TField* TColumn::Field() const {
    // Looked up by name on each call, so a column keeps working when the dataset is closed,
    // reopened or replaced. The result is null without a grid, with a closed dataset or for an
    // unknown name; callers have to check it.
    db::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

std::string TColumn::Title() const {
    // The column's own caption wins, then the field's label; the bare field name is left for a
    // closed dataset or an unknown field.
    if (!TitleCaption.empty()) return TitleCaption;
    db::TField* f = Field();
    return f ? f->DisplayLabel() : FieldName;
}

// ---- bookmarks ----

db::TBookmark TBookmarkList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

int TBookmarkList::IndexOf(db::TBookmark bookmark) const {
    // A linear search by bookmark value; -1 means the row is not selected.
    auto it = std::find(items_.begin(), items_.end(), bookmark);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

bool TBookmarkList::CurrentRowSelected() const {
    db::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    // An empty dataset has no current row to take a bookmark from, so it is ruled out before
    // GetBookmark.
    if (!ds || !ds->Active() || ds->IsEmpty()) return false;
    return IndexOf(ds->GetBookmark()) >= 0;
}

void TBookmarkList::SetCurrentRowSelected(bool v) {
    db::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    db::TBookmark b = ds->GetBookmark();
    int i = IndexOf(b);
    // Selecting a selected row or clearing an unselected one changes nothing, which keeps each
    // bookmark in the list at most once and in the order of selection.
    if (v && i < 0) items_.push_back(b);
    else if (!v && i >= 0) items_.erase(items_.begin() + i);
}

// Drops the bookmarks whose rows are gone, or the whole list when the dataset is closed. True
// tells the caller that the selection shrank.
bool TBookmarkList::Refresh() {
    db::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    size_t before = items_.size();
    if (!ds || !ds->Active()) items_.clear();
    else
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [ds](db::TBookmark b) { return !ds->BookmarkValid(b); }),
                     items_.end());
    return items_.size() != before;
}

// ---- grid ----

TCustomDBGrid::TCustomDBGrid() {
    SetTabStop(true);
    SetColor(clWindow);
    // The link uses this pointer without a check, so it has to be set before a data source is
    // attached and events start to arrive.
    link_.grid = this;
    rows_.grid_ = this;
}

TCustomDBGrid::~TCustomDBGrid() = default;

void TCustomDBGrid::SetDataSource(db::TDataSource* source) {
    link_.SetDataSource(source);
    // Bookmarks belong to the dataset they came from and mean nothing in another one. Generated
    // columns go too and are rebuilt from the new fields, while columns added by hand stay and
    // find their fields again by name.
    rows_.Clear();
    if (autoColumns_) ClearColumns();
}

// Keeps the grid in step with the dataset. Before a post the typed text is written to its field;
// after a scroll or a change of the record or dataset the editor is closed and its text dropped,
// because it belonged to the earlier state of the row. Code that moves the row must therefore call
// CommitEditor first, or the typing is lost.
void TCustomDBGrid::Link::DataEvent(db::TDataEvent event, db::TField*) {
    switch (event) {
        case db::deUpdateRecord: grid->CommitEditor(); break;
        case db::deDataSetChange:
            // A closed dataset may come back with other fields, so generated columns are thrown
            // away here and made again by EnsureColumns when next asked for.
            if (grid->autoColumns_ && !Active()) grid->ClearColumns();
            grid->rows_.Refresh();
            [[fallthrough]];
        case db::deDataSetScroll:
        case db::deRecordChange:
            grid->editorMode_ = false;
            grid->editorText_.clear();
            break;
        default: break;
    }
}

// A column needs its grid to find the field and its index to match its place in the list. This has
// to run after columns are added, whether by AddColumn or EnsureColumns.
void TCustomDBGrid::Renumber() {
    for (size_t i = 0; i < columns_.size(); ++i) {
        columns_[i]->grid_ = this;
        columns_[i]->index_ = static_cast<int>(i);
    }
}

TColumn& TCustomDBGrid::AddColumn(const std::string& fieldName, const std::string& title, int width) {
    // The first column added by hand replaces the generated set instead of joining it. The
    // returned reference stays good while further columns are added, since each column is
    // allocated on its own; it ends with ClearColumns.
    if (autoColumns_) ClearColumns();
    auto c = std::make_unique<TColumn>();
    c->FieldName = fieldName;
    c->TitleCaption = title;
    c->Width = width;
    columns_.push_back(std::move(c));
    Renumber();
    return *columns_.back();
}

void TCustomDBGrid::ClearColumns() {
    columns_.clear();
    autoColumns_ = false;
    // The old index could point past the end of the next set of columns.
    selected_ = 0;
}

// Builds the columns on first use, which is why the const readers call it. With a closed dataset
// and no columns of its own the grid has none, so callers must be ready for a ColumnCount of 0.
void TCustomDBGrid::EnsureColumns() const {
    if (!columns_.empty()) return;
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    // Without columns of its own the grid shows every field.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        auto c = std::make_unique<TColumn>();
        c->FieldName = ds->Fields()[i].FieldName();
        columns_.push_back(std::move(c));
    }
    autoColumns_ = true;
    const_cast<TCustomDBGrid*>(this)->Renumber();
}

int TCustomDBGrid::ColumnCount() const {
    EnsureColumns();
    return static_cast<int>(columns_.size());
}

TColumn& TCustomDBGrid::Columns(int index) {
    // Generated columns must exist before the range check, or index 0 would be refused on a grid
    // nobody has asked about yet.
    EnsureColumns();
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return *columns_[static_cast<size_t>(index)];
}

const TColumn& TCustomDBGrid::Columns(int index) const { return const_cast<TCustomDBGrid*>(this)->Columns(index); }

void TCustomDBGrid::SetSelectedIndex(int index) {
    // Out-of-range targets are ignored without an error. The arrow keys rely on this: Left in
    // column 0 asks for -1 and stays put.
    if (index < 0 || index >= ColumnCount() || index == selected_) return;
    // The commit writes to the column in selected_, so it must come before the change. If the
    // value is refused the exception leaves the selection where it was, and neither event fires.
    // OnColExit still sees the old index, OnColEnter the new one.
    CommitEditor();
    if (OnColExit) OnColExit(this);
    selected_ = index;
    if (OnColEnter) OnColEnter(this);
}

db::TField* TCustomDBGrid::SelectedField() const {
    if (selected_ >= ColumnCount()) return nullptr;
    return Columns(selected_).Field();
}

// Turns a place on screen, counted from 1, into a dataset row counted from 0, or -1 when there is
// no such place. With shown rows {4, 7, 9}, place 3 reads element 2 and gives 9.
int TCustomDBGrid::ShownRowAt(int place) const {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || place < 1) return -1;
    // When the rows are shown in dataset order the place maps straight to the row, so one bookmark
    // probe replaces building the whole row list.
    if (ShowsRowsInOrder()) return ds->BookmarkAt(place - 1) != 0 ? place - 1 : -1;
    const std::vector<int> rows = ShownRows();
    return place <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(place - 1)] : -1;
}

int TCustomDBGrid::FooterCount() const {
    db::TDataSet* ds = DataSet();
    if (ds && ds->Active() && ShowsRowsInOrder()) {
        // a footer that sums the rows reads them all: they are counted as read, not by the database
        if (ShowFooter && !FooterSummaryItems.empty()) ds->FetchAll();
        // Has to follow the FetchAll above, so that the count agrees with the rows the footer
        // sums.
        return ds->TotalRecordCount();
    }
    return static_cast<int>(ShownRows().size());
}

// The zero-based rows in display order; here that is the rows the dataset counts, from 0 up.
// TcxGridDBTableView narrows the list to a master row's details, and groups, footer values and row
// choice follow whatever it returns.
std::vector<int> TCustomDBGrid::ShownRows() const {
    std::vector<int> rows;
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return rows;
    for (int r = 0; r < ds->RecordCount(); ++r) rows.push_back(r);
    return rows;
}

std::string TCustomDBGrid::FooterText() const {
    // Defined summary items replace the plain row count. Without them the text is the label,
    // translated when a localizer is present, and the count, as in "Count = 12".
    if (!FooterSummaryItems.empty()) {
        std::string text;
        for (int i = 0; i < static_cast<int>(FooterSummaryItems.size()); ++i) {
            if (i) text += " | ";
            text += FooterSummaryItems[static_cast<size_t>(i)].FieldName + " = " + FooterSummaryText(i);
        }
        return text;
    }
    std::string label = "Count";
    if (TcxLocalizer* loc = TcxLocalizer::Current()) label = loc->Translate("cxSGridCount", label);
    return label + " = " + std::to_string(FooterCount());
}

int TCustomDBGrid::ChooserRowCount() const { return FooterCount(); }

// Takes a place counted from 1. A place of 3 that maps to row 9 sets record number 10, because
// record numbers also start at 1.
void TCustomDBGrid::ChooseRow(int row) {
    db::TDataSet* ds = DataSet();
    const int at = ShownRowAt(row);
    // A non-negative row is returned only for an open dataset, so ds needs no check of its own
    // below.
    if (at < 0) throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + Name());
    // Moving the row empties the editor, so the typed text is written first; a refused value
    // raises and the row does not change.
    CommitEditor();
    ds->SetRecNo(at + 1);
    if (Options & dgMultiSelect) {
        // A plain choice narrows a multiple selection to this one row. ToggleRowSelection is the
        // one that keeps the others.
        rows_.Clear();
        rows_.SetCurrentRowSelected(true);
    }
    Click();
}

void TCustomDBGrid::ToggleRowSelection(int row) {
    db::TDataSet* ds = DataSet();
    const int at = ShownRowAt(row);
    if (at < 0) throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + Name());
    ds->SetRecNo(at + 1);
    // The selection works on the current row, so the dataset has to be moved first. Without
    // dgMultiSelect the call just moves there and clicks.
    if (Options & dgMultiSelect) rows_.SetCurrentRowSelected(!rows_.CurrentRowSelected());
    Click();
}

void TCustomDBGrid::TitleClick(int column) {
    TColumn& c = Columns(column);
    if (OnTitleClick) OnTitleClick(c);
}

void TCustomDBGrid::CellClick(int column) {
    // Leaving the old column commits its editor before the click acts. A check box is then flipped
    // before OnCellClick, so the handler reads the new value.
    SetSelectedIndex(column);
    TColumn& c = Columns(column);
    if (c.Kind == TColumnKind::ckCheck) ToggleCheck(column);
    if (OnCellClick) OnCellClick(c);
}

namespace {

// A cell's text from its value: check columns as "[X]"/"[ ]", look-up
// columns by their item, the column's own number mask, else the field's text.
std::string ColumnValueText(const TColumn& c, const db::TField& f, const rtl::Variant& v, const std::string& fieldText) {
    if (c.Kind == TColumnKind::ckCheck) {
        // A null is unchecked. Boolean fields are read as they are; others are compared with
        // ValueChecked ignoring case, so "y" shows "[X]" when ValueChecked is "Y".
        bool on = !v.IsNullOrEmpty() && (f.DataType() == db::TFieldType::ftBoolean ? v.AsBoolean()
                                                                                  : rtl::SameText(v.AsString(), c.ValueChecked));
        return on ? "[X]" : "[ ]";
    }
    if (c.Kind == TColumnKind::ckLookup) {
        // A null is looked up under the empty key, so an item with that key can give it a caption.
        // A key with no item shows as blank, not as the raw key.
        const std::string key = v.IsNullOrEmpty() ? std::string() : v.AsString();
        for (const auto& [k, text] : c.LookupItems)
            if (k == key) return text;
        return {};
    }
    // Memo columns show the stored value and skip the field's own display text.
    if (c.Kind == TColumnKind::ckMemo) return v.IsNullOrEmpty() ? std::string() : v.AsString();
    if (!c.DisplayFormat.empty() && !v.IsNullOrEmpty()) return rtl::FormatFloat(c.DisplayFormat, v.AsFloat());
    return fieldText;
}

}  // namespace

std::string TCustomDBGrid::CellText(int column) const {
    const TColumn& c = Columns(column);
    db::TField* f = c.Field();
    if (!f) return {};
    // The cell being edited shows what has been typed so far, which the field does not hold yet.
    if (column == selected_ && editorMode_) return editorText_;
    return ColumnValueText(c, *f, f->Value(), f->DisplayText());
}

std::string TCustomDBGrid::CellTextAt(int row, int column) const {
    db::TDataSet* ds = DataSet();
    // Rows count from 0 here and record numbers from 1. The current row goes through CellText so
    // that text still in the editor shows up.
    if (ds && ds->Active() && row == ds->RecNo() - 1) return CellText(column);
    const TColumn& c = Columns(column);
    db::TField* f = c.Field();
    if (!f || !ds || !ds->Active()) return {};
    // read in place, as the current row is: a field's own text function applies too
    std::string text;
    ds->ReadingRow(row, [&] { text = ColumnValueText(c, *f, f->Value(), f->DisplayText()); });
    return text;
}

bool TCustomDBGrid::RowSelected(int row) const {
    db::TDataSet* ds = DataSet();
    return ds && ds->Active() && rows_.IndexOf(ds->BookmarkAt(row)) >= 0;
}

// In the current row a cell counts as selected through row selection, through its column, or
// through the row's bookmark. CellStyleAt applies just the bookmark test to the other rows.
TCellStyle TCustomDBGrid::CellStyle(int column) const {
    return PaintCell(column, (Options & dgRowSelect) || column == selected_ || rows_.CurrentRowSelected());
}

TCellStyle TCustomDBGrid::CellStyleAt(int row, int column) const {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row == ds->RecNo() - 1) return CellStyle(column);
    TCellStyle style;
    // Painting happens inside ReadingRow so that draw handlers reading fields get this row's
    // values while the dataset's current row stays as it is.
    ds->ReadingRow(row, [&] { style = PaintCell(column, RowSelected(row)); });
    return style;
}

// Works out a cell's look by painting it on an internal canvas and reading back the colours and
// font used. The order decides who wins: column colour, selection highlight, OnDrawColumnCell, and
// last OnDrawCell, which edits the finished style directly.
TCellStyle TCustomDBGrid::PaintCell(int column, bool selected) const {
    const TColumn& c = Columns(column);
    TCellStyle style;
    style.Color = c.Color;
    style.Selected = selected;
    // The highlight needs focus or dgAlwaysShowSelection, but Selected stays set regardless. A
    // selected cell in an unfocused grid can thus keep its column colour while handlers are still
    // told gdSelected, without gdFocused.
    if (style.Selected && (Focused() || (Options & dgAlwaysShowSelection))) {
        style.Color = clHighlight;
        style.FontColor = clHighlightText;
    }
    // The canvas is shared by all cells, so brush, font and painted state are set anew; otherwise
    // one cell's drawing would leak into the next.
    canvas_.Brush.Color = style.Color;
    canvas_.Font = Font();
    canvas_.Font.Color = style.FontColor;
    canvas_.ResetPainted();
    TGridDrawState state = 0;
    if (style.Selected) state |= gdSelected;
    if (style.Selected && Focused()) state |= gdFocused;
    auto* self = const_cast<TCustomDBGrid*>(this);
    const TRect rect{0, 0, c.Width, 18};
    if (DefaultDrawing) self->DefaultDrawColumnCell(rect, column, const_cast<TColumn&>(c), state);
    if (OnDrawColumnCell) OnDrawColumnCell(self, rect, column, const_cast<TColumn&>(c), state);
    // What was actually painted replaces the prepared colours, which is how a handler that changes
    // the brush or font and draws again affects the result.
    if (canvas_.Painted()) {
        style.Color = canvas_.PaintedColor();
        style.FontColor = canvas_.PaintedFont().Color;
        style.FontStyle = canvas_.PaintedFont().Style;
    }
    if (OnDrawCell) OnDrawCell(const_cast<TCustomDBGrid*>(this), const_cast<TColumn&>(c), style);
    return style;
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn&, TGridDrawState) {
    canvas_.TextRect(rect, rect.Left + 2, rect.Top + 2, CellText(dataCol));
}

// Editing needs the grid, the column, the field and the dataset to allow it, and dgRowSelect turns
// it off altogether. A column without a field cannot be edited, so callers that pass this test may
// use the field without a null check.
bool TCustomDBGrid::CanEditCell(int column) const {
    if (readOnly_ || !(Options & dgEditing) || (Options & dgRowSelect)) return false;
    const TColumn& c = Columns(column);
    db::TField* f = c.Field();
    return !c.ReadOnly && f && !f->ReadOnly() && !f->Calculated() && f->DataSet()->CanModify();
}

void TCustomDBGrid::ToggleCheck(int column) {
    if (!CanEditCell(column)) return;
    TColumn& c = Columns(column);
    db::TField* f = c.Field();
    // The dataset has to be in edit before the field is written. A check column has no editor
    // step: the value goes straight to the field.
    if (DataSource()) DataSource()->Edit();
    // A null boolean becomes true on the first toggle. For other types whatever differs from
    // ValueChecked, null included, counts as unchecked and turns into ValueChecked.
    if (f->DataType() == db::TFieldType::ftBoolean) f->SetAsBoolean(f->IsNull() || !f->AsBoolean());
    else f->SetAsString(rtl::SameText(f->AsString(), c.ValueChecked) ? c.ValueUnchecked : c.ValueChecked);
    if (c.Properties.OnEditValueChanged) c.Properties.OnEditValueChanged(this);
}

// Moves the typed text into the field in the order mask, OnValidate, store. It returns at once
// when no cell is being edited, so it can be called freely before a move. A refusal by the mask or
// by OnValidate raises while the editor is still open, which keeps the text and stops the caller's
// move.
void TCustomDBGrid::CommitEditor() {
    if (!editorMode_) return;
    db::TField* f = SelectedField();
    std::string text = editorText_;
    if (f && !f->EditMask().empty()) {
        // The field's mask: a value left incomplete stays in the editor.
        const TEditMaskSpec spec = ParseEditMask(f->EditMask());
        if (!MaskTextComplete(spec, text)) {
            Application().Beep();
            throw rtl::Exception(kInvalidMaskInput);
        }
        // A mask in which nothing was typed counts as empty and not as a row of blanks and
        // literals, so StoreCell sets the field to null.
        text = MaskInputText(spec, text).empty() ? std::string() : rtl::TrimRight(MaskedValue(spec, text));
    }
    // A refused value stays in the editor.
    TColumn& c = Columns(selected_);
    text = ValidateCell(c, text);
    // The editor is closed before the write because storing can set off record events and
    // OnEditValueChanged, and either may lead back to CommitEditor, which then returns at once.
    // The text survives in its local copy.
    editorMode_ = false;
    editorText_.clear();
    StoreCell(c, text);
}

std::string TCustomDBGrid::ValidateCell(TColumn& c, const std::string& text) {
    if (!c.Properties.OnValidate) return text;
    rtl::Variant display(text);
    // The handler may rewrite the value, and the rewritten text is what gets stored. If it sets
    // the error flag without a message of its own, the standard mask message is raised.
    std::string errorText = kInvalidMaskInput;
    bool error = false;
    c.Properties.OnValidate(this, display, errorText, error);
    if (error) throw rtl::Exception(errorText);
    return display.AsString();
}

void TCustomDBGrid::StoreCell(TColumn& c, const std::string& text) {
    db::TField* f = c.Field();
    if (!f) return;
    // Empty text is stored as null, not as an empty string. OnEditValueChanged follows the write,
    // so its handler finds the new value in the field.
    if (text.empty()) f->Clear();
    else f->SetAsString(text);
    if (c.Properties.OnEditValueChanged) c.Properties.OnEditValueChanged(this);
}

// Stores a complete value without going through the editor, for list choices, memos and cleared
// cells. It does not test CanEditCell; its callers do that first.
void TCustomDBGrid::WriteCell(int column, const std::string& text) {
    TColumn& c = Columns(column);
    if (DataSource()) DataSource()->Edit();
    StoreCell(c, ValidateCell(c, text));
}

void TCustomDBGrid::DoExit() {
    db::TDataSet* ds = DataSet();
    // With dgCancelOnExit a new row in which nothing was entered is dropped when the focus leaves.
    // Text still in the editor counts as input, so that row is kept and the text committed.
    if ((Options & dgCancelOnExit) && ds && ds->Active() && ds->State() == db::dsInsert && !ds->Modified() &&
        !editorMode_) {
        ds->Cancel();
    } else {
        // A refused value raises here, before the inherited exit runs.
        CommitEditor();
    }
    TCustomControl::DoExit();
}

bool TCustomDBGrid::WantsKey(Word key, TShiftState shift) const {
    // With tabs on, Tab moves between columns instead of leaving the grid.
    return key == VK_TAB && (Options & dgTabs) && !(shift & ssCtrl);
}

void TCustomDBGrid::WndKeyDown(Word key, TShiftState shift) {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    switch (key) {
        case VK_UP:
            // The scroll that follows empties the editor, so the text is stored first; if it is
            // refused the row does not move.
            CommitEditor();
            ds->Prior();
            break;
        case VK_DOWN:
            CommitEditor();
            ds->Next();
            break;
        case VK_HOME:
            if (shift & ssCtrl) ds->First();
            else SetSelectedIndex(0);
            break;
        case VK_END:
            if (shift & ssCtrl) ds->Last();
            else SetSelectedIndex(ColumnCount() - 1);
            break;
        case VK_F3:
            if (selected_ < ColumnCount() && Columns(selected_).Kind == TColumnKind::ckButton) ClickCellButton(selected_);
            break;
        case VK_LEFT: SetSelectedIndex(selected_ - 1); break;
        case VK_RIGHT: SetSelectedIndex(selected_ + 1); break;
        case VK_TAB:
            // the grid suite's views stay on their row
            if (!dynamic_cast<const TcxGridDBTableView*>(this)) TabCell(!(shift & ssShift));
            else if (shift & ssShift) SetSelectedIndex(selected_ - 1);
            else SetSelectedIndex(selected_ + 1);
            break;
        case VK_ESCAPE:
            // Escape works in two steps: the first press drops the typed text, and a second one
            // cancels the pending changes of the row.
            if (editorMode_) {
                editorMode_ = false;
                editorText_.clear();
            } else if (ds->State() == db::dsEdit || ds->State() == db::dsInsert) {
                ds->Cancel();
            }
            break;
        case VK_DELETE:
            // Deleting takes Ctrl+Delete, a grid that is not read-only and a row to delete. Any
            // answer but OK to the question leaves the switch before Delete.
            if ((shift & ssCtrl) && !readOnly_ && ds->CanModify() && !ds->IsEmpty()) {
                if ((Options & dgConfirmDelete) &&
                    MessageDlg("Delete record?", TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk)
                    break;
                ds->Delete();
            }
            break;
        default: break;
    }
}

void TCustomDBGrid::WndChar(char32_t ch) {
    if (ColumnCount() == 0) return;
    // Enter is handled ahead of the column kind, so it also moves on from a check column.
    if (ch == U'\r') {
        CommitEditor();
        if (GoToNextCellOnEnter) NextCell();
        return;
    }
    TColumn& c = Columns(selected_);
    if (c.Kind == TColumnKind::ckCheck) {
        if (ch == U' ') ToggleCheck(selected_);
        return;
    }
    // Control characters are ignored except 8, the backspace.
    if (ch < 32 && ch != 8) return;
    if (!CanEditCell(selected_)) return;
    // The dataset enters edit before the editor opens. Record events raised by that step clear the
    // editor, so the other order could wipe the first character.
    if (DataSource()) DataSource()->Edit();
    db::TField* f = SelectedField();
    const std::string mask = f ? f->EditMask() : std::string();
    if (!editorMode_) {
        // Typing over a cell starts from an empty editor, as the grid does.
        editorMode_ = true;
        // A masked cell starts from the blank mask with its literals in place and the caret at 0;
        // any other cell starts empty, so typing replaces the old value.
        editorText_ = mask.empty() ? std::string() : FormatMaskText(mask, "");
        editorCaret_ = 0;
    }
    if (mask.empty()) {
        // Without a mask the caret sits at the end of the text with nothing selected, so
        // characters are added there: "12" and then 3 gives "123".
        int start = rtl::Length(editorText_), length = 0;
        ApplyTypedChar(editorText_, start, length, ch);
        return;
    }
    // The field's edit mask applies while the cell is edited.
    int length = 0;
    // The caret is a member because a masked edit resumes where the last character left it, which
    // need not be the end of the text. A character the mask refuses just beeps.
    if (!ApplyMaskedChar(ParseEditMask(mask), editorText_, editorCaret_, length, ch)) Application().Beep();
}

void TCustomDBGrid::GetProperties(TPropertyList& list) const {
    TCustomControl::GetProperties(list);
    db::TDataSet* ds = DataSet();
    const bool active = ds && ds->Active();
    list.push_back({"Rows", std::to_string(FooterCount())});
    list.push_back({"Row", std::to_string(active ? ds->RecNo() : 0)});
    list.push_back({"SelectedIndex", std::to_string(selected_)});
    list.push_back({"ReadOnly", BoolText(readOnly_)});
    if (active && !ds->IsEmpty()) {
        std::string row;
        // Hidden columns are left out of the row's text.
        for (int i = 0; i < ColumnCount(); ++i) {
            if (!Columns(i).Visible) continue;
            if (!row.empty()) row += " | ";
            row += CellText(i);
        }
        list.push_back({"Current", row});
    }
    if (Options & dgMultiSelect) list.push_back({"SelectedRows", std::to_string(rows_.Count())});
    if (ShowFooter) list.push_back({"Footer", FooterText()});
    if (NewItemRow.Visible) list.push_back({"NewItemRow", NewItemRow.InfoText});
    const std::vector<TcxGridGroup> groups = BuildGroups();
    std::string lines;
    for (const TcxGridGroup& g : groups) {
        if (!lines.empty()) lines += " | ";
        // A collapsed group of 3 rows whose Total adds up to 120 reads "[+] City : Rome (3) Total
        // = 120".
        lines += (g.Expanded ? "[-] " : "[+] ") + g.Caption + " (" + std::to_string(g.Rows.size()) + ")";
        for (const TcxSummaryItem& item : GroupSummaryItems)
            lines += " " + item.FieldName + " = " + SummaryText(item, Summarize(item, g.Rows));
    }
    if (!lines.empty()) list.push_back({"Groups", lines});
}

bool TCustomDBGrid::SetProperty(std::string_view name, const std::string& value) {
    // A SelectedIndex out of range is ignored by SetSelectedIndex, yet the property still counts
    // as handled and true is returned.
    if (rtl::SameText(name, "ReadOnly")) readOnly_ = TextBool(value);
    else if (rtl::SameText(name, "SelectedIndex")) SetSelectedIndex(TextInt(value));
    else return TCustomControl::SetProperty(name, value);
    return true;
}

// ---- summaries and groups ----

namespace {

// Nulls first, numbers by value, the rest as text.
int CompareValues(const rtl::Variant& a, const rtl::Variant& b) {
    // Null against a value gives -1 + 0 = -1, a value against null 0 + 1 = 1, and two nulls 0.
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return (b.IsNullOrEmpty() ? 0 : -1) + (a.IsNullOrEmpty() ? 0 : 1);
    if (a.IsNumeric() && b.IsNumeric()) {
        double x = a.AsFloat(), y = b.AsFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.IsDate() && b.IsDate()) {
        double x = a.AsFloat(), y = b.AsFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Mixed types end up here too and compare as case-sensitive text, so the number 10 sorts
    // before the text "9".
    return a.AsString().compare(b.AsString()) < 0 ? -1 : a.AsString() == b.AsString() ? 0 : 1;
}

int CompareKeys(const std::vector<rtl::Variant>& a, const std::vector<rtl::Variant>& b) {
    // The first part that differs decides. Only the parts both keys have are compared, so {A} and
    // {A, 1} count as equal.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int c = CompareValues(a[i], b[i])) return c;
    return 0;
}

}  // namespace

// Adds up one field over the given rows without moving the current row. Nulls are left out
// altogether: 10, null and 20 give a count of 2, a sum of 30 and an average of 15, not 10. With no
// values a count is 0 while the other kinds are null.
rtl::Variant TCustomDBGrid::Summarize(const TcxSummaryItem& item, const std::vector<int>& rows) const {
    db::TDataSet* ds = DataSet();
    db::TField* f = ds && ds->Active() ? ds->FindField(item.FieldName) : nullptr;
    if (!f || item.Kind == TcxSummaryKind::skNone) return rtl::Variant::Null();
    int count = 0;
    double sum = 0, lo = 0, hi = 0;
    for (int r : rows) {
        const rtl::Variant& v = ds->ValueAt(r, *f);
        if (v.IsNullOrEmpty()) continue;
        // Counting stops short of the conversion to a number, so text fields can be counted.
        if (item.Kind == TcxSummaryKind::skCount) {
            ++count;
            continue;
        }
        const double x = v.AsFloat();
        // The first value sets both limits; otherwise the initial 0 would win over a set of
        // all-positive or all-negative numbers.
        if (count == 0 || x < lo) lo = x;
        if (count == 0 || x > hi) hi = x;
        sum += x;
        ++count;
    }
    switch (item.Kind) {
        case TcxSummaryKind::skCount: return rtl::Variant(count);
        case TcxSummaryKind::skSum: return count ? rtl::Variant(sum) : rtl::Variant::Null();
        case TcxSummaryKind::skMin: return count ? rtl::Variant(lo) : rtl::Variant::Null();
        case TcxSummaryKind::skMax: return count ? rtl::Variant(hi) : rtl::Variant::Null();
        case TcxSummaryKind::skAverage: return count ? rtl::Variant(sum / count) : rtl::Variant::Null();
        default: return rtl::Variant::Null();
    }
}

std::string TCustomDBGrid::SummaryText(const TcxSummaryItem& item, const rtl::Variant& value) const {
    if (value.IsNullOrEmpty()) return {};
    // Without a format a count is shown as it is and the other kinds with up to two decimals. A
    // format, when given, applies to counts as well.
    if (item.Format.empty()) return item.Kind == TcxSummaryKind::skCount ? value.AsString() : rtl::FormatFloat("0.##", value.AsFloat());
    return rtl::FormatFloat(item.Format, value.AsFloat());
}

rtl::Variant TCustomDBGrid::FooterSummaryValue(int item) const {
    if (item < 0 || item >= static_cast<int>(FooterSummaryItems.size()))
        throw rtl::Exception("List index out of bounds (" + std::to_string(item) + ")");
    // Works over the shown rows, so the footer of a detail view totals just the details of the
    // current master row.
    return Summarize(FooterSummaryItems[static_cast<size_t>(item)], ShownRows());
}

std::string TCustomDBGrid::FooterSummaryText(int item) const {
    return SummaryText(FooterSummaryItems.at(static_cast<size_t>(std::max(item, 0))), FooterSummaryValue(item));
}

std::string TCustomDBGrid::FooterSummaryTextOf(const std::string& fieldName) const {
    // The first item on the field answers when several summarize it; a field without one gives an
    // empty text.
    for (size_t i = 0; i < FooterSummaryItems.size(); ++i)
        if (rtl::SameText(FooterSummaryItems[i].FieldName, fieldName)) return FooterSummaryText(static_cast<int>(i));
    return {};
}

std::vector<int> TCustomDBGrid::GroupColumns() const {
    std::vector<int> cols;
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i).GroupIndex >= 0) cols.push_back(i);
    // Grouping order follows GroupIndex, not the column position. Columns 0 to 3 with GroupIndex
    // -1, 1, -1, 0 give {3, 1}. Equal indexes keep the column order.
    std::stable_sort(cols.begin(), cols.end(),
                     [this](int a, int b) { return Columns(a).GroupIndex < Columns(b).GroupIndex; });
    return cols;
}

// Sorts the shown rows into groups, one flat group for each distinct combination of the grouping
// values, not nested levels. The list is built anew on each call, so a group's index holds only
// until the data, the grouping or the shown rows change.
std::vector<TcxGridGroup> TCustomDBGrid::BuildGroups() const {
    std::vector<TcxGridGroup> groups;
    const std::vector<int> cols = GroupColumns();
    db::TDataSet* ds = DataSet();
    if (cols.empty() || !ds || !ds->Active()) return groups;
    for (int r : ShownRows()) {
        std::vector<rtl::Variant> key;
        for (int c : cols) {
            db::TField* f = Columns(c).Field();
            // A column whose field is missing adds a null, so that each key has one value per
            // grouping column; the caption loop below relies on that.
            key.push_back(f ? ds->ValueAt(r, *f) : rtl::Variant::Null());
        }
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const TcxGridGroup& g) { return CompareKeys(g.Values, key) == 0; });
        if (it == groups.end()) {
            groups.push_back(TcxGridGroup{key, {}, {}, true});
            it = groups.end() - 1;
        }
        // Rows are added in shown order, and the sort below moves whole groups, so the order
        // inside a group is kept.
        it->Rows.push_back(r);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TcxGridGroup& a, const TcxGridGroup& b) { return CompareKeys(a.Values, b.Values) < 0; });
    for (auto& g : groups) {
        for (size_t l = 0; l < cols.size(); ++l) {
            const TColumn& c = Columns(cols[l]);
            std::string shown = g.Values[l].AsString();
            for (const auto& [k, text] : c.LookupItems)
                if (k == shown) shown = text;
            if (l) g.Caption += "; ";
            // With two grouping columns the caption reads "City : Rome; Year : 2020".
            g.Caption += c.Title() + " : " + shown;
        }
        // Just the keys of collapsed groups are remembered. A group is therefore expanded by
        // default, and its state outlasts the rebuilding and reordering of the list.
        g.Expanded = std::none_of(collapsed_.begin(), collapsed_.end(),
                                  [&](const auto& k) { return CompareKeys(k, g.Values) == 0; });
    }
    return groups;
}

int TCustomDBGrid::GroupCount() const { return static_cast<int>(BuildGroups().size()); }

TcxGridGroup TCustomDBGrid::Group(int index) const {
    std::vector<TcxGridGroup> groups = BuildGroups();
    if (index < 0 || index >= static_cast<int>(groups.size()))
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    // Returned by value, because the list it comes from ends with this call.
    return groups[static_cast<size_t>(index)];
}

rtl::Variant TCustomDBGrid::GroupSummaryValue(int group, int item) const {
    if (item < 0 || item >= static_cast<int>(GroupSummaryItems.size()))
        throw rtl::Exception("List index out of bounds (" + std::to_string(item) + ")");
    return Summarize(GroupSummaryItems[static_cast<size_t>(item)], Group(group).Rows);
}

std::string TCustomDBGrid::GroupSummaryText(int group, int item) const {
    return SummaryText(GroupSummaryItems.at(static_cast<size_t>(std::max(item, 0))), GroupSummaryValue(group, item));
}

std::vector<std::string> TCustomDBGrid::GroupSummaryTexts(const TcxGridGroup& group) const {
    std::vector<std::string> texts;
    // Works from a group the caller already has, which saves building all the groups again for
    // each item as GroupSummaryText does.
    for (const TcxSummaryItem& item : GroupSummaryItems) texts.push_back(SummaryText(item, Summarize(item, group.Rows)));
    return texts;
}

void TCustomDBGrid::SetGroupExpanded(int group, bool expanded) {
    const TcxGridGroup g = Group(group);
    // Removing the key first keeps it in the list at most once, however often a group is
    // collapsed.
    std::erase_if(collapsed_, [&](const auto& k) { return CompareKeys(k, g.Values) == 0; });
    if (!expanded) collapsed_.push_back(g.Values);
}

void TCustomDBGrid::FullExpand() { collapsed_.clear(); }

void TCustomDBGrid::FullCollapse() {
    collapsed_.clear();
    // Collapses the groups that exist now; one whose key first appears later starts out expanded.
    for (const auto& g : BuildGroups()) collapsed_.push_back(g.Values);
}

int TCustomDBGrid::VisibleRowCount() const {
    const std::vector<TcxGridGroup> groups = BuildGroups();
    if (groups.empty()) return FooterCount();
    int n = 0;
    // A group takes one line for its header, plus its rows when expanded. Groups of 3 and 2 rows
    // with the second collapsed give (1 + 3) + (1 + 0) = 5.
    for (const auto& g : groups) n += 1 + (g.Expanded ? static_cast<int>(g.Rows.size()) : 0);
    return n;
}

// ---- new-item row and column editors ----

int TCustomDBGrid::FindColumn(const std::string& fieldOrCaption) const {
    // All field names are tried before any title, so a name that is one column's field and
    // another's caption finds the field.
    for (int i = 0; i < ColumnCount(); ++i)
        if (rtl::SameText(Columns(i).FieldName, fieldOrCaption)) return i;
    for (int i = 0; i < ColumnCount(); ++i)
        if (rtl::SameText(Columns(i).Title(), fieldOrCaption)) return i;
    return -1;
}

void TCustomDBGrid::ClickNewItemRow() {
    if (!NewItemRow.Visible) throw rtl::Exception(Name() + " has no new-item row");
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || readOnly_ || !(Options & dgEditing) || !ds->CanModify()) return;
    // Text typed in the old row is stored before Append leaves that row. The loop then puts the
    // selection on the first visible column that can be edited, and leaves it alone when there is
    // none.
    CommitEditor();
    ds->Append();
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i).Visible && CanEditCell(i)) {
            SetSelectedIndex(i);
            break;
        }
}

// The step Enter takes: the next visible column, or past the last one the first visible column of
// the next row.
void TCustomDBGrid::NextCell() {
    for (int i = selected_ + 1; i < ColumnCount(); ++i)
        if (Columns(i).Visible) {
            SetSelectedIndex(i);
            return;
        }
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    // The row is finished at this point, so pending changes are posted before moving on.
    if (ds->State() == db::dsEdit || ds->State() == db::dsInsert) ds->Post();
    ds->Next();
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i).Visible) {
            SetSelectedIndex(i);
            return;
        }
}

void TCustomDBGrid::TabCell(bool forward) {
    const int n = ColumnCount();
    const int step = forward ? 1 : -1;
    for (int i = selected_ + step; i >= 0 && i < n; i += step)
        if (Columns(i).Visible) {
            SetSelectedIndex(i);
            return;
        }
    // Past the row's end the row moves (its edit posted as it scrolls); at
    // the first or last row it stays and Tab wraps to its other end. The
    // desktop grid would append a row there: a key never adds one here.
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    // SetSelectedIndex was not reached on this path, so the editor is still open and must be
    // committed before the scroll empties it.
    CommitEditor();
    if (forward) ds->Next();
    else ds->Prior();
    for (int k = 0; k < n; ++k) {
        // Forward looks for the first visible column from the left, backward from the right: with
        // 4 columns the order is 3, 2, 1, 0.
        const int i = forward ? k : n - 1 - k;
        if (Columns(i).Visible) {
            SetSelectedIndex(i);
            return;
        }
    }
}

void TCustomDBGrid::ClickCellButton(int column) {
    TColumn& c = Columns(column);
    if (c.Kind != TColumnKind::ckButton) throw rtl::Exception("The column " + c.Title() + " of " + Name() + " has no button");
    // Selecting first commits the open editor and lets the handler read the clicked column from
    // the grid's selection.
    SetSelectedIndex(column);
    if (c.Properties.OnButtonClick) c.Properties.OnButtonClick(this);
}

std::vector<std::string> TCustomDBGrid::DropDownItems(int column) {
    TColumn& c = Columns(column);
    if (c.Kind != TColumnKind::ckLookup && c.Kind != TColumnKind::ckComboBox)
        throw rtl::Exception("The column " + c.Title() + " of " + Name() + " has no list");
    // Runs before the items are read, so a handler can fill or change the list just in time. The
    // result keeps the order of the column's items, which SelectCellItem relies on to find the
    // key.
    if (c.Properties.OnInitPopup) c.Properties.OnInitPopup(this);
    std::vector<std::string> items;
    if (c.Kind == TColumnKind::ckLookup)
        for (const auto& [key, text] : c.LookupItems) items.push_back(text);
    else
        for (int i = 0; i < c.Items.Count(); ++i) items.push_back(c.Items[i]);
    return items;
}

void TCustomDBGrid::SelectCellItem(int column, const std::string& item) {
    SetSelectedIndex(column);
    const std::vector<std::string> items = DropDownItems(column);
    TColumn& c = Columns(column);
    auto it = std::find_if(items.begin(), items.end(), [&](const std::string& s) { return rtl::SameText(s, item); });
    // An unknown item raises even in a cell that cannot be edited; a known one is then quietly
    // ignored there.
    if (it == items.end()) throw rtl::Exception("\"" + item + "\" is not an item of the column " + c.Title());
    if (!CanEditCell(column)) return;
    const size_t index = static_cast<size_t>(it - items.begin());
    // A look-up column stores the key at the matching position: with items 1 = Open and 2 =
    // Closed, choosing "closed" writes 2. A combo column stores the item as spelled in its list.
    WriteCell(column, c.Kind == TColumnKind::ckLookup ? c.LookupItems[index].first : *it);
}

void TCustomDBGrid::EditMemoCell(int column, const std::string& text) {
    TColumn& c = Columns(column);
    if (c.Kind != TColumnKind::ckMemo) throw rtl::Exception("The column " + c.Title() + " of " + Name() + " is not a memo");
    SetSelectedIndex(column);
    if (!CanEditCell(column)) return;
    WriteCell(column, text);
}

// Enters text the way each kind of column takes it: check columns take on or off, list columns an
// item, memos the whole text, and the rest single keystrokes.
void TCustomDBGrid::TypeInCell(int column, const std::string& text) {
    TColumn& c = Columns(column);
    switch (c.Kind) {
        case TColumnKind::ckCheck: {
            const std::string v = rtl::LowerCase(text);
            if (v != "on" && v != "off") throw rtl::Exception("The check column " + c.Title() + " takes on or off");
            SetSelectedIndex(column);
            // Toggles only when the shown state differs from the wanted one, so "on" for a checked
            // cell writes nothing.
            if ((CellText(column) == "[X]") != (v == "on")) ToggleCheck(column);
            return;
        }
        case TColumnKind::ckLookup:
        case TColumnKind::ckComboBox: SelectCellItem(column, text); return;
        case TColumnKind::ckMemo: EditMemoCell(column, text); return;
        default: break;
    }
    SetSelectedIndex(column);
    if (!CanEditCell(column)) return;
    // Without characters no keystroke would open the editor and the old value would remain, so an
    // empty text is written directly and sets the field to null.
    if (text.empty()) {
        WriteCell(column, text);
        return;
    }
    // Going through WndChar applies the field's edit mask just as for a user's typing, and
    // CommitEditor then validates the result.
    for (char32_t ch : rtl::ToUtf32(text)) WndChar(ch);
    CommitEditor();
}

// ---- banded view ----

TcxGridBand& TcxGridDBBandedTableView::AddBand(const std::string& caption) {
    bands_.push_back(TcxGridBand{caption, true});
    return bands_.back();
}

TcxGridBand& TcxGridDBBandedTableView::Bands(int index) {
    if (index < 0 || index >= BandCount())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return bands_[static_cast<size_t>(index)];
}

int TcxGridDBBandedTableView::BandWidth(int index) const {
    int width = 0;
    // Hidden columns take no room: widths of 80, 120 (hidden) and 60 in one band give 140.
    for (int i = 0; i < ColumnCount(); ++i)
        if (Columns(i).Visible && Columns(i).BandIndex == index) width += Columns(i).Width;
    return width;
}

// ---- levels of the grid suite ----

TcxGridDBTableView::~TcxGridDBTableView() {
    // The grid and the level hold plain pointers to this view, so both must forget it before it
    // goes. Once the focused view is cleared, the grid falls back to its active view.
    if (TcxGrid* g = Grid(); g && g->FocusedView() == this) g->SetFocusedView(nullptr);
    if (level_) level_->view_ = nullptr;
}

TcxGrid* TcxGridDBTableView::Grid() const { return level_ ? level_->Grid() : nullptr; }

TcxGridDBTableView* TcxGridDBTableView::MasterView() const {
    // Null for a top level, since TcxGridLevel::Add gives a parent only to levels added below one
    // that has a view.
    return level_ && level_->Parent() ? level_->Parent()->GridView() : nullptr;
}

bool TcxGridDBTableView::IsMaster() const { return level_ && level_->Count() > 0; }

rtl::Variant TcxGridDBTableView::CurrentKey() const {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty() || DataController.KeyFieldNames.empty()) return rtl::Variant::Null();
    return ds->FieldByName(DataController.KeyFieldNames).AsVariant();
}

// The value in the master's current row that the detail rows must match. The detail field's name
// serves for both sides when no master name is given.
rtl::Variant TcxGridDBTableView::MasterKey() const {
    TcxGridDBTableView* master = MasterView();
    db::TDataSet* ds = master ? master->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty()) return rtl::Variant::Null();
    const std::string& name =
        DataController.MasterKeyFieldNames.empty() ? DataController.DetailKeyFieldNames : DataController.MasterKeyFieldNames;
    return ds->FieldByName(name).AsVariant();
}

bool TcxGridDBTableView::RowExpanded() const {
    const rtl::Variant key = CurrentKey();
    if (key.IsNullOrEmpty()) return false;
    // Expanded rows are remembered by key value, not by row number, so the state follows the
    // record when rows are added or reordered. A row without a key counts as collapsed.
    return std::any_of(expanded_.begin(), expanded_.end(), [&](const rtl::Variant& k) { return CompareValues(k, key) == 0; });
}

void TcxGridDBTableView::SetRowExpanded(bool expanded) {
    const rtl::Variant key = CurrentKey();
    // Acts on the dataset's current row. Without a key there is nothing to remember, and a view
    // without detail levels has nothing to expand.
    if (key.IsNullOrEmpty() || !IsMaster()) return;
    std::erase_if(expanded_, [&](const rtl::Variant& k) { return CompareValues(k, key) == 0; });
    if (expanded) expanded_.push_back(key);
}

void TcxGridDBTableView::ExpandRow(int row) {
    ChooseRow(row);
    SetRowExpanded(true);
}

void TcxGridDBTableView::CollapseRow(int row) {
    ChooseRow(row);
    SetRowExpanded(false);
}

bool TcxGridDBTableView::MasterRowExpanded() const {
    TcxGridDBTableView* master = MasterView();
    // Climbs the levels: the current row of each master up to the top must be expanded, and a view
    // without a master counts as open.
    return !master || (master->RowExpanded() && master->MasterRowExpanded());
}

std::vector<int> TcxGridDBTableView::ShownRows() const {
    std::vector<int> rows = TCustomDBGrid::ShownRows();
    // A view without a master, or without a detail key to match by, shows all its rows.
    if (!MasterView() || DataController.DetailKeyFieldNames.empty()) return rows;
    db::TDataSet* ds = DataSet();
    const rtl::Variant key = MasterKey();
    // No current master row, or one with a null key, means no details, not all of them.
    if (key.IsNullOrEmpty()) return {};
    db::TField& f = ds->FieldByName(DataController.DetailKeyFieldNames);
    // Keeps the rows whose key equals the master's: with master key 7 and detail keys 7, 3, 7 the
    // result is {0, 2}.
    std::erase_if(rows, [&](int r) { return CompareValues(ds->ValueAt(r, f), key) != 0; });
    return rows;
}

void TcxGridDBTableView::ChooseRow(int row) {
    if (MasterView() && !MasterRowExpanded())
        throw rtl::Exception("The rows of " + Name() + " are collapsed under " + MasterView()->Name());
    if (OnCanFocusRecord) {
        // The handler is asked only about a row that exists; a place out of range goes on to the
        // inherited method, which raises. A refusal returns with the current row and the focused
        // view unchanged.
        if (const int at = ShownRowAt(row); at >= 0) {
            bool allow = true;
            OnCanFocusRecord(*this, at, allow);
            if (!allow) return;
        }
    }
    TCustomDBGrid::ChooseRow(row);
    if (TcxGrid* g = Grid()) g->SetFocusedView(this);
}

void TcxGridDBTableView::DoEnter() {
    TCustomDBGrid::DoEnter();
    if (OnCanFocusRecord) {
        db::TDataSet* ds = DataSet();
        if (ds && ds->Active() && !ds->IsEmpty()) {
            bool allow = true;
            OnCanFocusRecord(*this, ds->RecNo() - 1, allow);
        }
    }
    if (TcxGrid* g = Grid()) g->SetFocusedView(this);
}

void TcxGridDBTableView::WndKeyDown(Word key, TShiftState shift) {
    db::TDataSet* ds = DataSet();
    // In a master view plain Left and Right collapse and expand the row instead of changing the
    // column; with a modifier key they go to the inherited handling.
    if (IsMaster() && shift == 0 && (key == VK_LEFT || key == VK_RIGHT)) {
        SetRowExpanded(key == VK_RIGHT);
        return;
    }
    if (MasterView() && shift == 0 && (key == VK_UP || key == VK_DOWN) && ds && ds->Active() && !ds->IsEmpty()) {
        // Up and Down stay among the master row's details.
        const std::vector<int> rows = ShownRows();
        const int at = ds->RecNo() - 1;
        auto it = std::find(rows.begin(), rows.end(), at);
        if (it == rows.end()) return;
        // Moves to the neighbour in the filtered list, since the next dataset row may belong to
        // another master. From row 5 of {2, 5, 8} Down goes to row 8, record number 9; at either
        // end the key does nothing.
        if (key == VK_UP && it != rows.begin()) ds->SetRecNo(*(it - 1) + 1);
        if (key == VK_DOWN && it + 1 != rows.end()) ds->SetRecNo(*(it + 1) + 1);
        return;
    }
    TCustomDBGrid::WndKeyDown(key, shift);
}

void TcxGridDBTableView::GetProperties(TPropertyList& list) const {
    TCustomDBGrid::GetProperties(list);
    if (DataController.GridMode) list.push_back({"GridMode", "True"});
    if (TcxGridDBTableView* m = MasterView()) list.push_back({"Master", m->Name()});
    if (IsMaster()) list.push_back({"Expanded", BoolText(RowExpanded())});
}

TcxGridLevel& TcxGridLevel::Add(TcxGridDBTableView& view) {
    auto l = std::make_unique<TcxGridLevel>();
    l->grid_ = grid_;
    // The root level has no view, so levels added to it get no parent and become top levels.
    // Levels and views point at each other, and the destructors on both sides undo these links.
    l->parent_ = view_ ? this : nullptr;
    l->view_ = &view;
    view.level_ = l.get();
    items_.push_back(std::move(l));
    return *items_.back();
}

TcxGridLevel& TcxGridLevel::Items(int index) {
    if (index < 0 || index >= Count()) throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return *items_[static_cast<size_t>(index)];
}

int TcxGridLevel::Depth() const {
    int d = 0;
    // A level added to the root has depth 0, its detail level depth 1.
    for (const TcxGridLevel* p = parent_; p; p = p->parent_) ++d;
    return d;
}

void TcxGridDBBandedTableView::GetProperties(TPropertyList& list) const {
    TcxGridDBTableView::GetProperties(list);
    std::string bands;
    for (int i = 0; i < BandCount(); ++i) {
        if (!bands_[static_cast<size_t>(i)].Visible) continue;
        if (!bands.empty()) bands += " | ";
        bands += bands_[static_cast<size_t>(i)].Caption + " (" + std::to_string(BandWidth(i)) + ")";
    }
    if (!bands.empty()) list.push_back({"Bands", bands});
}

// ---- control grid ----

TDBCtrlGrid::TDBCtrlGrid() { SetTabStop(true); }

TDBCtrlGrid::~TDBCtrlGrid() = default;

int TDBCtrlGrid::ChooserRowCount() const {
    db::TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

void TDBCtrlGrid::ChooseRow(int row) {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row < 1 || row > ds->RecordCount())
        throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + Name());
    // Rows count from 1 here, as record numbers do, so no conversion is needed as in the column
    // grids.
    ds->SetRecNo(row);
    Click();
}

void TDBCtrlGrid::WndKeyDown(Word key, TShiftState shift) {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    switch (key) {
        case VK_UP: ds->Prior(); break;
        case VK_DOWN:
            ds->Next();
            // Next reaches the end only when there is no further row, so Down on the last record
            // starts a new one if inserting is allowed.
            if (ds->Eof() && AllowInsert && ds->CanModify()) ds->Append();
            break;
        case VK_INSERT:
            if (AllowInsert && ds->CanModify()) ds->Insert();
            break;
        case VK_DELETE:
            if ((shift & ssCtrl) && AllowDelete && ds->CanModify() && !ds->IsEmpty()) ds->Delete();
            break;
        default: break;
    }
}

void TDBCtrlGrid::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    db::TDataSet* ds = DataSet();
    const bool active = ds && ds->Active();
    list.push_back({"Rows", std::to_string(ChooserRowCount())});
    list.push_back({"Row", std::to_string(active ? ds->RecNo() : 0)});
}

// The root holds the top levels and has no view of its own. Added levels copy its grid pointer, so
// it must be set before the first Add.
TcxGrid::TcxGrid() : root_(std::make_unique<TcxGridLevel>()) { root_->grid_ = this; }

TcxGrid::~TcxGrid() {
    // views are components of the form: each one alive forgets its level
    std::function<void(TcxGridLevel&)> solta = [&](TcxGridLevel& l) {
        // A view that outlives the grid would otherwise follow its level pointer into freed memory
        // from its own destructor. The walk goes through the nested levels while they still exist.
        if (l.view_) l.view_->level_ = nullptr;
        for (auto& i : l.items_) solta(*i);
    };
    solta(*root_);
}

// Falls back to the active view until a view has taken the focus.
TcxGridDBTableView* TcxGrid::FocusedView() const { return focused_ ? focused_ : ActiveView(); }

TcxGridLevel* TcxGrid::FocusedLevel() const {
    TcxGridDBTableView* v = FocusedView();
    return v ? v->Level() : nullptr;
}

void TcxGrid::GetProperties(TPropertyList& list) const {
    TCustomControl::GetProperties(list);
    if (TcxGridDBTableView* v = FocusedView()) list.push_back({"FocusedView", v->Name()});
}

TcxGridDBTableView* TcxGrid::ActiveView() const {
    if (root_->Count() > 0) {
        // The chosen view counts only while it is among the grid's controls, so a pointer to a
        // view that has left is not handed out. With levels defined the fallback is the first top
        // level's view.
        for (TControl* c : ControlList())
            if (c == active_) return active_;
        return root_->items_.front()->view_;
    }
    for (TControl* c : ControlList())
        if (c == active_) return active_;
    // Without levels the first table view placed on the grid is used, and null is returned when
    // there is none.
    for (TControl* c : ControlList())
        if (auto* v = dynamic_cast<TcxGridDBTableView*>(c)) return v;
    return nullptr;
}

}  // namespace ui
