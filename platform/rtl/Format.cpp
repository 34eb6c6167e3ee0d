/*
 * Formats numbers through masks and settings, and reads them back strictly. FormatFloat picks a
 * section of the mask, Analyse measures its placeholders, and ApplySection has FixedDecimal round
 * to that many decimals and lays the digits into the mask. The overloads without settings use the
 * shared FormatSettings object. The Try functions do the parsing; the StrTo forms turn their
 * failure into an exception or a default.
 */
#include "platform/rtl/Format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/rtl/Decimal.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

// One object for the whole program, handed out by reference: a change reaches later formatting and
// parsing, dates included.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

namespace {

// Splits a mask into its sections at ';' outside quotes.
std::vector<std::string> Sections(const std::string& mask) {
    // Starts with one section, so even an empty mask gives a first element. The quotes stay in the
    // text because Analyse and ApplySection need them to tell literals from placeholders.
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : mask) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

struct MaskShape {
    int intPlaceholders = 0;  // '0' and '#' before the point
    int intZeros = 0;         // digits forced from the first '0' before the point
    int fracPlaceholders = 0;
    int fracZeros = 0;  // fraction digits always shown (up to the last '0')
    bool thousands = false;
    bool hasPoint = false;
};

// "#,##0.0#" gives 4 integer placeholders with 1 forced digit, 2 fraction placeholders with 1
// always shown, and thousands on.
MaskShape Analyse(const std::string& section) {
    MaskShape m;
    char quote = 0;
    bool seenZero = false;
    for (char c : section) {
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '.' && !m.hasPoint) {
            m.hasPoint = true;
        } else if (c == ',' && !m.hasPoint) {
            m.thousands = true;
        } else if (c == '0' || c == '#') {
            if (m.hasPoint) {
                ++m.fracPlaceholders;
                if (c == '0') m.fracZeros = m.fracPlaceholders;
            } else {
                ++m.intPlaceholders;
                if (c == '0') seenZero = true;
                // A '#' after the first '0' is forced as well: "0##" shows 5 as "005".
                if (seenZero) ++m.intZeros;
            }
        }
    }
    return m;
}

// Works on the size of the value; withSign tells whether a minus may be added. It is false for a
// negative section, which brings its own marks.
std::string ApplySection(const std::string& section, double value, bool withSign, const TFormatSettings& fs) {
    MaskShape m = Analyse(section);
    std::string fixed = FixedDecimal(std::fabs(value), m.fracPlaceholders);
    size_t point = fixed.find('.');
    std::string intDigits = fixed.substr(0, point);
    std::string fracDigits = point == std::string::npos ? "" : fixed.substr(point + 1);
    // A lone zero is dropped so that "#.##" shows 0.5 as ".5"; a '0' in the mask brings it back
    // through intZeros.
    if (intDigits == "0") intDigits.clear();
    if (static_cast<int>(intDigits.size()) < m.intZeros)
        intDigits.insert(0, m.intZeros - intDigits.size(), '0');
    // '#' drops trailing fraction zeros past the last '0'.
    while (static_cast<int>(fracDigits.size()) > m.fracZeros && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    // Judged on the rounded digits, so -0.001 under "0.00" shows no minus.
    bool negative = withSign && (intDigits.find_first_not_of('0') != std::string::npos ||
                                 fracDigits.find_first_not_of('0') != std::string::npos);

    std::string out;
    int total = static_cast<int>(intDigits.size());
    int intSeen = 0, fracSeen = 0;
    bool inFraction = false, signDone = !negative;
    // Writes integer digit k (0-based from the left) with its thousands separator.
    auto putInt = [&](int k) {
        out += intDigits[k];
        int remaining = total - k - 1;
        // Placed by the digits still to come: in 1234567 after the 1 (6 left) and after the 4 (3
        // left).
        if (m.thousands && remaining > 0 && remaining % 3 == 0) out += fs.ThousandSeparator;
    };
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote) quote = 0;
            else out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (!inFraction && (c == '0' || c == '#')) {
            // The minus waits for the first digit position, so literals stay before it: "R$ 0"
            // shows -5 as "R$ -5".
            if (!signDone) {
                out += '-';
                signDone = true;
            }
            // The first placeholder takes every digit the mask has no room for.
            int first = total - (m.intPlaceholders - intSeen);
            // 12345 under "#,##0" has 5 digits for 4 places: the first place writes two. With the
            // single digit 5, first is -3 at the start and reaches 0 at the last place, so the
            // earlier ones write nothing.
            if (intSeen == 0)
                for (int k = 0; k < first; ++k) putInt(k);
            if (first >= 0) putInt(first);
            ++intSeen;
        } else if (!inFraction && c == '.') {
            inFraction = true;
            // A mask such as ".00" has no place for the integer digits, so they go in before the
            // point: 12.5 gives "12.50".
            if (m.intPlaceholders == 0) {
                if (!signDone) {
                    out += '-';
                    signDone = true;
                }
                for (int k = 0; k < total; ++k) putInt(k);
            }
            // With the fraction trimmed away the separator goes too: "0.##" shows 3 as "3".
            if (!fracDigits.empty()) out += fs.DecimalSeparator;
        } else if (inFraction && (c == '0' || c == '#')) {
            if (fracSeen < static_cast<int>(fracDigits.size())) out += fracDigits[fracSeen];
            ++fracSeen;
        } else if (c == ',' && !inFraction) {
            // Thousands flag only.
        } else {
            out += c;
        }
    }
    // A section with neither integer places nor a point gets the integer digits at its end. For
    // zero there are none, which lets a zero section of plain text show just that text.
    if (!inFraction && m.intPlaceholders == 0) {
        if (!signDone) out += '-';
        for (int k = 0; k < total; ++k) putInt(k);
    }
    return out;
}

}  // namespace

std::string FormatFloat(const std::string& mask, double value) { return FormatFloat(mask, value, FormatSettings()); }

std::string FormatFloat(const std::string& mask, double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) throw EConvertError("Invalid floating point value");
    if (mask.empty()) return FloatToStr(value, fs);
    std::vector<std::string> sections = Sections(mask);
    const std::string& positive = sections[0];
    // The zero section applies when the value shows as zero under the first section.
    if (sections.size() >= 3 && !sections[2].empty()) {
        // Tested on the rounded text: under "0.00;;-" the value 0.004 reads 0.00 and shows as "-".
        MaskShape m = Analyse(positive);
        std::string fixed = FixedDecimal(value, m.fracPlaceholders);
        if (fixed.find_first_not_of("0.-") == std::string::npos) return ApplySection(sections[2], 0.0, false, fs);
    }
    // "0.00;(0.00)" shows -5 as "(5.00)". An empty or absent second section falls back to the
    // first one with a minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) return ApplySection(sections[1], value, false, fs);
    return ApplySection(positive, value, value < 0, fs);
}

std::string FloatToStr(double value) { return FloatToStr(value, FormatSettings()); }

std::string CurrToStrF(double value) { return CurrToStrF(value, FormatSettings()); }

std::string CurrToStrF(double value, const TFormatSettings& fs) {
    // Two currency decimals give "#,##0.00", none gives "#,##0". This mask starts with a
    // placeholder, so a minus can only be the first character of the result.
    const std::string mask = "#,##0" + (fs.CurrencyDecimals > 0 ? "." + std::string(static_cast<size_t>(fs.CurrencyDecimals), '0') : "");
    std::string amount = FormatFloat(mask, value, fs);
    // the sign goes before the currency symbol, as the Brazilian settings write it
    const bool negative = !amount.empty() && amount[0] == '-';
    if (negative) amount.erase(0, 1);
    return (negative ? "-" : "") + fs.CurrencyString + " " + amount;
}

std::string FloatToStr(double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) throw EConvertError("Invalid floating point value");
    // Fifteen significant digits, as the original run-time writes them.
    char buf[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s;
    // Exponents read "1E20" and "1E-7", without the plus sign or leading zeros.
    for (const char* p = buf; p < res.ptr; ++p) {
        if (*p == '.') s += fs.DecimalSeparator;
        else if (*p == 'e') {
            s += 'E';
            if (p[1] == '+' || p[1] == '-') {
                if (p[1] == '-') s += '-';
                ++p;
            }
            while (p + 1 < res.ptr - 1 && p[1] == '0') ++p;
        } else s += *p;
    }
    return s;
}

bool TryStrToFloat(const std::string& text, double& out) { return TryStrToFloat(text, out, FormatSettings()); }

// Accepts blanks around the number but no thousands separators. out keeps its value on failure.
bool TryStrToFloat(const std::string& text, double& out, const TFormatSettings& fs) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return false;
    std::string s;
    for (size_t i = b; i < e; ++i) {
        char c = text[i];
        // The decimal separator becomes the point from_chars expects. With ',' as separator
        // "1234,5" is read, while "1.234,5" is refused instead of guessed at.
        if (c == fs.DecimalSeparator) s += '.';
        else if (c == '.' || c == ',') return false;  // a separator of the other convention
        else s += c;
    }
    // from_chars does not take a leading plus, so one is removed; a second one is an error.
    if (s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return false;
    // Keeps out the words "inf" and "nan", which from_chars would accept.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != 'e' && c != 'E' && c != '+')
            return false;
    double v;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up, so "1-2" fails, and so does a number too large for a
    // double, such as 1E999.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double StrToFloat(const std::string& text) { return StrToFloat(text, FormatSettings()); }

double StrToFloat(const std::string& text, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs)) throw EConvertError("'" + text + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const std::string& text, double def) {
    double v;
    return TryStrToFloat(text, v) ? v : def;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

bool TryStrToInt(const std::string& text, int64_t& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;
    if (b == e) return false;
    int64_t v;
    auto res = std::from_chars(text.data() + b, text.data() + e, v);
    // Fails on leftover characters and on values outside the 64-bit range.
    if (res.ec != std::errc() || res.ptr != text.data() + e) return false;
    out = v;
    return true;
}

int64_t StrToInt(const std::string& text) {
    int64_t v;
    if (!TryStrToInt(text, v)) throw EConvertError("'" + text + "' is not a valid integer value");
    return v;
}

int64_t StrToIntDef(const std::string& text, int64_t def) {
    int64_t v;
    return TryStrToInt(text, v) ? v : def;
}

double RoundTo(double value, int decimals) {
    // Not the digit position of other run times (-2 for cents): a negative
    // count would silently round money to whole units.
    if (decimals < 0) throw EConvertError("RoundTo takes a number of decimals, not " + std::to_string(decimals));
    // Rounds on the text and reads it back, so 1.005 to 2 decimals gives the double nearest 1.01.
    // FixedDecimal writes a point whatever the settings, as from_chars needs.
    std::string fixed = FixedDecimal(value, decimals);
    double v = 0;
    std::from_chars(fixed.data(), fixed.data() + fixed.size(), v);
    return v;
}

}  // namespace rtl
