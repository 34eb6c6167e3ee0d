#pragma once
// Date, calculator and spin edits of the extra control pack.
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

// A date typed as dd/mm/yyyy; an empty text is no date (0).
class TCustomDateEdit : public TCustomMaskEdit {
public:
    TCustomDateEdit();
    // 0 when the text is blank; raises EConvertError naming the text when it is not a date.
    rtl::TDateTime Date() const;
    void SetDate(rtl::TDateTime date);
    bool IsEmpty() const;
};

class TDateEdit : public TCustomDateEdit {
public:
};

// A number edit with a pop-up calculator; the text shows DisplayFormat when not focused.
class TCustomCalcEdit : public TCustomMaskEdit {
public:
    TCustomCalcEdit();
    int DecimalPlaces = 2;
    std::string DisplayFormat = ",0.00";
    // 0 for a blank text; digits, sign and the decimal separator are read,
    // thousands separators are ignored.
    double Value() const;
    void SetValue(double v);
    void WndChar(char32_t ch) override;
    void DoExit() override;
};

class TCalcEdit : public TCustomCalcEdit {
public:
};

class TSpinEdit : public TCustomEdit {
public:
    TSpinEdit();
    int MinValue = 0;
    int MaxValue = 0;  // with MinValue 0 too: no range
    int Increment = 1;
    int Value() const;
    void SetValue(int v);
    void WndKeyDown(Word key, TShiftState shift) override;
    void WndChar(char32_t ch) override;

private:
    int Clamp(int v) const;
};

}  // namespace ui
