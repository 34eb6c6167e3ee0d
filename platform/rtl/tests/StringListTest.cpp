/*
 * Exercises TStringList as a set of name=value pairs, as a list of lines joined into one text, and
 * as comma text with quoting. The last two are checked in both directions, since the text written
 * back is a normal form that can differ from the text read. Positions count from zero, and name
 * lookups ignore case.
 */
#include <gtest/gtest.h>

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

// A name ends at the first equals sign, so "PASSWORD=a=b" holds "a=b". Values gives "" both for a
// missing name and for an empty value; IndexOfName tells them apart, with -1 for the missing one.
TEST(StringList, ValuesByName) {
    TStringList l;
    l.SetText("USER NAME=X\r\nPASSWORD=a=b\nDEFAULT COMPANY=1\nLANGUAGE=\nno equals\n");
    ASSERT_EQ(l.Count(), 5);
    struct Row {
        const char* name;
        const char* value;
    } rows[] = {
        {"USER NAME", "X"}, {"user name", "X"}, {"PASSWORD", "a=b"}, {"DEFAULT COMPANY", "1"},
        {"LANGUAGE", ""},   {"MISSING", ""},    {"no equals", ""},   {"USER", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(l.Values(r.name), r.value);
    }
    EXPECT_EQ(l.IndexOfName("language"), 3);
    EXPECT_EQ(l.Names(1), "PASSWORD");
    EXPECT_EQ(l.ValueFromIndex(1), "a=b");
    EXPECT_EQ(l.Names(4), "");

    // The whole line is rewritten, so the name takes the caller's spelling: "USER NAME=X" becomes
    // "user name=Y".
    l.SetValue("user name", "Y");
    EXPECT_EQ(l[0], "user name=Y");
    l.SetValue("NEW", "1");
    EXPECT_EQ(l[l.Count() - 1], "NEW=1");
    // Setting an empty value removes the line, unlike "LANGUAGE=" read from text, which stays.
    l.SetValue("PASSWORD", "");
    EXPECT_EQ(l.IndexOfName("PASSWORD"), -1);
}

TEST(StringList, LinesAndText) {
    TStringList l;
    l.Add("b");
    l.Insert(0, "a");
    l.Add("Ção");
    EXPECT_EQ(l.Text(), "a\nb\nÇão\n");
    EXPECT_EQ(l.IndexOf("ção"), 2);
    EXPECT_EQ(l.IndexOf("z"), -1);
    l.Delete(1);
    EXPECT_EQ(l.Text(), "a\nÇão\n");
    // Two lines are left, so 2 is past the last line to delete and 3 is past the place after it.
    EXPECT_THROW(l.Delete(2), Exception);
    EXPECT_THROW(l.Insert(3, "x"), Exception);
    EXPECT_THROW(l[-1], Exception);

    // A line break ends a line rather than separating two: "x" and "x\n" both hold one line, and
    // "\n\n" holds two empty ones. CR, LF and the pair all count as one break, and Text writes LF
    // after each line.
    struct Row {
        const char* text;
        int count;
        const char* back;
    } rows[] = {
        {"", 0, ""}, {"x", 1, "x\n"}, {"x\n", 1, "x\n"}, {"x\r\ny", 2, "x\ny\n"}, {"\n\n", 2, "\n\n"}, {"a\rb", 2, "a\nb\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(r.text)));
        TStringList t;
        t.SetText(r.text);
        EXPECT_EQ(t.Count(), r.count);
        EXPECT_EQ(t.Text(), r.back);
    }
}

// An empty item is written as a quoted "" so that it survives a second reading: "a," holds two
// items and comes back as a,"". Items with blanks are quoted, and a quote inside an item is
// doubled.
TEST(StringList, CommaText) {
    struct Row {
        const char* in;
        std::vector<std::string> items;
        const char* out;
    } rows[] = {
        {"a,b,c", {"a", "b", "c"}, "a,b,c"},
        {"a b", {"a", "b"}, "a,b"},  // unquoted blanks separate too
        {"\"USER NAME=X\",B", {"USER NAME=X", "B"}, "\"USER NAME=X\",B"},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}, "\"say \"\"hi\"\"\",x"},
        {"a,,b", {"a", "", "b"}, "a,\"\",b"},
        {"a,", {"a", ""}, "a,\"\""},
        {"", {}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        TStringList l;
        l.SetCommaText(r.in);
        EXPECT_EQ(l.Lines(), r.items);
        EXPECT_EQ(l.CommaText(), r.out);
    }
}
