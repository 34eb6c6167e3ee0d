/*
 * Lets a page at the other end of two file descriptors drive a screen: the visible state goes out
 * as one line of JSON, then a line of text comes back as a command. TScreenSession is the command
 * source of a TScriptRunner, so Next does both halves of that exchange and answers scrolling and
 * group lines itself, without the runner. TStateWriter walks the shown forms to build the JSON.
 * Grid positions and the names of written picture and PDF files last from one state to the next,
 * while log lines and a refusal are cleared once put into a state.
 */
#include "platform/ui/Session.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/db/DataSet.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

using json = nlohmann::json;

namespace {

// Look-up lists and list views send at most this many items.
constexpr int kMaxItems = 500;

const char* AlignName(TAlign a) {
    switch (a) {
        case TAlign::alTop: return "top";
        case TAlign::alBottom: return "bottom";
        case TAlign::alLeft: return "left";
        case TAlign::alRight: return "right";
        case TAlign::alClient: return "client";
        case TAlign::alNone: break;
    }
    return "none";
}

// What the page draws a control as.
const char* KindOf(const TControl& c) {
    // The first cast that fits decides. A class must therefore be tested before any base class
    // that has its own line, or it is reported as the base's kind; keep this in mind when adding a
    // control.
    if (dynamic_cast<const TCustomDBGrid*>(&c)) return "grid";
    if (dynamic_cast<const TcxGrid*>(&c)) return "gridsuite";
    if (dynamic_cast<const TDBCtrlGrid*>(&c)) return "panel";
    if (dynamic_cast<const TPageControl*>(&c)) return "pages";
    if (dynamic_cast<const TTabSheet*>(&c)) return "page";
    if (dynamic_cast<const TToolBar*>(&c)) return "toolbar";
    if (auto* tool = dynamic_cast<const TToolButton*>(&c))
        return tool->Style == TToolButtonStyle::tbsSeparator || tool->Style == TToolButtonStyle::tbsDivider ? "separator"
                                                                                                           : "button";
    if (dynamic_cast<const TCustomRadioGroup*>(&c) || dynamic_cast<const TcxCustomRadioGroup*>(&c)) return "radiogroup";
    if (dynamic_cast<const TCustomGroupBox*>(&c)) return "group";
    if (dynamic_cast<const TDBNavigator*>(&c)) return "panel";
    if (dynamic_cast<const TCustomPanel*>(&c)) return "panel";
    if (dynamic_cast<const TLabel*>(&c)) return "label";
    if (dynamic_cast<const TButton*>(&c) || dynamic_cast<const TSpeedButton*>(&c)) return "button";
    if (dynamic_cast<const TCustomCheckBox*>(&c) || dynamic_cast<const TcxCustomCheckBox*>(&c)) return "check";
    if (dynamic_cast<const TRadioButton*>(&c)) return "radio";
    if (dynamic_cast<const TDBLookupComboBox*>(&c)) return "lookup";
    if (dynamic_cast<const TCustomComboBox*>(&c) || dynamic_cast<const TcxCustomComboBox*>(&c)) return "combo";
    if (dynamic_cast<const TCustomListBox*>(&c)) return "list";
    if (dynamic_cast<const TListView*>(&c)) return "listview";
    if (dynamic_cast<const TCustomMemo*>(&c) || dynamic_cast<const TcxCustomMemo*>(&c)) return "memo";
    if (dynamic_cast<const TCustomDateEdit*>(&c) || dynamic_cast<const TcxCustomDateEdit*>(&c)) return "date";
    if (dynamic_cast<const TCustomCalcEdit*>(&c) || dynamic_cast<const TcxCustomCalcEdit*>(&c) ||
        dynamic_cast<const TSpinEdit*>(&c) || dynamic_cast<const TcxCustomSpinEdit*>(&c))
        return "number";
    if (dynamic_cast<const TCustomEdit*>(&c) || dynamic_cast<const TcxCustomEdit*>(&c)) return "edit";
    if (dynamic_cast<const TStatusBar*>(&c)) return "status";
    if (dynamic_cast<const TProgressBar*>(&c)) return "progress";
    if (dynamic_cast<const TImage*>(&c)) return "image";
    if (dynamic_cast<const TBevel*>(&c)) return "bevel";
    // A control no line knows is still sent: as a panel when it is windowed, so that it can hold
    // its children, otherwise as a label.
    return c.IsWindowed() ? "panel" : "label";
}

json Items(const rtl::TStringList& items) {
    // Starts as an array so that an empty list is sent as [] and not null. A list of 1200 items
    // sends its first 500.
    json out = json::array();
    for (int i = 0; i < items.Count() && i < kMaxItems; ++i) out.push_back(items[i]);
    return out;
}

// Calls itself for submenus. A hidden item is skipped before that call, so everything under it is
// left out as well.
json MenuJson(const TMenuItem& item) {
    json out = json::array();
    for (int i = 0; i < item.Count(); ++i) {
        const TMenuItem* sub = item.Items(i);
        if (!sub || !sub->Visible()) continue;
        json m = {{"name", sub->Name()}, {"caption", sub->Caption()}, {"enabled", sub->Enabled()},
                  {"checked", sub->Checked()}};
        if (sub->ShortCut() != scNone) m["shortcut"] = ShortCutToText(sub->ShortCut());
        if (sub->Count() > 0) m["items"] = MenuJson(*sub);
        out.push_back(std::move(m));
    }
    return out;
}

// The colour a kind of control has unless the screen gives it another: the
// window colour for what the user types into or picks from, the face colour
// for the rest.
TColor NaturalColor(const std::string& kind) {
    // These names must match what KindOf returns. A kind missing here is taken to have the face
    // colour, and Control then sends a colour for every such control that has the window colour.
    static const char* const kWindowKinds[] = {"edit", "date", "number", "memo", "combo", "lookup",
                                               "list", "listview", "grid", "gridsuite"};
    for (const char* k : kWindowKinds)
        if (kind == k) return clWindow;
    return clBtnFace;
}

// A font other than the default one, as the page applies it.
json FontJson(const TFont& font) {
    // Name and size are sent each time; colour and styles only when they differ from plain, so a
    // missing key means the default.
    json f = {{"name", font.Name}, {"size", font.Size}};
    if (font.Color != clWindowText) f["color"] = ColorToHtml(font.Color);
    if (font.Style & fsBold) f["bold"] = true;
    if (font.Style & fsItalic) f["italic"] = true;
    if (font.Style & fsUnderline) f["underline"] = true;
    if (font.Style & fsStrikeOut) f["strike"] = true;
    return f;
}

// The file extension of a picture's bytes; empty when no browser draws it.
const char* PictureExtension(const std::vector<uint8_t>& bytes) {
    // The length is tested first, so a picture shorter than the signature, or an empty one, does
    // not match and is not read past its end.
    auto starts = [&bytes](std::initializer_list<uint8_t> head) {
        return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ".png";
    if (starts({0xFF, 0xD8, 0xFF})) return ".jpg";
    if (starts({'G', 'I', 'F', '8'})) return ".gif";
    if (starts({'B', 'M'})) return ".bmp";
    return "";
}

// Used only to notice that a picture's bytes changed since they were written. The multiplication
// is unsigned and wraps at 64 bits, which is expected here.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

}  // namespace

// Builds the JSON of the forms shown; a friend of the session for its grid
// windows and documents.
struct TStateWriter {
    TScreenSession& session;

    // Gives a grid's key in windows_, such as "Form1.DBGrid1". Next builds the same key from the
    // active form's name and the typed grid name, so both places must change together.
    std::string WindowKey(const TControl& c) const {
        const TCustomForm* f = c.ParentForm();
        return (f ? f->Name() : std::string()) + "." + c.Name();
    }

    // Builds a grid's columns, then the one window of rows the page shows. Three numberings meet
    // here: a dataset row, its place among the shown rows, and a line, which may also be a group
    // heading. rowAt turns a place into a dataset row and lineAt turns a line number into a place
    // or a heading.
    json Grid(const TCustomDBGrid& grid, const std::string& key) {
        json g;
        json columns = json::array();
        // Holds indexes into the grid's own columns. The titles, the cells and the styles are all
        // written in this order, so the page can pair them by position.
        std::vector<int> shownColumns;
        for (int i = 0; i < grid.ColumnCount(); ++i)
            if (grid.Columns(i).Visible) shownColumns.push_back(i);
        // A banded view draws its columns band by band, under their band's caption.
        auto* banded = dynamic_cast<const TcxGridDBBandedTableView*>(&grid);
        // The sort must be stable to keep the grid's order inside a band. Columns 0 to 3 in bands
        // 1, 0, 1, 0 come out as 1, 3, 0, 2.
        if (banded)
            std::stable_sort(shownColumns.begin(), shownColumns.end(), [&grid](int a, int b) {
                return grid.Columns(a).BandIndex < grid.Columns(b).BandIndex;
            });
        for (int i : shownColumns) {
            const TColumn& col = grid.Columns(i);
            const char* kind = "text";
            switch (col.Kind) {
                case TColumnKind::ckCheck: kind = "check"; break;
                case TColumnKind::ckMemo: kind = "memo"; break;
                case TColumnKind::ckButton: kind = "button"; break;
                case TColumnKind::ckLookup: kind = "lookup"; break;
                case TColumnKind::ckComboBox: kind = "combo"; break;
                case TColumnKind::ckText: break;
            }
            // index is the column's number in the grid, which differs from its position in this
            // array when columns are hidden or sorted by band.
            json cj = {{"index", i}, {"title", col.Title()}, {"field", col.FieldName}, {"kind", kind},
                       {"width", col.Width}, {"readOnly", col.ReadOnly},
                       {"align", col.Alignment == TAlignment::taRightJustify ? "right"
                                 : col.Alignment == TAlignment::taCenter     ? "center"
                                                                              : "left"}};
            if (col.Color != clWindow) cj["color"] = ColorToHtml(col.Color);
            if (banded) cj["band"] = col.BandIndex;
            // The footer's summary of the column, drawn under it.
            if (grid.ShowFooter && !col.FieldName.empty())
                if (std::string sum = grid.FooterSummaryTextOf(col.FieldName); !sum.empty()) cj["footer"] = sum;
            if (col.Kind == TColumnKind::ckComboBox) cj["items"] = Items(col.Items);
            // Only the texts are sent; the keys they stand for stay here.
            if (col.Kind == TColumnKind::ckLookup) {
                json items = json::array();
                for (const auto& [k, text] : col.LookupItems) items.push_back(text);
                cj["items"] = std::move(items);
            }
            columns.push_back(std::move(cj));
        }
        g["columns"] = std::move(columns);
        if (banded) {
            json bands = json::array();
            for (int b = 0; b < banded->BandCount(); ++b) {
                const TcxGridBand& band = const_cast<TcxGridDBBandedTableView*>(banded)->Bands(b);
                bands.push_back({{"caption", band.Caption}, {"visible", band.Visible}});
            }
            g["bands"] = std::move(bands);
        }
        db::TDataSet* ds = grid.DataSet();
        // Without an open dataset the grid still sends its columns, with no rows and no groups.
        const bool active = ds && ds->Active();
        const std::vector<TcxGridGroup> groups = active ? grid.Groups() : std::vector<TcxGridGroup>{};
        // Every row in order: the window reads its own rows and the rest are
        // only counted, as a desktop grid fetches the rows it shows.
        const bool inOrder = active && groups.empty() && grid.ShowsRowsInOrder();
        const std::vector<int> rows = active && !inOrder ? grid.ShownRows() : std::vector<int>{};
        // In order, the count comes from the grid and no list of rows is built. Otherwise rows
        // lists the dataset rows shown, such as {4, 7, 9}, and rowAt(1) is 7.
        const int count = inOrder ? grid.FooterCount() : static_cast<int>(rows.size());
        const auto rowAt = [&](int place) { return inOrder ? place : rows[static_cast<size_t>(place)]; };
        // The current row's place among the shown rows, or -1 when there is none or it is not
        // shown. RecNo counts from 1: RecNo 8 is dataset row 7, which in rows {4, 7, 9} is place
        // 1.
        int current = -1;
        if (inOrder) {
            current = ds->RecNo() - 1;
        } else if (active && ds->RecNo() > 0) {
            auto it = std::find(rows.begin(), rows.end(), ds->RecNo() - 1);
            if (it != rows.end()) current = static_cast<int>(it - rows.begin());
        }
        // The lines drawn: every row in order, or for a grouped grid a line
        // per group followed by the rows of the expanded ones. A line is a
        // row's place among the shown rows, or -(group + 1).
        std::vector<int> lines;
        if (groups.empty()) {
            // In order, lines stays empty because line and place are the same number; lineAt and
            // lineCount allow for that.
            if (!inOrder) {
                lines.resize(rows.size());
                for (int r = 0; r < count; ++r) lines[static_cast<size_t>(r)] = r;
            }
        } else {
            // With rows {4, 7, 9}, a collapsed group holding 4 and an expanded one holding 7 and
            // 9, lines becomes {-1, -2, 1, 2}. The groups list dataset rows, so this map is needed
            // to get back to places.
            std::map<int, int> placeOf;  // dataset row -> place among the shown rows
            for (int r = 0; r < count; ++r) placeOf[rows[static_cast<size_t>(r)]] = r;
            for (size_t gi = 0; gi < groups.size(); ++gi) {
                // The extra 1 keeps the first group apart from a row: group 0 becomes -1, while 0
                // is already the first row's place.
                lines.push_back(-static_cast<int>(gi) - 1);
                if (!groups[gi].Expanded) continue;
                // A row the group holds but the grid does not show has no place and is left out.
                for (int dataRow : groups[gi].Rows)
                    if (auto it = placeOf.find(dataRow); it != placeOf.end()) lines.push_back(it->second);
            }
        }
        const int lineCount = inOrder ? count : static_cast<int>(lines.size());
        const auto lineAt = [&](int l) { return inOrder ? l : lines[static_cast<size_t>(l)]; };
        int currentLine = inOrder ? current : -1;
        // A current row inside a collapsed group has no line. currentLine then stays -1 and the
        // window is not moved to follow it.
        if (!inOrder && current >= 0) {
            auto it = std::find(lines.begin(), lines.end(), current);
            if (it != lines.end()) currentLine = static_cast<int>(it - lines.begin());
        }
        // The window follows the current row when the row moved out of it;
        // a window the user scrolled stays where it was put.
        TScreenSession::Window& w = session.windows_[key];
        // Moves only when the current row changed since the last state and now lies outside the
        // window. It is then put about half a window down, or as near as the top allows. Without
        // the lastCurrent test, scrolling away from the current row would be undone by the next
        // state.
        if (current != w.lastCurrent && currentLine >= 0 &&
            (currentLine < w.first || currentLine >= w.first + TScreenSession::kWindowRows))
            w.first = std::max(0, currentLine - TScreenSession::kWindowRows / 2);
        w.lastCurrent = current;
        // The start may lie past the end after a filter, a collapsed group or a large number in a
        // window command. With no lines the upper bound is held at 0, since std::clamp needs its
        // bounds in order.
        w.first = std::clamp(w.first, 0, std::max(0, lineCount - 1));
        const int first = w.first;
        const bool painted = static_cast<bool>(grid.OnDrawColumnCell) || static_cast<bool>(grid.OnDrawCell);
        json window = json::array();
        for (int l = first; l < lineCount && l < first + TScreenSession::kWindowRows; ++l) {
            const int r = lineAt(l);
            if (r < 0) {
                // Undoes the encoding of lines: -2 gives index 1. It is sent as group 2, the
                // number GroupCommand expects back.
                const size_t gi = static_cast<size_t>(-r - 1);
                const TcxGridGroup& group = groups[gi];
                json summaries = json::array();
                const std::vector<std::string> texts = grid.GroupSummaryTexts(group);
                // The texts are paired with GroupSummaryItems by position to find each one's
                // field.
                for (size_t i = 0; i < texts.size(); ++i)
                    summaries.push_back({{"field", grid.GroupSummaryItems[i].FieldName}, {"text", texts[i]}});
                window.push_back({{"group", gi + 1}, {"caption", group.Caption},
                                  {"count", group.Rows.size()}, {"expanded", group.Expanded},
                                  {"summaries", std::move(summaries)}});
                continue;
            }
            json cells = json::array();
            for (int column : shownColumns) cells.push_back(grid.CellTextAt(rowAt(r), column));
            // n is the place among the shown rows counted from 1, not the dataset's record number.
            json row = {{"n", r + 1}, {"cells", std::move(cells)}};
            // What the screen's draw events paint on a row's cells (the
            // current and the chosen rows show as the page selects them).
            if (painted && r != current) {
                json styles = json::array();
                bool any = false;
                for (int column : shownColumns) {
                    // Stays null until a difference is found. Plain cells are still pushed as
                    // null, to keep one entry per column.
                    json cell;
                    try {
                        const TCellStyle st = grid.CellStyleAt(rowAt(r), column);
                        if (!st.Selected) {
                            if (st.Color != grid.Columns(column).Color) cell["color"] = ColorToHtml(st.Color);
                            if (st.FontColor != clWindowText) cell["fontColor"] = ColorToHtml(st.FontColor);
                            if (st.FontStyle & fsBold) cell["bold"] = true;
                            if (st.FontStyle & fsItalic) cell["italic"] = true;
                        }
                    } catch (const std::exception&) {
                        // a draw event that fails paints nothing more
                    }
                    any = any || !cell.is_null();
                    styles.push_back(std::move(cell));
                }
                // A row with nothing but null entries sends no styles at all.
                if (any) row["styles"] = std::move(styles);
            }
            if (r == current) row["current"] = true;
            if (grid.RowSelected(rowAt(r))) row["marked"] = true;
            window.push_back(std::move(row));
        }
        // Counts data rows only. For a grouped grid lineCount adds the headings of all groups and
        // leaves out rows of collapsed ones, and first below counts in those lines.
        g["rowCount"] = count;
        if (!groups.empty()) {
            g["grouped"] = true;
            g["lineCount"] = lineCount;
        }
        g["first"] = first + 1;
        g["rows"] = std::move(window);
        // Sent from 1, so 0 tells the page that no shown row is current.
        g["current"] = current + 1;
        g["selectedColumn"] = grid.SelectedIndex();
        g["multiSelect"] = (grid.Options & dgMultiSelect) != 0;
        g["titles"] = (grid.Options & dgTitles) != 0;
        g["editing"] = grid.EditorMode();
        if (grid.EditorMode()) g["editorText"] = grid.EditorText();
        if (grid.ShowFooter) g["footer"] = grid.FooterText();
        if (grid.NewItemRow.Visible) g["newItemRow"] = grid.NewItemRow.InfoText;
        if (auto* view = dynamic_cast<const TcxGridDBTableView*>(&grid)) {
            if (view->IsMaster()) {
                g["master"] = true;
                g["expanded"] = view->RowExpanded();
            }
            if (view->MasterView()) g["detailOf"] = view->MasterView()->Name();
        }
        return g;
    }

    // Writes one control and, through its children, everything visible inside it. Much of it is
    // taken from the named properties the control reports, so a class that does not report a
    // property simply lacks that key.
    json Control(const TControl& c, const TCustomForm& form) {
        TPropertyList props;
        c.GetProperties(props);
        // The pointer leads into props, so it is good only while this call runs. Null means the
        // control has no such property, which is different from an empty value.
        auto prop = [&](const char* name) -> const std::string* {
            for (const auto& p : props)
                if (p.Name == name) return &p.Value;
            return nullptr;
        };
        auto flag = [&](const char* name) {
            const std::string* v = prop(name);
            return v && *v == "True";
        };
        const std::string kind = KindOf(c);
        json j = {{"name", c.Name()}, {"class", c.ClassName()}, {"kind", kind},
                  {"left", c.Left()}, {"top", c.Top()}, {"width", c.Width()}, {"height", c.Height()},
                  {"align", AlignName(c.Align())}, {"enabled", c.Enabled()}};
        // A transparent label shows its parent's colour, whatever its own.
        auto* asLabel = dynamic_cast<const TLabel*>(&c);
        if (c.Color() != NaturalColor(kind) && !(asLabel && asLabel->Transparent)) j["color"] = ColorToHtml(c.Color());
        if (!(c.Font() == TFont{})) j["font"] = FontJson(c.Font());
        if (const std::string* caption = prop("Caption"); caption && !caption->empty()) j["caption"] = *caption;
        // Sent even when empty, unlike the caption, so the page can tell an emptied box from a
        // control that has no text.
        if (const std::string* text = prop("Text")) j["text"] = *text;
        if (prop("PasswordChar")) j["password"] = true;
        if (flag("ReadOnly")) j["readOnly"] = true;
        if (const std::string* mask = prop("EditMask"); mask && !mask->empty()) j["mask"] = *mask;
        if (const std::string* checked = prop("Checked")) j["checked"] = *checked == "True";
        if (const std::string* hint = prop("Hint"); hint && !hint->empty()) j["hint"] = *hint;
        if (form.ActiveControl() == &c) j["focused"] = true;
        if (c.PopupMenu()) j["popup"] = c.PopupMenu()->Name();
        // A label stands beside the control it names.
        if (auto* label = dynamic_cast<const TLabel*>(&c); label && label->FocusControl())
            j["for"] = label->FocusControl()->Name();
        if (c.LayoutLine() > 0) {
            j["line"] = c.LayoutLine();
            j["order"] = c.LayoutOrder();
            if (!c.LayoutBeside().empty()) j["beside"] = c.LayoutBeside();
        }
        // The first branch that fits is the only one taken, so a class derived from another in
        // this chain has to come before it.
        if (auto* combo = dynamic_cast<const TCustomComboBox*>(&c)) {
            j["items"] = Items(combo->Items());
            j["itemIndex"] = combo->ItemIndex();
        } else if (auto* list = dynamic_cast<const TCustomListBox*>(&c)) {
            j["items"] = Items(list->Items());
            j["itemIndex"] = list->ItemIndex();
        } else if (auto* radio = dynamic_cast<const TCustomRadioGroup*>(&c)) {
            j["items"] = Items(radio->Items());
            j["itemIndex"] = radio->ItemIndex();
        } else if (auto* cxRadio = dynamic_cast<const TcxCustomRadioGroup*>(&c)) {
            j["items"] = Items(cxRadio->Items());
            j["itemIndex"] = cxRadio->ItemIndex();
        } else if (auto* cxCombo = dynamic_cast<const TcxCustomComboBox*>(&c)) {
            // Items() is called through a cast that drops const; the list is only read.
            auto& items = const_cast<TcxCustomComboBox*>(cxCombo)->Items();
            j["items"] = Items(items);
            j["itemIndex"] = cxCombo->ItemIndex();
        } else if (auto* lookup = dynamic_cast<const TDBLookupComboBox*>(&c)) {
            json items = json::array();
            // A missing source, a closed dataset or an unknown field leaves field null, and the
            // list is then sent empty. Without a ListField the key field's values are shown.
            db::TDataSet* ds = lookup->ListSource ? lookup->ListSource->DataSet() : nullptr;
            db::TField* field = ds && ds->Active() ? ds->FindField(lookup->ListField.empty() ? lookup->KeyField
                                                                                              : lookup->ListField)
                                                   : nullptr;
            // Stops at the first row number that has no bookmark, which marks the end of the data,
            // or at the item limit.
            for (int r = 0; field && r < kMaxItems && ds->BookmarkAt(r) != 0; ++r)
                items.push_back(field->FormatValue(ds->ValueAt(r, *field)));
            j["items"] = std::move(items);
        } else if (auto* view = dynamic_cast<const TListView*>(&c)) {
            json columns = json::array();
            for (const auto& col : view->Columns) columns.push_back(col.Caption);
            json items = json::array();
            // The first cell is the item's caption and its sub-items follow, in the same order as
            // the columns.
            for (size_t i = 0; i < view->Items.size() && i < static_cast<size_t>(kMaxItems); ++i) {
                json cells = json::array({view->Items[i].Caption});
                for (const auto& sub : view->Items[i].SubItems) cells.push_back(sub);
                items.push_back({{"cells", std::move(cells)}, {"checked", view->Items[i].Checked}});
            }
            j["columns"] = std::move(columns);
            j["items"] = std::move(items);
            j["itemIndex"] = view->ItemIndex();
        } else if (auto* grid = dynamic_cast<const TCustomDBGrid*>(&c)) {
            j["grid"] = Grid(*grid, WindowKey(c));
        } else if (auto* pages = dynamic_cast<const TPageControl*>(&c)) {
            json tabs = json::array();
            for (int i = 0; i < pages->PageCount(); ++i) {
                const TTabSheet* page = pages->Pages(i);
                if (!page->TabVisible()) continue;
                tabs.push_back({{"name", page->Name()}, {"caption", page->Caption()}, {"enabled", page->Enabled()}});
            }
            j["tabs"] = std::move(tabs);
            if (pages->ActivePage()) j["activePage"] = pages->ActivePage()->Name();
        } else if (auto* image = dynamic_cast<const TImage*>(&c)) {
            // No picture key is sent when the bytes are of a kind not recognised or the file could
            // not be written.
            if (std::string file = session.PictureFile(*image); !file.empty()) {
                j["picture"] = file;
                if (image->Stretch) j["stretch"] = true;
                if (image->Center) j["center"] = true;
            }
        } else if (auto* status = dynamic_cast<const TStatusBar*>(&c)) {
            if (const std::string* simple = prop("SimpleText")) j["text"] = *simple;
        } else if (auto* progress = dynamic_cast<const TProgressBar*>(&c)) {
            if (const std::string* position = prop("Position")) j["text"] = *position;
        }
        if (auto* w = dynamic_cast<const TWinControl*>(&c)) {
            const auto* pages = dynamic_cast<const TPageControl*>(&c);
            json children = json::array();
            for (const TControl* child : w->ControlList()) {
                // Skipping a hidden control here also drops all it contains, since its children
                // are reached only through it.
                if (!child->Visible()) continue;
                // Only the page shown carries its controls.
                if (pages && child != pages->ActivePage()) continue;
                children.push_back(Control(*child, form));
            }
            if (!children.empty()) j["children"] = std::move(children);
        }
        return j;
    }

    json Form(const TCustomForm& form) {
        json f = {{"name", form.Name()}, {"class", form.ClassName()}, {"caption", form.Caption()},
                  {"modal", form.Modal()}, {"width", form.Width()}, {"height", form.Height()}};
        json controls = json::array();
        for (const TControl* c : form.ControlList())
            if (c->Visible()) controls.push_back(Control(*c, form));
        f["controls"] = std::move(controls);
        json menus = json::object();
        // Each popup menu goes out once per form under its name; a control's popup key refers to
        // that name.
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* menu = dynamic_cast<const TPopupMenu*>(form.Components(i))) menus[menu->Name()] = MenuJson(menu->Items());
        if (!menus.empty()) f["menus"] = std::move(menus);
        if (auto* view = dynamic_cast<const TDocumentView*>(&form)) {
            // The entry is kept by the form's address, so the same form keeps its file while its
            // document version is unchanged and the PDF is not written again for every state.
            TScreenSession::Document& doc = session.documents_[&form];
            if (doc.version != view->DocumentVersion()) {
                doc.version = view->DocumentVersion();
                // The counter runs over the whole session, so a new version gets a new name and
                // the page does not mistake it for the earlier file.
                doc.file = "preview-" + std::to_string(++session.documentCount_) + ".pdf";
                const std::filesystem::path path = std::filesystem::path(session.folder_) / doc.file;
                try {
                    view->SaveDocumentPdf(path.string());
                } catch (const std::exception& e) {
                    session.transcript_ << "error: the preview could not be written: " << e.what() << "\n";
                    // The version is already stored, so a failed write is not tried again until
                    // the document changes; until then the form is sent without a document.
                    doc.file.clear();
                }
            }
            if (!doc.file.empty()) f["document"] = doc.file;
        }
        return f;
    }
};

// Returns the name, inside folder_, of a file holding the image's present bytes, writing it only
// when they changed. Empty means there is nothing to show.
std::string TScreenSession::PictureFile(const TImage& image) {
    const char* ext = PictureExtension(image.Picture);
    if (!*ext) return {};
    Picture& pic = pictures_[&image];
    const uint64_t hash = Fnv1a(image.Picture);
    if (pic.file.empty() || pic.hash != hash) {
        // A new name for new bytes, so that the page never shows an old copy.
        pic.hash = hash;
        pic.file = "image-" + std::to_string(++pictureCount_) + ext;
        const std::filesystem::path path = std::filesystem::path(folder_) / pic.file;
        try {
            rtl::WriteFileAtomic(path.string(), std::string(image.Picture.begin(), image.Picture.end()));
        } catch (const rtl::EFileError&) {
            transcript_ << "error: the picture of " << image.Name() << " could not be written\n";
            // An empty name makes the test above true again, so the write is retried, under a new
            // number, at the next state.
            pic.file.clear();
        }
    }
    return pic.file;
}

TScreenSession::TScreenSession(int in, int out, std::string folder) : in_(in), out_(out), folder_(std::move(folder)) {}

// Not a plain getter: it takes the log and the refusal out of the session, and may write picture
// and preview files. Call it only for a state that is really sent, or those lines are lost to the
// page.
std::string TScreenSession::State() {
    TStateWriter writer{*this};
    json state;
    json forms = json::array();
    // IsAlive must be asked first, because form->Visible() may not be called on a form already
    // destroyed.
    for (const TCustomForm* form : Screen().ShownForms())
        if (Screen().IsAlive(form) && form->Visible()) forms.push_back(writer.Form(*form));
    state["forms"] = std::move(forms);
    if (const TCustomForm* active = Screen().ActiveForm()) state["active"] = active->Name();
    // Set only while a question waits for its answer; the dialog key is missing at other times.
    if (asking_) {
        json buttons = json::array();
        for (TModalResult r : asking_->Buttons) buttons.push_back(ModalResultToText(r));
        state["dialog"] = {{"kind", DialogKindToText(asking_->Kind)}, {"caption", asking_->Caption},
                           {"text", asking_->Text}, {"icon", MsgDlgTypeToText(asking_->Icon)},
                           {"buttons", std::move(buttons)}, {"default", ModalResultToText(asking_->DefaultButton)},
                           {"value", asking_->Value}, {"filter", asking_->Filter},
                           {"timeoutMs", asking_->TimeoutMs}};
    }
    // Copied and then emptied, so each line is sent in one state only. Errors met while the forms
    // above were written are included, as this comes after them.
    const std::string log = transcript_.str();
    transcript_.str({});
    json lines = json::array();
    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);)
        if (!line.empty()) lines.push_back(line);
    state["log"] = std::move(lines);
    if (!refusal_.empty()) state["refused"] = refusal_;
    refusal_.clear();
    if (ended_) state["ended"] = true;
    // Without indentation the dump holds no line break, which the one-line-per-state exchange
    // relies on. Bytes that are not valid UTF-8 are replaced instead of raising an exception, so
    // one bad field value does not stop the session.
    return state.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Bytes read beyond the line wait in buffer_ for the next call. If one read brings "key Tab\r\nkey
// F3\n", this call gives "key Tab" and the next gives "key F3" without reading. False means end of
// input or a read error.
bool TScreenSession::ReadLine(std::string& line) {
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        char chunk[4096];
        const ssize_t n = ::read(in_, chunk, sizeof chunk);
        // A signal interrupted the read before any data came; that is not the end of the input.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

// write may take only part of a long state, so the loop goes on from where it stopped until the
// line and its newline are out.
void TScreenSession::Send(const std::string& text) {
    std::string line = text + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(out_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the other side went away; the next read ends the session
        p += n;
        left -= static_cast<size_t>(n);
    }
}

// Sends a state before each read, so the page sees the effect of the last command before it gives
// another. Only a parsed command leaves the loop with true; lines handled here go round again and
// are answered by a new state. False, at the end of input, ends the run.
bool TScreenSession::Next(TScriptCommand& command) {
    int lineNo = 0;
    for (;;) {
        Send(State());
        std::string line;
        if (!ReadLine(line)) return false;
        ++lineNo;
        std::string rest = rtl::Trim(line);
        // Nothing to do: going round the loop sends the state again.
        if (rest == "state" || rest.empty()) continue;
        if (rest.rfind("window ", 0) == 0) {
            std::istringstream words(rest.substr(7));
            std::string grid;
            int first = 0;
            if (words >> grid >> first && first >= 1) {
                const TCustomForm* form = Screen().ActiveForm();
                // "window DBGrid1 201" stores 200. The name is not checked here, and a number past
                // the end is brought back by Grid. As the current row has not changed, Grid then
                // leaves the window where it was put.
                windows_[(form ? form->Name() : std::string()) + "." + grid].first = first - 1;
            } else {
                refusal_ = "window needs a grid and a row number from 1";
            }
            continue;
        }
        if (rest.rfind("group ", 0) == 0) {
            if (std::string problem = GroupCommand(rest.substr(6)); !problem.empty()) refusal_ = problem;
            continue;
        }
        try {
            // False here is a comment line, which is passed over. A line that does not parse
            // becomes the refusal in the next state, and the session goes on.
            if (ParseScriptLine(rest, lineNo, command)) return true;
        } catch (const EInteractionFailure& e) {
            refusal_ = e.what();
        }
    }
}

// Takes words such as "DBGrid1 2 expand". Returns the reason when it cannot be done and an empty
// string when it was.
std::string TScreenSession::GroupCommand(const std::string& words) {
    std::istringstream in(words);
    std::string name, action;
    int group = 0;
    if (!(in >> name >> group >> action) || group < 1 || (action != "expand" && action != "collapse"))
        return "group needs a grid, a group number from 1 and expand or collapse";
    const TCustomForm* form = Screen().ActiveForm();
    // An unknown name and a component that is not a grid both end as null, and so give the same
    // answer.
    auto* grid = form ? dynamic_cast<TCustomDBGrid*>(form->FindComponent(name)) : nullptr;
    if (!grid) return "no grid " + name + " on the active form";
    if (group > grid->GroupCount()) return "grid " + name + " has no group " + std::to_string(group);
    // The page counts groups from 1, the grid from 0.
    grid->SetGroupExpanded(group - 1, action == "expand");
    return {};
}

void TScreenSession::Log(const std::string& warning) {
    if (!warning.empty()) transcript_ << "warning: " << warning << "\n";
}

// Keeps the pointer, not a copy, so the request must live until this is called again with null.
// That second call logs nothing, as there is no question to warn about.
void TScreenSession::Asking(const TDialogRequest* request) {
    asking_ = request;
    Log(WarningWhileAsking(CheckWhileAsking, request));
}

// The form is used only for the warning and is not kept; State gets the forms from Screen.
void TScreenSession::ShowingModal(const TCustomForm& form) { Log(WarningWhileAsking(CheckWhileAsking, form)); }

// Held until the next state is built; a second refusal before that replaces the first.
void TScreenSession::Refused(const std::string& message) { refusal_ = message; }

// The runner prints into transcript_, so its messages reach the page as log lines of the next
// state. With keep-going set, a command that does not fit the screen comes back through Refused
// and does not end the run.
bool TScreenSession::Run(const std::function<void()>& openScreen) {
    TScriptRunner runner(*this, transcript_);
    runner.SetKeepGoing(true);
    const bool ok = runner.Run(openScreen);
    // The input may end while a question is open. The pointer is cleared before the last State,
    // which would otherwise read a request that is gone.
    asking_ = nullptr;
    // Set before the final send, so that the page gets the last log lines together with the ended
    // mark.
    ended_ = true;
    Send(State());
    return ok;
}

}  // namespace ui
