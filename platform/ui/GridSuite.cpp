/*
 * Carries user input into the suite's editors and reports the accepted result. Typed text passes
 * from WndChar through EditCanModify to SetText and UserEdited, which marks the editor modified;
 * DoExit then runs ValidateEdit and, once the value is accepted, EditValueCommitted. Check boxes,
 * radio groups and combo choices skip that wait and report through ImmediateChange. The mask,
 * date, number and spin editors keep their value as text and convert it when it is read or set.
 */
#include "platform/ui/GridSuite.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

TcxCustomEdit::TcxCustomEdit() {
    SetTabStop(true);
    SetColor(clWindow);
}

// Remembers the text for Esc and selects all of it, so the first character typed replaces the old
// value.
void TcxCustomEdit::DoEnter() {
    enterText_ = Text();
    selStart_ = 0;
    selLength_ = rtl::Length(Text());
    TWinControl::DoEnter();
}

// Text set by code leaves modified_ false and is not validated. A refusal throws before the flags
// change, so the value stays modified and is checked again at the next exit.
void TcxCustomEdit::ValidateEdit() {
    if (!modified_) return;
    rtl::Variant display(Text());
    std::string errorText = kInvalidMaskInput;
    bool error = false;
    if (Properties.OnValidate) Properties.OnValidate(this, display, errorText, error);
    if (error) throw rtl::Exception(errorText);
    // The handler may have replaced the text through DisplayValue; the replacement is stored
    // before the value counts as validated.
    if (display.AsString() != Text()) SetText(display.AsString());
    modified_ = false;
    validated_ = true;
}

void TcxCustomEdit::EditValueCommitted() {
    if (!validated_) return;
    // Cleared before the handler runs, so a nested call cannot report the same value twice.
    validated_ = false;
    if (Properties.OnEditValueChanged) Properties.OnEditValueChanged(this);
}

// UserEdited still runs, so overrides learn of the change, but clearing modified_ leaves nothing
// for DoExit to validate: OnValidate is not called on this path.
void TcxCustomEdit::ImmediateChange() {
    UserEdited();
    modified_ = false;
    if (Properties.OnEditValueChanged) Properties.OnEditValueChanged(this);
}

void TcxCustomEdit::DoExit() {
    ValidateEdit();  // raising keeps the focus
    EditValueCommitted();
    TWinControl::DoExit();
}

void TcxCustomEdit::WndChar(char32_t ch) {
    if (ch == 27) {
        // Esc drops what was typed since the editor was entered.
        if (modified_) {
            SetText(enterText_);
            modified_ = false;
        }
        // Esc is handled ahead of the read-only test and never reaches the text as a character.
        return;
    }
    // Of the control characters only Backspace (8) goes on to edit the text.
    if (ch < 32 && ch != 8) return;
    if (!EditCanModify()) return;
    std::string text = Text();
    if (!ApplyTypedChar(text, selStart_, selLength_, ch, MaxLength)) return;
    // The caret set by ApplyTypedChar is saved and put back, so it holds whatever SetText or a
    // change handler does to the selection.
    int start = selStart_;
    SetText(text);
    selStart_ = start;
    selLength_ = 0;
    UserEdited();
}

void TcxCustomEdit::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"Text", Text()});
    list.push_back({"ReadOnly", BoolText(readOnly_)});
    list.push_back({"Style.Color", ColorToString(style_.Color)});
}

// Both spellings of the read-only name reach SetReadOnly, which is virtual. Names not handled
// here, Text among them, go to the base class, whose result is returned.
bool TcxCustomEdit::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "ReadOnly") || rtl::SameText(name, "Properties.ReadOnly")) SetReadOnly(TextBool(value));
    else if (rtl::SameText(name, "Style.Color")) style_.Color = StringToColor(value);
    else return TWinControl::SetProperty(name, value);
    return true;
}

// ---- mask edit ----

void TcxMaskEdit::SetEditMask(const std::string& m) {
    if (m == editMask_) return;
    // What was typed must be extracted with the old mask before spec_ is replaced; SetText then
    // stores it under the new one.
    std::string typed = Masked() ? MaskInputText(spec_, Text()) : Text();
    editMask_ = m;
    spec_ = ParseEditMask(m);
    SetText(typed);
}

std::string TcxMaskEdit::NormalizeText(const std::string& text) const {
    return Masked() ? FormatMaskText(spec_, text) : text;
}

// A mask with nothing typed still shows its literals, so the typed input is tested first and an
// untouched field is saved as empty.
std::string TcxMaskEdit::FieldText() const {
    if (!Masked()) return Text();
    if (MaskInputText(spec_, Text()).empty()) return {};
    return rtl::TrimRight(MaskedValue(spec_, Text()));
}

void TcxMaskEdit::ValidateEdit() {
    // The mask is checked before the screen's own validation.
    if (Masked() && Modified() && !MaskTextComplete(spec_, Text())) {
        Application().Beep();
        throw rtl::Exception(kInvalidMaskInput);
    }
    TcxCustomEdit::ValidateEdit();
}

// Esc and unused control characters keep the base handling; Backspace stays here because the mask
// decides what a deletion leaves. A character the mask refuses beeps and changes nothing.
void TcxMaskEdit::WndChar(char32_t ch) {
    if (!Masked() || ch == 27 || (ch < 32 && ch != 8)) {
        TcxCustomEdit::WndChar(ch);
        return;
    }
    if (!EditCanModify()) return;
    std::string t = Text();
    if (!ApplyMaskedChar(spec_, t, selStart_, selLength_, ch)) {
        Application().Beep();
        return;
    }
    int start = selStart_;
    SetText(t);
    selStart_ = start;
    selLength_ = 0;
    UserEdited();
}

void TcxMaskEdit::GetProperties(TPropertyList& list) const {
    TcxCustomEdit::GetProperties(list);
    list.push_back({"Properties.EditMask", editMask_});
}

bool TcxMaskEdit::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "Properties.EditMask") || rtl::SameText(name, "EditMask")) SetEditMask(value);
    else return TcxCustomEdit::SetProperty(name, value);
    return true;
}

// ---- date edit ----

bool TcxCustomDateEdit::IsEmpty() const { return rtl::Trim(Text()).empty(); }

// A blank editor and the value 0 stand for each other here and in SetDate, so "no date" survives a
// round trip.
rtl::TDateTime TcxCustomDateEdit::Date() const {
    std::string t = rtl::Trim(Text());
    if (t.empty()) return 0;
    return rtl::StrToDate(t);
}

void TcxCustomDateEdit::SetDate(rtl::TDateTime date) { SetText(date == 0 ? std::string() : rtl::DateToStr(date)); }

// SetValue may write thousand separators, which are removed before conversion: with '.' as
// separator, "1.234,50" is read as "1234,50". Blank text gives 0.
double TcxCustomCalcEdit::Value() const {
    std::string t = rtl::Trim(Text());
    if (t.empty()) return 0;
    std::string clean;
    const char thousands = rtl::FormatSettings().ThousandSeparator;
    for (char c : t)
        if (c != thousands) clean += c;
    return rtl::StrToFloat(clean);
}

void TcxCustomCalcEdit::SetValue(double v) { SetText(rtl::FormatFloat(DisplayFormat, v)); }

// Text that is not a whole number counts as 0 instead of raising, so Up on a blank editor gives 1
// and Down gives -1.
int TcxCustomSpinEdit::Value() const {
    int64_t v = 0;
    return rtl::TryStrToInt(rtl::Trim(Text()), v) ? static_cast<int>(v) : 0;
}

void TcxCustomSpinEdit::WndKeyDown(Word key, TShiftState) {
    if (ReadOnly()) return;
    if (key == VK_UP) SetValue(Value() + 1);
    else if (key == VK_DOWN) SetValue(Value() - 1);
}

// Claims only plain Enter; with a modifier held, or WantReturns off, the key is not claimed.
bool TcxCustomMemo::WantsKey(Word key, TShiftState shift) const {
    return key == VK_RETURN && shift == 0 && WantReturns;
}

void TcxCustomMemo::WndChar(char32_t ch) {
    // Enter arrives as 13, which the base would drop with the other control characters, so it is
    // handled first.
    if (ch == U'\r') {
        if (!WantReturns || !EditCanModify()) return;
        SetText(Text() + "\r\n");
        UserEdited();
        return;
    }
    TcxCustomEdit::WndChar(ch);
}

// The index is not stored but found from the text by exact comparison: the first of equal items
// wins, and text outside the list gives -1.
int TcxCustomComboBox::ItemIndex() const {
    for (int i = 0; i < items_.Count(); ++i)
        if (items_[i] == Text()) return i;
    return -1;
}

void TcxCustomComboBox::SetItemIndex(int index) {
    SetText(index >= 0 && index < items_.Count() ? items_[index] : std::string());
}

void TcxCustomComboBox::UserSelect(int index) {
    // A bad index raises even when the editor is read-only, because the range is checked first.
    if (index < 0 || index >= items_.Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (!EditCanModify()) return;
    SetItemIndex(index);
    ImmediateChange();
}

// Setting the present value is silent. A real change runs both events even when code makes it.
void TcxCustomCheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Change();
    Click();
}

// OnChange and OnClick run inside SetChecked, before OnEditValueChanged.
void TcxCustomCheckBox::Toggle() {
    if (!EditCanModify()) return;
    SetChecked(!checked_);
    ImmediateChange();
}

void TcxCustomCheckBox::WndChar(char32_t ch) {
    if (ch == U' ') Toggle();
}

void TcxCustomCheckBox::GetProperties(TPropertyList& list) const {
    TcxCustomEdit::GetProperties(list);
    list.push_back({"Checked", BoolText(checked_)});
}

void TcxCustomRadioGroup::SetItemIndex(int index) {
    // An index outside the list means no choice: with three items, 5 becomes -1.
    if (index < -1 || index >= items_.Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Change();
    Click();
}

void TcxCustomRadioGroup::UserSelect(int index) {
    if (!EditCanModify()) return;
    SetItemIndex(index);
    ImmediateChange();
}

// Arrows stop at the ends instead of wrapping: with three items, Down on index 2 gives min(3, 2) =
// 2. With nothing chosen (-1), either direction picks item 0.
void TcxCustomRadioGroup::WndKeyDown(Word key, TShiftState) {
    if (items_.Count() == 0) return;
    if (key == VK_DOWN || key == VK_RIGHT) UserSelect(std::min(itemIndex_ + 1, items_.Count() - 1));
    else if (key == VK_UP || key == VK_LEFT) UserSelect(std::max(itemIndex_ - 1, 0));
}

void TcxCustomRadioGroup::GetProperties(TPropertyList& list) const {
    TcxCustomEdit::GetProperties(list);
    list.push_back({"Items", items_.CommaText()});
    list.push_back({"ItemIndex", std::to_string(itemIndex_)});
}

}  // namespace ui
