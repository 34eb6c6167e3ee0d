/*
 * Rounds doubles on their decimal text instead of their binary value. Fixed takes the shortest
 * digits that identify the double, splits them at the decimal point, decides the rounding from the
 * first digit dropped and carries by hand through the characters. The three public functions
 * differ just in the Mode they pass.
 */
#include "platform/rtl/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// The sign is set aside before rounding, so HalfUp means away from zero and Truncate toward it on
// both sides.
enum class Mode { HalfUp, HalfEven, Truncate };

std::string Fixed(double value, int decimals, Mode mode) {
    const bool halfEven = mode == Mode::HalfEven;
    if (!std::isfinite(value)) throw EConvertError("Invalid floating point value");
    if (decimals < 0) decimals = 0;
    // Shortest round-trip text in scientific form: d.ddddde[+-]xx.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    bool negative = false;
    size_t i = 0;
    if (text[i] == '-') { negative = true; ++i; }
    std::string digits;
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.') digits += text[i];
    // i stands on the 'e'; atoi reads the signed exponent after it, "+02" as 2.
    int exponent = std::atoi(text.c_str() + i + 1);
    // value = 0.digits * 10^(exponent+1): `point` digits sit before the decimal point.
    int point = exponent + 1;
    // Lay the digits out with `point` integer digits and `decimals` + 1 fraction digits.
    std::string intPart, fracPart;
    // 0.00123 has digits "123" and point -2, so two zeros go in front: fraction "00123".
    if (point <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        // 1200 has digits "12" and point 4, so two zeros are added and the fraction stays empty.
        intPart = digits + std::string(point - digits.size(), '0');
    } else {
        intPart = digits.substr(0, point);
        fracPart = digits.substr(point);
    }
    // 2.675 to 2 decimals looks at the third fraction digit, '5', and rounds up. This has to be
    // decided before the digits are cut below.
    bool roundUp = mode != Mode::Truncate && fracPart.size() > static_cast<size_t>(decimals) && fracPart[decimals] >= '5';
    if (roundUp && halfEven && fracPart[decimals] == '5' &&
        fracPart.find_first_not_of('0', decimals + 1) == std::string::npos) {
        // An exact half follows the last digit kept: 0.375 gives "0.38" as 7 is odd, and 2.5 to no
        // decimals stays "2".
        const char last = decimals > 0 ? fracPart[decimals - 1] : intPart.back();
        roundUp = (last - '0') % 2 == 1;
    }
    if (fracPart.size() > static_cast<size_t>(decimals)) fracPart.resize(decimals);
    fracPart.append(decimals - fracPart.size(), '0');
    std::string all = intPart + fracPart;
    if (roundUp) {
        // 9.995 to 2 decimals: "999" turns to "000" and gains a '1' in front. The integer length
        // is counted from the right, so "1000" reads 10.00.
        int k = static_cast<int>(all.size()) - 1;
        while (k >= 0 && all[k] == '9') all[k--] = '0';
        if (k >= 0) ++all[k];
        else all.insert(all.begin(), '1');
    }
    size_t intLen = all.size() - decimals;
    std::string ip = all.substr(0, intLen);
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    std::string out = ip;
    if (decimals > 0) out += "." + all.substr(intLen);
    if (negative && all.find_first_not_of('0') != std::string::npos) out.insert(out.begin(), '-');
    return out;
}

}  // namespace

std::string FixedDecimal(double value, int decimals) { return Fixed(value, decimals, Mode::HalfUp); }

std::string FixedDecimalHalfEven(double value, int decimals) { return Fixed(value, decimals, Mode::HalfEven); }

std::string FixedDecimalTruncated(double value, int decimals) { return Fixed(value, decimals, Mode::Truncate); }

}  // namespace rtl
