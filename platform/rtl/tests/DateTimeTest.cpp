/*
 * Checks dates kept as a double that counts days from 30/12/1899, with the time of day as the
 * fraction. Encoding, decoding, masks, parsing and month steps are each run against tables of
 * known serials and texts. The tests share no state, and all but the last use fixed dates; that
 * one reads the clock.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

TEST(DateTime, EncodeAndDecodeRoundTrip) {
    // Each row is checked both ways, from the parts to the serial and back. The rows cover days
    // before the zero date, leap days in 1600, 2000 and 2024, and both ends of the year range, 1
    // and 9999.
    struct Row {
        int y, m, d;
        double serial;
    } rows[] = {
        {1899, 12, 30, 0},      {1899, 12, 31, 1},      {1899, 12, 29, -1},    {1900, 1, 1, 2},
        {1900, 2, 28, 60},      {1900, 3, 1, 61},  // 1900 is not a leap year
        {1600, 2, 29, -109512}, {2000, 2, 29, 36585},   {2024, 2, 29, 45351},  {2024, 3, 1, 45352},
        {2025, 2, 22, 45710},   {1, 1, 1, -693593},     {9999, 12, 31, 2958465}, {1970, 1, 1, 25569},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
        EXPECT_EQ(EncodeDate(r.y, r.m, r.d), r.serial);
        int y, m, d;
        DecodeDate(r.serial, y, m, d);
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(m, r.m);
        EXPECT_EQ(d, r.d);
    }
}

TEST(DateTime, InvalidDatesRaise) {
    struct Row {
        // Covers 29 February in a common year and in a century year, months 0 and 13, day 0, day
        // 31 of a 30-day month, and year 0.
        int y, m, d;
    } rows[] = {{2023, 2, 29}, {1900, 2, 29}, {2025, 13, 1}, {2025, 0, 10}, {2025, 4, 31}, {0, 1, 1}, {2025, 1, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
        EXPECT_THROW(EncodeDate(r.y, r.m, r.d), EConvertError);
        // Preset to a value no row would give, to show that a failed call leaves the output
        // untouched.
        TDateTime out = 7;
        EXPECT_FALSE(TryEncodeDate(r.y, r.m, r.d, out));
        EXPECT_EQ(out, 7);
    }
}

TEST(DateTime, TimeOfNegativeValuesCountsForwardFromTheDay) {
    // -1.25 is 29/12/1899 06:00, the fraction counting forward from that day.
    struct Row {
        // The day is the whole part cut toward zero and the time is the size of the fraction, so
        // -0.5 is noon of day 0, just as 0.5 is. A microsecond short of midnight rounds up to the
        // next day, but half a second is dropped from the shown seconds.
        double value;
        const char* text;
    } rows[] = {
        {-1.25, "29/12/1899 06:00:00"},
        {-0.5, "30/12/1899 12:00:00"},
        {45710.75, "22/02/2025 18:00:00"},
        {45710.99999999999, "23/02/2025 00:00:00"},  // rounds to the next midnight
        {45710 + 0.5 / 86400, "22/02/2025 00:00:00"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", r.value), r.text);
    }
}

TEST(DateTime, EncodeTimeAndDecodeTime) {
    TDateTime t = EncodeTime(13, 45, 30, 250);
    int h, n, s, ms;
    // The whole day is added so that DecodeTime must ignore it and still recover 250 ms from an
    // inexact sum.
    DecodeTime(45710 + t, h, n, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(n, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0), EConvertError);
}

TEST(DateTime, FormatMasks) {
    // One-digit hour, minute and second, so that padding shows: h gives 9 and hh gives 09. The
    // month is also one digit, and zzz pads 45 to 045.
    TDateTime v = EncodeDate(2025, 2, 22) + EncodeTime(9, 5, 7, 45);
    struct Row {
        const char* mask;
        const char* expected;
    } rows[] = {
        {"dd/mm/yyyy", "22/02/2025"},
        {"yyyymmdd", "20250222"},
        {"ddmmyyyy", "22022025"},
        {"yymmdd", "250222"},
        {"hh:nn:ss", "09:05:07"},
        {"dd/mm/yyyy hh:mm:ss", "22/02/2025 09:05:07"},  // mm after hh is minutes
        {"dd/mm/yyyy h:nn", "22/02/2025 9:05"},
        {"mm/dd/yyyy h:nn:ss", "02/22/2025 9:05:07"},
        {"d/m/yy", "22/2/25"},
        {"hh:nn:ss.zzz", "09:05:07.045"},
        {"dddd, d 'de' mmmm", "sábado, 22 de fevereiro"},
        {"ddd mmm", "sáb fev"},
        {"h:nn am/pm", "9:05 am"},
        {"\"Data:\" dd/mm", "Data: 22/02"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mask);
        EXPECT_EQ(FormatDateTime(r.mask, v), r.expected);
    }
    // With am/pm in the mask the hour runs on twelve, so 15 shows as 03.
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(15, 30, 0)), "03:30 pm");
    EXPECT_EQ(DateToStr(EncodeDate(2024, 2, 29)), "29/02/2024");
    EXPECT_EQ(DateTimeToStr(v), "22/02/2025 09:05:07");
    // A value at midnight is written without its time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 2, 29)), "29/02/2024");
}

TEST(DateTime, StrToDate) {
    // Days and months may have one digit, outer blanks are ignored, and a time with or without
    // seconds becomes the fraction: 18:00 is 0.75.
    struct Row {
        const char* text;
        double expected;
    } rows[] = {
        {"22/02/2025", 45710},
        {"29/02/2024", 45351},
        {"30/12/1899", 0},
        {"1/3/2024", 45352},
        {" 22/02/2025 ", 45710},
        {"22/02/2025 18:00", 45710.75},
        {"22/02/2025 06:00:00", 45710.25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StrToDate(r.text), r.expected);
    }
    // Refused are impossible days, other layouts, missing parts, trailing characters and an hour
    // past 23, as well as empty text.
    const char* bad[] = {"", "29/02/2023", "31/04/2025", "2025-02-22", "22/02", "aa/bb/cccc", "22/02/2025x",
                         "22/02/2025 25:00"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrToDate(text), EConvertError);
        TDateTime out;
        EXPECT_FALSE(TryStrToDate(text, out));
    }
    try {
        StrToDate("31/02/2025");
        // Reached only if nothing was thrown; the catch then checks that the message quotes the
        // rejected text.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("31/02/2025"), std::string::npos);
    }
}

TEST(DateTime, CalendarHelpers) {
    EXPECT_EQ(DayOfWeek(EncodeDate(2025, 2, 22)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2025, 2, 23)), 1);  // Sunday
    // A negative serial must still fall in 1 to 7, which a plain remainder would not give.
    EXPECT_EQ(DayOfWeek(-1), 6);                       // 29/12/1899, Friday
    struct Row {
        // A day the target month lacks becomes its last day: 31/01/2024 plus one month is
        // 29/02/2024. Steps may cross years either way, as -13 months from 10/01/2025 gives
        // 10/12/2023.
        int y, m, d, months;
        const char* expected;
    } rows[] = {
        {2024, 1, 31, 1, "29/02/2024"}, {2025, 1, 31, 1, "28/02/2025"}, {2024, 12, 15, 1, "15/01/2025"},
        {2025, 3, 31, -1, "28/02/2025"}, {2025, 1, 10, -13, "10/12/2023"}, {2024, 2, 29, 12, "28/02/2025"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(DateToStr(IncMonth(EncodeDate(r.y, r.m, r.d), r.months)), r.expected);
    }
    // One month is the default step, and the time of day is kept.
    EXPECT_EQ(FormatDateTime("hh:nn", IncMonth(EncodeDate(2025, 1, 31) + 0.5)), "12:00");
    EXPECT_EQ(DateOf(45710.75), 45710);
    // Cut toward zero, in line with the formatting of negative values; rounding down would give
    // -2.
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateTime, TodayIsMidnightOfNow) {
    // Date() is read before Now(), so now can't fall behind today even if midnight passes between
    // the two calls. The 1e-6 of a day below, about 86 ms, allows for that crossing.
    TDateTime today = Date(), now = Now();
    EXPECT_EQ(today, DateOf(today));
    EXPECT_GE(now, today);
    EXPECT_LT(now - today, 1.0 + 1e-6);
}
