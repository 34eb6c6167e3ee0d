/*
 * Edits whose value lives in their text: the getters parse it on each call and the setters format
 * into it. The number edits also filter typed characters before the base class sees them, but text
 * set from code skips that filter.
 */
#include "platform/ui/ExtEdits.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

TCustomDateEdit::TCustomDateEdit() { SetEditMask("!99/99/9999;1; "); }

bool TCustomDateEdit::IsEmpty() const { return UnmaskedText().empty(); }

rtl::TDateTime TCustomDateEdit::Date() const {
    // Tested first because a blank mask is not a date that StrToDate could read.
    if (IsEmpty()) return 0;
    return rtl::StrToDate(rtl::Trim(Text()));  // a half-typed date raises naming the text
}

// Zero stands for no date, so day zero itself cannot be shown.
void TCustomDateEdit::SetDate(rtl::TDateTime date) { SetText(date == 0 ? std::string() : rtl::DateToStr(date)); }

TCustomCalcEdit::TCustomCalcEdit() { SetAlignment(TAlignment::taRightJustify); }

// With a point as decimal separator, "-1,234.50" collects 1234.50 and the leading minus makes it
// -1234.5.
double TCustomCalcEdit::Value() const {
    const char dec = rtl::FormatSettings().DecimalSeparator;
    std::string digits;
    bool seenDecimal = false;
    for (char c : Text()) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c == dec && !seenDecimal) {
            digits += dec;
            seenDecimal = true;
        }
    }
    if (digits.empty() || digits == std::string(1, dec)) return 0;
    double v = rtl::StrToFloat(digits);
    std::string t = rtl::Trim(Text());
    return (!t.empty() && t[0] == '-') ? -v : v;
}

// While focused the text has no thousands separators, so 1234.5 shows as 1234.50.
void TCustomCalcEdit::SetValue(double v) {
    SetText(Focused() ? rtl::FormatFloat("0." + std::string(static_cast<size_t>(std::max(DecimalPlaces, 0)), '0'), v)
                      : rtl::FormatFloat(DisplayFormat, v));
}

void TCustomCalcEdit::WndChar(char32_t ch) {
    const char dec = rtl::FormatSettings().DecimalSeparator;
    // Either key gives the decimal separator.
    if (ch == U',' || ch == U'.') ch = static_cast<char32_t>(dec);
    if (ch >= 32 && !(ch >= U'0' && ch <= U'9') && ch != U'-' && ch != static_cast<char32_t>(dec)) {
        Application().Beep();
        return;
    }
    TCustomMaskEdit::WndChar(ch);
}

void TCustomCalcEdit::DoExit() {
    // Formats directly because the edit is still the active control during its exit, and SetValue
    // would pick the editing format. A blank text stays blank.
    if (!rtl::Trim(Text()).empty()) SetText(rtl::FormatFloat(DisplayFormat, Value()));
    TCustomMaskEdit::DoExit();
}

TSpinEdit::TSpinEdit() { SetText("0"); }

int TSpinEdit::Clamp(int v) const {
    if (MinValue == 0 && MaxValue == 0) return v;
    // A maximum below the minimum counts as the minimum, since std::clamp needs ordered bounds.
    return std::clamp(v, MinValue, std::max(MinValue, MaxValue));
}

int TSpinEdit::Value() const {
    int64_t v = 0;
    if (!rtl::TryStrToInt(rtl::Trim(Text()), v)) return Clamp(MinValue);
    return Clamp(static_cast<int>(v));
}

void TSpinEdit::SetValue(int v) { SetText(std::to_string(Clamp(v))); }

void TSpinEdit::WndKeyDown(Word key, TShiftState shift) {
    // SetValue clamps the step: 9 plus 5 with a range of 1 to 10 gives 10.
    if (key == VK_UP && !ReadOnly()) SetValue(Value() + Increment);
    else if (key == VK_DOWN && !ReadOnly()) SetValue(Value() - Increment);
    else TCustomEdit::WndKeyDown(key, shift);
}

void TSpinEdit::WndChar(char32_t ch) {
    if (ch >= 32 && !(ch >= U'0' && ch <= U'9') && ch != U'-') {
        Application().Beep();
        return;
    }
    TCustomEdit::WndChar(ch);
}

}  // namespace ui
