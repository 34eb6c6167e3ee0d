#pragma once
// TNumEdit: the one-line edit in which the screens enter amounts,
// quantities, percentages and codes. While focused its text is a plain
// number; otherwise it shows the value formatted with its decimals. It
// filters the keys typed, keeps the number of decimals, toggles the sign
// with "-" and keeps the focus while its value is out of a set range.
#include <string>

#include "platform/ui/StdCtrls.h"

namespace ui {

class TNumEdit : public TCustomEdit {
public:
    TNumEdit();

    int Decimals() const { return decimals_; }
    void SetDecimals(int v);
    double MinValue() const { return minValue_; }
    void SetMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double v) { maxValue_ = v; }
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool v) { showSeparator_ = v; }

    // The number held in the text: its digits and first decimal separator,
    // negative when the text begins with "-"; 0 while the text is the
    // control's own name (the text it is placed with).
    double Value() const;
    // Shows the value with Decimals decimals, all of it selected when focused.
    void SetValue(double v);
    // What the user sees: the text itself while focused, else the value with
    // Decimals decimals and, with ShowSeparator, thousands separators.
    std::string DisplayText() const;

    // Raised when the user leaves the control with a value out of range
    // (without a handler the control beeps); the focus stays.
    ui::TNotifyEvent OnOutOfRange;

    void DoEnter() override;
    void DoExit() override;
    void KeyPress(char32_t& key) override;

    void GetProperties(ui::TPropertyList& list) const override;
    bool SetProperty(std::string_view name, const std::string& value) override;

private:
    // Neither bound set means no range.
    bool InRange() const;
    std::string FixedText(double v, bool separators) const;
    bool AllSelected() const;
    void Refuse(char32_t& key);

    int decimals_ = 2;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool showSeparator_ = true;
};

}  // namespace ui
