#pragma once
// Money: a 64-bit count of ten-thousandths, and the one routine that turns an
// amount into cents.
#include <cstdint>
#include <string>
#include <vector>

namespace rtl {

class Currency {
public:
    Currency() = default;
    static Currency FromRaw(int64_t tenThousandths);
    // Rounds to four decimals the way the decimal text reads.
    static Currency FromDouble(double value);
    int64_t Raw() const { return raw_; }
    double ToDouble() const;
    int64_t Cents() const;  // half away from zero
    Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
    Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
    Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
    Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
    auto operator<=>(const Currency&) const = default;

private:
    int64_t raw_ = 0;
};

// Amount to cents with correct decimal rounding, half away from zero:
// 0.125 -> 13, 1.005 -> 101, 2.675 -> 268, -0.125 -> -13.
int64_t AmountToCents(double amount);

// A quantity times a price in cents, on the values as they read (each to four
// decimals), rounded half away from zero: 7.25 x 21.90 -> 15878 (158.775),
// where the product of the two doubles reads 158.77499... and would lose it.
int64_t ProductToCents(double quantity, double price);

// A total in cents spread by weights: each share weight / whole of the total
// rounded to cents, the last share what is left, so the shares add up to the
// total (percentages: whole 100).
std::vector<int64_t> SpreadCents(int64_t totalCents, const std::vector<double>& weights, double whole);

}  // namespace rtl
