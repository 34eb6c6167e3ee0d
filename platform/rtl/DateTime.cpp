/*
 * Converts TDateTime doubles to calendar fields and back, formats them through masks and parses
 * text into them. Split is the way in: it turns a double into a whole day and milliseconds, from
 * which CivilFromDays and plain divisions get the fields, while DaysFromCivil and EncodeTime go
 * the other way. Formatting and parsing both read FormatSettings, so a change there alters what is
 * written and what is accepted. Now and Date ask the SetClock function first, then KORVA_CLOCK,
 * then the system, and the century of a two-digit year depends on that same clock.
 */
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 1970-01-01 back to the TDateTime epoch 1899-12-30.
constexpr int64_t kEpochOffset = 25569;

const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                   "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Indexed by DayOfWeek - 1, so Sunday has to stay first; the month tables are indexed by month -
// 1.
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira", "sábado"};

// Proleptic Gregorian day count relative to 1970-01-01 (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2;
    // The shift by 399 makes the division round down for negative years too, so yoe stays within
    // 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01.
    // For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 =
    // 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, through the same March-based eras; z is relative to 1970-01-01, so
// callers take kEpochOffset off a TDateTime day first.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The three corrections take out the leap days gathered so far in the era; without them the
    // last days of a leap year would fall into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March = 0. Day-of-year 306 gives mp 10, so month 1 and day 306 - 306 +
    // 1 = 1: January 1st, whose year is then raised by one.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// A TDateTime as its calendar day (days since the epoch) and the
// milliseconds into that day. The time of a negative value counts forward
// from its day, as the original encoding does; a time that rounds up to
// midnight moves to the next day.
struct DayAndTime {
    int64_t day;
    int64_t ms;
};

// Splits toward zero and takes the fraction's size, so -1.25 is day -1 at 21600000 ms. Rounding to
// the millisecond hides the noise of the double but can reach a full day: 1.99999999999 rounds to
// 86400000 ms and becomes day 2 at 0 ms. NaN and infinities raise EConvertError.
DayAndTime Split(TDateTime value) {
    if (!std::isfinite(value)) throw EConvertError("Invalid date/time value");
    double whole = std::trunc(value);
    int64_t ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    DayAndTime r{static_cast<int64_t>(whole), ms};
    if (r.ms >= kMsPerDay) {
        r.ms -= kMsPerDay;
        r.day += 1;
    }
    return r;
}

TDateTime Compose(int64_t day, int64_t ms) {
    double t = static_cast<double>(ms) / kMsPerDay;
    return day >= 0 ? day + t : day - t;
}

// Fills with zeros on the left but does not cut: a number wider than width comes out whole.
std::string Pad(int64_t v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
    return s;
}

std::tm LocalNow(int& ms) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    // localtime_r fills this caller-owned struct, where localtime would share one static buffer
    // between threads.
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Checked before the table is indexed with month - 1.
    if (month < 1 || month > 12) throw EConvertError("Invalid month: " + std::to_string(month));
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure out is left as it was. The month is tested before DaysInMonth is called, so the short
// circuit keeps that function from throwing on month 13.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // 2000-01-01 is day 10957 from 1970, so it encodes as 10957 + 25569 = 36526.
    out = static_cast<double>(DaysFromCivil(year, month, day) + kEpochOffset);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime out;
    if (!TryEncodeDate(year, month, day, out))
        throw EConvertError("Invalid date: " + Pad(year, 4) + "-" + Pad(month, 2) + "-" + Pad(day, 2));
    return out;
}

// The result lies in [0, 1): 18:00 is 64800000 / 86400000 = 0.75. 24:00 and a second of 60 are
// refused.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError("Invalid time: " + Pad(hour, 2) + ":" + Pad(minute, 2) + ":" + Pad(second, 2));
    return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    CivilFromDays(Split(value).day - kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    // Goes through Split so that a time rounding up to midnight reads 00:00:00.000, in step with
    // the day DecodeDate reports.
    int64_t ms = Split(value).ms;
    millisecond = static_cast<int>(ms % 1000);
    second = static_cast<int>(ms / 1000 % 60);
    minute = static_cast<int>(ms / 60000 % 60);
    hour = static_cast<int>(ms / 3600000);
}

int DayOfWeek(TDateTime value) {
    // Adding 7 after the first remainder keeps days before the epoch positive: day -10 gives -4,
    // then 3, so 4 (Wednesday). Day 1 gives 0, so 1 (Sunday).
    int64_t day = Split(value).day;
    // The epoch 1899-12-30 was a Saturday (7).
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

// Keeps the time of day and clamps the day to the target month: 31/01/2024 plus 1 gives
// 29/02/2024, and minus 2 gives 30/11/2023. A result outside years 1 to 9999 raises EConvertError.
TDateTime IncMonth(TDateTime value, int months) {
    DayAndTime dt = Split(value);
    int y, m, d;
    CivilFromDays(dt.day - kEpochOffset, y, m, d);
    // Months are counted from year 0 with January as 0, so one division carries across years: 2024
    // * 12 + 0 - 2 = 24286, which is year 2023 and month 10 + 1.
    int total = y * 12 + (m - 1) + months;
    int ny = total / 12, nm = total % 12 + 1;
    int nd = std::min(d, DaysInMonth(ny, nm));
    return Compose(static_cast<int64_t>(EncodeDate(ny, nm, nd)), dt.ms);
}

namespace {

// A function-local static, so the holder exists at its first use, even from another file's static
// initialisation.
std::function<TDateTime()>& RelogioFixo() {
    static std::function<TDateTime()> relogio;
    return relogio;
}

// KORVA_CLOCK as read at the first call; negative when unset or unreadable.
TDateTime RelogioAmbiente() {
    // Later changes to the variable have no effect. The text is parsed with the date format in
    // force at the first call.
    static const TDateTime valor = [] {
        const char* texto = std::getenv("KORVA_CLOCK");
        TDateTime v = -1;
        if (!texto || !*texto) return v;
        try {
            // A text that does not parse is swallowed here, and the system clock is used. Since
            // negative means unset, a date before 30/12/1899 counts as unset too.
            v = StrToDateTime(texto);
        } catch (const Exception&) {
            v = -1;
        }
        return v;
    }();
    return valor;
}

}  // namespace

void SetClock(std::function<TDateTime()> clock) { RelogioFixo() = std::move(clock); }

TDateTime Date() {
    // With a replaced clock the day is taken from Now, so both functions tell the same date.
    if (RelogioFixo() || RelogioAmbiente() >= 0) return DateOf(Now());
    int ms;
    std::tm tm = LocalNow(ms);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

TDateTime Now() {
    if (RelogioFixo()) return RelogioFixo()();
    if (RelogioAmbiente() >= 0) return RelogioAmbiente();
    int ms;
    std::tm tm = LocalNow(ms);
    // The seconds are capped because tm_sec may be 60 at a leap second, which EncodeTime would
    // refuse.
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), ms);
}

TDateTime DateOf(TDateTime value) { return static_cast<double>(Split(value).day); }

// Walks the mask from left to right, one token per turn; each branch moves i past what it used.
// Letters with no meaning are copied as they stand. Some tokens call the function again with a
// format from the settings.
std::string FormatDateTime(const std::string& mask, TDateTime value) {
    const TFormatSettings& fs = FormatSettings();
    DayAndTime dt = Split(value);
    int year, month, day;
    CivilFromDays(dt.day - kEpochOffset, year, month, day);
    int hour = static_cast<int>(dt.ms / 3600000), minute = static_cast<int>(dt.ms / 60000 % 60),
        second = static_cast<int>(dt.ms / 1000 % 60), milli = static_cast<int>(dt.ms % 1000);
    int dow = DayOfWeek(value) - 1;

    // An am/pm marker anywhere switches the hours to 12-hour form.
    std::string lower = LowerCase(mask);
    bool twelve = lower.find("am/pm") != std::string::npos || lower.find("a/p") != std::string::npos ||
                  lower.find("ampm") != std::string::npos;

    std::string out;
    bool lastWasHour = false;
    size_t i = 0;
    // Length of the run of one letter at i, in either case, so "DD" counts as "dd".
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < mask.size() && std::tolower(static_cast<unsigned char>(mask[i + n])) == c) ++n;
        return n;
    };
    while (i < mask.size()) {
        char c = mask[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            size_t end = mask.find(c, i + 1);
            // An unclosed quote takes the rest of the mask as literal text.
            if (end == std::string::npos) end = mask.size();
            out += mask.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // The markers come before the letter fields; otherwise the "m" in them would print as a
        // month. "AM/PM" writes "AM" or "PM", "am/pm" the small letters.
        if (lower.compare(i, 5, "am/pm") == 0) {
            out += hour < 12 ? mask.substr(i, 2) : mask.substr(i + 3, 2);
            i += 5;
            continue;
        }
        if (lower.compare(i, 3, "a/p") == 0) {
            out += hour < 12 ? mask.substr(i, 1) : mask.substr(i + 2, 1);
            i += 3;
            continue;
        }
        if (lower.compare(i, 4, "ampm") == 0) {
            out += hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        if (std::string_view("dmyhnszt").find(lc) != std::string_view::npos) {
            size_t n = run(lc);
            auto number = [n](int v) { return n == 1 ? std::to_string(v) : Pad(v, 2); };
            switch (lc) {
                case 'd':
                    if (n <= 2) out += number(day);
                    else if (n == 3) out += kShortDays[dow];
                    else if (n == 4) out += kLongDays[dow];
                    else out += FormatDateTime(fs.ShortDateFormat, value);
                    break;
                case 'm':
                    // After an hour "m" and "mm" mean minutes: in "hh:mm dd/mm" the first is the
                    // minute, the second the month. Three letters or more are a month name even
                    // there.
                    if (n <= 2) out += number(lastWasHour ? minute : month);
                    else out += n == 3 ? kShortMonths[month - 1] : kLongMonths[month - 1];
                    break;
                case 'y': out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4); break;
                // In 12-hour form 0 and 12 both show as 12, and 13 shows as 1.
                case 'h': out += number(twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour); break;
                case 'n': out += number(minute); break;
                case 's': out += number(second); break;
                case 'z': out += n >= 3 ? Pad(milli, 3) : std::to_string(milli); break;
                default: out += FormatDateTime(n == 1 ? "hh:nn" : fs.LongTimeFormat, value); break;  // 't'
            }
            i += n;
            // Separators and literals leave the flag alone, so it survives the ":" of "hh:mm"; the
            // next letter field clears it.
            lastWasHour = lc == 'h';
            continue;
        }
        switch (lc) {
            case 'c':
                out += FormatDateTime(fs.ShortDateFormat, value);
                // A value at exactly midnight shows as the date alone.
                if (dt.ms != 0) out += " " + FormatDateTime(fs.LongTimeFormat, value);
                ++i;
                lastWasHour = false;
                break;
            case '/':
                out += fs.DateSeparator;
                ++i;
                break;
            case ':':
                out += fs.TimeSeparator;
                ++i;
                break;
            default:
                out += c;
                ++i;
                break;
        }
    }
    return out;
}

std::string DateToStr(TDateTime value) { return FormatDateTime(FormatSettings().ShortDateFormat, value); }

std::string DateTimeToStr(TDateTime value) { return FormatDateTime("c", value); }

namespace {

// Reads up to `maxDigits` digits at `pos`; false when there is none.
bool ReadNumber(const std::string& s, size_t& pos, int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (pos < s.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

bool ParseDatePart(const std::string& s, TDateTime& out) {
    const TFormatSettings& fs = FormatSettings();
    // Field order from the short date format: d, m and y in the order they appear.
    std::string order;
    // "dd/mm/yyyy" gives "dmy" and "yyyy-mm-dd" gives "ymd"; repeated letters count once. A format
    // lacking one of the three falls back to "dmy".
    for (char c : LowerCase(fs.ShortDateFormat))
        if ((c == 'd' || c == 'm' || c == 'y') && order.find(c) == std::string::npos) order += c;
    if (order.size() != 3) order = "dmy";
    int parts[3] = {0, 0, 0}, widths[3] = {0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= s.size() || s[pos] != fs.DateSeparator) return false;
            ++pos;
        }
        if (!ReadNumber(s, pos, order[k] == 'y' ? 4 : 2, parts[k], widths[k])) return false;
    }
    if (pos != s.size()) return false;
    int y = 0, m = 0, d = 0, yw = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'd') d = parts[k];
        else if (order[k] == 'm') m = parts[k];
        else { y = parts[k]; yw = widths[k]; }
    }
    // The width typed decides, not the value: "0024" stays year 24. With a current year of 2024
    // the window is 1974 to 2073: "73" gives 2073, while "74" gives 2074, which is 50 ahead and
    // drops to 1974.
    if (yw <= 2) {
        // Two-digit years fall within 50 years of the current year.
        int cy, cm, cd;
        DecodeDate(rtl::Date(), cy, cm, cd);
        int century = cy / 100 * 100;
        y += century;
        if (y < cy - 50) y += 100;
        else if (y >= cy + 50) y -= 100;
    }
    // The calendar check happens here, so 31/02 fails although it has the right shape.
    return TryEncodeDate(y, m, d, out);
}

bool ParseTimePart(const std::string& s, TDateTime& out) {
    const TFormatSettings& fs = FormatSettings();
    int v[3] = {0, 0, 0}, w;
    size_t pos = 0;
    int count = 0;
    // count ends as the number of fields read. Seconds may be missing, but hours alone fail the
    // test for two fields below.
    for (; count < 3; ++count) {
        if (count > 0) {
            if (pos >= s.size()) break;
            if (s[pos] != fs.TimeSeparator) return false;
            ++pos;
        }
        if (!ReadNumber(s, pos, 2, v[count], w)) return false;
    }
    if (count < 2 || pos != s.size() || v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
    out = EncodeTime(v[0], v[1], v[2]);
    return true;
}

// Cuts at the first blank: the date before it, the time after it, with further blanks trimmed. out
// is set only when both parts are good.
bool ParseDateTime(const std::string& text, TDateTime& out, bool allowTime) {
    std::string s = Trim(text);
    size_t blank = s.find(' ');
    std::string datePart = blank == std::string::npos ? s : s.substr(0, blank);
    TDateTime d;
    if (!ParseDatePart(datePart, d)) return false;
    TDateTime t = 0;
    if (blank != std::string::npos) {
        if (!allowTime || !ParseTimePart(Trim(s.substr(blank + 1)), t)) return false;
    }
    out = d + t;
    return true;
}

}  // namespace

bool TryStrToDate(const std::string& text, TDateTime& out) { return ParseDateTime(text, out, true); }

TDateTime StrToDate(const std::string& text) {
    TDateTime out;
    if (!ParseDateTime(text, out, true)) throw EConvertError("'" + text + "' não é uma data válida");
    return out;
}

TDateTime StrToDateTime(const std::string& text) {
    TDateTime out;
    if (!ParseDateTime(text, out, true)) throw EConvertError("'" + text + "' não é uma data e hora válida");
    return out;
}

}  // namespace rtl
