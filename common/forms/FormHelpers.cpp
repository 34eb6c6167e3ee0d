/*
 * Builds the toolbar and popup-menu parts of the forms, filters their keys, reads the user's
 * rights, and rewrites the SQL of searchable and sortable queries. The query functions treat the
 * statement as a list of lines in which two marker comments show where the condition and the sort
 * go. SearchConditionLine first produces the condition and the value to bind; PutSearchCondition
 * then places the line and binds the value, leaving the query closed for the caller to open.
 * SortAscendingAtMarker opens the query itself.
 */
#include "common/forms/FormHelpers.h"

#include <memory>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"

namespace forms {

// Of the panel's 37 units of height, the strip takes 5 and the bevel 3, which leaves 29 for
// buttons that are 26 high by default. The button size is stored on the toolbar because
// AddToolButton reads it from there, so it must be set before buttons are added.
TToolBarFrame CreateToolBarFrame(ui::TCustomForm& form, int buttonWidth, int buttonHeight) {
    TToolBarFrame f;
    f.Panel_ToolBar = &ui::CreateControl<ui::TPanel>(form, "Panel_ToolBar", &form);
    f.Panel_ToolBar->SetAlign(ui::TAlign::alTop);
    f.Panel_ToolBar->SetHeight(37);
    f.Panel_ToolBar->SetColor(ui::clWhite);
    f.Panel_TopToolBar = &ui::CreateControl<ui::TPanel>(form, "Panel_TopToolBar", f.Panel_ToolBar);
    f.Panel_TopToolBar->SetAlign(ui::TAlign::alTop);
    f.Panel_TopToolBar->SetHeight(5);
    f.Panel_TopToolBar->SetColor(ui::clWhite);
    f.ToolBar1 = &ui::CreateControl<ui::TToolBar>(form, "ToolBar1", f.Panel_ToolBar);
    f.ToolBar1->SetColor(ui::clWhite);
    f.ToolBar1->ButtonWidth = buttonWidth;
    f.ToolBar1->ButtonHeight = buttonHeight;
    f.ToolBar1->ShowCaptions = true;
    f.Bevel_Panel = &ui::CreateControl<ui::TBevel>(form, "Bevel_Panel", f.Panel_ToolBar);
    f.Bevel_Panel->SetAlign(ui::TAlign::alBottom);
    f.Bevel_Panel->SetHeight(3);
    return f;
}

ui::TSpeedButton& AddToolButton(ui::TCustomForm& form, ui::TToolBar& bar, const std::string& name,
                                const std::string& caption, const std::string& hint) {
    auto& b = ui::CreateControl<ui::TSpeedButton>(form, name, &bar);
    b.SetCaption(caption);
    b.SetHint(hint);
    b.SetShowHint(!hint.empty());
    b.Flat = true;
    b.SetWidth(bar.ButtonWidth);
    b.SetHeight(bar.ButtonHeight);
    return b;
}

ui::TToolButton& AddDivider(ui::TCustomForm& form, ui::TToolBar& bar, const std::string& name) {
    auto& d = ui::CreateControl<ui::TToolButton>(form, name, &bar);
    d.Style = ui::TToolButtonStyle::tbsDivider;
    return d;
}

// The handler keeps the bare target pointer, so the control must live as long as the item can be
// clicked. With a null target no handler is set here, and the caller can bind its own.
ui::TMenuItem& AddClickItem(ui::TCustomForm& form, ui::TPopupMenu& menu, const std::string& name,
                            const std::string& caption, ui::TShortCut shortcut, ui::TControl* target) {
    ui::TMenuItem& item = menu.AddItem(form, name, caption, shortcut);
    if (target) item.OnClick = [target](ui::TObject*) { target->Click(); };
    return item;
}

ui::TMenuItem& AddButtonItem(ui::TCustomForm& form, ui::TPopupMenu& menu, const std::string& name,
                             const std::string& caption, ui::TShortCut shortcut, ui::TControl& button) {
    ui::TMenuItem& item = menu.AddItem(form, name, caption, shortcut);
    ui::TControl* b = &button;
    // The button's state is tested at each click rather than when the item is built, so the
    // shortcut follows later changes. The pointer is captured by value because the reference
    // parameter ends with this call.
    item.OnClick = [b](ui::TObject*) {
        if (b->Enabled() && b->Visible()) b->Click();
    };
    return item;
}

void DigitKeyRule(char32_t& Key) {
    if ((Key < U'0' || Key > U'9') && Key != U'\b') Key = 0;
}

// Setting Key to 0 swallows the keystroke; returning early leaves it for the control.
void EnterKeyRule(ui::TCustomForm& form, char32_t& Key, bool memoKeepsEnter) {
    if (Key != U'\r') return;
    ui::TWinControl* active = form.ActiveControl();
    if (!active) return;
    if (auto* grid = dynamic_cast<ui::TCustomDBGrid*>(active)) {
        const int count = grid->ColumnCount();
        // With 3 columns, index 1 moves to 2, and from 2 the test 3 < 3 fails, so the selection
        // returns to 0. A grid without columns skips the move but still swallows the key.
        if (count > 0) grid->SetSelectedIndex(grid->SelectedIndex() + 1 < count ? grid->SelectedIndex() + 1 : 0);
        Key = 0;
        return;
    }
    if (memoKeepsEnter && dynamic_cast<ui::TCustomMemo*>(active)) return;
    Key = 0;
    form.SelectNext(active, true, true);
}

// Replaces the text of the query passed in and leaves it open on the single DUAL row. NVL turns an
// unset flag into 0, and just the value 1 denies, so a null flag reads as permitted. The column
// aliases must match the names looked up below.
TRights ReadRights(db::TCustomQuery& q) {
    q.SQL().SetText(
        "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
    q.Open();
    TRights r;
    r.NO_Insert = q.FieldByName("NO_INSERT").AsInteger() == 1;
    r.NO_Update = q.FieldByName("NO_UPDATE").AsInteger() == 1;
    r.NO_Delete = q.FieldByName("NO_DELETE").AsInteger() == 1;
    return r;
}

TRights ReadRights() {
    db::TQuery q("Q_Direitos");
    q.SetDatabaseName("Data_Base");
    return ReadRights(q);
}

// Doubling keeps an inner quote from ending the identifier: A"B becomes "A""B". A quoted name is
// case-sensitive in Oracle, so it must be spelled exactly as the column is.
std::string QuoteName(const std::string& name) { return "\"" + rtl::StringReplace(name, "\"", "\"\"") + "\""; }

int LastLineWith(const db::TSQLStrings& sql, const std::string& text) {
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].find(text) != std::string::npos) return i;
    return -1;
}

void SortAscendingAtMarker(db::TCustomQuery& query, const std::string& fieldName) {
    ui::TCursorScope cursor(ui::TCursor::crHourGlass);
    db::TSQLStrings& sql = query.SQL();
    const int k = LastLineWith(sql, MarcadorOrderBy);
    sql.BeginUpdate();
    if (k > 0) {
        while (sql.Count() > k) sql.Delete(sql.Count() - 1);
    } else {
        sql.Add(MarcadorWhere);
    }
    sql.Add(MarcadorOrderBy);
    sql.Add("ORDER BY " + QuoteName(fieldName));
    sql.EndUpdate();
    query.Open();
}

void PutSearchCondition(db::TCustomQuery& query, const std::string& conditionLine, const std::string& paramName,
                        const rtl::Variant& value) {
    db::TSQLStrings& sql = query.SQL();
    query.Close();
    sql.BeginUpdate();
    int w = LastLineWith(sql, MarcadorWhere);
    const int o = LastLineWith(sql, MarcadorOrderBy);
    // Without a WHERE marker the condition goes just before the ORDER BY marker, or at the end
    // when that is absent too, so it stays ahead of the sort.
    if (w < 0) w = o < 0 ? sql.Count() : o;
    else if (o > w) {
        for (int i = 0; i < o - w; ++i) sql.Delete(w);
    }
    sql.Insert(w, MarcadorWhere);
    sql.Insert(w + 1, conditionLine);
    sql.EndUpdate();
    // The parameter is looked up after the edit because the condition line is what introduces its
    // name into the statement.
    db::TParam& p = query.ParamByName(paramName);
    p.SetDataType(db::ftString);
    p.SetValue(value);
}

// Column and typed text get the same case conversion, so the comparison ignores case in modes 0
// and 1. For column NOME, mode 0, "Contendo" and " ana ", the line is WHERE Upper("NOME") LIKE
// :pPesquisa and the value %ANA%, given pPesquisa as the parameter name. An operator outside the
// list raises an exception before value is touched, so no unknown text enters the SQL.
std::string SearchConditionLine(const std::string& column, int caseMode, const std::string& operatorName,
                                const std::string& typed, const std::string& paramName, std::string& value) {
    std::string expression = QuoteName(column);
    std::string text = rtl::Trim(typed);
    if (caseMode == 0) {
        expression = "Upper(" + expression + ")";
        text = rtl::UpperCase(text);
    } else if (caseMode == 1) {
        expression = "Lower(" + expression + ")";
        text = rtl::LowerCase(text);
    }
    std::string predicate;
    if (operatorName == "Contendo") {
        predicate = "LIKE :" + paramName;
        value = "%" + text + "%";
    } else if (operatorName == "Iniciado") {
        predicate = "LIKE :" + paramName;
        value = text + "%";
    } else if (operatorName == "Finalizado") {
        predicate = "LIKE :" + paramName;
        value = "%" + text;
    } else if (operatorName == "=" || operatorName == "<" || operatorName == "<=" || operatorName == ">" ||
               operatorName == ">=" || operatorName == "<>") {
        predicate = operatorName + " :" + paramName;
        value = text;
    } else {
        throw rtl::Exception("Operador de pesquisa inválido: " + operatorName);
    }
    return "WHERE " + expression + " " + predicate;
}

std::vector<std::string> FieldNames(const db::TDataSet& dataSet) {
    std::vector<std::string> names;
    for (int i = 0; i < dataSet.FieldCount(); ++i) names.push_back(dataSet.Fields()[i].FieldName());
    return names;
}

// Captions go by position, so the caller must pass both additions first and then both discounts.
// The array reference fixes the count at four during compilation; amount and account are
// dereferenced and must not be null.
void LayAdditionsAndDiscounts(ui::TFormLines& lines, const TAmountWithAccount (&rows)[4]) {
    static const char* const captions[4][2] = {{"Acréscimo 1", "Conta Acréscimo 1"},
                                               {"Acréscimo 2", "Conta Acréscimo 2"},
                                               {"Desconto 1", "Conta Desconto 1"},
                                               {"Desconto 2", "Conta Desconto 2"}};
    for (int i = 0; i < 4; ++i)
        lines.Line()
            .Field(captions[i][0], *rows[i].amount)
            .Field(captions[i][1], *rows[i].account, {rows[i].search, rows[i].name});
}

}  // namespace forms
