#pragma once
// TDateTime: days since 1899-12-30 as a double, the fraction being the time.
#include <cstdint>
#include <functional>
#include <string>

namespace rtl {

using TDateTime = double;

// Encoders raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
TDateTime IncMonth(TDateTime value, int months = 1);

TDateTime Date();  // today at midnight, local time
TDateTime Now();   // local date and time
// A fixed clock for tests and demos: the function given here, else the
// environment variable KORVA_CLOCK ("dd/mm/yyyy hh:nn:ss", read once), else
// the system's. An empty function gives the system's clock back.
void SetClock(std::function<TDateTime()> clock);
// The value's calendar day, the time dropped (-1.25, 29/12/1899 06:00, gives -1).
TDateTime DateOf(TDateTime value);

// Delphi masks: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm,
// "/" and ":" as separators, quoted literals.
std::string FormatDateTime(const std::string& mask, TDateTime value);
// Uses the short date format of FormatSettings ("dd/mm/yyyy").
std::string DateToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);
// Parse with the short date format "dd/mm/yyyy" (time optional after a blank);
// raises EConvertError naming the text when it is not a valid date.
TDateTime StrToDate(const std::string& text);
TDateTime StrToDateTime(const std::string& text);
bool TryStrToDate(const std::string& text, TDateTime& out);

}  // namespace rtl
