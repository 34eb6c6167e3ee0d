#pragma once
// Editors and grid of the grid suite. Their read-only switch and colour sit
// in Properties and Style in the suite; here ReadOnly() and Style().Color.
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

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

    void DoEnter() override;
    void WndChar(char32_t ch) override;
    void GetProperties(TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

protected:
    void TextChanged() override { Change(); }
    virtual bool EditCanModify() { return !readOnly_; }
    virtual void UserEdited() {}

private:
    bool readOnly_ = false;
    TcxEditStyle style_;
    int selStart_ = 0;
    int selLength_ = 0;
};

class TcxTextEdit : public TcxCustomEdit {
public:
};

class TcxMaskEdit : public TcxCustomEdit {
public:
    std::string EditMask;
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
