/*
 * Checks the conversions between numbers and text, mostly under default settings, where the comma
 * marks decimals and the point groups thousands, and once with the two swapped in a
 * TFormatSettings passed by the caller. Cases sit in tables, and a SCOPED_TRACE in each loop names
 * the row that failed. Text that cannot be read must raise EConvertError from the plain functions
 * and give back the fallback from the Def ones. Rounding is pinned to the decimal digits a value
 * shows, not to the binary fraction stored for it.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

// In a mask, 0 forces a digit and # shows one only when it is there, so 0.5 under "#.##" gives
// ",5" and 0 gives nothing. A mask never cuts whole digits: "000" with 1234 stays "1234". Sections
// split by semicolons serve positive, negative and zero values; an empty negative section falls
// back to the first one with a minus sign.
TEST(Format, FormatFloatMasks) {
    struct Row {
        const char* mask;
        double value;
        const char* expected;
    } rows[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", -1234, "-1.234,00"},
        {"#,##0.00", 999.995, "1.000,00"},
        {"#,##0.00", -0.001, "0,00"},  // no sign on a value that shows as zero
        {"0.00", 2.675, "2,68"},
        {"0.00", 1.005, "1,01"},
        {"0.00", -2.675, "-2,68"},
        {"0.00", 0.5, "0,50"},
        {"0", 0.5, "1"},
        {"0", 1234, "1234"},
        {"0", -1234, "-1234"},
        {"00", 7, "07"},
        {"000", 1234, "1234"},
        {"00000000", 123, "00000123"},
        {"#.##", 1234, "1234"},
        {"#.##", 0.5, ",5"},
        {"#.##", 0, ""},
        {"0.##", 2.1, "2,1"},
        {"0.##", 2, "2"},
        {",0.00", 1234.5, "1.234,50"},
        {",0.000", 1234567.8915, "1.234.567,892"},
        {",0", 1234567, "1.234.567"},
        {"##,###,##0.00", 12345678.9, "12.345.678,90"},
        {"#,###,###,##0.00", 12.3, "12,30"},
        {"####0.00", 123456.789, "123456,79"},
        {"000000000000000", 1234.56, "000000000001235"},
        {"#,##0.00;(#,##0.00)", -1234, "(1.234,00)"},
        {"#,##0.00;(#,##0.00)", 1234, "1.234,00"},
        {"#,##0.00;;Zero", 0, "Zero"},
        {"#,##0.00;;Zero", -1234, "-1.234,00"},
        {"R$ #,##0.00", 5, "R$ 5,00"},
        {"R$ #,##0.00", -5, "R$ -5,00"},
        {"000-000", 123456, "123-456"},
        {"'Total: '0.00", 3, "Total: 3,00"},
        {"0.0000", 0.00005, "0,0001"},
        {"0.00", 123456789012.345, "123456789012,35"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mask << " " << r.value);
        // 2.675 is stored slightly below its decimal text, so rounding the binary value would give
        // 2,67; the row asks for 2,68.
        EXPECT_EQ(FormatFloat(r.mask, r.value), r.expected);
    }
}

// The same text "1234.5" would be refused under the default settings, where the point is not the
// decimal mark.
TEST(Format, FormatFloatFollowsTheGivenSettings) {
    TFormatSettings us;
    us.DecimalSeparator = '.';
    us.ThousandSeparator = ',';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, us), "1,234,567.89");
    EXPECT_EQ(FloatToStr(1234.5, us), "1234.5");
    EXPECT_EQ(StrToFloat("1234.5", us), 1234.5);
}

// At most 15 significant digits are written, so 1/3 stops after fifteen 3s and 123456789012345678
// rounds to 1,23456789012346E17. The exponent carries no plus sign and no padding.
TEST(Format, FloatToStr) {
    struct Row {
        double value;
        const char* expected;
    } rows[] = {{1234.5, "1234,5"}, {0.1, "0,1"}, {-3, "-3"}, {0, "0"}, {2.675, "2,675"}, {1.0 / 3, "0,333333333333333"},
                {1e20, "1E20"}, {-1.5e-7, "-1,5E-7"}, {1e-10, "1E-10"}, {123456789012345678.0, "1,23456789012346E17"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(FloatToStr(r.value), r.expected);
    }
}

TEST(Format, StrToFloat) {
    struct Row {
        const char* text;
        double expected;
    } rows[] = {{"1234,56", 1234.56}, {"-0,5", -0.5}, {" 12 ", 12}, {"+3,25", 3.25}, {"1E3", 1000}, {"0", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StrToFloat(r.text), r.expected);
    }
    // Grouped text such as "1.234,56" is refused although FormatFloat writes it. "nan", "inf" and
    // the overflowing "1e999" must fail too, rather than yield a special double.
    const char* bad[] = {"", "abc", "1.234,56", "12.5", "1,2,3", "1 2", "--1", "nan", "inf", "1e999"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToFloat(text), EConvertError);
        EXPECT_EQ(StrToFloatDef(text, -7), -7);
    }
    try {
        StrToFloat("12x");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("'12x'"), std::string::npos);
    }
}

TEST(Format, Integers) {
    // The lowest int64 is written as a subtraction because 9223372036854775808 does not fit a long
    // long literal before the minus is applied.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
    struct Row {
        const char* text;
        int64_t expected;
    } rows[] = {{"42", 42}, {"-42", -42}, {" 7 ", 7}, {"+8", 8}, {"0012", 12}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StrToInt(r.text), r.expected);
    }
    // The twenty nines are beyond int64, so overflow has to raise instead of wrapping or clamping.
    const char* bad[] = {"", "1.0", "12a", "99999999999999999999", "- 1", "0x10"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToInt(text), EConvertError);
        EXPECT_EQ(StrToIntDef(text, -1), -1);
    }
}

// Ties go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Rounding is done in one step, so
// 1.4999 to 0 decimals is 1, not 2 by way of 1.5.
TEST(Format, RoundToRoundsTheDecimalText) {
    struct Row {
        double value;
        int decimals;
        double expected;
    } rows[] = {
        {2.675, 2, 2.68}, {1.005, 2, 1.01}, {-1.005, 2, -1.01}, {0.125, 2, 0.13}, {1.4999, 0, 1},
        {2.5, 0, 3},      {-2.5, 0, -3},    {1234.5678, 3, 1234.568}, {8.345, 2, 8.35}, {0.285, 2, 0.29},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " to " << r.decimals);
        // Exact equality is meant: the result has to be the very double that the expected literal
        // parses to.
        EXPECT_EQ(RoundTo(r.value, r.decimals), r.expected);
    }
    // the digit position of other run times is refused, never taken as whole units
    EXPECT_THROW(RoundTo(965.30, -2), EConvertError);
}
