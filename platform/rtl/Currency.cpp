#include "platform/rtl/Currency.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Decimal.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// Reads "[-]digits[.digits]" from FixedDecimal as an integer of its digits.
int64_t ScaledDigits(const std::string& fixed, double original) {
    int64_t result = 0;
    bool negative = false;
    for (char c : fixed) {
        if (c == '-') { negative = true; continue; }
        if (c == '.') continue;
        if (result > (std::numeric_limits<int64_t>::max() - 9) / 10)
            throw EConvertError("Amount out of range: " + FixedDecimal(original, 2));
        result = result * 10 + (c - '0');
    }
    return negative ? -result : result;
}

}  // namespace

Currency Currency::FromRaw(int64_t tenThousandths) {
    Currency c;
    c.raw_ = tenThousandths;
    return c;
}

Currency Currency::FromDouble(double value) { return FromRaw(ScaledDigits(FixedDecimal(value, 4), value)); }

double Currency::ToDouble() const { return static_cast<double>(raw_) / 10000.0; }

int64_t Currency::Cents() const {
    // Half away from zero on the exact integer count.
    int64_t q = raw_ / 100, r = raw_ % 100;
    if (r >= 50) ++q;
    else if (r <= -50) --q;
    return q;
}

int64_t AmountToCents(double amount) {
    // An amount that is a whole number of cents as it reads (most are) needs
    // no text: below 1e12 two such amounts are far more than a double's step
    // apart, so the one that reads back as the amount is its shortest text.
    if (std::fabs(amount) < 1e12) {
        const double cents = std::nearbyint(amount * 100);
        if (cents / 100 == amount) return static_cast<int64_t>(cents);
    }
    return ScaledDigits(FixedDecimal(amount, 2), amount);
}

int64_t ProductToCents(double quantity, double price) {
    // ten-thousandths times ten-thousandths: the exact product in 1e-8 units
    const __int128 product = static_cast<__int128>(Currency::FromDouble(quantity).Raw()) *
                             Currency::FromDouble(price).Raw();
    __int128 q = product / 1000000, r = product % 1000000;
    if (r >= 500000) ++q;
    else if (r <= -500000) --q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw EConvertError("Amount out of range");
    return static_cast<int64_t>(q);
}

std::vector<int64_t> SpreadCents(int64_t totalCents, const std::vector<double>& weights, double whole) {
    std::vector<int64_t> shares;
    int64_t spread = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const int64_t share = i + 1 < weights.size() && whole != 0
                                  ? AmountToCents(static_cast<double>(totalCents) / 100.0 * weights[i] / whole)
                                  : totalCents - spread;
        spread += share;
        shares.push_back(share);
    }
    return shares;
}

}  // namespace rtl
