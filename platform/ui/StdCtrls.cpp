/*
 * Implements the behaviour behind the standard controls: keys and characters come in through
 * WndKeyDown and WndChar, change the control's state, and go out again as clicks and change
 * events. Edits keep a caret and selection in code points; text they are given passes through
 * NormalizeText, which applies letter case or lays out the mask, and TextChanged then pulls the
 * selection back into range. Choice controls separate a setter for code from a path for the user,
 * such as UserSelect or Toggle, and they differ in which of the two raises events. State is stored
 * before the event runs, so handlers read the new value. GetProperties and SetProperty expose the
 * state as text, each class handling its own names and passing the rest to its base.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

// ---- TCustomEdit ----

TCustomEdit::TCustomEdit() {
    SetTabStop(true);
    SetColor(clWindow);
}

int TCustomEdit::TextLength() const { return rtl::Length(Text()); }

// Storing the current text again sends it through NormalizeText, so what was typed before the
// change takes the new case too.
void TCustomEdit::SetCharCase(TEditCharCase c) {
    charCase_ = c;
    SetText(Text());
}

std::string TCustomEdit::NormalizeText(const std::string& text) const {
    if (charCase_ == TEditCharCase::ecUpperCase) return rtl::UpperCase(text);
    if (charCase_ == TEditCharCase::ecLowerCase) return rtl::LowerCase(text);
    return text;
}

// The start is clamped before the length because the length's limit depends on it. With start 5
// and length 2, a text cut to 3 code points gives start 3 and length 0.
void TCustomEdit::TextChanged() {
    int len = TextLength();
    selStart_ = std::min(selStart_, len);
    selLength_ = std::min(selLength_, len - selStart_);
    Change();
}

// Moving the caret drops the selection, so a caller that wants a range must set the start first
// and the length after it.
void TCustomEdit::SetSelStart(int v) {
    selStart_ = std::clamp(v, 0, TextLength());
    selLength_ = 0;
}

void TCustomEdit::SetSelLength(int v) { selLength_ = std::clamp(v, 0, TextLength() - selStart_); }

// Copy counts from 1 while selStart_ counts from 0, hence the added one.
std::string TCustomEdit::SelText() const { return rtl::Copy(Text(), selStart_ + 1, selLength_); }

// Works in UTF-32 so that selStart_ and selLength_ index whole code points and not bytes. In
// "abcd" with start 1 and length 2, inserting "XYZ" gives "aXYZd" and caret 4.
void TCustomEdit::SetSelText(const std::string& text) {
    std::u32string t = rtl::ToUtf32(Text());
    std::u32string ins = rtl::ToUtf32(text);
    t.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), ins);
    int caret = selStart_ + static_cast<int>(ins.size());
    selLength_ = 0;
    SetText(rtl::FromUtf32(t));
    // The caret is set again after SetText because TextChanged may have moved it, and clamped
    // because NormalizeText can store a text of another length than the one built here.
    selStart_ = std::min(caret, TextLength());
    selLength_ = 0;
}

void TCustomEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = TextLength();
}

void TCustomEdit::DoEnter() {
    if (autoSelect_) SelectAll();
    TWinControl::DoEnter();
}

// With a selection, Left and Right do not step but collapse it to one of its ends: start 2 and
// length 3 give caret 2 or 5. Stepping past either end of the text is harmless because SetSelStart
// clamps.
void TCustomEdit::WndKeyDown(Word key, TShiftState shift) {
    const int len = TextLength();
    switch (key) {
        case VK_LEFT: SetSelStart(selLength_ ? selStart_ : selStart_ - 1); break;
        case VK_RIGHT: SetSelStart(selLength_ ? selStart_ + selLength_ : selStart_ + 1); break;
        case VK_HOME: SetSelStart(0); break;
        case VK_END: SetSelStart(len); break;
        case VK_DELETE:
            if (shift != 0) break;
            if (!EditCanModify()) break;
            // Without a selection the character after the caret becomes a selection of one, so one
            // path serves both cases. At the end of the text nothing is deleted and the edit is
            // not marked modified.
            if (selLength_ == 0) {
                if (selStart_ >= len) break;
                selLength_ = 1;
            }
            SetSelText("");
            modified_ = true;
            UserEdited();
            break;
        default: break;
    }
}

// Backspace (8) is the one control character let through. On an edit that refuses changes it is
// dropped silently, while a printable character beeps.
void TCustomEdit::WndChar(char32_t ch) {
    if (ch < 32 && ch != 8) return;
    if (!EditCanModify()) {
        if (ch != 8) Application().Beep();
        return;
    }
    // The character is applied to copies, so a refused one leaves the text, the selection and the
    // modified flag as they were.
    std::string text = Text();
    int start = selStart_, length = selLength_;
    if (!ApplyTypedChar(text, start, length, ch, maxLength_, charCase_)) return;
    selLength_ = 0;
    SetText(text);
    // The selection is written after SetText, since start and length belong to the new text and
    // would be clamped against the old one before it.
    selStart_ = start;
    selLength_ = length;
    modified_ = true;
    UserEdited();
}

// Works only on its arguments, so it needs no control. The selection is clamped first, which means
// a false result leaves the text alone but can still have corrected selStart and selLength.
bool ApplyTypedChar(std::string& text, int& selStart, int& selLength, char32_t ch, int maxLength,
                    TEditCharCase charCase) {
    std::u32string t = rtl::ToUtf32(text);
    const int len = static_cast<int>(t.size());
    selStart = std::clamp(selStart, 0, len);
    selLength = std::clamp(selLength, 0, len - selStart);
    if (ch == 8) {
        if (selLength == 0) {
            if (selStart == 0) return false;
            // Without a selection, the character before the caret is turned into a selection of
            // one and erased like any other. At the start of the text there is none, and the
            // result is false with no beep.
            --selStart;
            selLength = 1;
        }
        t.erase(static_cast<size_t>(selStart), static_cast<size_t>(selLength));
        selLength = 0;
        text = rtl::FromUtf32(t);
        return true;
    }
    if (ch < 32) return false;
    // Selected characters are about to go, so they do not count. With 5 characters, 2 of them
    // selected and a limit of 4, 5 - 2 + 1 = 4 is accepted; with 1 selected the sum is 5 and the
    // character is refused.
    if (maxLength > 0 && len - selLength + 1 > maxLength) {
        Application().Beep();
        return false;
    }
    std::string s = rtl::Utf8Char(ch);
    if (charCase == TEditCharCase::ecUpperCase) s = rtl::UpperCase(s);
    else if (charCase == TEditCharCase::ecLowerCase) s = rtl::LowerCase(s);
    std::u32string ins = rtl::ToUtf32(s);
    t.replace(static_cast<size_t>(selStart), static_cast<size_t>(selLength), ins);
    // The caret moves by the length of the case-converted insertion, so it stays right even if the
    // conversion yields other than one code point.
    selStart += static_cast<int>(ins.size());
    selLength = 0;
    text = rtl::FromUtf32(t);
    return true;
}

void TCustomEdit::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    // A password edit shows its mask characters, never the text: whatever
    // describes a control (a script's print, a session's state) reads this.
    const std::string shown = passwordChar_ ? std::string(rtl::ToUtf32(Text()).size(), passwordChar_) : Text();
    // The base class may already have listed the text as Caption, so that entry is masked as well.
    // The mask has one character per code point: five typed characters show as five mask
    // characters.
    if (passwordChar_) {
        for (auto& p : list)
            if (p.Name == "Caption") p.Value = shown;
        list.push_back({"PasswordChar", std::string(1, passwordChar_)});
    }
    list.push_back({"Text", shown});
    list.push_back({"ReadOnly", BoolText(readOnly_)});
    list.push_back({"MaxLength", std::to_string(maxLength_)});
}

// Names handled here return true; for others the base class decides the result. Setting MaxLength
// does not shorten the text already there, as the limit is applied when a character is typed.
bool TCustomEdit::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "ReadOnly")) SetReadOnly(TextBool(value));
    else if (rtl::SameText(name, "MaxLength")) maxLength_ = TextInt(value);
    else return TWinControl::SetProperty(name, value);
    return true;
}

// ---- TCustomMaskEdit ----

void TCustomMaskEdit::SetEditMask(const std::string& m) {
    if (m == editMask_) return;
    editMask_ = m;
    // The typed characters must be taken out while spec_ still describes the old mask. For
    // "12/__/____" this is "12", which SetText below lays out again under the new mask.
    std::string typed = Masked() ? UnmaskedText() : EditText();
    spec_ = ParseEditMask(m);
    SetText(typed);
}

// Letter case is applied first and the mask second, so the result has the mask's layout. As
// SetText comes through here, callers may pass a text without literals.
std::string TCustomMaskEdit::NormalizeText(const std::string& text) const {
    std::string t = TCustomEdit::NormalizeText(text);
    return Masked() ? FormatMaskText(spec_, t) : t;
}

// This hides the base Text and does not override it: TCustomEdit's own methods still see the
// displayed text, literals included, so their selection positions match the screen.
std::string TCustomMaskEdit::Text() const { return Masked() ? MaskedValue(spec_, EditText()) : EditText(); }

void TCustomMaskEdit::ValidateEdit() {
    // Only a value changed by the user is checked, so an incomplete text set by code does not
    // block the exit. After a failure unvalidated_ stays true and the next exit checks again.
    if (!Masked() || !unvalidated_) return;
    if (!MaskTextComplete(spec_, EditText())) {
        // The caret goes to the first blank input position.
        std::u32string t = rtl::ToUtf32(EditText());
        // Literals and filled positions are skipped, so "12/__/____" stops at 3. The loop relies
        // on the text having one code point for each entry of spec_.positions. The caret must be
        // placed before the throw, which leaves the method.
        int p = 0;
        while (p < static_cast<int>(t.size()) &&
               (spec_.positions[static_cast<size_t>(p)].literal || t[static_cast<size_t>(p)] != spec_.blank))
            ++p;
        SetSelStart(p);
        Application().Beep();
        throw rtl::Exception(kInvalidMaskInput);
    }
    unvalidated_ = false;
}

void TCustomMaskEdit::DoEnter() {
    enterText_ = EditText();
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
    ValidateEdit();  // raising keeps the focus
    TCustomEdit::DoExit();
}

std::string TCustomMaskEdit::UnmaskedText() const {
    return Masked() ? MaskInputText(spec_, EditText()) : EditText();
}

// The displayed text is never a test for emptiness, because "__/__/____" still holds its slashes;
// the typed characters are. The trim then removes the spaces that stand for unfilled positions at
// the end.
std::string TCustomMaskEdit::FieldText() const {
    if (!Masked()) return EditText();
    if (UnmaskedText().empty()) return {};
    return rtl::TrimRight(MaskedValue(spec_, EditText()));
}

// Plain Delete is handled here because the base version would remove characters and shift the
// literals out of place. Blanking keeps the length; without a selection it covers one position.
// Other keys go to the base class.
void TCustomMaskEdit::WndKeyDown(Word key, TShiftState shift) {
    if (!Masked() || key != VK_DELETE || shift != 0) {
        TCustomEdit::WndKeyDown(key, shift);
        return;
    }
    if (!EditCanModify()) return;
    std::string t = EditText();
    int caret = SelStart();
    BlankMaskSelection(spec_, t, caret, std::max(SelLength(), 1));
    SetText(t);
    SetSelStart(caret);
    SetModified(true);
    UserEdited();
}

void TCustomMaskEdit::WndChar(char32_t ch) {
    if (!Masked()) {
        TCustomEdit::WndChar(ch);
        return;
    }
    // Esc is a control character, so it must be handled before the filter below drops it. With
    // nothing modified it does nothing.
    if (ch == 27) {
        // Esc gives back the text the edit had on entry.
        if (Modified()) {
            SetText(enterText_);
            SetModified(false);
            // The entry text is back, so there is no typed value left for ValidateEdit to refuse
            // and the focus can leave.
            unvalidated_ = false;
            SelectAll();
        }
        return;
    }
    if (ch < 32 && ch != 8) return;
    if (!EditCanModify()) {
        if (ch != 8) Application().Beep();
        return;
    }
    std::string t = EditText();
    int start = SelStart(), length = SelLength();
    // The mask decides on copies, so a refused character changes nothing but gives a beep. An
    // accepted one reaches UserEdited, which makes the next exit validate again.
    if (!ApplyMaskedChar(spec_, t, start, length, ch)) {
        Application().Beep();
        return;
    }
    SetText(t);
    SetSelStart(start);
    SetModified(true);
    UserEdited();
}

void TCustomMaskEdit::GetProperties(TPropertyList& list) const {
    TCustomEdit::GetProperties(list);
    list.push_back({"EditMask", editMask_});
}

bool TCustomMaskEdit::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "EditMask")) SetEditMask(value);
    else return TCustomEdit::SetProperty(name, value);
    return true;
}

// ---- TCustomMemo ----

TCustomMemo::TCustomMemo() { SetAutoSelect(false); }

void TCustomMemo::GetProperties(TPropertyList& list) const {
    TCustomEdit::GetProperties(list);
    // Indexed by the enum's value, so the names must keep the order of TScrollStyle.
    static const char* const nomes[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
    list.push_back({"ScrollBars", nomes[static_cast<int>(scrollBars_)]});
}

std::vector<std::string> TCustomMemo::Lines() const {
    std::vector<std::string> lines = TextLines();
    if (!wordWrap_ || wrapColumns_ <= 0) return lines;
    const size_t width = static_cast<size_t>(wrapColumns_);
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        std::u32string rest = rtl::ToUtf32(line);
        while (rest.size() > width) {
            // the blank that ends a shown line stays on it, as the control shows it
            size_t cut = rest.find_last_of(U' ', width);
            // A leading blank (cut 0) is ignored as a break, and cut is at least 1, so the loop
            // ends. With width 5, "ab cdefgh" becomes "ab ", "cdefg" and "h". A blank just past
            // the width also counts: "hello world" gives "hello " and "world".
            cut = cut == std::u32string::npos || cut == 0 ? width : cut + 1;
            shown.push_back(rtl::FromUtf32(rest.substr(0, cut)));
            rest.erase(0, cut);
        }
        // What remains is pushed even when empty, so blank lines of the text stay visible.
        shown.push_back(rtl::FromUtf32(rest));
    }
    return shown;
}

// An empty text has no lines and "a\r\n" has one, while "a\r\n\r\nb" gives "a", an empty line and
// "b". A lone line feed also ends a line.
std::vector<std::string> TCustomMemo::TextLines() const {
    std::vector<std::string> lines;
    const std::string& t = Text();
    if (t.empty()) return lines;
    size_t start = 0;
    for (;;) {
        size_t nl = t.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(t.substr(start));
            break;
        }
        // Drops the carriage return of a CR LF pair. The nl > start test keeps the look-back
        // inside the current line, and inside the string when the text begins with a line feed.
        size_t end = (nl > start && t[nl - 1] == '\r') ? nl - 1 : nl;
        lines.push_back(t.substr(start, end - start));
        start = nl + 1;
        if (start == t.size()) break;  // a final line break ends the last line
    }
    return lines;
}

void TCustomMemo::SetLines(const std::vector<std::string>& lines) {
    std::string t;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) t += "\r\n";
        t += lines[i];
    }
    SetText(t);
}

// Starts from TextLines and not from Lines, because joining the wrapped lines would turn every
// display break into a real one in the text.
void TCustomMemo::AddLine(const std::string& line) {
    auto lines = TextLines();
    lines.push_back(line);
    SetLines(lines);
}

bool TCustomMemo::WantsKey(Word key, TShiftState shift) const {
    if (key == VK_RETURN && shift == 0) return wantReturns_;
    if (key == VK_TAB && shift == 0) return wantTabs_;
    return false;
}

void TCustomMemo::WndChar(char32_t ch) {
    // Enter is taken here because the base method drops control characters. It replaces the
    // selection by the CR LF pair that separates lines in the text.
    if (ch == U'\r') {
        if (!wantReturns_ || !EditCanModify()) return;
        SetSelText("\r\n");
        SetModified(true);
        UserEdited();
        return;
    }
    TCustomEdit::WndChar(ch);
}

// ---- buttons ----

TButtonControl::TButtonControl() { SetTabStop(true); }

// The form's result is set before the handler runs, so OnClick can still replace it.
void TButton::Click() {
    if (TCustomForm* form = ParentForm()) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::WndChar(char32_t ch) {
    if (ch == U' ') Click();
}

void TButton::GetProperties(TPropertyList& list) const {
    TButtonControl::GetProperties(list);
    list.push_back({"ModalResult", ModalResultToText(modalResult_)});
    list.push_back({"Default", BoolText(default_)});
    list.push_back({"Cancel", BoolText(cancel_)});
}

// bkClose, bkHelp and bkCustom leave the modal result and both flags as they are; for bkClose the
// effect lies in Click.
void TBitBtn::SetKind(TBitBtnKind k) {
    kind_ = k;
    switch (k) {
        case TBitBtnKind::bkOK: SetModalResult(mrOk); SetDefault(true); break;
        case TBitBtnKind::bkCancel: SetModalResult(mrCancel); SetCancel(true); break;
        case TBitBtnKind::bkYes: SetModalResult(mrYes); SetDefault(true); break;
        case TBitBtnKind::bkNo: SetModalResult(mrNo); SetCancel(true); break;
        case TBitBtnKind::bkAbort: SetModalResult(mrAbort); break;
        case TBitBtnKind::bkRetry: SetModalResult(mrRetry); break;
        case TBitBtnKind::bkIgnore: SetModalResult(mrIgnore); break;
        case TBitBtnKind::bkAll: SetModalResult(mrAll); break;
        case TBitBtnKind::bkClose:
        case TBitBtnKind::bkHelp:
        case TBitBtnKind::bkCustom: break;
    }
}

// Returning early means a close button sets no modal result on the form. Without a parent form
// there is nothing to close, and it acts as an ordinary button.
void TBitBtn::Click() {
    if (kind_ == TBitBtnKind::bkClose) {
        if (TCustomForm* form = ParentForm()) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

TSpeedButton& CreateSpeedButton(TComponent& owner, const std::string& name, TWinControl* parent,
                                const std::string& hint, TNotifyEvent onClick) {
    TSpeedButton& b = CreateControl<TSpeedButton>(owner, name, parent);
    b.SetHint(hint);
    b.SetShowHint(true);
    b.OnClick = std::move(onClick);
    return b;
}

// The other buttons of the group are released by writing down_ directly, so no event runs for
// them. GroupIndex 0 means no group, and releasing a button never presses another.
void TSpeedButton::SetDown(bool v) {
    if (down_ == v) return;
    down_ = v;
    // Buttons of one group: only one stays down.
    if (v && GroupIndex != 0 && Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* other = dynamic_cast<TSpeedButton*>(c); other && other != this && other->GroupIndex == GroupIndex)
                other->down_ = false;
}

// In a group, a click on the button that is down leaves it down unless AllowAllUp is set. Outside
// a group down_ is not touched. The state is settled before the inherited Click, so OnClick reads
// the new Down.
void TSpeedButton::Click() {
    if (GroupIndex != 0) {
        if (!down_) SetDown(true);
        else if (AllowAllUp) down_ = false;
    }
    TGraphicControl::Click();
}

void TSpeedButton::GetProperties(TPropertyList& list) const {
    TGraphicControl::GetProperties(list);
    list.push_back({"Down", BoolText(down_)});
}

// ---- check box ----

void TCustomCheckBox::SetState(TCheckBoxState s) {
    // Stops a handler that sets the same state again from recursing, and keeps OnClick to real
    // changes.
    if (s == state_) return;
    state_ = s;
    Click();
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it grayed is
// skipped. A box that code has set to grayed still moves on to checked.
void TCustomCheckBox::Toggle() {
    switch (state_) {
        case TCheckBoxState::cbUnchecked:
            SetState(AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
            break;
        case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    }
}

void TCustomCheckBox::WndChar(char32_t ch) {
    if (ch == U' ') Toggle();
}

void TCustomCheckBox::GetProperties(TPropertyList& list) const {
    TButtonControl::GetProperties(list);
    list.push_back({"Checked", BoolText(Checked())});
    // Checked reads false for both unchecked and grayed, so the extra entry tells them apart.
    if (state_ == TCheckBoxState::cbGrayed) list.push_back({"State", "cbGrayed"});
}

bool TCustomCheckBox::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "Checked")) SetChecked(TextBool(value));
    else return TButtonControl::SetProperty(name, value);
    return true;
}

// ---- radio button ----

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (!v) return;
    if (Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* other = dynamic_cast<TRadioButton*>(c); other && other != this) other->checked_ = false;
    TButtonControl::Click();
}

// SetChecked runs the inherited Click itself, so the two branches each raise one event: a click on
// a button already checked still runs OnClick.
void TRadioButton::Click() {
    if (!checked_) SetChecked(true);
    else TButtonControl::Click();
}

void TRadioButton::WndChar(char32_t ch) {
    if (ch == U' ') Click();
}

void TRadioButton::GetProperties(TPropertyList& list) const {
    TButtonControl::GetProperties(list);
    list.push_back({"Checked", BoolText(checked_)});
}

bool TRadioButton::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "Checked")) SetChecked(TextBool(value));
    else return TButtonControl::SetProperty(name, value);
    return true;
}

// ---- radio group ----

TCustomRadioGroup::TCustomRadioGroup() { SetTabStop(true); }

void TCustomRadioGroup::SetItemIndex(int index) {
    // With three items, 7 becomes 2 and -5 becomes -1. With no items both limits are -1, so the
    // group stays without a choice.
    index = std::clamp(index, -1, items_.Count() - 1);
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Click();
}

bool TCustomRadioGroup::ItemEnabled(int index) const {
    return std::find(disabledItems_.begin(), disabledItems_.end(), index) == disabledItems_.end();
}

void TCustomRadioGroup::SetItemEnabled(int index, bool enabled) {
    // Erasing first keeps each index in the list at most once, so disabling twice and enabling
    // once leaves the button enabled.
    std::erase(disabledItems_, index);
    if (!enabled) disabledItems_.push_back(index);
}

// From no choice (-1) both directions arrive at item 0. At the ends the index stays the same, and
// SetItemIndex then raises no event.
void TCustomRadioGroup::WndKeyDown(Word key, TShiftState) {
    if (items_.Count() == 0) return;
    if (key == VK_DOWN || key == VK_RIGHT) UserSelect(std::min(itemIndex_ + 1, items_.Count() - 1));
    else if (key == VK_UP || key == VK_LEFT) UserSelect(std::max(itemIndex_ - 1, 0));
}

void TCustomRadioGroup::GetProperties(TPropertyList& list) const {
    TCustomGroupBox::GetProperties(list);
    list.push_back({"Items", items_.CommaText()});
    list.push_back({"ItemIndex", std::to_string(itemIndex_)});
    if (!disabledItems_.empty()) {
        std::string d;
        for (int i : disabledItems_) d += (d.empty() ? "" : ",") + std::to_string(i);
        list.push_back({"DisabledItems", d});
    }
}

bool TCustomRadioGroup::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "ItemIndex")) SetItemIndex(TextInt(value));
    else if (rtl::SameText(name, "Items")) items_.SetCommaText(value);
    else return TCustomGroupBox::SetProperty(name, value);
    return true;
}

// ---- combo box ----

TCustomComboBox::TCustomComboBox() {
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomComboBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_.Count()) index = -1;
    // The index is stored before the text so that TextChanged finds it already matching. With
    // items "a", "b", "a", choosing 2 stays 2; a search by text would fall back to 0.
    itemIndex_ = index;
    std::string text = index >= 0 ? items_[index] : std::string();
    if (text != Text()) {
        TControl::SetText(text);
    }
}

// A current index that still matches is kept, which matters for duplicate items. Otherwise the
// first exact match wins, or -1 when there is none.
void TCustomComboBox::TextChanged() {
    // Typed text picks the item it matches exactly.
    if (itemIndex_ < 0 || items_[itemIndex_] != Text()) {
        itemIndex_ = -1;
        for (int i = 0; i < items_.Count(); ++i)
            if (items_[i] == Text()) {
                itemIndex_ = i;
                break;
            }
    }
}

// Exact matches are tried over the whole list before case is ignored, so with items "ab" and "AB"
// the text "AB" stays as it is. A text that matches no item becomes empty.
std::string TCustomComboBox::NormalizeText(const std::string& text) const {
    if (Style != TComboBoxStyle::csDropDownList || text.empty()) return text;
    for (int i = 0; i < items_.Count(); ++i)
        if (items_[i] == text) return text;
    for (int i = 0; i < items_.Count(); ++i)
        if (rtl::SameText(items_[i], text)) return items_[i];
    return {};
}

// SetItemIndex is silent, so the events are raised here, even when the same item is chosen again.
// An index outside the list throws, where SetItemIndex would clear the choice.
void TCustomComboBox::UserSelect(int index) {
    if (index < 0 || index >= items_.Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    SetItemIndex(index);
    Click();
    if (OnSelect) OnSelect(this);
    else Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::WndKeyDown(Word key, TShiftState) {
    if (items_.Count() == 0) return;
    if (key == VK_DOWN) UserSelect(std::min(itemIndex_ + 1, items_.Count() - 1));
    else if (key == VK_UP && itemIndex_ > 0) UserSelect(itemIndex_ - 1);
}

void TCustomComboBox::WndChar(char32_t ch) {
    if (ch < 32) {
        if (ch == 8 && Style == TComboBoxStyle::csDropDown && !Text().empty()) {
            // There is no caret in this control: typing appends at the end and backspace removes
            // the last code point.
            std::u32string t = rtl::ToUtf32(Text());
            t.pop_back();
            SetText(rtl::FromUtf32(t));
            Change();
        }
        return;
    }
    if (Style == TComboBoxStyle::csDropDownList) {
        // A letter jumps to the next item that starts with it.
        std::string letter = rtl::UpperCase(rtl::Utf8Char(ch));
        // The search starts after the current item and wraps, trying the current one last. With 3
        // items and index 2, step 1 gives (2 + 1 + 3) % 3 = 0; with index -1 it also starts at 0.
        for (int step = 1; step <= items_.Count(); ++step) {
            int i = (itemIndex_ + step + items_.Count()) % items_.Count();
            if (rtl::UpperCase(rtl::Copy(items_[i], 1, 1)) == letter) {
                UserSelect(i);
                return;
            }
        }
        return;
    }
    SetText(Text() + rtl::Utf8Char(ch));
    Change();
}

void TCustomComboBox::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"Text", Text()});
    list.push_back({"Items", items_.CommaText()});
    list.push_back({"ItemIndex", std::to_string(itemIndex_)});
}

bool TCustomComboBox::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "ItemIndex")) SetItemIndex(TextInt(value));
    else if (rtl::SameText(name, "Items")) items_.SetCommaText(value);
    else return TWinControl::SetProperty(name, value);
    return true;
}

// ---- list box ----

TCustomListBox::TCustomListBox() {
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomListBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_.Count()) index = -1;
    itemIndex_ = index;
    // In single selection the flags are rebuilt to mirror the index. In multiple selection the
    // index moves alone and the flags stay.
    if (!MultiSelect) {
        selected_.assign(static_cast<size_t>(items_.Count()), false);
        if (index >= 0) selected_[static_cast<size_t>(index)] = true;
    }
}

bool TCustomListBox::Selected(int index) const {
    if (!MultiSelect) return index >= 0 && index == itemIndex_;
    // Items can be added through Items() without touching selected_, so the flags may be fewer
    // than the items; one that is missing counts as not selected.
    return index >= 0 && static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool v) {
    if (index < 0 || index >= items_.Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    if (!MultiSelect) {
        // Deselecting the current item clears the choice, while deselecting another leaves the
        // current one in place.
        SetItemIndex(v ? index : (index == itemIndex_ ? -1 : itemIndex_));
        return;
    }
    // Brings the flags to the present number of items before the write; new ones start unselected.
    selected_.resize(static_cast<size_t>(items_.Count()), false);
    selected_[static_cast<size_t>(index)] = v;
}

int TCustomListBox::SelCount() const {
    if (!MultiSelect) return itemIndex_ >= 0 ? 1 : 0;
    int n = 0;
    // Counts over the items and not over selected_, which can still hold flags beyond the end of a
    // shortened list.
    for (int i = 0; i < items_.Count(); ++i) n += Selected(i) ? 1 : 0;
    return n;
}

void TCustomListBox::UserSelect(int index) {
    if (index < 0 || index >= items_.Count())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    // In multiple selection a choice flips this item's flag and leaves the others, so choosing it
    // twice deselects it.
    if (MultiSelect) SetSelected(index, !Selected(index));
    itemIndex_ = index;
    if (!MultiSelect) SetItemIndex(index);
    Click();
}

void TCustomListBox::WndKeyDown(Word key, TShiftState) {
    if (items_.Count() == 0) return;
    if (key == VK_DOWN) UserSelect(std::min(itemIndex_ + 1, items_.Count() - 1));
    else if (key == VK_UP) UserSelect(std::max(itemIndex_ - 1, 0));
}

void TCustomListBox::GetProperties(TPropertyList& list) const {
    TWinControl::GetProperties(list);
    list.push_back({"Items", items_.CommaText()});
    list.push_back({"ItemIndex", std::to_string(itemIndex_)});
}

void TImage::GetProperties(TPropertyList& list) const {
    TGraphicControl::GetProperties(list);
    list.push_back({"Picture", Picture.empty() ? std::string() : std::to_string(Picture.size()) + " bytes"});
}

// ---- timer ----

TTimer::TTimer() {
    // The application gets a pointer to this timer, so the destructor must take it back before the
    // object goes.
    Application().AddTicker(this);
    Restart();
}

TTimer::~TTimer() { Application().RemoveTicker(this); }

void TTimer::Restart() { due_ = Application().TickCount() + interval_; }

void TTimer::SetInterval(int ms) {
    interval_ = ms;
    Restart();
}

// Enabling starts a full new interval; enabling a timer that already runs does not postpone its
// next tick.
void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    if (v) Restart();
}

// LLONG_MAX stands for never. The handler is looked at on each call, so the timer becomes eligible
// as soon as OnTimer is assigned.
int64_t TTimer::NextDue() const {
    if (!enabled_ || interval_ <= 0 || !OnTimer) return LLONG_MAX;
    return due_;
}

void TTimer::Tick(int64_t now) {
    // Set before the handler runs, so a SetInterval made inside it is not overwritten. The
    // interval counts from now and not from the missed due time: at 1000 ms, a tick due at 5000
    // but run at 5300 is next due at 6300.
    due_ = now + interval_;
    if (enabled_ && OnTimer) OnTimer(this);
}

void TTimer::GetProperties(TPropertyList& list) const {
    TComponent::GetProperties(list);
    list.push_back({"Interval", std::to_string(interval_)});
    list.push_back({"Enabled", BoolText(enabled_)});
}

bool TTimer::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "Interval")) SetInterval(TextInt(value));
    else if (rtl::SameText(name, "Enabled")) SetEnabled(TextBool(value));
    else return TComponent::SetProperty(name, value);
    return true;
}

// The label does not own the control. It asks to be told when the control is freed, and withdraws
// that request from the old one when the link changes.
void TLabel::SetFocusControl(TWinControl* c) {
    if (focusControl_ == c) return;
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = c;
    if (c) FreeNotification(c);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // Clears the link when the control is removed, so FocusControl does not return a dangling
    // pointer.
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

}  // namespace ui
