/*
 * Checks the Variant type: which kind each constructor gives, how a value converts to the other
 * kinds, which conversions must raise, and when two values are equal. Conversions to and from text
 * follow the default number settings, with a decimal comma, and write dates as day/month/year.
 * Empty and Null both count as having no value, yet they part ways in conversion and in
 * comparison.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

using namespace rtl;

// Currency counts as a float kind, while dates and booleans are not numeric at all, even though
// both convert to numbers or from them. Variant("x") has to be a String: a literal turns into bool
// more readily than into std::string, so without a constructor of its own it would become a
// Boolean.
TEST(Variant, TypeTests) {
    struct Row {
        const char* name;
        Variant v;
        VarType type;
        bool numeric, ordinal, isFloat;
    } rows[] = {
        {"empty", Variant(), VarType::Empty, false, false, false},
        {"null", Variant::Null(), VarType::Null, false, false, false},
        {"smallint", Variant::SmallInt(-3), VarType::SmallInt, true, true, false},
        {"integer", Variant(5), VarType::Integer, true, true, false},
        {"byte", Variant::Byte(200), VarType::Byte, true, true, false},
        {"int64", Variant(int64_t{1} << 40), VarType::Int64, true, true, false},
        {"long long", Variant(7LL), VarType::Int64, true, true, false},
        {"single", Variant::Single(1.5f), VarType::Single, true, false, true},
        {"double", Variant(2.5), VarType::Double, true, false, true},
        {"currency", Variant(Currency::FromRaw(12345)), VarType::Currency, true, false, true},
        {"date", Variant::FromDate(45710), VarType::Date, false, false, false},
        {"string", Variant("x"), VarType::String, false, false, false},
        {"boolean", Variant(true), VarType::Boolean, false, false, false},
        {"blob", Variant::FromBlob({1, 2}), VarType::Blob, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.v.Type(), r.type);
        EXPECT_EQ(r.v.IsNumeric(), r.numeric);
        EXPECT_EQ(r.v.IsOrdinal(), r.ordinal);
        EXPECT_EQ(r.v.IsFloat(), r.isFloat);
    }
    EXPECT_TRUE(Variant::Null().IsNullOrEmpty());
    EXPECT_TRUE(Variant().IsNullOrEmpty());
    EXPECT_FALSE(Variant("").IsNullOrEmpty());
}

// Halves round away from zero from each source: 2.5 and the text "2,5" give 3, and -2.5 gives -3.
// A raw Currency counts ten-thousandths, so -15000 is -1.5 and becomes -2, and 2.675 is held as
// 26750.
TEST(Variant, Conversions) {
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant("2,5").AsInt64(), 3);
    EXPECT_EQ(Variant(2.5).AsInt64(), 3);
    EXPECT_EQ(Variant(-2.5).AsInt64(), -3);
    EXPECT_EQ(Variant(Currency::FromRaw(-15000)).AsInt64(), -2);
    EXPECT_EQ(Variant(true).AsInteger(), 1);
    // Empty converts to 0, whereas Null raises for the same call.
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant("1234,5").AsFloat(), 1234.5);
    EXPECT_EQ(Variant(7).AsFloat(), 7.0);
    EXPECT_EQ(Variant(2.675).AsCurrency().Raw(), 26750);
    EXPECT_EQ(Variant(3).AsCurrency().Raw(), 30000);
    EXPECT_EQ(Variant(Currency::FromRaw(26750)).AsFloat(), 2.675);
    EXPECT_TRUE(Variant("TRUE").AsBoolean());
    EXPECT_FALSE(Variant("false").AsBoolean());
    EXPECT_TRUE(Variant(2).AsBoolean());
    EXPECT_FALSE(Variant(0.0).AsBoolean());
    EXPECT_EQ(Variant("22/02/2025").AsDateTime(), 45710);
    // A date is a count of days with the time as its fraction: 45710 is 22/02/2025, .5 is noon and
    // .75 is 18:00.
    EXPECT_EQ(Variant(45710.5).AsDateTime(), 45710.5);

    // A date without a fraction is written without a time. The single shows the digits of the
    // nearest float to 0.1 once widened to double, not "0,1".
    struct Row {
        const char* name;
        Variant v;
        const char* text;
    } rows[] = {
        {"null", Variant::Null(), ""},
        {"empty", Variant(), ""},
        {"integer", Variant(-12), "-12"},
        {"double", Variant(1234.5), "1234,5"},
        {"single", Variant::Single(0.1f), "0,100000001490116"},
        {"currency", Variant(Currency::FromRaw(26750)), "2,675"},
        {"date", Variant::FromDate(45710), "22/02/2025"},
        {"date and time", Variant::FromDate(45710.75), "22/02/2025 18:00:00"},
        {"boolean", Variant(false), "False"},
        {"string", Variant(std::string("ação")), "ação"},
        {"blob", Variant::FromBlob({'h', 'i'}), "hi"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.v.AsString(), r.text);
    }
}

// Each row holds a lambda without captures, which converts to a plain function pointer, so the
// conversion runs only inside EXPECT_THROW. Ranges count as well as syntax: 2 to the power 40 fits
// Int64 but not Integer, and 31/02/2025 is well written but no such day exists.
TEST(Variant, ImpossibleConversionsRaiseNamingTheValue) {
    struct Row {
        const char* name;
        void (*convert)();
    } rows[] = {
        {"null to integer", [] { (void)Variant::Null().AsInteger(); }},
        {"null to float", [] { (void)Variant::Null().AsFloat(); }},
        {"null to boolean", [] { (void)Variant::Null().AsBoolean(); }},
        {"null to date", [] { (void)Variant::Null().AsDateTime(); }},
        {"text to integer", [] { (void)Variant("abc").AsInt64(); }},
        {"text to float", [] { (void)Variant("1.234,5").AsFloat(); }},
        {"text to boolean", [] { (void)Variant("yes").AsBoolean(); }},
        {"text to date", [] { (void)Variant("31/02/2025").AsDateTime(); }},
        {"int64 to integer", [] { (void)Variant(int64_t{1} << 40).AsInteger(); }},
        {"huge double to integer", [] { (void)Variant(1e300).AsInt64(); }},
        {"huge double to currency", [] { (void)Variant(1e300).AsCurrency(); }},
        {"integer to blob", [] { (void)Variant(1).AsBlob(); }},
        {"blob to float", [] { (void)Variant::FromBlob({1}).AsFloat(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_THROW(r.convert(), EConvertError);
    }
    try {
        (void)Variant("abc").AsInteger();
        FAIL();
    } catch (const EConvertError& e) {
        // The message has to quote the text that failed, so that a bad value can be found from the
        // error alone.
        EXPECT_NE(std::string(e.what()).find("'abc'"), std::string::npos) << e.what();
    }
}

// Numbers compare by value whatever their kind, so the Currency of raw 25000 equals 2.5. Across
// other kinds nothing is converted: "5" differs from 5 and true from 1, though AsInteger would
// give the same number. Null equals Null, unlike in SQL, but not Empty.
TEST(Variant, Equality) {
    EXPECT_EQ(Variant(5), Variant(int64_t{5}));
    EXPECT_EQ(Variant(5), Variant(5.0));
    EXPECT_EQ(Variant(Currency::FromRaw(25000)), Variant(2.5));
    EXPECT_EQ(Variant::Null(), Variant::Null());
    EXPECT_FALSE(Variant::Null() == Variant());
    EXPECT_FALSE(Variant("5") == Variant(5));
    EXPECT_FALSE(Variant(true) == Variant(1));
    EXPECT_EQ(Variant::FromDate(45710), Variant::FromDate(45710));
    EXPECT_EQ(Variant::FromBlob({1, 2}), Variant::FromBlob({1, 2}));
}
