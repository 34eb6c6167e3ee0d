#pragma once
// The data grid: columns over the fields of a dataset, the current row being
// the dataset's current record, a selected column, title clicks, a row
// selection kept as bookmarks, per-column editors (check, memo, button,
// look-up list, drop-down), a footer with the number of rows or with
// summaries, grouping by columns, and the new-item row.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Controls.h"

namespace ui {

class TCustomDBGrid;

// The column's editor: text, check box (ValueChecked/ValueUnchecked), memo
// (edited in a popup), button edit (OnButtonClick; F3 in the cell calls the
// same handler), look-up list (LookupItems: stored key, text shown) and
// drop-down (Items, which OnInitPopup may reload before the list opens).
enum class TColumnKind { ckText, ckCheck, ckMemo, ckButton, ckLookup, ckComboBox };

// The suite's validation of a cell: Error refuses the value with ErrorText;
// DisplayValue may be changed to the text to write.
using TcxCellValidateEvent =
    std::function<void(TObject* Sender, rtl::Variant& DisplayValue, std::string& ErrorText, bool& Error)>;

enum class TcxSummaryKind { skNone, skSum, skCount, skMin, skMax, skAverage };

// A footer or group-footer summary over a field of the grid's rows; the
// text is the value under Format (a float mask, as ",0.00").
struct TcxSummaryItem {
    std::string FieldName;
    TcxSummaryKind Kind = TcxSummaryKind::skSum;
    std::string Format;
};

class TColumn {
public:
    std::string FieldName;
    std::string TitleCaption;  // the field's display label when empty
    int Width = 64;
    bool Visible = true;
    bool ReadOnly = false;
    TAlignment Alignment = TAlignment::taLeftJustify;
    TAlignment TitleAlignment = TAlignment::taLeftJustify;
    TColumnKind Kind = TColumnKind::ckText;
    // A check column shows the field as ticked when it holds one of these.
    std::string ValueChecked = "S";
    std::string ValueUnchecked = "N";
    TColor Color = clWindow;
    // Grouped by this column when 0 or more (levels in GroupIndex order).
    int GroupIndex = -1;
    // The band of a banded view the column sits in.
    int BandIndex = 0;
    // Look-up list column: (stored key, text shown) pairs.
    std::vector<std::pair<std::string, std::string>> LookupItems;
    // Drop-down column: its items.
    rtl::TStringList Items;
    // The column's own number mask (the field's display format when empty).
    std::string DisplayFormat;
    // The suite's column editor.
    struct {
        // A value the user changed in a cell was written.
        TNotifyEvent OnEditValueChanged;
        // Runs before a typed value is written; may refuse or change it.
        TcxCellValidateEvent OnValidate;
        // The button of a button edit, and F3 in its cell.
        TNotifyEvent OnButtonClick;
        // Before a drop-down or look-up list opens: code may reload the items.
        TNotifyEvent OnInitPopup;
    } Properties;

    // The grid's field for this column (null when the dataset has none).
    db::TField* Field() const;
    std::string Title() const;
    int Index() const { return index_; }
    TCustomDBGrid* Grid() const { return grid_; }

private:
    friend class TCustomDBGrid;
    TCustomDBGrid* grid_ = nullptr;
    int index_ = 0;
};

// Rows chosen in a multi-select grid, by bookmark, in the order chosen.
class TBookmarkList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    db::TBookmark Items(int index) const;
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool v);
    void Clear() { items_.clear(); }
    int IndexOf(db::TBookmark bookmark) const;
    // Drops bookmarks whose rows are gone; true when any was dropped.
    bool Refresh();

private:
    friend class TCustomDBGrid;
    TCustomDBGrid* grid_ = nullptr;
    std::vector<db::TBookmark> items_;
};

// How a cell of the current row is drawn; the grid's draw event may change it.
struct TCellStyle {
    TColor Color = clWindow;
    TColor FontColor = clWindowText;
    TFontStyles FontStyle = 0;
    bool Selected = false;  // the focused cell or a chosen row
};

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;
using TDrawColumnCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, int DataCol, TColumn& Column, TGridDrawState State)>;

enum TDBGridOption : unsigned {
    dgEditing = 1, dgTitles = 2, dgIndicator = 4, dgColumnResize = 8, dgColLines = 16, dgRowLines = 32,
    dgTabs = 64, dgRowSelect = 128, dgAlwaysShowSelection = 256, dgConfirmDelete = 512, dgCancelOnExit = 1024,
    dgMultiSelect = 2048
};
using TDBGridOptions = unsigned;

// A group of rows with equal values in the grouped columns.
struct TcxGridGroup {
    std::vector<rtl::Variant> Values;  // one per grouped column, in level order
    std::string Caption;               // "Title : value" of each level, joined by "; "
    std::vector<int> Rows;             // 0-based rows of the dataset, in order
    bool Expanded = true;
};

class TCustomDBGrid : public TCustomControl, public TRowChooser {
public:
    TCustomDBGrid();
    ~TCustomDBGrid() override;

    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source);
    db::TDataSet* DataSet() const { return link_.DataSet(); }

    // Columns: added in code; with none the grid shows every field.
    TColumn& AddColumn(const std::string& fieldName, const std::string& title = {}, int width = 64);
    int ColumnCount() const;
    TColumn& Columns(int index);
    const TColumn& Columns(int index) const;
    void ClearColumns();

    TDBGridOptions Options = dgEditing | dgTitles | dgIndicator | dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
                             dgCancelOnExit;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }

    // The selected column (0-based, over all columns).
    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);
    db::TField* SelectedField() const;
    TBookmarkList& SelectedRows() { return rows_; }
    // The footer shows the number of rows, or the footer summaries when
    // there are any.
    bool ShowFooter = false;
    int FooterCount() const;
    std::string FooterText() const;

    // Summaries of the footer (over every row) and of each group's footer.
    std::vector<TcxSummaryItem> FooterSummaryItems;
    std::vector<TcxSummaryItem> GroupSummaryItems;
    rtl::Variant FooterSummaryValue(int item) const;
    std::string FooterSummaryText(int item) const;
    // The footer summary of a field ("" when none sums it).
    std::string FooterSummaryTextOf(const std::string& fieldName) const;

    // Grouping by the columns with a GroupIndex; groups ordered by value.
    int GroupCount() const;
    TcxGridGroup Group(int index) const;
    rtl::Variant GroupSummaryValue(int group, int item) const;
    std::string GroupSummaryText(int group, int item) const;
    void SetGroupExpanded(int group, bool expanded);
    // Every group at once, and the texts of a group's footer summaries (one
    // per GroupSummaryItems entry), for drawing a whole grouped grid.
    std::vector<TcxGridGroup> Groups() const { return BuildGroups(); }
    std::vector<std::string> GroupSummaryTexts(const TcxGridGroup& group) const;
    void FullExpand();
    void FullCollapse();
    // Rows a user sees: a line per group and the rows of expanded groups
    // (every row when nothing is grouped).
    int VisibleRowCount() const;
    // The dataset's rows (0-based) the grid shows, in order: every row, or
    // for a detail view the rows of its master's current row.
    virtual std::vector<int> ShownRows() const;
    // True when the rows shown are the dataset's, all in order: a window of
    // them reads only its own rows, and counts the rest without reading them.
    virtual bool ShowsRowsInOrder() const { return true; }
    // The dataset's row (0-based) shown at a place (1-based); -1 when none.
    int ShownRowAt(int place) const;

    // The new-item row above the rows: a click appends a row and edits its
    // first editable column.
    struct {
        bool Visible = false;
        std::string InfoText = "Clique aqui para incluir um novo registro";
    } NewItemRow;
    void ClickNewItemRow();
    // Enter writes the cell and moves to the next column (past the last
    // one, to the first column of the next row).
    bool GoToNextCellOnEnter = false;

    // Per-column editors, as the user works them in the current row.
    // A click on the cell's button (button edit columns only).
    void ClickCellButton(int column);
    // The items of a drop-down or look-up column as the list opens.
    std::vector<std::string> DropDownItems(int column);
    // Chooses an item of a drop-down or look-up column by its text.
    void SelectCellItem(int column, const std::string& item);
    // The memo popup closed with OK and this text.
    void EditMemoCell(int column, const std::string& text);
    // Types a value into a cell as a user does, by the column's editor:
    // text and button columns are typed and written, check columns take
    // "on"/"off", look-up and drop-down columns choose the item, memo
    // columns go through the popup.
    void TypeInCell(int column, const std::string& text);
    // The column by field name or caption; -1 when none.
    int FindColumn(const std::string& fieldOrCaption) const;

    // User actions.
    void TitleClick(int column);
    void CellClick(int column);
    // Ctrl+click on a row of a multi-select grid: toggles its selection.
    void ToggleRowSelection(int row);
    int ChooserRowCount() const override;
    void ChooseRow(int row) override;

    // The text of a cell of the current row as shown ("[X]"/"[ ]" for check columns).
    std::string CellText(int column) const;
    // The text of a cell of any row (0-based, of the dataset) as the grid
    // draws it, without moving the current row.
    std::string CellTextAt(int row, int column) const;
    // Whether a row (0-based, of the dataset) is among the chosen rows.
    bool RowSelected(int row) const;
    // The pending text of the in-place editor ("" when not editing a cell);
    // a field's edit mask applies to it and an incomplete value is not written.
    const std::string& EditorText() const { return editorText_; }
    bool EditorMode() const { return editorMode_; }

    // The style of a cell of the current row: the default drawing (when
    // DefaultDrawing), then what OnDrawColumnCell painted on the canvas,
    // then OnDrawCell.
    TCellStyle CellStyle(int column) const;
    // The style of a cell of any row (0-based, of the dataset), drawn as the
    // grid paints that row: its draw events read the row's fields without
    // moving the current row; a chosen row is Selected.
    TCellStyle CellStyleAt(int row, int column) const;
    TCanvas& Canvas() const { return canvas_; }
    bool DefaultDrawing = true;
    // Paints the cell with the canvas's brush and font as the grid does.
    void DefaultDrawColumnCell(const TRect& rect, int dataCol, TColumn& column, TGridDrawState state);

    std::function<void(TColumn& Column)> OnTitleClick;
    std::function<void(TObject* Sender, TColumn& Column, TCellStyle& Style)> OnDrawCell;
    TDrawColumnCellEvent OnDrawColumnCell;
    std::function<void(TColumn& Column)> OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    // Writes the cell being edited; with dgCancelOnExit a row inserted and
    // left untouched is dropped.
    void DoExit() override;
    bool WantsKey(Word key, TShiftState shift) const override;
    void WndKeyDown(Word key, TShiftState shift) override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    struct Link : db::TDataLink {
        TCustomDBGrid* grid = nullptr;
        void DataEvent(db::TDataEvent event, db::TField* field) override;
    };
    std::vector<TColumn*> VisibleColumns();
    void EnsureColumns() const;
    bool CanEditCell(int column) const;
    void CommitEditor();
    void ToggleCheck(int column);
    void Renumber();
    std::vector<int> GroupColumns() const;
    std::vector<TcxGridGroup> BuildGroups() const;
    rtl::Variant Summarize(const TcxSummaryItem& item, const std::vector<int>& rows) const;
    std::string SummaryText(const TcxSummaryItem& item, const rtl::Variant& value) const;
    TCellStyle PaintCell(int column, bool selected) const;
    std::string ValidateCell(TColumn& column, const std::string& text);
    void StoreCell(TColumn& column, const std::string& text);
    void WriteCell(int column, const std::string& text);
    void NextCell();
    // Tab in a data grid: the next (previous) shown column, past the row's
    // end the next (prior) row's first (last) one.
    void TabCell(bool forward);
    std::vector<std::vector<rtl::Variant>> collapsed_;  // keys of the collapsed groups

    Link link_;
    mutable std::vector<std::unique_ptr<TColumn>> columns_;
    mutable bool autoColumns_ = false;
    bool readOnly_ = false;
    int selected_ = 0;
    TBookmarkList rows_;
    bool editorMode_ = false;
    std::string editorText_;
    int editorCaret_ = 0;  // in a masked editor
    mutable TCanvas canvas_;
};

class TDBGrid : public TCustomDBGrid {};

// A control grid: one panel of data-aware controls repeated for the rows of
// a dataset. The controls placed on it follow the current record; choosing a
// panel makes its record current.
class TDBCtrlGrid : public TWinControl, public TRowChooser {
public:
    TDBCtrlGrid();
    ~TDBCtrlGrid() override;
    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    db::TDataSet* DataSet() const { return link_.DataSet(); }
    int RowCount = 3;  // panels shown at a time
    int ColCount = 1;
    bool AllowInsert = true;
    bool AllowDelete = true;
    int PanelCount() const { return RowCount * ColCount; }
    int ChooserRowCount() const override;
    void ChooseRow(int row) override;
    bool FocusOnClick() const override { return true; }
    // Up and Down move between records (Down past the last one appends when
    // inserts are allowed), Ctrl+Del deletes, Ins inserts.
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;

private:
    struct Link : db::TDataLink {
        void DataEvent(db::TDataEvent, db::TField*) override {}
    } link_;
};

class TcxGrid;
class TcxGridLevel;

// The grid suite: a grid control that shows its views in levels; a view
// holds the columns (Caption, Width, the bound field) over its data
// controller's data source and behaves as the data grid does.
//
// Master-detail: a view on a level below another is the detail of the view
// above (its master). It shows the rows of its dataset whose
// DetailKeyFieldNames equal the master's current MasterKeyFieldNames (the
// same name when that is empty). A master row is expanded or collapsed by
// its KeyFieldNames; a detail's rows can be chosen only under an expanded
// row. In a master view Left collapses and Right expands the current row.
class TcxGridDBTableView : public TCustomDBGrid {
public:
    TcxGridDBTableView() { SetAlign(TAlign::alClient); }
    ~TcxGridDBTableView() override;
    // GridMode: the view keeps only a window of the rows, so its own
    // filtering, sorting and summaries do not see the whole result.
    struct {
        bool GridMode = false;
        std::string KeyFieldNames;
        std::string MasterKeyFieldNames;
        std::string DetailKeyFieldNames;
    } DataController;

    // The level that shows the view (null when on none), its grid, and the
    // view of the level above (null for the top level).
    TcxGridLevel* Level() const { return level_; }
    TcxGrid* Grid() const;
    TcxGridDBTableView* MasterView() const;
    // The view has detail levels below its own.
    bool IsMaster() const;

    // Expansion of a master row (current row, or row 1 = first shown).
    bool RowExpanded() const;
    void SetRowExpanded(bool expanded);
    void ExpandRow(int row);
    void CollapseRow(int row);
    void FullCollapseDetails() { expanded_.clear(); }

    std::vector<int> ShownRows() const override;
    bool ShowsRowsInOrder() const override { return !MasterView() || DataController.DetailKeyFieldNames.empty(); }
    // A detail view chooses among its shown rows; the view becomes the
    // grid's focused view.
    void ChooseRow(int row) override;
    // A row of the view is about to take the focus, as a row is chosen or
    // the view is entered: DataRow is the dataset's row (0-based); clearing
    // Allow keeps the focus where it was.
    std::function<void(TcxGridDBTableView& Sender, int DataRow, bool& Allow)> OnCanFocusRecord;
    void DoEnter() override;
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;

private:
    friend class TcxGridLevel;
    friend class TcxGrid;
    rtl::Variant CurrentKey() const;
    rtl::Variant MasterKey() const;
    bool MasterRowExpanded() const;
    TcxGridLevel* level_ = nullptr;
    std::vector<rtl::Variant> expanded_;  // keys of the expanded master rows
};

// A band of a banded view: a caption over the columns whose BandIndex is its index.
struct TcxGridBand {
    std::string Caption;
    bool Visible = true;
};

class TcxGridDBBandedTableView : public TcxGridDBTableView {
public:
    TcxGridBand& AddBand(const std::string& caption);
    int BandCount() const { return static_cast<int>(bands_.size()); }
    TcxGridBand& Bands(int index);
    // The sum of the widths of the band's visible columns.
    int BandWidth(int index) const;
    void GetProperties(TPropertyList& list) const override;

private:
    std::vector<TcxGridBand> bands_;
};

// A level of the grid: the view it shows and the levels of its details.
class TcxGridLevel {
public:
    TcxGridDBTableView* GridView() const { return view_; }
    TcxGridLevel* Parent() const { return parent_; }
    TcxGrid* Grid() const { return grid_; }
    // A level below this one showing view (the view's master is this level's view).
    TcxGridLevel& Add(TcxGridDBTableView& view);
    int Count() const { return static_cast<int>(items_.size()); }
    TcxGridLevel& Items(int index);
    // 0 for the grid's top levels.
    int Depth() const;

private:
    friend class TcxGrid;
    friend class TcxGridDBTableView;
    TcxGrid* grid_ = nullptr;
    TcxGridLevel* parent_ = nullptr;
    TcxGridDBTableView* view_ = nullptr;
    std::vector<std::unique_ptr<TcxGridLevel>> items_;
};

class TcxGrid : public TCustomControl {
public:
    TcxGrid();
    ~TcxGrid() override;
    // The view shown (the first top level's view, else the first view placed
    // on the grid, unless set).
    TcxGridDBTableView* ActiveView() const;
    void SetActiveView(TcxGridDBTableView* view) { active_ = view; }
    // The root holding the top levels.
    TcxGridLevel& Levels() { return *root_; }
    // The view the user worked in last (the active view until then).
    TcxGridDBTableView* FocusedView() const;
    void SetFocusedView(TcxGridDBTableView* view) { focused_ = view; }
    TcxGridLevel* FocusedLevel() const;
    void GetProperties(TPropertyList& list) const override;

private:
    TcxGridDBTableView* active_ = nullptr;
    TcxGridDBTableView* focused_ = nullptr;
    std::unique_ptr<TcxGridLevel> root_;
};

}  // namespace ui
