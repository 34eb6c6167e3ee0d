#pragma once
// Reading the fields of a fixed-width return record: slices by 1-based
// position, amounts in hundredths, dates in the banks' orders and the digits
// of a key. Every layout reads its records through these.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

// One record (line) of a return file. A slice past the end of a short line
// reads as blanks, so a field never reads outside the line.
class ReturnRecord {
public:
    ReturnRecord(std::string_view line, int lineNumber) : line_(line), number_(lineNumber) {}
    // Text at positions pos..pos+width-1 as it stands (may be shorter at the end).
    std::string_view Raw(int pos, int width) const;
    // The same, trimmed of blanks; converted from cp1252 when it is not UTF-8.
    std::string Field(int pos, int width) const;
    // Field of positions first..last inclusive, trimmed.
    std::string Span(int first, int last) const { return Field(first, last - first + 1); }
    char At(int pos) const;  // blank past the end
    int Number() const { return number_; }
    int Length() const { return static_cast<int>(line_.size()); }

private:
    std::string_view line_;
    int number_;
};

// Digit text in hundredths to an amount: "000000000012345" is 123.45. Raises
// EConvertError for an empty text or one with anything but digits.
double CentsToAmount(std::string_view digits);

// The number the digits of a text (SomenteNumeros) form, 0 when there are none (never fails;
// too many digits to hold also read as 0).
int64_t NumberFromDigits(std::string_view text);
// A trimmed text of digits converted as a whole; nothing for any other text.
std::optional<int64_t> WholeNumber(std::string_view text);

// Dates. Each gives nothing for its "no date" text or a text that is not a
// valid date; StrictDate raises EConvertError instead, for the dates a Part
// requires to be valid.
enum class DateOrder {
    DDMMYYYY,
    YYYYMMDD,
    DDMMYY,   // two-digit year in 2000-2099
    YYMMDD,   // two-digit year within 50 years of today
    DDMMYYw,  // day first, two-digit year within 50 years of today
};
bool IsNoDate(std::string_view text);  // blank or all zeros
std::optional<rtl::TDateTime> ReadDate(std::string_view text, DateOrder order);
rtl::TDateTime StrictDate(std::string_view text, DateOrder order);
