#pragma once
// Editors and grid of the grid suite. Their read-only switch and colour sit
// in Properties and Style in the suite; here ReadOnly() and Style().Color.
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

// The suite's validation event: Error refuses the value with ErrorText;
// DisplayValue may be changed to the text to keep.
using TcxEditValidateEvent =
    std::function<void(TObject* Sender, rtl::Variant& DisplayValue, std::string& ErrorText, bool& Error)>;

// The events the suite keeps in an editor's Properties.
struct TcxCustomEditProperties {
    TcxEditValidateEvent OnValidate;
    // The value was changed by the user and accepted (on exit for text
    // editors, at once for check boxes, radio groups and combos).
    TNotifyEvent OnEditValueChanged;
};

struct TcxEditStyle {
    TColor Color = clWindow;
    TFont Font;
};

class TcxCustomEdit : public TWinControl {
public:
    TcxCustomEdit();
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool v) { readOnly_ = v; }
    TcxEditStyle& Style() { return style_; }
    const TcxEditStyle& Style() const { return style_; }
    // The edited value as text (EditValue of the suite).
    const std::string& EditValue() const { return Text(); }
    // The text a data-aware editor writes to its field.
    virtual std::string FieldText() const { return Text(); }
    void SetEditValue(const std::string& v) { SetText(v); }
    int MaxLength = 0;
    TcxCustomEditProperties Properties;

    // For a value the user changed: runs OnValidate and raises its error
    // text when it refuses ("Valor de entrada inválido. Use a tecla Esc para
    // abandonar as alterações" unless it says otherwise); the kept value is then accepted.
    virtual void ValidateEdit();
    // Runs OnEditValueChanged for a value validated since the user changed it.
    void EditValueCommitted();
    // Changed by the user and not validated yet.
    bool Modified() const { return modified_; }

    bool FocusOnClick() const override { return true; }
    void DoEnter() override;
    // Validates a changed value first: a refusal keeps the focus.
    void DoExit() override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void TextChanged() override { Change(); }
    virtual bool EditCanModify() { return !readOnly_; }
    virtual void UserEdited() { modified_ = true; }
    // A change the suite accepts at once (a click on a check box or a choice).
    void ImmediateChange();
    int selStart_ = 0;
    int selLength_ = 0;

private:
    bool readOnly_ = false;
    TcxEditStyle style_;
    bool modified_ = false;   // changed by the user since the last validation
    bool validated_ = false;  // validated, OnEditValueChanged still due
    std::string enterText_;   // the text on entry, back with Esc
};

class TcxTextEdit : public TcxCustomEdit {
public:
};

// Applies a standard edit mask (see Mask.h) as the mask edit does.
class TcxMaskEdit : public TcxCustomEdit {
public:
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& m);
    bool Masked() const { return !spec_.Empty(); }
    // Empty when nothing was typed; else the value as the mask saves it.
    std::string FieldText() const override;
    void ValidateEdit() override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    std::string NormalizeText(const std::string& text) const override;

private:
    std::string editMask_;
    TEditMaskSpec spec_;
};

class TcxCustomDateEdit : public TcxCustomEdit {
public:
    // 0 when blank; raises EConvertError naming the text when it is not a date.
    rtl::TDateTime Date() const;
    bool IsEmpty() const;
    void SetDate(rtl::TDateTime date);
};

class TcxDateEdit : public TcxCustomDateEdit {
public:
};

class TcxCustomCalcEdit : public TcxCustomEdit {
public:
    double Value() const;
    void SetValue(double v);
    std::string DisplayFormat = ",0.00";
};

class TcxCalcEdit : public TcxCustomCalcEdit {
public:
};

class TcxCustomSpinEdit : public TcxCustomEdit {
public:
    int Value() const;
    void SetValue(int v) { SetText(std::to_string(v)); }
    void WndKeyDown(Word key, TShiftState shift) override;
};

class TcxSpinEdit : public TcxCustomSpinEdit {
public:
};

class TcxCustomMemo : public TcxCustomEdit {
public:
    bool WantReturns = true;
    bool WantsKey(Word key, TShiftState shift) const override;
    void WndChar(char32_t ch) override;
};

class TcxMemo : public TcxCustomMemo {
public:
};

class TcxCustomComboBox : public TcxCustomEdit {
public:
    rtl::TStringList& Items() { return items_; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    void UserSelect(int index);

private:
    rtl::TStringList items_;
};

class TcxComboBox : public TcxCustomComboBox {
public:
};

class TcxCustomCheckBox : public TcxCustomEdit {
public:
    bool Checked() const { return checked_; }
    // A change runs OnChange and OnClick.
    virtual void SetChecked(bool v);
    virtual void Toggle();
    void WndChar(char32_t ch) override;
    bool WantsArrows() const override { return false; }
    void GetProperties(TPropertyList& list) const override;

private:
    bool checked_ = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
public:
};

class TcxCustomRadioGroup : public TcxCustomEdit {
public:
    rtl::TStringList& Items() { return items_; }
    const rtl::TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    virtual void SetItemIndex(int index);
    // A user's choice of a button; nothing when the editor is read-only.
    virtual void UserSelect(int index);
    void WndKeyDown(Word key, TShiftState shift) override;
    void GetProperties(TPropertyList& list) const override;

private:
    rtl::TStringList items_;
    int itemIndex_ = -1;
};

class TcxRadioGroup : public TcxCustomRadioGroup {
public:
};

}  // namespace ui
