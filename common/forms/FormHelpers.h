#pragma once
// What the base forms share: the toolbar frame, the Enter rule, the user's
// rights on a screen and the marker lines of queries whose condition and
// sort are rewritten at run time.
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace forms {

inline const std::string MarcadorWhere = "/* Clausula WHERE */";
inline const std::string MarcadorOrderBy = "/* Clausula ORDER BY */";
inline const std::string SufixoAsc = " ASC /* ORDER ASC */";
inline const std::string SufixoDesc = " DESC /* ORDER DESC */";

// The white panel on top of every base form.
struct TToolBarFrame {
    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
};
// The payment and settlement lines' two additions and two discounts: one
// line each, the amount and then its account's edit, search button and name.
struct TAmountWithAccount {
    ui::TWinControl* amount;
    ui::TWinControl* account;
    ui::TControl* search;
    ui::TControl* name;
};
void LayAdditionsAndDiscounts(ui::TFormLines& lines, const TAmountWithAccount (&rows)[4]);

TToolBarFrame CreateToolBarFrame(ui::TCustomForm& form, int buttonWidth = 70, int buttonHeight = 26);
ui::TSpeedButton& AddToolButton(ui::TCustomForm& form, ui::TToolBar& bar, const std::string& name,
                                const std::string& caption, const std::string& hint);
ui::TToolButton& AddDivider(ui::TCustomForm& form, ui::TToolBar& bar, const std::string& name);
// A popup-menu entry that clicks a control.
ui::TMenuItem& AddClickItem(ui::TCustomForm& form, ui::TPopupMenu& menu, const std::string& name,
                            const std::string& caption, ui::TShortCut shortcut, ui::TControl* target);
// A popup-menu entry that clicks a button only while the button is enabled and shown.
ui::TMenuItem& AddButtonItem(ui::TCustomForm& form, ui::TPopupMenu& menu, const std::string& name,
                             const std::string& caption, ui::TShortCut shortcut, ui::TControl& button);

// How a base form treats Enter (key preview on): in a data grid the selected
// column moves right, wrapping; a memo keeps it when memoKeepsEnter; on any
// other control the key is swallowed and the focus moves to the next control.
void EnterKeyRule(ui::TCustomForm& form, char32_t& Key, bool memoKeepsEnter);
// A code edit that takes digits only: any other key but backspace is dropped.
void DigitKeyRule(char32_t& Key);

// The user's rights on the current screen (true = denied).
struct TRights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
TRights ReadRights();
// The same read through a query of the caller (any connection).
TRights ReadRights(db::TCustomQuery& q);

// A field name between double quotes, inner quotes doubled.
std::string QuoteName(const std::string& name);
// Index of the last line containing the text; -1 when none.
int LastLineWith(const db::TSQLStrings& sql, const std::string& text);
// Title-click sort always ascending over the marker lines: cuts from the
// ORDER BY marker (one on line 0 counts as none, and then the WHERE marker
// is appended first), appends the marker and the ORDER BY line, opens.
void SortAscendingAtMarker(db::TCustomQuery& query, const std::string& fieldName);
// The condition of a search at the WHERE marker: removes the previous one,
// inserts the marker and the condition line, and binds the value. The value
// never becomes part of the text.
void PutSearchCondition(db::TCustomQuery& query, const std::string& conditionLine, const std::string& paramName,
                        const rtl::Variant& value);
// The condition line of the search dialogs: caseMode 0 upper, 1 lower,
// 2 as typed; operatorName one of "Contendo", "Iniciado", "Finalizado", "=",
// "<", "<=", ">", ">=", "<>". Returns the line and sets value to bind.
std::string SearchConditionLine(const std::string& column, int caseMode, const std::string& operatorName,
                                const std::string& typed, const std::string& paramName, std::string& value);

// Field names of an open dataset in order.
std::vector<std::string> FieldNames(const db::TDataSet& dataSet);

}  // namespace forms
