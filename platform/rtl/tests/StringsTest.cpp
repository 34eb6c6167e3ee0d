/*
 * Checks the text helpers on UTF-8 strings, where positions and lengths count characters, not
 * bytes, and the first character is number 1. Accented letters run through nearly all the tables
 * because a version working byte by byte would pass on plain ASCII. Stray bytes that are not UTF-8
 * must pass through length, case and comparison without being lost. The last tests cover
 * conversion to and from code page 1252 and UTF-32.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Strings.h"

using namespace rtl;

// "AÇÃO" takes six bytes and counts 4. The byte \xff belongs to no character and counts as one.
TEST(Strings, LengthCountsCharacters) {
    struct Row {
        const char* text;
        int length;
    } rows[] = {{"", 0}, {"AÇÃO", 4}, {"ação", 4}, {"€100", 4}, {"日本", 2}, {"😀x", 2}, {"a\xff" "b", 3}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Length(r.text), r.length);
    }
}

// A count that runs past the end is cut to what is there, and a count of zero or less touches
// nothing. For Copy, index 0 acts as 1 with the count kept, so 0,2 gives "AÇ".
TEST(Strings, CopyDeleteInsertArePositionalInCharacters) {
    struct Row {
        const char* text;
        int index, count;
        const char* copy;
        const char* deleted;
    } rows[] = {
        {"AÇÃO", 1, 4, "AÇÃO", ""},
        {"AÇÃO", 2, 2, "ÇÃ", "AO"},
        {"AÇÃO", 3, 99, "ÃO", "AÇ"},
        {"AÇÃO", 0, 2, "AÇ", "AÇÃO"},  // Delete ignores an index before the text
        {"AÇÃO", 5, 1, "", "AÇÃO"},
        {"AÇÃO", 2, 0, "", "AÇÃO"},
        {"AÇÃO", 2, -1, "", "AÇÃO"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.text << " " << r.index << "," << r.count);
        EXPECT_EQ(Copy(r.text, r.index, r.count), r.copy);
        EXPECT_EQ(Delete(r.text, r.index, r.count), r.deleted);
    }
    // The text goes in before the character at the index; an index out of range is pulled to the
    // nearest end.
    EXPECT_EQ(Insert("ÇÃ", "AO", 2), "AÇÃO");
    EXPECT_EQ(Insert("!", "AÇÃO", 99), "AÇÃO!");
    EXPECT_EQ(Insert("¡", "AÇÃO", 0), "¡AÇÃO");
    EXPECT_EQ(LeftStr("AÇÃO", 2), "AÇ");
    EXPECT_EQ(RightStr("AÇÃO", 2), "ÃO");
    EXPECT_EQ(RightStr("AÇÃO", 9), "AÇÃO");
}

// The result counts from the start of the text even when the search starts later: "a" in "banana"
// from 3 gives 4. Zero means not found, and also answers an empty sub or an offset outside the
// text.
TEST(Strings, Pos) {
    struct Row {
        const char* sub;
        const char* text;
        int offset, expected;
    } rows[] = {
        {"O", "AÇÃO", 1, 4}, {"ÇÃ", "AÇÃO", 1, 2}, {"x", "AÇÃO", 1, 0}, {"", "AÇÃO", 1, 0},
        {"a", "banana", 3, 4}, {"a", "banana", 7, 0}, {"a", "banana", 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.sub << " in " << r.text << " from " << r.offset);
        EXPECT_EQ(Pos(r.sub, r.text, r.offset), r.expected);
    }
}

// Adding 32 to every code in the accented range would turn × into ÷ and ß into ÿ, so both must
// stay as they are. The capital of ÿ lies outside that range, at U+0178.
TEST(Strings, CaseOfAccentedLetters) {
    struct Row {
        const char* text;
        const char* upper;
        const char* lower;
    } rows[] = {
        {"ação", "AÇÃO", "ação"},
        {"Éêíõúü ñ", "ÉÊÍÕÚÜ Ñ", "éêíõúü ñ"},
        {"ÿ ß ×", "Ÿ ß ×", "ÿ ß ×"},
        {"Łódź", "ŁÓDŹ", "łódź"},
        {"a\xff", "A\xff", "a\xff"},  // a stray byte stays as it was
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(UpperCase(r.text), r.upper);
        EXPECT_EQ(LowerCase(r.text), r.lower);
    }
    // Case is ignored but accents are not: "Ação" equals "AÇÃO" while "Acao" does not. The pair @
    // and ` differs by the same 32 as a letter's two cases, which catches a comparison that only
    // masks that bit.
    struct Caso {
        const char* a;
        const char* b;
        bool mesmo;
    } casos[] = {
        {"Q_TituloPagar", "q_titulopagar", true},
        {"DBEdit1", "DBEdit10", false},
        {"DBEdit10", "DBEdit1", false},
        {"", "", true},
        {"a", "", false},
        {"B_Grava", "B_Grave", false},
        {"Ação", "AÇÃO", true},
        {"ação", "AÇÃo", true},
        {"Acao", "AÇÃO", false},
        {"B_Grava", "B_Gravã", false},
        {"abcé", "ABCÉ", true},
        {"abc", "abcé", false},
        {"x\xff", "X\xff", true},  // a stray byte compares as it is
        {"x\xff", "X\xfe", false},
        {"_1[]", "_1[]", true},
        {"@", "`", false},  // neighbours of the letters are not letters
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(SameText(c.a, c.b), c.mesmo);
        // The swapped call shows that the answer does not depend on which text is shorter or has
        // the accents.
        EXPECT_EQ(SameText(c.b, c.a), c.mesmo);
    }
}

TEST(Strings, TrimAndReplace) {
    EXPECT_EQ(Trim(" \t ação \r\n"), "ação");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
    EXPECT_EQ(Trim("   "), "");
    // With all false only the first match changes. An empty from matches nothing, so the text
    // comes back as it was.
    struct Row {
        const char* text;
        const char* from;
        const char* to;
        bool all, ignoreCase;
        const char* expected;
    } rows[] = {
        {"a-b-c", "-", "+", true, false, "a+b+c"},
        {"a-b-c", "-", "+", false, false, "a+b-c"},
        {"Ação AÇÃO", "ação", "x", true, true, "x x"},
        {"Ação AÇÃO", "ação", "x", true, false, "Ação AÇÃO"},
        {"aaa", "", "x", true, false, "aaa"},
        {"/* Clausula WHERE */", "/* CLAUSULA WHERE */", "WHERE 1=1", true, true, "WHERE 1=1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StringReplace(r.text, r.from, r.to, r.all, r.ignoreCase), r.expected);
    }
    EXPECT_EQ(QuotedStr("O'Neil"), "'O''Neil'");
    EXPECT_EQ(StringOfChar('0', 3), "000");
    // The U prefix passes Ç as one whole character, which a plain char could not hold in UTF-8.
    EXPECT_EQ(StringOfChar(U'Ç', 2), "ÇÇ");
    EXPECT_EQ(StringOfChar('x', -1), "");
}

// The euro sign, the dash and the curly quotes sit between 0x80 and 0x9F, where code page 1252
// differs from Latin-1, so copying the low byte of the code point would fail here.
TEST(Strings, Cp1252RoundTrip) {
    struct Row {
        const char* utf8;
        const char* cp1252;
    } rows[] = {
        {"ÇÃÉ", "\xC7\xC3\xC9"},
        {"ação", "a\xE7\xE3o"},
        {"€ – “x”", "\x80 \x96 \x93x\x94"},
        {"plain", "plain"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.utf8);
        EXPECT_EQ(ToCp1252(r.utf8), r.cp1252);
        EXPECT_EQ(FromCp1252(r.cp1252), r.utf8);
    }
    // A character with no place in the code page becomes one question mark, not one for each of
    // its UTF-8 bytes.
    EXPECT_EQ(ToCp1252("日本"), "??");
    // Bytes the code page leaves undefined still come back as they went.
    EXPECT_EQ(ToCp1252(FromCp1252("\x81\x8D")), "\x81\x8D");
}

TEST(Strings, Utf32) {
    EXPECT_EQ(ToUtf32("AÇ😀"), std::u32string(U"AÇ😀"));
    EXPECT_EQ(FromUtf32(U"AÇ😀"), "AÇ😀");
    EXPECT_EQ(ToUtf32("\xC3"), std::u32string(U"\uFFFD"));        // truncated sequence
    EXPECT_EQ(ToUtf32("\xC0\x80"), std::u32string(U"\uFFFD\uFFFD"));  // overlong form
    // well formed: what ToUtf32 reads without a replacement of its own
    struct Caso {
        const char* texto;
        bool valido;
    } casos[] = {{"", true},           {"abc", true},       {"AÇ😀", true},      {"\xEF\xBF\xBD", true},
                 {"a\x80", false},     {"\xC3", false},     {"\xC0\xAF", false}, {"\xED\xA0\x80", false},
                 {"\xF4\x90\x80\x80", false}};
    // The bytes EF BF BD are U+FFFD properly encoded, so finding that character in the output does
    // not prove the input bad. ED A0 80 would be a surrogate, and F4 90 80 80 would lie above
    // U+10FFFF; both are refused.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ValidUtf8(c.texto), c.valido);
    }
}
