#include "platform/ui/Session.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/db/DataSet.h"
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

// A colour as the page writes it ("#rrggbb"); "" for a system colour the
// page has no value for.
std::string CssColor(TColor color) {
    static const std::pair<TColor, const char*> system[] = {
        {clWindow, "#ffffff"},   {clBtnFace, "#f0f0f0"},   {clMenu, "#f0f0f0"},     {clInfoBk, "#ffffe1"},
        {clHighlight, "#0078d7"}, {clHighlightText, "#ffffff"}, {clGrayText, "#6d6d6d"}, {cl3DDkShadow, "#696969"},
        {clWindowText, "#000000"}, {clBtnText, "#000000"}, {clBtnShadow, "#a0a0a0"}};
    if (color & clSystemColor) {
        for (const auto& [c, css] : system)
            if (c == color) return css;
        return {};
    }
    char css[8];
    std::snprintf(css, sizeof css, "#%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return css;
}

// What the page draws a control as.
const char* KindOf(const TControl& c) {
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
    return c.IsWindowed() ? "panel" : "label";
}

json Items(const rtl::TStringList& items) {
    json out = json::array();
    for (int i = 0; i < items.Count() && i < kMaxItems; ++i) out.push_back(items[i]);
    return out;
}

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

}  // namespace

// Builds the JSON of the forms shown; a friend of the session for its grid
// windows and documents.
struct TStateWriter {
    TScreenSession& session;

    std::string WindowKey(const TControl& c) const {
        const TCustomForm* f = c.ParentForm();
        return (f ? f->Name() : std::string()) + "." + c.Name();
    }

    json Grid(const TCustomDBGrid& grid, const std::string& key) {
        json g;
        json columns = json::array();
        std::vector<int> shownColumns;
        for (int i = 0; i < grid.ColumnCount(); ++i) {
            const TColumn& col = grid.Columns(i);
            if (!col.Visible) continue;
            shownColumns.push_back(i);
            const char* kind = "text";
            switch (col.Kind) {
                case TColumnKind::ckCheck: kind = "check"; break;
                case TColumnKind::ckMemo: kind = "memo"; break;
                case TColumnKind::ckButton: kind = "button"; break;
                case TColumnKind::ckLookup: kind = "lookup"; break;
                case TColumnKind::ckComboBox: kind = "combo"; break;
                case TColumnKind::ckText: break;
            }
            json cj = {{"index", i}, {"title", col.Title()}, {"field", col.FieldName}, {"kind", kind},
                       {"width", col.Width}, {"readOnly", col.ReadOnly},
                       {"align", col.Alignment == TAlignment::taRightJustify ? "right"
                                 : col.Alignment == TAlignment::taCenter     ? "center"
                                                                              : "left"}};
            if (col.Kind == TColumnKind::ckComboBox) cj["items"] = Items(col.Items);
            if (col.Kind == TColumnKind::ckLookup) {
                json items = json::array();
                for (const auto& [k, text] : col.LookupItems) items.push_back(text);
                cj["items"] = std::move(items);
            }
            columns.push_back(std::move(cj));
        }
        g["columns"] = std::move(columns);
        db::TDataSet* ds = grid.DataSet();
        const bool active = ds && ds->Active();
        const std::vector<int> rows = active ? grid.ShownRows() : std::vector<int>{};
        const int count = static_cast<int>(rows.size());
        int current = -1;
        if (active && ds->RecNo() > 0) {
            auto it = std::find(rows.begin(), rows.end(), ds->RecNo() - 1);
            if (it != rows.end()) current = static_cast<int>(it - rows.begin());
        }
        // The window follows the current row when the row moved out of it;
        // a window the user scrolled stays where it was put.
        TScreenSession::Window& w = session.windows_[key];
        if (current != w.lastCurrent && current >= 0 &&
            (current < w.first || current >= w.first + TScreenSession::kWindowRows))
            w.first = std::max(0, current - TScreenSession::kWindowRows / 2);
        w.lastCurrent = current;
        w.first = std::clamp(w.first, 0, std::max(0, count - 1));
        const int first = w.first;
        json window = json::array();
        for (int r = first; r < count && r < first + TScreenSession::kWindowRows; ++r) {
            json cells = json::array();
            for (int column : shownColumns) cells.push_back(grid.CellTextAt(rows[static_cast<size_t>(r)], column));
            json row = {{"n", r + 1}, {"cells", std::move(cells)}};
            if (r == current) row["current"] = true;
            if (grid.RowSelected(rows[static_cast<size_t>(r)])) row["marked"] = true;
            window.push_back(std::move(row));
        }
        g["rowCount"] = count;
        g["first"] = first + 1;
        g["rows"] = std::move(window);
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

    json Control(const TControl& c, const TCustomForm& form) {
        TPropertyList props;
        c.GetProperties(props);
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
        if (const std::string* caption = prop("Caption"); caption && !caption->empty()) j["caption"] = *caption;
        if (const std::string* text = prop("Text")) j["text"] = *text;
        if (prop("PasswordChar")) j["password"] = true;
        if (flag("ReadOnly")) j["readOnly"] = true;
        if (const std::string* mask = prop("EditMask"); mask && !mask->empty()) j["mask"] = *mask;
        if (const std::string* checked = prop("Checked")) j["checked"] = *checked == "True";
        if (const std::string* hint = prop("Hint"); hint && !hint->empty()) j["hint"] = *hint;
        if (form.ActiveControl() == &c) j["focused"] = true;
        // colours and font styles a screen set, against the page's own for the kind
        {
            const bool input = kind == "edit" || kind == "date" || kind == "number" || kind == "memo" ||
                               kind == "combo" || kind == "lookup" || kind == "list" || kind == "grid";
            const TColor natural = input ? clWindow : clBtnFace;
            if (c.Color() != natural && kind != "label" && kind != "button")
                if (const std::string css = CssColor(c.Color()); !css.empty()) j["color"] = css;
            const TFont& font = c.Font();
            if (font.Color != clWindowText && font.Color != clBtnText)
                if (const std::string css = CssColor(font.Color); !css.empty()) j["fontColor"] = css;
            if (font.Style & fsBold) j["bold"] = true;
            if (font.Style & fsItalic) j["italic"] = true;
            if (font.Style & fsUnderline) j["underline"] = true;
        }
        if (c.PopupMenu()) j["popup"] = c.PopupMenu()->Name();
        // A label stands beside the control it names.
        if (auto* label = dynamic_cast<const TLabel*>(&c); label && label->FocusControl())
            j["for"] = label->FocusControl()->Name();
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
            auto& items = const_cast<TcxCustomComboBox*>(cxCombo)->Items();
            j["items"] = Items(items);
            j["itemIndex"] = cxCombo->ItemIndex();
        } else if (auto* lookup = dynamic_cast<const TDBLookupComboBox*>(&c)) {
            json items = json::array();
            db::TDataSet* ds = lookup->ListSource ? lookup->ListSource->DataSet() : nullptr;
            db::TField* field = ds && ds->Active() ? ds->FindField(lookup->ListField.empty() ? lookup->KeyField
                                                                                              : lookup->ListField)
                                                   : nullptr;
            for (int r = 0; field && r < ds->RecordCount() && r < kMaxItems; ++r)
                items.push_back(field->FormatValue(ds->ValueAt(r, *field)));
            j["items"] = std::move(items);
        } else if (auto* view = dynamic_cast<const TListView*>(&c)) {
            json columns = json::array();
            for (const auto& col : view->Columns) columns.push_back(col.Caption);
            json items = json::array();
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
        } else if (auto* status = dynamic_cast<const TStatusBar*>(&c)) {
            if (const std::string* simple = prop("SimpleText")) j["text"] = *simple;
        } else if (auto* progress = dynamic_cast<const TProgressBar*>(&c)) {
            if (const std::string* position = prop("Position")) j["text"] = *position;
        }
        if (auto* w = dynamic_cast<const TWinControl*>(&c)) {
            const auto* pages = dynamic_cast<const TPageControl*>(&c);
            json children = json::array();
            for (const TControl* child : w->ControlList()) {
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
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* menu = dynamic_cast<const TPopupMenu*>(form.Components(i))) menus[menu->Name()] = MenuJson(menu->Items());
        if (!menus.empty()) f["menus"] = std::move(menus);
        if (auto* view = dynamic_cast<const TDocumentView*>(&form)) {
            TScreenSession::Document& doc = session.documents_[&form];
            if (doc.version != view->DocumentVersion()) {
                doc.version = view->DocumentVersion();
                doc.file = "preview-" + std::to_string(++session.documentCount_) + ".pdf";
                const std::filesystem::path path = std::filesystem::path(session.folder_) / doc.file;
                try {
                    view->SaveDocumentPdf(path.string());
                } catch (const std::exception& e) {
                    session.transcript_ << "error: the preview could not be written: " << e.what() << "\n";
                    doc.file.clear();
                }
            }
            if (!doc.file.empty()) f["document"] = doc.file;
        }
        return f;
    }
};

TScreenSession::TScreenSession(int in, int out, std::string folder) : in_(in), out_(out), folder_(std::move(folder)) {}

std::string TScreenSession::State() {
    TStateWriter writer{*this};
    json state;
    json forms = json::array();
    for (const TCustomForm* form : Screen().ShownForms())
        if (Screen().IsAlive(form) && form->Visible()) forms.push_back(writer.Form(*form));
    state["forms"] = std::move(forms);
    if (const TCustomForm* active = Screen().ActiveForm()) state["active"] = active->Name();
    if (asking_) {
        json buttons = json::array();
        for (TModalResult r : asking_->Buttons) buttons.push_back(ModalResultToText(r));
        state["dialog"] = {{"kind", DialogKindToText(asking_->Kind)}, {"caption", asking_->Caption},
                           {"text", asking_->Text}, {"icon", MsgDlgTypeToText(asking_->Icon)},
                           {"buttons", std::move(buttons)}, {"default", ModalResultToText(asking_->DefaultButton)},
                           {"value", asking_->Value}, {"filter", asking_->Filter},
                           {"timeoutMs", asking_->TimeoutMs}};
    }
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
    return state.dump(-1, ' ', false, json::error_handler_t::replace);
}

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
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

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

bool TScreenSession::Next(TScriptCommand& command) {
    int lineNo = 0;
    for (;;) {
        Send(State());
        std::string line;
        if (!ReadLine(line)) return false;
        ++lineNo;
        std::string rest = rtl::Trim(line);
        if (rest == "state" || rest.empty()) continue;
        if (rest.rfind("window ", 0) == 0) {
            std::istringstream words(rest.substr(7));
            std::string grid;
            int first = 0;
            if (words >> grid >> first && first >= 1) {
                const TCustomForm* form = Screen().ActiveForm();
                windows_[(form ? form->Name() : std::string()) + "." + grid].first = first - 1;
            } else {
                refusal_ = "window needs a grid and a row number from 1";
            }
            continue;
        }
        try {
            if (ParseScriptLine(rest, lineNo, command)) return true;
        } catch (const EInteractionFailure& e) {
            refusal_ = e.what();
        }
    }
}

void TScreenSession::Warn(const std::string& what) {
    if (!CheckWhileAsking) return;
    const std::string problem = CheckWhileAsking();
    if (problem.empty()) return;
    transcript_ << "warning: " << problem << ": " << what << "\n";
    std::cerr << "warning: " << problem << ": " << what << std::endl;
}

void TScreenSession::Asking(const TDialogRequest* request) {
    asking_ = request;
    if (request) Warn(request->Describe());
}

void TScreenSession::ShowingModal(const TCustomForm& form) { Warn("the form " + form.Name()); }

void TScreenSession::Refused(const std::string& message) { refusal_ = message; }

bool TScreenSession::Run(const std::function<void()>& openScreen) {
    TScriptRunner runner(*this, transcript_);
    runner.SetKeepGoing(true);
    const bool ok = runner.Run(openScreen);
    asking_ = nullptr;
    ended_ = true;
    Send(State());
    return ok;
}

}  // namespace ui
