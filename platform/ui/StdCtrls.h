#pragma once
// Standard controls: edits, memo, label, buttons, check box, radio group,
// combo and list boxes, panels, group box, bevel, image and timer.
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"

namespace ui {

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// One typed character applied to a text with a selection (code points):
// backspace deletes the selection or the character before the caret, any
// other control character does nothing, a printable one replaces the
// selection. False when the text did not change. maxLength 0 is no limit;
// a character beyond it is refused (false, beep).
bool ApplyTypedChar(std::string& text, int& selStart, int& selLength, char32_t ch, int maxLength = 0,
                    TEditCharCase charCase = TEditCharCase::ecNormal);

// A one-line text editor; typing replaces the selection, as the native edit does.
class TCustomEdit : public TWinControl {
public:
    TCustomEdit();

    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool v) { readOnly_ = v; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c) { passwordChar_ = c; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }

    // Selection in code points.
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSelStart(int v);
    void SetSelLength(int v);
    std::string SelText() const;
    // Replaces the selection by text, the caret after it.
    void SetSelText(const std::string& text);
    void SelectAll();
    void ClearSelection() { SetSelText(""); }
    void Clear() { SetText(""); }
    // The text a data-aware edit writes to its field.
    virtual std::string FieldText() const { return Text(); }

    // Raises when the text may not leave the edit (a masked edit's
    // incomplete value); nothing for a plain edit.
    virtual void ValidateEdit() {}

    bool FocusOnClick() const override { return true; }
    void DoEnter() override;
    void WndKeyDown(Word key, TShiftState shift) override;
    void WndChar(char32_t ch) override;

    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void TextChanged() override;
    // The native edit applies CharCase to any text it is given.
    std::string NormalizeText(const std::string& text) const override;
    // Asked before typing changes the text: read-only edits refuse, data-aware
    // ones put their dataset into edit here.
    virtual bool EditCanModify() { return !readOnly_; }
    // A change made by the user's typing.
    virtual void UserEdited() {}
    int TextLength() const;

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    bool autoSelect_ = true;
    char passwordChar_ = 0;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool modified_ = false;
    int selStart_ = 0;
    int selLength_ = 0;
};

class TEdit : public TCustomEdit {
public:
};

// An edit with an input mask (see Mask.h): the text always holds the mask's
// literals, typing fills the input positions and skips the literals. The
// exit refuses a value whose required positions are blank.
class TCustomMaskEdit : public TCustomEdit {
public:
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& m);
    bool Masked() const { return !spec_.Empty(); }
    // What the user sees: literals and blanks in place ("12/__/____").
    const std::string& EditText() const { return TControl::Text(); }
    // The value: blanks as spaces, literals left out when the mask does not
    // save them (hides the control's Text, as the original does).
    std::string Text() const;
    // Raises "Valor de entrada inválido. Use a tecla Esc para abandonar as alterações" for a
    // changed value that does not fill the mask; the caret goes to the first blank.
    void ValidateEdit() override;
    void DoEnter() override;
    void DoExit() override;
    // The typed characters without literals and blanks ("12/__/____" -> "12").
    std::string UnmaskedText() const;
    // Empty when nothing was typed; else the text with or without the
    // literals, as the mask's save-literals part says.
    std::string FieldText() const override;
    void WndKeyDown(Word key, TShiftState shift) override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    std::string NormalizeText(const std::string& text) const override;
    void UserEdited() override { unvalidated_ = true; }

private:
    std::string editMask_;
    TEditMaskSpec spec_;
    std::string enterText_;    // the text on entry, back with Esc
    bool unvalidated_ = false; // typed since the last valid exit
};

class TMaskEdit : public TCustomMaskEdit {
public:
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line editor; lines are separated by CR LF in Text.
class TCustomMemo : public TCustomEdit {
public:
    TCustomMemo();
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v) { scrollBars_ = v; }
    void GetProperties(TPropertyList& list) const override;
    // The lines as the memo shows them: with WordWrap and a width in
    // characters (a fixed-pitch font), a line longer than the width breaks
    // after the last blank that fits, or at the width when no blank does.
    std::vector<std::string> Lines() const;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) { wordWrap_ = v; }
    int WrapColumns() const { return wrapColumns_; }
    void SetWrapColumns(int v) { wrapColumns_ = v; }
    void SetLines(const std::vector<std::string>& lines);
    void AddLine(const std::string& line);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    bool WantsKey(Word key, TShiftState shift) const override;
    void WndChar(char32_t ch) override;

private:
    std::vector<std::string> TextLines() const;  // split at the typed line breaks only
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = false;
    int wrapColumns_ = 0;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

class TMemo : public TCustomMemo {
public:
};

class TLabel : public TGraphicControl {
public:
    // The control the label names: its accelerator focuses it, and the
    // page draws the two as one labelled field.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }
    bool Transparent = true;
    bool WordWrap = false;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TWinControl* focusControl_ = nullptr;
    TAlignment alignment_ = TAlignment::taLeftJustify;
};

class TButtonControl : public TWinControl {
public:
    TButtonControl();
    // A click focuses a button even without TabStop.
    bool FocusOnClick() const override { return true; }
    bool WantsArrows() const override { return false; }
};

class TButton : public TButtonControl {
public:
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    // Sets the form's ModalResult to the button's (none too), then runs OnClick.
    void Click() override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;

private:
    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
public:
    TBitBtnKind Kind() const { return kind_; }
    // Standard kinds bring their modal result (OK, Cancel, Yes, ...).
    void SetKind(TBitBtnKind k);
    // A close button closes its form instead of running OnClick.
    void Click() override;
    std::string Glyph;

private:
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

// A flat button without a window: clicking it never moves the focus.
class TSpeedButton : public TGraphicControl {
public:
    bool Flat = false;
    std::string Glyph;
    int GroupIndex = 0;
    bool AllowAllUp = false;
    bool Down() const { return down_; }
    void SetDown(bool v);
    void Click() override;
    void GetProperties(TPropertyList& list) const override;

private:
    bool down_ = false;
};

// A speed button on parent, named and owned by owner, showing hint and
// running onClick.
TSpeedButton& CreateSpeedButton(TComponent& owner, const std::string& name, TWinControl* parent,
                                const std::string& hint, TNotifyEvent onClick);

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
public:
    bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
    // A change runs OnClick, as in the original platform.
    void SetChecked(bool v) { SetState(v ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    virtual void SetState(TCheckBoxState s);
    bool AllowGrayed = false;
    // What a user's click does: the next state.
    virtual void Toggle();
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
public:
};

// A two-state switch: a click flips it and runs OnClick.
enum class TToggleSwitchState { tssOff, tssOn };
class TToggleSwitch : public TCustomCheckBox {
public:
    TToggleSwitchState SwitchState() const { return Checked() ? TToggleSwitchState::tssOn : TToggleSwitchState::tssOff; }
    void SetSwitchState(TToggleSwitchState s) { SetChecked(s == TToggleSwitchState::tssOn); }
};

// A radio button: checking one unchecks the other radio buttons of its parent.
class TRadioButton : public TButtonControl {
public:
    // Arrows over radio buttons check them as they move (not modelled): they stay the button's.
    bool WantsArrows() const override { return true; }
    bool Checked() const { return checked_; }
    // A change runs OnClick when the button becomes checked.
    void SetChecked(bool v);
    // A user's click checks it.
    void Click() override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    bool checked_ = false;
};

class TCustomGroupBox : public TWinControl {
public:
};

class TGroupBox : public TCustomGroupBox {
public:
};

// Radio buttons in a group; a change of ItemIndex runs OnClick.
class TCustomRadioGroup : public TCustomGroupBox {
public:
    TCustomRadioGroup();
    rtl::TStringList& Items() { return items_; }
    const rtl::TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Below -1 is -1, past the last button is the last one.
    virtual void SetItemIndex(int index);
    // A user's choice of a button (data-aware groups start editing here);
    // a disabled button cannot be chosen.
    virtual void UserSelect(int index) {
        if (ItemEnabled(index)) SetItemIndex(index);
    }
    // Single buttons can be disabled while the group stays enabled.
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    int Columns = 1;
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    rtl::TStringList items_;
    int itemIndex_ = -1;
    std::vector<int> disabledItems_;
};

class TRadioGroup : public TCustomRadioGroup {
public:
};

class TCustomPanel : public TCustomControl {
public:
    TAlignment Alignment = TAlignment::taCenter;
    bool BevelOuter = true;
};

class TPanel : public TCustomPanel {
public:
};

class TBevel : public TGraphicControl {
public:
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

class TCustomComboBox : public TWinControl {
public:
    TCustomComboBox();
    rtl::TStringList& Items() { return items_; }
    const rtl::TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Programmatic: the text follows, no event; out of range clears it.
    void SetItemIndex(int index);
    TComboBoxStyle Style = TComboBoxStyle::csDropDown;
    int DropDownCount = 8;
    // A user's choice from the list: OnClick, then OnSelect, or OnChange
    // when there is no OnSelect.
    virtual void UserSelect(int index);
    // The list opening and closing under a user's mouse.
    void DropDown();
    void CloseUp();
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    bool FocusOnClick() const override { return true; }
    void WndKeyDown(Word key, TShiftState shift) override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void TextChanged() override;
    // A drop-down list takes only the text of one of its items (any case).
    std::string NormalizeText(const std::string& text) const override;

private:
    rtl::TStringList items_;
    int itemIndex_ = -1;
};

class TComboBox : public TCustomComboBox {
public:
};

class TCustomListBox : public TWinControl, public TRowChooser {
public:
    TCustomListBox();
    rtl::TStringList& Items() { return items_; }
    const rtl::TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    bool MultiSelect = false;
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;
    // A user's click on an item: selects it and runs OnClick.
    void UserSelect(int index);
    bool FocusOnClick() const override { return true; }
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;
    int ChooserRowCount() const override { return items_.Count(); }
    void ChooseRow(int row) override { UserSelect(row - 1); }

private:
    rtl::TStringList items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
};

class TListBox : public TCustomListBox {
public:
};

class TImage : public TGraphicControl {
public:
    std::vector<uint8_t> Picture;  // the image's bytes as loaded
    std::string PictureFile;
    bool Stretch = false;
    bool Center = false;
    void GetProperties(TPropertyList& list) const override;
};

// A timer on the application's clock (Application().AdvanceTime).
class TTimer : public TComponent, public TTicker {
public:
    TTimer();
    ~TTimer() override;
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    TNotifyEvent OnTimer;
    int64_t NextDue() const override;
    void Tick(int64_t now) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    void Restart();
    int interval_ = 1000;
    bool enabled_ = true;
    int64_t due_ = 0;
};

}  // namespace ui
