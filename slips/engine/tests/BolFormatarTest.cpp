/*
 * Checks the text helpers behind the slips: fixed-width fields, stripping of leading zeros,
 * display masks, check digits and the four-digit due-date factor. The tests share no state and
 * compare tables of inputs with exact texts, so a new rule can be pinned by one more row. Refused
 * input is checked apart from the tables, since it raises an exception instead of returning a
 * text.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolFormatar.h"
#include "slips/engine/BolModulos.h"

namespace {

TEST(BolFormatarTest, Formatar) {
    // largura counts characters, not bytes: "ação" takes six bytes in UTF-8, yet at width 6 it
    // still gets two fill characters.
    struct Case { const char* texto; int largura; bool esquerda; char32_t fill; const char* expected; };
    const Case cases[] = {
        {"ação", 6, true, U'0', "ACAO00"},
        {"12345", 3, false, U'0', "345"},      // right-aligned keeps the end
        {"12345", 3, true, U'0', "123"},       // left-aligned keeps the start
        {"", 4, false, U'0', "0000"},
        {" ", 6, false, U'0', "000000"},
        {"x", 3, false, U'-', "  X"},          // a fill that is not alphanumeric is a blank
        {"a?b", 3, true, U' ', "A B"},
        {"  12 ", 5, false, U'0', "00012"},
        {"ç", 2, true, U'a', "CA"},            // the fill is upper-cased too
        {"Åß", 3, true, U' ', "   "},           // letters without a plain form become blanks
        {"Üéñõ", 4, true, U' ', "UENO"},
        {"a\tb", 3, true, U' ', "A B"},
        {"\x01" "ab\x02", 2, false, U'0', "AB"},  // outer control characters are trimmed
        {"abc", 5, true, U'Ç', "ABC  "},
        {"abc", 0, true, U'0', ""},
        {"R$ 1.234,56", 11, false, U'0', "R$ 1.234,56"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formatar(c.texto, c.largura, c.esquerda, c.fill), c.expected)
            << '"' << c.texto << "\" to " << c.largura;
}

TEST(BolFormatarTest, TirarZerosEsquerda) {
    struct Case { const char* texto; const char* expected; };
    // More than zeros can go: in 0a1 the letter is dropped with the zero, while 00-5 keeps its
    // minus sign. Zeros alone leave an empty text, not a single 0.
    const Case cases[] = {{"000123", "123"}, {"0000", ""}, {"00-5", "-5"}, {"", ""}, {"0a1", "1"}, {"120", "120"}};
    for (const Case& c : cases) EXPECT_EQ(TirarZerosEsquerda(c.texto), c.expected) << c.texto;
}

TEST(BolFormatarTest, FormatarMascara) {
    struct Case { const char* mascara; const char* texto; const char* expected; };
    // With 0 after the first semicolon the text holds the data alone; with 1, or without that
    // part, it already carries the mask's literals. Missing characters become blanks, on the left
    // if the mask starts with an exclamation mark.
    const Case cases[] = {
        {"99.999.999/9999-99;0;_", "12345678000199", "12.345.678/0001-99"},
        {"00000-000;0;_", "89010000", "89010-000"},
        {"(99) 9999-9999;0;_", "4733334444", "(47) 3333-4444"},
        {"99999-999;0;_", "123", "123  -   "},
        {"99/99/9999;1;_", "01/02/2024", "01/02/2024"},
        {"99/99/9999", "01/02/2024", "01/02/2024"},
        {">LL;0;_", "ab", "AB"},
        {"!99999;0;_", "12", "   12"},
        {"\\A999;0;_", "123", "A123"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatarMascara(c.mascara, c.texto), c.expected) << c.mascara;
}

TEST(BolFormatarTest, CheckDigits) {
    struct Case { const char* name; std::string got; const char* expected; };
    // Modulo11 weighs the digits from the right with 2, 3 and so on up to the base, then starts
    // again at 2. For 1234567 the sum is 112 and the rest 2; the flag true returns that rest,
    // false returns 11 - 2 = 9.
    const Case cases[] = {
        {"Modulo10 empty", Modulo10(""), "0"},
        {"Modulo10", Modulo10("261533"), "4"},
        {"Modulo10 sum multiple of 10", Modulo10("19"), "0"},
        {"Modulo11", Modulo11("1234567", 9, false), "9"},
        {"Modulo11 rest", Modulo11("1234567", 9, true), "2"},
        {"Modulo11 rest 10", Modulo11("5", 9, true), "10"},
        {"Modulo11 rest 0 gives 0", Modulo11("0", 9, false), "0"},
        {"Modulo11 rest 1 gives 0", Modulo11("6", 9, false), "0"},
        {"Modulo11 base 7", Modulo11("1900000000002", 7, true), "3"},
        {"Modulo11Padrao", Modulo11Padrao("1234567"), "9"},
        {"Alternativo rest 0", Modulo11Alternativo("0", 9, false), "1"},
        {"Alternativo rest 1", Modulo11Alternativo("6", 9, false), "0"},
        {"Alternativo", Modulo11Alternativo("1234567", 9, false), "9"},
        {"Ponderado", std::to_string(Modulo10Ponderado("123")), "9"},
        {"Sicoob", Modulo11Sicoob("3069", "0001234567", "1234567"), "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_THROW(Modulo10("12a"), rtl::EConvertError);
    EXPECT_THROW(Modulo11("1 2"), rtl::EConvertError);
}

TEST(BolFormatarTest, FatorVencimento) {
    struct Case { int ano, mes, dia; const char* expected; };
    // The factor counts days from 1997-10-07. After 9999 it goes back to 1000, not to 0001, so a
    // cycle lasts 9,000 days and two dates can share a factor.
    const Case cases[] = {
        {1997, 10, 8, "0001"},
        {2000, 7, 3, "1000"},
        {2024, 5, 10, "9712"},
        {2025, 2, 21, "9999"},
        {2025, 2, 22, "1000"},  // the banks start again at 1000
        {2025, 2, 23, "1001"},
        {2049, 10, 13, "9999"},
        {2049, 10, 14, "1000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcularFatorVencimento(rtl::EncodeDate(c.ano, c.mes, c.dia)), c.expected)
            << c.ano << '-' << c.mes << '-' << c.dia;
    // The fraction is the time of day, here 18:00, and must not move the factor.
    EXPECT_EQ(CalcularFatorVencimento(rtl::EncodeDate(2000, 7, 3) + 0.75), "1000");
    EXPECT_EQ(CalcularFatorVencimento(0), "0000");  // no due date
    // Caught by hand because EXPECT_THROW can't check the text.
    try {
        CalcularFatorVencimento(rtl::EncodeDate(1997, 10, 2));
        FAIL() << "a due date before the factor's base was accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "A data de vencimento 02/10/1997 é anterior a 08/10/1997, primeiro dia do fator de vencimento dos bancos");
    }
}

}  // namespace
