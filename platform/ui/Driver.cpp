/*
 * Finds components of a form by name and turns each request into the focus, key and mouse calls
 * that a user's input would cause; the last part writes forms out as text. Names, rows and items
 * are looked up before Run, so a wrong one raises to the caller, while an error raised by a
 * control or handler inside Run goes to the application's handler. After each action Run settles a
 * pending modal result and the queued messages, so the next step meets the form as the events left
 * it. Several actions compare the active control after asking for the focus and end quietly when
 * an exit handler kept it elsewhere.
 */
#include "platform/ui/Driver.h"

#include <functional>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace ui {
namespace {

// Depth first, but the root's direct components are tried before any subtree: a name on the form
// wins over the same name inside a frame. Among frames the first in component order wins. Null
// when nothing matches.
TComponent* FindDeep(const TComponent& root, const std::string& name) {
    if (TComponent* c = root.FindComponent(name)) return c;
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (TComponent* c = FindDeep(*root.Components(i), name)) return c;
    return nullptr;
}

}  // namespace

TComponent& TFormDriver::Component(const std::string& name) const {
    // The search below looks under the form and never at it, so the form's own name has to be
    // matched here.
    if (rtl::SameText(name, form_.Name())) return form_;
    TComponent* c = FindDeep(form_, name);
    if (!c) throw rtl::Exception("The form " + form_.Name() + " has no component " + name);
    return *c;
}

TControl& TFormDriver::Control(const std::string& name) const {
    // Component has already raised for an unknown name; this catches a name that exists but
    // belongs to something without a place on the screen, such as a menu item.
    auto* c = dynamic_cast<TControl*>(&Component(name));
    if (!c) throw rtl::Exception(name + " of " + form_.Name() + " is not a control");
    return *c;
}

// Guard hands ordinary errors to the application and returns, so the two later steps run even
// after a failed action. An EInteractionFailure passes through and skips them.
void TFormDriver::Run(const std::function<void()>& action) {
    Application().Guard(&form_, action);
    // A click may just have set the modal result. The check runs the close query and close events,
    // and a refusal resets the result so that the form stays open.
    if (form_.Modal()) Application().Guard(&form_, [&] { form_.CheckModalClose(); });
    // Forms waiting for release are freed here. A modeless form with an owner that closed with
    // caFree goes now, and form_ must not be used after that; a modal one stays queued until its
    // ShowModal has returned.
    Application().ProcessMessages();
}

void TFormDriver::Focus(const std::string& name) {
    TControl& c = Control(name);
    // Checked outside Run so that the caller gets the error instead of the application showing a
    // message.
    if (!c.Showing() || !c.CanFocus())
        throw rtl::Exception("The control " + name + " of " + form_.Name() + " cannot take the focus");
    Run([&] { c.SetFocus(); });
}

void TFormDriver::Type(const std::string& text) {
    // One Run per character: a handler may move the focus between two of them, and the rest then
    // goes to the new control. An error on one character does not stop the following ones.
    for (char32_t ch : rtl::ToUtf32(text)) {
        // A line break is pressed as the Enter key, so it can trigger the default button. "12\n"
        // types 1, types 2, then presses Enter.
        if (ch == U'\n') {
            Run([&] { form_.PressKey(VK_RETURN); });
            continue;
        }
        Run([&] { form_.TypeChar(ch); });
    }
}

void TFormDriver::SetText(const std::string& name, const std::string& text) {
    TControl& c = Control(name);
    if (!c.Showing() || !c.CanFocus())
        throw rtl::Exception("The control " + name + " of " + form_.Name() + " cannot take the focus");
    // A drop-down list has no text to edit, so the text is taken as the item to pick and must
    // match one.
    if (auto* combo = dynamic_cast<TCustomComboBox*>(&c); combo && combo->Style == TComboBoxStyle::csDropDownList) {
        Select(name, text);
        return;
    }
    Run([&] { c.SetFocus(); });
    if (form_.ActiveControl() != &c) return;  // the focus did not get there
    if (auto* edit = dynamic_cast<TCustomEdit*>(&c)) {
        edit->SelectAll();
        // With everything selected, one backspace clears the edit. It goes through PressChar so
        // that the key-press handlers see the deletion as they would a user's.
        if (edit->SelLength() > 0) Run([&] { form_.PressChar(8); });
    } else if (auto* cx = dynamic_cast<TcxCustomEdit*>(&c)) {
        cx->DoEnter();  // selects all as the suite's editors do on entry
        if (!cx->Text().empty()) Run([&] { form_.PressChar(8); });
    } else if (auto* combo2 = dynamic_cast<TCustomComboBox*>(&c)) {
        while (!combo2->Text().empty()) Run([&] { form_.PressChar(8); });
    }
    // Goes to whatever has the focus by now. An empty text types nothing and leaves the control
    // cleared.
    Type(text);
}

void TFormDriver::Key(Word key, TShiftState shift) {
    Run([&] { form_.PressKey(key, shift); });
}

void TFormDriver::Key(const std::string& keyText) {
    TShortCut sc = TextToShortCut(keyText);
    TShiftState shift = static_cast<TShiftState>(((sc & scShift) ? ssShift : 0) | ((sc & scCtrl) ? ssCtrl : 0) |
                                                 ((sc & scAlt) ? ssAlt : 0));
    // The low byte of a shortcut is the virtual key and the modifiers sit above it: "Ctrl+S" gives
    // 0x53, the code of S, with ssCtrl.
    Key(static_cast<Word>(sc & 0xFF), shift);
}

void TFormDriver::Click(const std::string& name) {
    TComponent& comp = Component(name);
    // Menu items come first because they are not controls, and Control would raise for them.
    if (auto* item = dynamic_cast<TMenuItem*>(&comp)) {
        Run([&] { item->Click(); });
        return;
    }
    TControl& c = Control(name);
    // A disabled container blocks everything inside it, so the whole parent chain is tested, up to
    // but not including the form.
    auto ignoresMouse = [&](TControl& control) {
        for (TControl* p = &control; p && p != &form_; p = p->Parent())
            if (!p->Enabled()) return true;
        return false;
    };
    if (auto* sheet = dynamic_cast<TTabSheet*>(&c)) {
        // A click on a page's tab, which shows while the page itself is hidden.
        TPageControl* pc = sheet->PageControl();
        if (!pc || !pc->Showing() || !sheet->TabVisible())
            throw rtl::Exception("The tab " + name + " of " + form_.Name() + " is not visible");
        if (ignoresMouse(*pc)) return;
        Run([&] { pc->UserSelectPage(sheet); });
        return;
    }
    if (!c.Showing()) throw rtl::Exception("The control " + name + " of " + form_.Name() + " is not visible");
    if (ignoresMouse(c)) return;  // a disabled control ignores the mouse
    // The whole click is one guarded action: an error in the mouse-down handler also drops the
    // click and the mouse-up.
    Run([&] {
        if (c.IsWindowed()) {
            auto& w = static_cast<TWinControl&>(c);
            // Controls that do not take the focus on a click leave it where it is, so the exit
            // events of the focused control do not run.
            if (w.FocusOnClick() && w.CanFocus()) {
                w.SetFocus();
                if (form_.ActiveControl() != &w) return;  // the exit of the previous control kept the focus
            }
        }
        c.MouseDown(mbLeft, 0, 1, 1);
        // Check boxes change their state through Toggle; the other controls get a plain Click.
        // Either way it falls between mouse down and mouse up.
        if (auto* check = dynamic_cast<TCustomCheckBox*>(&c)) check->Toggle();
        else if (auto* cxCheck = dynamic_cast<TcxCustomCheckBox*>(&c)) cxCheck->Toggle();
        else c.Click();
        c.MouseUp(mbLeft, 0, 1, 1);
    });
}

void TFormDriver::DblClick(const std::string& name) {
    TControl& c = Control(name);
    Run([&] {
        if (c.IsWindowed() && c.CanFocus()) c.SetFocus();
        c.DblClick();
    });
}

void TFormDriver::Check(const std::string& name, bool checked) {
    TControl& c = Control(name);
    bool current = false;
    if (auto* check = dynamic_cast<TCustomCheckBox*>(&c)) current = check->Checked();
    else if (auto* cxCheck = dynamic_cast<TcxCustomCheckBox*>(&c)) current = cxCheck->Checked();
    else throw rtl::Exception(name + " of " + form_.Name() + " is not a check box");
    // When the state already matches, no event runs. The click follows Click's rules, so a
    // disabled box keeps its state without an error.
    if (current != checked) Click(name);
}

void TFormDriver::Select(const std::string& name, const std::string& item) {
    TControl& c = Control(name);
    // An exact match anywhere beats a match that ignores case. With the items "ab" and "AB",
    // asking for "AB" gives 1, while "Ab" gives 0.
    auto indexIn = [&](const rtl::TStringList& items) {
        for (int i = 0; i < items.Count(); ++i)
            if (items[i] == item) return i;
        for (int i = 0; i < items.Count(); ++i)
            if (rtl::SameText(items[i], item)) return i;
        throw rtl::Exception(name + " of " + form_.Name() + " has no item " + item);
    };
    // Pages are matched by caption or component name, ignoring case, and the first match wins.
    // This branch comes before the focus step, so the page control is not focused here.
    if (auto* pc = dynamic_cast<TPageControl*>(&c)) {
        for (int i = 0; i < pc->PageCount(); ++i)
            if (rtl::SameText(pc->Pages(i)->Caption(), item) || rtl::SameText(pc->Pages(i)->Name(), item)) {
                TTabSheet* page = pc->Pages(i);
                Run([&] { pc->UserSelectPage(page); });
                return;
            }
        throw rtl::Exception(name + " of " + form_.Name() + " has no page " + item);
    }
    if (c.IsWindowed() && c.CanFocus()) {
        Run([&] { c.SetFocus(); });
        if (form_.ActiveControl() != &c) return;
    }
    if (auto* combo = dynamic_cast<TCustomComboBox*>(&c)) {
        // Looked up before the list drops down, so an unknown item raises with the combo box
        // untouched.
        int i = indexIn(combo->Items());
        // The list drops down, the item is clicked and the list closes.
        Run([&] { combo->DropDown(); });
        // Each step has its own Run, so the list still closes when the choice raises an error.
        Run([&] { combo->UserSelect(i); });
        Run([&] { combo->CloseUp(); });
    } else if (auto* list = dynamic_cast<TCustomListBox*>(&c)) {
        int i = indexIn(list->Items());
        Run([&] { list->UserSelect(i); });
    } else if (auto* radio = dynamic_cast<TCustomRadioGroup*>(&c)) {
        int i = indexIn(radio->Items());
        Run([&] { radio->UserSelect(i); });
    } else if (auto* cxRadio = dynamic_cast<TcxCustomRadioGroup*>(&c)) {
        int i = indexIn(cxRadio->Items());
        Run([&] { cxRadio->UserSelect(i); });
    } else if (auto* cxCombo = dynamic_cast<TcxCustomComboBox*>(&c)) {
        int i = indexIn(cxCombo->Items());
        Run([&] { cxCombo->UserSelect(i); });
    } else {
        throw rtl::Exception(name + " of " + form_.Name() + " has no items to choose from");
    }
}

void TFormDriver::ChooseRow(const std::string& name, int row) {
    TControl& c = Control(name);
    // A cast across to the row interface, which lets grids and other controls with rows share this
    // method without a common control class.
    auto* chooser = dynamic_cast<TRowChooser*>(&c);
    if (!chooser) throw rtl::Exception(name + " of " + form_.Name() + " has no rows to choose");
    // Rows count from 1: with three rows, 0 and 4 both raise, and an empty control refuses every
    // number.
    if (row < 1 || row > chooser->ChooserRowCount())
        throw rtl::Exception("Row " + std::to_string(row) + " is out of range in " + name + " (" +
                             std::to_string(chooser->ChooserRowCount()) + " rows)");
    auto* lookup = dynamic_cast<TDBLookupComboBox*>(&c);
    Run([&] {
        if (c.CanFocus()) c.SetFocus();
        // Gives up when the control could have the focus but did not get it. One that cannot take
        // the focus at all still has its row chosen.
        if (form_.ActiveControl() != &c && c.CanFocus()) return;  // the exit of the previous control kept the focus
        if (lookup) {
            // The list drops down, the row is clicked and the list closes.
            lookup->DropDown();
            chooser->ChooseRow(row);
            lookup->CloseUp();
            return;
        }
        // The mouse events surround the choice for grids and lists; the lookup combo above gets
        // the drop-down and close-up instead.
        c.MouseDown(mbLeft, 0, 1, 1);
        chooser->ChooseRow(row);
        c.MouseUp(mbLeft, 0, 1, 1);
    });
}

namespace {

TCustomDBGrid& GridOf(TControl& c, const std::string& name, const std::string& form) {
    auto* grid = dynamic_cast<TCustomDBGrid*>(&c);
    if (!grid) throw rtl::Exception(name + " of " + form + " is not a data grid");
    return *grid;
}

// Turns the grid's negative "not found" index into an error, so callers can use the result without
// a test.
int ColumnOf(const TCustomDBGrid& grid, const std::string& column, const std::string& name, const std::string& form) {
    const int index = grid.FindColumn(column);
    if (index < 0) throw rtl::Exception(name + " of " + form + " has no column " + column);
    return index;
}

}  // namespace

void TFormDriver::ClickTitle(const std::string& name, const std::string& column) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    const int index = ColumnOf(grid, column, name, form_.Name());
    // No focus change here, unlike the cell methods: a title click leaves the active control
    // alone.
    Run([&] { grid.TitleClick(index); });
}

void TFormDriver::FindRow(const std::string& name, const std::string& column, const std::string& text) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    const int index = ColumnOf(grid, column, name, form_.Name());
    db::TDataSet* ds = grid.DataSet();
    db::TField* field = grid.Columns(index).Field();
    // A column may have no field behind it, and a closed dataset has no values to compare.
    if (!ds || !ds->Active() || !field) throw rtl::Exception(name + " of " + form_.Name() + " shows no rows");
    // Record positions in the order the grid shows them. For {4, 7, 9} with the match in record 7,
    // r is 1 and ChooseRow gets row 2.
    const std::vector<int> rows = grid.ShownRows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rtl::Trim(ds->ValueAt(rows[r], *field).AsString()) == text) {
            ChooseRow(name, static_cast<int>(r) + 1);
            return;
        }
    throw rtl::Exception("No row of " + name + " holds " + text + " in " + column);
}

void TFormDriver::TypeInCell(const std::string& name, const std::string& column, const std::string& text) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    const int index = ColumnOf(grid, column, name, form_.Name());
    Run([&] {
        if (grid.CanFocus()) grid.SetFocus();
        // If the previous control refuses its exit, the focus stays there and nothing is typed.
        // The same test protects the cell and new-item clicks below.
        if (form_.ActiveControl() == &grid) grid.TypeInCell(index, text);
    });
}

void TFormDriver::ClickCell(const std::string& name, const std::string& column) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    const int index = ColumnOf(grid, column, name, form_.Name());
    Run([&] {
        if (grid.CanFocus()) grid.SetFocus();
        if (form_.ActiveControl() == &grid) grid.CellClick(index);
    });
}

void TFormDriver::ClickCellButton(const std::string& name, const std::string& column) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    const int index = ColumnOf(grid, column, name, form_.Name());
    Run([&] {
        if (grid.CanFocus()) grid.SetFocus();
        if (form_.ActiveControl() == &grid) grid.ClickCellButton(index);
    });
}

void TFormDriver::ClickNewItemRow(const std::string& name) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    Run([&] {
        if (grid.CanFocus()) grid.SetFocus();
        if (form_.ActiveControl() == &grid) grid.ClickNewItemRow();
    });
}

void TFormDriver::ExpandRow(const std::string& name, int row, bool expand) {
    auto* view = dynamic_cast<TcxGridDBTableView*>(&Control(name));
    if (!view || !view->IsMaster()) throw rtl::Exception(name + " of " + form_.Name() + " is not a master view");
    // The row has to be chosen first, since SetRowExpanded takes no row number.
    ChooseRow(name, row);
    Run([&] { view->SetRowExpanded(expand); });
}

// Does not go through ChooseRow, which would send a plain click instead of toggling the row's
// selection.
void TFormDriver::MarkRow(const std::string& name, int row) {
    TCustomDBGrid& grid = GridOf(Control(name), name, form_.Name());
    Run([&] {
        if (grid.CanFocus()) grid.SetFocus();
        if (form_.ActiveControl() == &grid) grid.ToggleRowSelection(row);
    });
}

void TFormDriver::Menu(const std::string& name) {
    auto* item = dynamic_cast<TMenuItem*>(&Component(name));
    // Stricter than Click, which would fall back to clicking a control of that name.
    if (!item) throw rtl::Exception(name + " of " + form_.Name() + " is not a menu item");
    Run([&] { item->Click(); });
}

void TFormDriver::Close(TModalResult result) {
    Run([&] {
        // Setting the result closes nothing by itself: Run's modal check asks the close query
        // afterwards and may refuse. With mrNone that check does nothing and the form stays open.
        // A modeless form ignores the result.
        if (form_.Modal()) form_.SetModalResult(result);
        else form_.Close();
    });
}

std::string TFormDriver::State() const { return DescribeForm(form_); }

// ---- descriptions ----

namespace {

// Keeps a value on one line. Carriage returns are dropped and a line break becomes a backslash and
// n; real backslashes are doubled so that the two stay distinct.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r') continue;
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The properties worth a line of the visible state, in this order.
constexpr const char* kShown[] = {"Caption", "Text", "Checked", "ItemIndex", "ActivePage", "DataField",
                                  "KeyValue", "Rows", "Row", "Current", "SelectedRows", "Footer",
                                  "NewItemRow", "Bands", "Groups", "Position", "SimpleText"};

void DescribeControl(const TControl& c, const TCustomForm& form, int depth, std::string& out) {
    // A hidden control ends its branch, so its children are left out even when their own Visible
    // is set.
    if (!c.Visible()) return;
    TPropertyList props;
    c.GetProperties(props);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += c.Name().empty() ? "(unnamed)" : c.Name();
    line += " " + c.ClassName();
    // Looping over the names first fixes the order of the output, whatever order GetProperties
    // uses.
    for (const char* name : kShown) {
        for (auto& p : props) {
            if (p.Name != name) continue;
            // A control with a Text property shows that instead, and an empty caption is noise. An
            // ItemIndex of -1, nothing selected, is dropped for the same reason.
            if (p.Name == "Caption" && (p.Value.empty() || c.HasProperty("Text"))) continue;
            if (p.Name == "ItemIndex" && p.Value == "-1") continue;
            line += " " + p.Name + "=" + Quote(p.Value);
        }
    }
    if (form.ActiveControl() == &c) line += " [focused]";
    if (!c.Enabled()) line += " [disabled]";
    if (c.GetProperty("ReadOnly") == "True") line += " [read-only]";
    out += line + "\n";
    // Children hang on windowed controls; for other controls the recursion ends here.
    if (auto* w = dynamic_cast<const TWinControl*>(&c))
        for (TControl* child : w->ControlList()) DescribeControl(*child, form, depth + 1, out);
}

// Follows ownership rather than parents, so it also reaches hidden controls and components that
// never appear on screen, with every property they list.
void DumpTree(const TComponent& c, int depth, std::string& out) {
    TPropertyList props;
    c.GetProperties(props);
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + c.ClassName();
    for (auto& p : props) out += " " + p.Name + "=" + Quote(p.Value);
    out += "\n";
    for (int i = 0; i < c.ComponentCount(); ++i) DumpTree(*c.Components(i), depth + 1, out);
}

}  // namespace

std::string DescribeForm(const TCustomForm& form) {
    std::string out = "form " + form.Name() + " " + form.ClassName() + " Caption=" + Quote(form.Caption());
    if (form.Modal()) out += " [modal]";
    out += "\n";
    // Depth 1 indents the form's direct controls by two spaces, their children by four.
    for (TControl* c : form.ControlList()) DescribeControl(*c, form, 1, out);
    return out;
}

std::string DumpComponentTree(const TComponent& root) {
    std::string out;
    DumpTree(root, 0, out);
    return out;
}

}  // namespace ui
