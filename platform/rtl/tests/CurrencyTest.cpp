/*
 * Checks money arithmetic on doubles that must round as their decimal text reads, not as their
 * binary value lies. Rounding to cents, the four-decimal Currency, the split of a total into
 * shares, and the half-even and cutting forms each have a table of worked values. AmountToCents is
 * also compared with FixedDecimal over many amounts, so a change to either must keep the two in
 * step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Decimal.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

TEST(Currency, AmountToCents) {
    // Halves go away from zero: 0.125 gives 13 and -0.125 gives -13. The double for 1.005 lies
    // just below it, yet 101 is expected because it reads 1.005; 0.1 + 0.2 carries a stray tail
    // and still gives 30.
    struct Row {
        double amount;
        int64_t cents;
    } rows[] = {
        {0.125, 13},    {1.005, 101},   {2.675, 268},   {-0.125, -13}, {-2.675, -268}, {0.1 + 0.2, 30},
        {1.15, 115},    {4.35, 435},    {8.345, 835},   {0.285, 29},   {1234567.895, 123456790},
        {0.004999, 0},  {0.005, 1},     {-0.005, -1},   {0, 0},        {19.99, 1999},  {1e12 + 0.01, 100000000000001},
        {100.0 * 1.1, 11000}, {0.07 * 100 / 100, 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.amount);
        EXPECT_EQ(AmountToCents(r.amount), r.cents);
    }
}

TEST(Currency, ProductToCentsRoundsTheDecimalProduct) {
    // The product is taken on the decimals and rounded once: 2.5 x 0.01 is 0.025, a half cent, so
    // 3.
    struct Row {
        double quantity, price;
        int64_t cents;
    } rows[] = {
        {7.25, 21.90, 15878},  // 158.775: the doubles' product reads 158.77499...
        {10, 21.90, 21900},     {0.333, 3.3333, 111},  // 1.1099889
        {2.5, 0.01, 3},         {1.005, 1, 101},       {-7.25, 21.90, -15878},
        {12.345, 7.8901, 9740}, {0, 99.99, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.quantity << " x " << r.price);
        EXPECT_EQ(ProductToCents(r.quantity, r.price), r.cents);
    }
}

// The whole-cents shortcut gives what the decimal text gives: amounts
// around whole cents, a step of a double either side, and large ones.
TEST(Currency, AmountToCentsAgreesWithTheAmountsText) {
    // The slow reference: "0.07" loses its point and "007" reads as 7, since stoll defaults to
    // base 10. Two decimals guarantee a point to find; without one, erase would throw.
    auto porTexto = [](double v) {
        std::string s = FixedDecimal(v, 2);
        s.erase(s.find('.'), 1);
        return std::stoll(s);
    };
    for (double base : {0.0, 0.01, 0.07, 1.1, 19.99, 100.25, 1234.56, 98765.43, 1e9 + 0.07, 5e11 + 0.99, 999999999999.99}) {
        for (double sinal : {1.0, -1.0}) {
            double v = sinal * base;
            // The neighbours one step away and the half cents either side are where a shortcut
            // would first part from the text; v * 3 / 7 adds amounts with long fractions.
            for (double w : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300), v + 0.005, v - 0.005, v * 3 / 7}) {
                // Hexfloat shows the exact double; in default notation neighbouring values would
                // print alike.
                SCOPED_TRACE(testing::Message() << std::hexfloat << w);
                EXPECT_EQ(AmountToCents(w), porTexto(w));
            }
        }
    }
    uint64_t x = 88172645463325252ull;  // xorshift: a fixed spread of cent amounts and their neighbours
    for (int i = 0; i < 20000; ++i) {
        // A nonzero start never reaches zero under these shifts, and the fixed seed repeats the
        // same amounts on every run.
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // Gives whole cents from -1e15 to 1e15 - 1, as amounts. The remainder is made signed
        // before the subtraction, which would wrap if unsigned.
        const double v = static_cast<double>(static_cast<int64_t>(x % 2000000000000000ull) - 1000000000000000ll) / 100;
        for (double w : {v, std::nextafter(v, 1e300), v / 3}) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << w);
            // ASSERT stops at the first mismatch, where EXPECT could report up to 60000.
            ASSERT_EQ(AmountToCents(w), porTexto(w));
        }
    }
}

TEST(Currency, AmountToCentsRejectsWhatIsNotAnAmount) {
    // Too large for an int64_t of cents; like NaN and infinity it must throw rather than be cast.
    EXPECT_THROW(AmountToCents(1e300), EConvertError);
    EXPECT_THROW(AmountToCents(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_THROW(AmountToCents(std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(Currency, FromDoubleKeepsFourDecimalsAsTheyRead) {
    // Two roundings in a row, both half away from zero: 1234.5678 is kept as raw 12345678, and
    // Cents then rounds 123456.78 to 123457.
    struct Row {
        double value;
        int64_t raw;
        int64_t cents;
    } rows[] = {
        {1.00005, 10001, 100}, {2.675, 26750, 268}, {-0.125, -1250, -13}, {1234.5678, 12345678, 123457},
        {0.00004, 0, 0},       {-1.00005, -10001, -100},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value);
        Currency c = Currency::FromDouble(r.value);
        EXPECT_EQ(c.Raw(), r.raw);
        EXPECT_EQ(c.Cents(), r.cents);
    }
    Currency sum;
    // Ten times 0.1 in doubles falls just short of 1; as raw 1000 each, the sum is exactly 10000.
    for (int i = 0; i < 10; ++i) sum += Currency::FromDouble(0.1);
    EXPECT_EQ(sum, Currency::FromRaw(10000));
    EXPECT_EQ((Currency::FromRaw(15000) - Currency::FromRaw(5000)).ToDouble(), 1.0);
    EXPECT_LT(Currency::FromRaw(-1), Currency());
}

TEST(Currency, SpreadCentsLeavesTheRestToTheLastShare) {
    struct Caso {
        int64_t total;
        std::vector<double> pesos;
        double todo;
        std::vector<int64_t> partes;
    } const casos[] = {
        {48000, {33.3333, 66.6667}, 100, {16000, 32000}},
        {10000, {1, 1, 1}, 3, {3333, 3333, 3334}},
        {48000, {60, 40}, 100, {28800, 19200}},
        {10000, {50}, 100, {10000}},      // a single share takes the whole total
        {10000, {50, 20}, 100, {5000, 5000}},  // weights short of the whole: the last share takes the rest
        {0, {}, 100, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(SpreadCents(c.total, c.pesos, c.todo), c.partes);
    }
}

TEST(Currency, HalfEvenGoesToTheEvenNeighbourOnTheDecimalText) {
    // Ties go to the even digit: 0.125 gives 0.12 but 0.375 gives 0.38. 2.665 and 2.675 count as
    // ties because the text decides, whatever side their doubles lie on.
    struct Caso {
        double valor;
        int casas;
        const char* texto;
    } const casos[] = {
        {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {2.675, 2, "2.68"}, {2.665, 2, "2.66"},
        {1.0051, 2, "1.01"},  // more than a half
        {-0.125, 2, "-0.12"}, {2.5, 0, "2"},  {3.5, 0, "4"},       {0.1251, 2, "0.13"},
        {1234.5, 2, "1234.50"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(FixedDecimalHalfEven(c.valor, c.casas), c.texto);
    }
}

// Cutting, not rounding, on the same decimal text: 1.15 stays 1.15 although
// its double lies just below.
TEST(Decimal, TruncatedCutsTheDecimalText) {
    // Cutting goes toward zero, so -10.009 gives -10.00 and not -10.01. A result of zero drops its
    // minus sign, as -0.004 shows, and missing decimals are filled with zeros.
    struct Caso {
        double valor;
        int casas;
        const char* texto;
    } const casos[] = {
        {1.15, 2, "1.15"},     {9.999, 2, "9.99"},   {10.005, 2, "10.00"}, {10.004, 2, "10.00"},
        {-10.009, 2, "-10.00"}, {-0.004, 2, "0.00"}, {2.675, 2, "2.67"},   {1234.5, 0, "1234"},
        {0.1, 3, "0.100"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(FixedDecimalTruncated(c.valor, c.casas), c.texto);
    }
}
