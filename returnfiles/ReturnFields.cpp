#include "returnfiles/ReturnFields.h"

#include <limits>

#include "common/routines/Rotinas.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

int TwoDigits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

int WindowYear(int yy) {
    int y, m, d;
    rtl::DecodeDate(rtl::Date(), y, m, d);
    int year = (y / 100) * 100 + yy;
    if (year > y + 50) year -= 100;
    else if (year <= y - 50) year += 100;
    return year;
}

}  // namespace

std::string_view ReturnRecord::Raw(int pos, int width) const {
    if (pos < 1 || width <= 0) return {};
    const std::size_t start = static_cast<std::size_t>(pos - 1);
    if (start >= line_.size()) return {};
    return line_.substr(start, static_cast<std::size_t>(width));
}

std::string ReturnRecord::Field(int pos, int width) const {
    std::string_view raw = Raw(pos, width);
    // Blanks and control characters are single bytes in both encodings.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!raw.empty() && blank(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && blank(raw.back())) raw.remove_suffix(1);
    return rtl::ValidUtf8(raw) ? std::string(raw) : rtl::Trim(rtl::FromCp1252(raw));
}

char ReturnRecord::At(int pos) const {
    const std::string_view r = Raw(pos, 1);
    return r.empty() ? ' ' : r[0];
}

double CentsToAmount(std::string_view digits) {
    const std::string t = ReturnRecord(digits, 0).Field(1, static_cast<int>(digits.size()));
    if (!AllDigits(t) || t.size() > 17) throw rtl::EConvertError("\"" + t + "\" não é um valor válido");
    // Whole cents stay exact in an integer; the division gives the nearest double.
    return static_cast<double>(std::stoll(t)) / 100.0;
}

namespace {
// Digits to a number; leading zeros never make a key too long to hold.
std::optional<int64_t> DigitsToNumber(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return 0;
    if (digits.size() - first > 18) return std::nullopt;
    return std::stoll(std::string(digits.substr(first)));
}
}  // namespace

int64_t NumberFromDigits(std::string_view text) { return DigitsToNumber(SomenteNumeros(text)).value_or(0); }

std::optional<int64_t> WholeNumber(std::string_view text) {
    const std::string t = ReturnRecord(text, 0).Field(1, static_cast<int>(text.size()));
    if (!AllDigits(t)) return std::nullopt;
    return DigitsToNumber(t);
}

bool IsNoDate(std::string_view text) {
    for (char c : text)
        if (c != '0' && c != ' ') return false;
    return true;
}

std::optional<rtl::TDateTime> ReadDate(std::string_view text, DateOrder order) {
    const std::string t = ReturnRecord(text, 0).Field(1, static_cast<int>(text.size()));
    const bool longYear = order == DateOrder::DDMMYYYY || order == DateOrder::YYYYMMDD;
    if (!AllDigits(t) || t.size() != (longYear ? 8u : 6u) || IsNoDate(t)) return std::nullopt;
    int y = 0, m = 0, d = 0;
    switch (order) {
        case DateOrder::DDMMYYYY: d = TwoDigits(t, 0); m = TwoDigits(t, 2); y = TwoDigits(t, 4) * 100 + TwoDigits(t, 6); break;
        case DateOrder::YYYYMMDD: y = TwoDigits(t, 0) * 100 + TwoDigits(t, 2); m = TwoDigits(t, 4); d = TwoDigits(t, 6); break;
        case DateOrder::DDMMYY: d = TwoDigits(t, 0); m = TwoDigits(t, 2); y = 2000 + TwoDigits(t, 4); break;
        case DateOrder::YYMMDD: y = WindowYear(TwoDigits(t, 0)); m = TwoDigits(t, 2); d = TwoDigits(t, 4); break;
        case DateOrder::DDMMYYw: d = TwoDigits(t, 0); m = TwoDigits(t, 2); y = WindowYear(TwoDigits(t, 4)); break;
    }
    rtl::TDateTime out = 0;
    if (!rtl::TryEncodeDate(y, m, d, out)) return std::nullopt;
    return out;
}

rtl::TDateTime StrictDate(std::string_view text, DateOrder order) {
    if (auto d = ReadDate(text, order)) return *d;
    throw rtl::EConvertError("\"" + rtl::Trim(text) + "\" não é uma data válida");
}
