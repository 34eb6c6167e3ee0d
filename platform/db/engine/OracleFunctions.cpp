/*
 * Turns dates and numbers into text under Oracle-style masks, reads dates back from text, and
 * moves a date by whole months. Formatting and parsing of dates both walk the mask from left to
 * right and test longer elements before the shorter ones they begin with, so the order of the
 * branches is part of the behaviour. They share the upper-case name tables and the case-blind
 * matcher, and keep no state between calls. A letter in a date mask that matches no element raises
 * an error, while a number too wide for its model comes back as '#' characters.
 */
#include "platform/db/engine/OracleFunctions.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// Only the text is upper-cased, so the word must be passed in capitals. Running past the end of
// the text counts as no match, which lets callers test at any position without checking the length
// first.
bool StartsWithCI(const std::string& s, size_t at, const char* word) {
    for (size_t k = 0; word[k]; ++k)
        if (at + k >= s.size() || std::toupper(static_cast<unsigned char>(s[at + k])) != static_cast<unsigned char>(word[k]))
            return false;
    return true;
}

const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                               "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Sunday comes first because the tables are indexed with DayOfWeek - 1, where Sunday is 1.
const char* const kDays[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

}  // namespace

namespace {

size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "MARÇO" counts as 5
    // letters although it takes 6 bytes. Padding by size() would leave accented names one column
    // short.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// A name in the case the mask writes it: "MONTH" upper, "Month" capitalised,
// "month" lower; padded with blanks to the longest name unless FM is on.
std::string NameAsMasked(const std::string& upperName, const std::string& f, size_t at, bool fm, size_t width) {
    const bool firstUpper = std::isupper(static_cast<unsigned char>(f[at])) != 0;
    // The first two letters of the mask decide the case, and the bounds check keeps a mask ending
    // here from being read past its end.
    const bool secondUpper = at + 1 < f.size() && std::isupper(static_cast<unsigned char>(f[at + 1])) != 0;
    std::string out;
    if (firstUpper && secondUpper) out = upperName;
    else {
        out = rtl::LowerCase(upperName);
        if (firstUpper) {
            // the first letter (ASCII in every Portuguese month and day name) back to upper case
            out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
        }
    }
    if (!fm)
        for (size_t n = Utf8Length(out); n < width; ++n) out += ' ';
    return out;
}

// The width is a minimum: 7 at width 2 gives "07", or "7" under FM, and a longer number is never
// cut.
std::string Digits(long v, int width, bool fm) {
    std::string t = std::to_string(v);
    if (!fm)
        while (static_cast<int>(t.size()) < width) t = "0" + t;
    return t;
}

// The floor drops the time of day, and the + 1 makes 1 January day 1, so 1 February is day 32.
int DayOfYear(rtl::TDateTime value, int y) { return static_cast<int>(std::floor(value) - rtl::EncodeDate(y, 1, 1)) + 1; }

}  // namespace

std::string OracleFormatDate(rtl::TDateTime value, const std::string& f) {
    int y, m, d, h, mi, s, ms;
    rtl::DecodeDate(value, y, m, d);
    rtl::DecodeTime(value, h, mi, s, ms);
    std::string out;
    bool fm = false;  // FM switches padding off, a second FM on again
    size_t i = 0;
    // Moves i past the element only on a match, so a chain of take() calls joined by || consumes
    // one element at most.
    auto take = [&](const char* element) {
        if (!StartsWithCI(f, i, element)) return false;
        i += std::char_traits<char>::length(element);
        return true;
    };
    while (i < f.size()) {
        // take() moves i on, but NameAsMasked still needs the element's start to see how its
        // letters are written.
        const size_t at = i;
        if (f[i] == '"') {
            const size_t end = f.find('"', i + 1);
            // Quoted text is copied without its quotes. If the closing quote is absent, the rest
            // of the mask is taken as literal.
            out += f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
        } else if (take("FM")) {
            fm = !fm;
        } else if (take("YYYY") || take("RRRR") || take("SYYYY")) {
            out += Digits(y, 4, fm);
        } else if (take("YYY")) {
            out += Digits(y % 1000, 3, fm);
        } else if (take("YY") || take("RR")) {
            out += Digits(y % 100, 2, fm);
        } else if (take("Y")) {
            out += Digits(y % 10, 1, fm);
        } else if (take("MONTH")) {
            // 9 is the length of "FEVEREIRO", the longest month name; the 13 used for days is that
            // of "SEGUNDA-FEIRA".
            out += NameAsMasked(kMonths[m - 1], f, at, fm, 9);
        } else if (take("MON")) {
            out += NameAsMasked(kMonthsShort[m - 1], f, at, fm, 3);
        } else if (take("MM")) {
            out += Digits(m, 2, fm);
        } else if (take("MI")) {
            out += Digits(mi, 2, fm);
        } else if (take("DAY")) {
            out += NameAsMasked(kDays[rtl::DayOfWeek(value) - 1], f, at, fm, 13);
        } else if (take("DY")) {
            out += NameAsMasked(kDaysShort[rtl::DayOfWeek(value) - 1], f, at, fm, 3);
        } else if (take("DDD")) {
            out += Digits(DayOfYear(value, y), 3, fm);
        } else if (take("DD")) {
            out += Digits(d, 2, fm);
        } else if (take("D")) {
            out += std::to_string(rtl::DayOfWeek(value));  // Sunday = 1
        } else if (take("HH24")) {
            out += Digits(h, 2, fm);
        } else if (take("HH12") || take("HH")) {
            // On the 12-hour clock both hour 0 and hour 12 print as 12, and 13 prints as 1.
            out += Digits(h % 12 == 0 ? 12 : h % 12, 2, fm);
        } else if (take("SSSSS")) {
            // Seconds since midnight, at most 86399. This has to be tested before SS, which would
            // otherwise match its first two letters.
            out += Digits(h * 3600 + mi * 60 + s, 5, fm);
        } else if (take("SS")) {
            out += Digits(s, 2, fm);
        } else if (take("WW")) {
            // Week 1 starts on 1 January whatever the weekday, so 8 January opens week 2. W counts
            // weeks of the month the same way from day 1.
            out += Digits((DayOfYear(value, y) - 1) / 7 + 1, 2, fm);
        } else if (take("W")) {
            out += std::to_string((d - 1) / 7 + 1);
        } else if (take("Q")) {
            out += std::to_string((m - 1) / 3 + 1);
        } else if (take("AM") || take("PM")) {
            // AM and PM are interchangeable in the mask; the hour picks the text.
            out += h < 12 ? "AM" : "PM";
        } else if (std::isalpha(static_cast<unsigned char>(f[i]))) {
            throw rtl::EDatabaseError("Unsupported date format element in '" + f + "'");
        } else {
            out += f[i++];
        }
    }
    return out;
}

// Two cursors advance together, i through the mask and p through the text. Fields are gathered
// unchecked and validated once at the end, because elements may come in any order.
rtl::TDateTime OracleParseDate(const std::string& text, const std::string& f) {
    // elements the mask leaves out: the current year and month, the first day, midnight
    int thisYear, thisMonth, today;
    rtl::DecodeDate(rtl::Date(), thisYear, thisMonth, today);
    int y = thisYear, m = thisMonth, d = 1, h = 0, mi = 0, s = 0;
    bool pm = false, hasAmPm = false;
    size_t i = 0, p = 0;
    auto fail = [&]() -> rtl::EDatabaseError {
        return rtl::EDatabaseError("Date '" + text + "' does not match the format '" + f + "'");
    };
    // Returns the value and the count of digits read, after skipping blanks. The digit limit lets
    // "20240315" be split by YYYYMMDD with no separators, and the count tells the year "24" from
    // "0024".
    auto number = [&](int maxDigits) {
        while (p < text.size() && text[p] == ' ') ++p;
        int v = 0, n = 0;
        while (p < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[p]))) {
            v = v * 10 + (text[p++] - '0');
            ++n;
        }
        if (n == 0) throw fail();
        return std::pair<int, int>(v, n);
    };
    while (i < f.size()) {
        // With the mask YYYY-MM-DD, the text "2024" gives the first day of the current month in
        // 2024.
        if (p >= text.size()) break;  // trailing elements of the format may be absent
        if (StartsWithCI(f, i, "FM")) { i += 2; continue; }
        // RR: the year of the two digits nearest to the current one; YY: the current century
        auto nearest = [&](int v) {
            const int century = thisYear / 100 * 100, yy = thisYear % 100;
            // With 2024 as the current year, 49 becomes 2049 and 50 becomes 1950. With 2060, 10
            // becomes 2110 and 75 stays in the century as 2075.
            if (yy < 50) return v < 50 ? century + v : century - 100 + v;
            return v < 50 ? century + 100 + v : century + v;
        };
        if (StartsWithCI(f, i, "YYYY") || StartsWithCI(f, i, "RRRR")) {
            auto [v, n] = number(4);
            // A year written with one or two digits gets its century as under RR; three or four
            // digits are taken literally.
            y = n <= 2 ? nearest(v) : v;
            i += 4;
        } else if (StartsWithCI(f, i, "RR")) {
            y = nearest(number(2).first);
            i += 2;
        } else if (StartsWithCI(f, i, "YY")) {
            y = thisYear / 100 * 100 + number(2).first;
            i += 2;
        } else if (StartsWithCI(f, i, "MONTH") || StartsWithCI(f, i, "MON")) {
            const bool full = StartsWithCI(f, i, "MONTH");
            int found = 0;
            for (int k = 0; k < 12 && !found; ++k) {
                const char* name = full ? kMonths[k] : kMonthsShort[k];
                if (StartsWithCI(rtl::UpperCase(text.substr(p)), 0, name)) {
                    found = k + 1;
                    p += std::char_traits<char>::length(name);
                }
            }
            if (!found) throw fail();
            m = found;
            i += full ? 5 : 3;
        } else if (StartsWithCI(f, i, "DDD")) {
            const int doy = number(3).first;
            int dd = 0;
            // Counts from 1 January of the year held so far, then replaces year, month and day
            // together. Day 60 is 29 February in 2024 but 1 March in 2023.
            rtl::DecodeDate(rtl::EncodeDate(y, 1, 1) + doy - 1, y, m, dd);
            d = dd;
            i += 3;
        } else if (StartsWithCI(f, i, "MM")) { m = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "MI")) { mi = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "DD")) { d = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "HH24")) { h = number(2).first; i += 4; }
        else if (StartsWithCI(f, i, "HH12")) { h = number(2).first; i += 4; }
        else if (StartsWithCI(f, i, "HH")) { h = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "SS")) { s = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "AM") || StartsWithCI(f, i, "PM")) {
            hasAmPm = true;
            // The text decides between morning and afternoon, not which of the two markers the
            // mask uses.
            pm = StartsWithCI(text, p, "PM");
            p += 2;
            i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(f[i]))) {
            throw rtl::EDatabaseError("Unsupported date format element in '" + f + "'");
        } else {
            // separators match any separator, as Oracle is lenient there
            if (std::isalnum(static_cast<unsigned char>(text[p]))) throw fail();
            ++p;
            ++i;
        }
    }
    while (p < text.size() && text[p] == ' ') ++p;
    if (p < text.size()) throw fail();
    // Applied after the loop because the marker may stand before the hour. 1 PM becomes 13, 12 PM
    // stays 12 and 12 AM becomes 0.
    if (hasAmPm && pm && h < 12) h += 12;
    if (hasAmPm && !pm && h == 12) h = 0;
    rtl::TDateTime date;
    // Only upper limits are tested for the time, since number() reads digits alone and cannot
    // return a negative value.
    if (!rtl::TryEncodeDate(y, m, d, date) || h > 23 || mi > 59 || s > 59) throw fail();
    // days before 1899-12-30 are negative and keep their time as a positive fraction
    const double time = (h * 3600 + mi * 60 + s) / 86400.0;
    // The time moves a negative date further from zero: 06:00 on day -1 is -1.25, not -0.75.
    return date >= 0 ? date + time : date - time;
}

// Looks only at which characters occur, not at their order, and asks for at least one digit place.
// "FM999" passes, while "DD/MM" fails at the slash and "MM" for having no digit.
bool IsNumberFormat(const std::string& f) {
    bool digit = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
        if (c == '9' || c == '0') digit = true;
        else if (!(c == 'G' || c == 'D' || c == ',' || c == '.' || c == 'F' || c == 'M' || c == 'S' || c == '$' ||
                   c == 'I'))
            return false;
    }
    return digit;
}

std::string OracleFormatNumber(double value, const std::string& format, char decimalSep, char groupSep) {
    std::string f = UpperAscii(format);
    bool fm = false;
    if (f.compare(0, 2, "FM") == 0) {
        fm = true;
        f = f.substr(2);
    }
    // MI: the sign after the number ('-' or a blank); S: '+' or '-' before or after it
    enum class Sign { Default, TrailingMinus, Leading, Trailing } signAt = Sign::Default;
    // The sign element is stripped before the decimal point is sought, so the two patterns hold
    // just the number's own layout.
    if (f.size() > 2 && f.compare(f.size() - 2, 2, "MI") == 0) {
        signAt = Sign::TrailingMinus;
        f.resize(f.size() - 2);
    } else if (!f.empty() && f.back() == 'S') {
        signAt = Sign::Trailing;
        f.pop_back();
    } else if (!f.empty() && f.front() == 'S') {
        signAt = Sign::Leading;
        f.erase(0, 1);
    }
    const size_t dpos = f.find_first_of("D.");
    const std::string intPat = f.substr(0, dpos);
    const std::string decPat = dpos == std::string::npos ? "" : f.substr(dpos + 1);
    int decimals = 0;
    for (char c : decPat)
        if (c == '9' || c == '0') ++decimals;
    int intDigits = 0;
    for (char c : intPat)
        if (c == '9' || c == '0') ++intDigits;
    // Round half away from zero on the decimal text.
    char buf[64];
    // The absolute value is formatted, leaving the sign to be placed separately, with as many
    // decimals as the pattern has digit places after the point.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rtl::RoundTo(std::fabs(value), decimals));
    std::string digits = buf;
    const size_t dot = digits.find('.');
    std::string ip = digits.substr(0, dot);
    std::string dp = dot == std::string::npos ? "" : digits.substr(dot + 1);
    // The sign is judged on the rounded digits, so -0.004 with two decimals prints as zero without
    // a minus.
    const bool negative = value < 0 && (std::stod(digits) != 0);
    // A zero integer part counts as no digits, leaving the pattern to decide: 0.5 shows ".50"
    // under 9D99 but "0.50" under 0D99.
    if (ip == "0") ip = "";
    // too many digits: the model's width (without FM and the sign) and the sign's place, in '#'
    if (static_cast<int>(ip.size()) > intDigits) return std::string(f.size() + 1, '#');
    // Integer part from right to left over the pattern.
    std::string out;
    // k is the next integer digit to place and goes below zero once they run out.
    int k = static_cast<int>(ip.size()) - 1;
    bool forceZero = false;
    // position of the leftmost '0' decides where zeros start to show
    size_t firstZero = intPat.find('0');
    std::string rev;
    for (int j = static_cast<int>(intPat.size()) - 1; j >= 0; --j) {
        const char c = intPat[j];
        // From the leftmost '0' rightwards, places without a digit print as zeros: 12 gives "0012"
        // under 0999 but "  12" under 9990.
        forceZero = firstZero != std::string::npos && static_cast<size_t>(j) >= firstZero;
        if (c == '9' || c == '0') {
            if (k >= 0) rev += ip[k--];
            else if (forceZero) rev += '0';
            else rev += ' ';
        } else if (c == 'G' || c == ',') {
            // a group separator shows only between digits
            const bool digitLeft = k >= 0 || (firstZero != std::string::npos && static_cast<size_t>(j) > firstZero);
            // Under 9G999, 1234 gets its separator, while 12 gets a blank here and keeps the
            // column width.
            rev += digitLeft ? (c == 'G' ? groupSep : ',') : ' ';
        }
    }
    out.assign(rev.rbegin(), rev.rend());
    // leading blanks (and blank separators) become the sign's room
    size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') ++lead;
    std::string body = out.substr(lead);
    if (body.empty() && decimals == 0) {
        // zero takes the last digit's place
        body = "0";
        // The digit uses up one blank: 0 under 999 leaves two blanks, the sign's place and "0",
        // the same four columns as any number that fits.
        if (lead > 0) --lead;
    }
    if (dpos != std::string::npos) {
        std::string dec = dp;
        if (fm) {
            // trailing 9s of the pattern drop trailing zeros
            int keep = static_cast<int>(dec.size());
            // Walks pattern and digits back together and stops at a '0' place or a nonzero digit.
            // 1.5 gives "1.5" under FM9D99 but "1.50" under FM9D90; 2 under FM9D99 keeps its
            // separator and gives "2.".
            for (int j = static_cast<int>(decPat.size()) - 1, idx = keep - 1; j >= 0 && idx >= 0; --j) {
                if (decPat[j] == '9' && dec[idx] == '0') { keep = idx; --idx; }
                else break;
            }
            dec = dec.substr(0, keep);
        }
        // D takes the caller's separator, while a point in the mask stays a point.
        body += (f[dpos] == 'D' ? decimalSep : '.') + dec;
    }
    const std::string pad = fm ? "" : std::string(lead, ' ');
    switch (signAt) {
    case Sign::TrailingMinus: return pad + body + (negative ? "-" : (fm ? "" : " "));
    case Sign::Trailing: return pad + body + (negative ? "-" : "+");
    case Sign::Leading: return pad + (negative ? "-" : "+") + body;
    case Sign::Default: break;
    }
    // The sign sits directly before the digits, after the padding: -12 under 9999 gives "  -12". A
    // blank holds its place for other values unless FM is on.
    const std::string sign = negative ? "-" : (fm ? "" : " ");
    if (fm) return sign + body;
    return pad + sign + body;
}

rtl::TDateTime OracleAddMonths(rtl::TDateTime value, int months) {
    int y, m, d;
    rtl::DecodeDate(value, y, m, d);
    const double time = value - std::floor(value);
    // A month's last day maps to the last day of the target month, so 28 February 2023 plus one
    // month is 31 March. Other days are only cut to fit: 30 January 2023 becomes 28 February.
    const bool lastDay = d == rtl::DaysInMonth(y, m);
    // Months are counted in one running number from year 0, with January as 0, so year changes
    // need no special case. November 2023 plus 3 is 24289, which divides back into year 2024 and
    // month 2.
    int total = y * 12 + (m - 1) + months;
    const int ny = total / 12, nm = total % 12 + 1;
    const int dim = rtl::DaysInMonth(ny, nm);
    const int nd = lastDay || d > dim ? dim : d;
    return rtl::EncodeDate(ny, nm, nd) + time;
}

}  // namespace db
