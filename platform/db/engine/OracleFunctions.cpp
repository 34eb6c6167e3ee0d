#include "platform/db/engine/OracleFunctions.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

bool StartsWithCI(const std::string& s, size_t at, const char* word) {
    for (size_t k = 0; word[k]; ++k)
        if (at + k >= s.size() || std::toupper(static_cast<unsigned char>(s[at + k])) != word[k]) return false;
    return true;
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                               "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kDays[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

}  // namespace

std::string OracleFormatDate(rtl::TDateTime value, const std::string& f) {
    int y, m, d, h, mi, s, ms;
    rtl::DecodeDate(value, y, m, d);
    rtl::DecodeTime(value, h, mi, s, ms);
    std::string out;
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] == '"') {
            const size_t end = f.find('"', i + 1);
            out += f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
        } else if (StartsWithCI(f, i, "FM")) {
            i += 2;
        } else if (StartsWithCI(f, i, "YYYY") || StartsWithCI(f, i, "RRRR")) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04d", y);
            out += buf;
            i += 4;
        } else if (StartsWithCI(f, i, "YY") || StartsWithCI(f, i, "RR")) {
            out += TwoDigits(y % 100);
            i += 2;
        } else if (StartsWithCI(f, i, "MONTH")) {
            out += kMonths[m - 1];
            i += 5;
        } else if (StartsWithCI(f, i, "MON")) {
            out += kMonthsShort[m - 1];
            i += 3;
        } else if (StartsWithCI(f, i, "MM")) {
            out += TwoDigits(m);
            i += 2;
        } else if (StartsWithCI(f, i, "MI")) {
            out += TwoDigits(mi);
            i += 2;
        } else if (StartsWithCI(f, i, "DAY")) {
            out += kDays[rtl::DayOfWeek(value) - 1];
            i += 3;
        } else if (StartsWithCI(f, i, "DY")) {
            out += kDaysShort[rtl::DayOfWeek(value) - 1];
            i += 2;
        } else if (StartsWithCI(f, i, "DD")) {
            out += TwoDigits(d);
            i += 2;
        } else if (StartsWithCI(f, i, "D")) {
            out += std::to_string(rtl::DayOfWeek(value));  // Sunday = 1
            i += 1;
        } else if (StartsWithCI(f, i, "HH24")) {
            out += TwoDigits(h);
            i += 4;
        } else if (StartsWithCI(f, i, "HH12") || StartsWithCI(f, i, "HH")) {
            out += TwoDigits(h % 12 == 0 ? 12 : h % 12);
            i += StartsWithCI(f, i, "HH12") ? 4 : 2;
        } else if (StartsWithCI(f, i, "SS")) {
            out += TwoDigits(s);
            i += 2;
        } else if (StartsWithCI(f, i, "AM") || StartsWithCI(f, i, "PM")) {
            out += h < 12 ? "AM" : "PM";
            i += 2;
        } else if (std::isalpha(static_cast<unsigned char>(f[i]))) {
            throw rtl::EDatabaseError("Unsupported date format element in '" + f + "'");
        } else {
            out += f[i++];
        }
    }
    return out;
}

rtl::TDateTime OracleParseDate(const std::string& text, const std::string& f) {
    int y = 0, m = 1, d = 1, h = 0, mi = 0, s = 0;
    bool pm = false, hasAmPm = false;
    size_t i = 0, p = 0;
    auto fail = [&]() -> rtl::EDatabaseError {
        return rtl::EDatabaseError("Date '" + text + "' does not match the format '" + f + "'");
    };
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
        if (p >= text.size()) break;  // trailing elements of the format may be absent
        if (StartsWithCI(f, i, "FM")) { i += 2; continue; }
        if (StartsWithCI(f, i, "YYYY") || StartsWithCI(f, i, "RRRR")) {
            auto [v, n] = number(4);
            y = n <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
            i += 4;
        } else if (StartsWithCI(f, i, "YY") || StartsWithCI(f, i, "RR")) {
            auto [v, n] = number(2);
            (void)n;
            y = v < 50 ? 2000 + v : 1900 + v;
            i += 2;
        } else if (StartsWithCI(f, i, "MM")) { m = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "MI")) { mi = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "DD")) { d = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "HH24")) { h = number(2).first; i += 4; }
        else if (StartsWithCI(f, i, "HH12")) { h = number(2).first; i += 4; }
        else if (StartsWithCI(f, i, "HH")) { h = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "SS")) { s = number(2).first; i += 2; }
        else if (StartsWithCI(f, i, "AM") || StartsWithCI(f, i, "PM")) {
            hasAmPm = true;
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
    if (hasAmPm && pm && h < 12) h += 12;
    if (hasAmPm && !pm && h == 12) h = 0;
    rtl::TDateTime date;
    if (!rtl::TryEncodeDate(y, m, d, date) || h > 23 || mi > 59 || s > 59) throw fail();
    return date + (h * 3600 + mi * 60 + s) / 86400.0;
}

bool IsNumberFormat(const std::string& f) {
    bool digit = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
        if (c == '9' || c == '0') digit = true;
        else if (!(c == 'G' || c == 'D' || c == ',' || c == '.' || c == 'F' || c == 'M' || c == 'S' || c == '$'))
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
    std::snprintf(buf, sizeof buf, "%.*f", decimals, rtl::RoundTo(std::fabs(value), decimals));
    std::string digits = buf;
    const size_t dot = digits.find('.');
    std::string ip = digits.substr(0, dot);
    std::string dp = dot == std::string::npos ? "" : digits.substr(dot + 1);
    const bool negative = value < 0 && (std::stod(digits) != 0);
    if (ip == "0") ip = "";
    if (static_cast<int>(ip.size()) > intDigits) return std::string(format.size() + 1, '#');
    // Integer part from right to left over the pattern.
    std::string out;
    int k = static_cast<int>(ip.size()) - 1;
    bool forceZero = false;
    // position of the leftmost '0' decides where zeros start to show
    size_t firstZero = intPat.find('0');
    std::string rev;
    for (int j = static_cast<int>(intPat.size()) - 1; j >= 0; --j) {
        const char c = intPat[j];
        forceZero = firstZero != std::string::npos && static_cast<size_t>(j) >= firstZero;
        if (c == '9' || c == '0') {
            if (k >= 0) rev += ip[k--];
            else if (forceZero) rev += '0';
            else rev += ' ';
        } else if (c == 'G' || c == ',') {
            // a group separator shows only between digits
            const bool digitLeft = k >= 0 || (firstZero != std::string::npos && static_cast<size_t>(j) > firstZero);
            rev += digitLeft ? (c == 'G' ? groupSep : ',') : ' ';
        }
    }
    out.assign(rev.rbegin(), rev.rend());
    // leading blanks (and blank separators) become the sign's room
    size_t lead = 0;
    while (lead < out.size() && out[lead] == ' ') ++lead;
    std::string body = out.substr(lead);
    if (body.empty() && decimals == 0) body = "0";
    if (dpos != std::string::npos) {
        std::string dec = dp;
        if (fm) {
            // trailing 9s of the pattern drop trailing zeros
            int keep = static_cast<int>(dec.size());
            for (int j = static_cast<int>(decPat.size()) - 1, idx = keep - 1; j >= 0 && idx >= 0; --j) {
                if (decPat[j] == '9' && dec[idx] == '0') { keep = idx; --idx; }
                else break;
            }
            dec = dec.substr(0, keep);
        }
        body += (f[dpos] == 'D' ? decimalSep : '.') + dec;
    }
    const std::string sign = negative ? "-" : (fm ? "" : " ");
    if (fm) return sign + body;
    return std::string(lead, ' ') + sign + body;
}

rtl::TDateTime OracleAddMonths(rtl::TDateTime value, int months) {
    int y, m, d;
    rtl::DecodeDate(value, y, m, d);
    const double time = value - std::floor(value);
    const bool lastDay = d == rtl::DaysInMonth(y, m);
    int total = y * 12 + (m - 1) + months;
    const int ny = total / 12, nm = total % 12 + 1;
    const int dim = rtl::DaysInMonth(ny, nm);
    const int nd = lastDay || d > dim ? dim : d;
    return rtl::EncodeDate(ny, nm, nd) + time;
}

}  // namespace db
