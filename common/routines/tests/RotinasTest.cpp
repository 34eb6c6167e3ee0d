/*
 * Runs the text, date and check-digit routines over tables of input and expected result. The tests
 * share no state, so their order does not matter. SomaModulo10 and SomaModulo11 give weighted sums
 * that explain the digits expected elsewhere, for example 26 for 1234567 and from it the digit 4.
 * Bad input shows up in two ways: lenient routines skip or pad it, strict ones raise
 * EConvertError.
 */
#include "common/routines/Rotinas.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct AlignCase {
    const char* name;
    std::function<std::string(std::string_view, int)> routine;
    const char* texto;
    int largura;
    const char* expected;
};

// Padding is worked out from the untrimmed length but added to the trimmed text: " 12" in 5 has 3
// characters, so two zeros go before "12" and the result is 4 long. Centraliza pads on the left
// only, by half the free width rounded down: (8 - 3) / 2 = 2. AlinhaDireitaTrunca trims before it
// cuts.
TEST(RotinasTest, AlignmentFamily) {
    const AlignCase cases[] = {
        // n counts the blanks that trimming removes: 2 blanks + "ab", 4 characters.
        {"direita leading blanks", AlinhaDireita, "  ab", 6, "  ab"},
        {"direita", AlinhaDireita, "ab", 5, "   ab"},
        {"direita never cuts", AlinhaDireita, "abcdef", 3, "abcdef"},
        {"direita accents count characters", AlinhaDireita, "ação", 6, "  ação"},
        {"esquerda", AlinhaEsquerda, "ab", 4, "ab  "},
        {"esquerda trailing blanks", AlinhaEsquerda, "ab  ", 6, "ab  "},
        {"centraliza 3 in 8", Centraliza, "abc", 8, "  abc"},
        {"centraliza 3 in 9", Centraliza, "abc", 9, "   abc"},
        {"centraliza too long", Centraliza, "abcdef", 3, "abcdef"},
        {"zeros", ZerosEsquerda, "12", 5, "00012"},
        {"zeros trims", ZerosEsquerda, " 12", 5, "0012"},
        {"esquerda trunca cuts", AlinhaEsquerdaTrunca, "abcdefghij", 4, "abcd"},
        {"esquerda trunca pads", AlinhaEsquerdaTrunca, "ab", 4, "ab  "},
        {"direita trunca cuts", AlinhaDireitaTrunca, "  abcdefghij", 4, "abcd"},
        {"direita trunca pads", AlinhaDireitaTrunca, "ab", 4, "  ab"},
    };
    for (const AlignCase& c : cases)
        EXPECT_EQ(c.routine(c.texto, c.largura), c.expected) << c.name;
}

TEST(RotinasTest, TextRoutines) {
    struct Case { const char* name; std::string got; const char* expected; };
    // The calls run while the table is built, so an exception in one of them ends the test before
    // anything is compared. ApagaTrecho counts characters from 1: in "abcdef", 2 and 3 take out
    // "bcd".
    const Case cases[] = {
        {"TiraBrancos", TiraBrancos("  a b  "), "a b"},
        {"TiraBrancos keeps tabs", TiraBrancos("\ta "), "\ta"},
        {"TiraBrancosDireita", TiraBrancosDireita(" a "), " a"},
        {"TiraBrancosEsquerda", TiraBrancosEsquerda(" a "), "a "},
        {"TiraBrancos only blanks", TiraBrancos("   "), ""},
        {"SomenteNumeros", SomenteNumeros("12.345-6/a"), "123456"},
        {"ReplicaCaracter", ReplicaCaracter(U'ç', 3), "ççç"},
        {"ReplicaCaracter negative", ReplicaCaracter(U'x', -1), ""},
        {"ReplicaTexto", ReplicaTexto("ab", 2), "abab"},
        {"Espacos", Espacos(3), "   "},
        {"TrocaCaracter", TrocaCaracter("a-b-ç", U'-', U'.'), "a.b.ç"},
        {"ApagaTrecho", ApagaTrecho("abcdef", 2, 3), "aef"},
        {"ApagaTrecho characters", ApagaTrecho("ação", 2, 1), "aão"},
        {"ApagaTrecho past end", ApagaTrecho("abc", 5, 1), "abc"},
        {"ApagaTrecho runs off end", ApagaTrecho("abc", 2, 9), "a"},
        {"RemoveAcentos", RemoveAcentos("Ação São Paulo"), "Acao Sao Paulo"},
        {"RemoveAcentos quotes", RemoveAcentos("d'água \"x\""), "d agua  x "},
        {"RemoveAcentos plain quotes", RemoveAcentos("O'Brien \"Ltda\" 12"), "O Brien  Ltda  12"},
        {"RemoveAcentos mixed runs", RemoveAcentos("Sé d'Ávila Ç"), "Se d Avila C"},
        {"RemoveAcentos cut sequence before ASCII", RemoveAcentos("a\xC3" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"RemoveAcentos stray continuation byte", RemoveAcentos("x\xA9y"), "x\xEF\xBF\xBDy"},
        {"RemoveAcentos signs", RemoveAcentos("ñÑŸœŠžƒ²º"), "nNYSSzf2o"},
        {"RemoveAcentos unchanged", RemoveAcentos("Üü×"), "Üü×"},
        {"RemoveAcentos empty", RemoveAcentos(""), ""},
        {"FormataCNPJ of a CPF", FormataCNPJ("123.456.789-09"), "000012345678909"},
        {"FormataCNPJ no digit", FormataCNPJ("abc"), "000000000000000"},
        {"FormataCNPJ leading zeros", FormataCNPJ("0001"), "000000000000001"},
        {"FormataCEP", FormataCEP("89.010-000"), "89010000"},
        {"FormataCEP short", FormataCEP("1"), "00000001"},
        {"NomeMes 1", NomeMes(1), "Janeiro"},
        {"NomeMes 3", NomeMes(3), "Março"},
        {"NomeMes 12", NomeMes(12), "Dezembro"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_THROW(NomeMes(0), rtl::EConvertError);
    EXPECT_THROW(NomeMes(13), rtl::EConvertError);
}

TEST(RotinasTest, DecodificaDataHora) {
    // A leap day with milliseconds: date and time are added into one value, and each part must
    // come back from it exactly.
    const rtl::TDateTime value = rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(13, 45, 30, 250);
    const TDataHoraDecodificada expected{2024, 2, 29, 13, 45, 30, 250};
    EXPECT_EQ(DecodificaDataHora(value), expected);
}

// Weights start at 2 on the last digit. For 1234567, modulo 11 sums 7x2 + 6x3 + 5x4 + 4x5 + 3x6 +
// 2x7 + 1x8 = 112, rest 2, and 11 - 2 = 9; modulo 10 sums 26, and 30 - 26 = 4. Modulus 12 is
// expected to give 0, not an exception.
TEST(RotinasTest, DigitoModulo) {
    struct Case { const char* texto; int modulo; int expected; };
    const Case cases[] = {
        {"1234567", 10, 4},
        {"123.456-7", 10, 4},  // punctuation is skipped
        {"1234567", 11, 9},
        {"1.234.567", 11, 9},
        {"", 10, 0},
        {"", 11, 0},
        {"0", 11, 0},
        {"1234567", 12, 0},
        {"6", 11, 0},      // rest 1 gives 0
        {"2.3", 11, 0},    // 3 x 2 + 2 x 3 = 12, rest 1
        {"5", 11, 1},      // rest 10
        {"5", 10, 9},      // 5 x 2 = 10 counts 1, rest 1
        {"28", 11, 0},     // rest 0
        {"00190000090123456700400000001172110000000012345", 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitoModulo(c.texto, c.modulo), c.expected) << c.texto << " mod " << c.modulo;
}

// 1234567 gives 4 here but 9 with DigitoModulo 11: the weights stop at 7 and start again at 2, so
// the first digit counts 1x2, the sum is 106, rest 7, and 11 - 7 = 4. Outer blanks are dropped,
// while eight digits or a letter raise.
TEST(RotinasTest, DigitoAgenciaConta) {
    struct Case { const char* numero; const char* expected; };
    const Case cases[] = {
        {"0057", "4"},    {"1234567", "4"}, {"12345", "5"}, {"1", "9"},
        {"0", "0"},       {"6", "0"},       {"8", "6"},     {" 12345 ", "5"},
    };
    for (const Case& c : cases) EXPECT_EQ(DigitoAgenciaConta(c.numero), c.expected) << c.numero;
    EXPECT_THROW(DigitoAgenciaConta("12345678"), rtl::EConvertError);
    EXPECT_THROW(DigitoAgenciaConta("12a"), rtl::EConvertError);
}

TEST(RotinasTest, BarCodeDigits) {
    const std::string codigo = "00191100000000123450000001234567000000000117";
    EXPECT_TRUE(ValidaCodigoBarras(codigo));
    // Position 5 holds the digit itself and stays out of the sum. The other 43 digits, weighted 2
    // to 9 from the right, give 353, rest 1; 11 - 1 = 10 becomes 1, unlike DigitoModulo, where
    // rest 1 gives 0.
    EXPECT_EQ(DigitoCodigoBarras(codigo), 1);
    // One changed digit outside position 5 breaks it.
    EXPECT_FALSE(ValidaCodigoBarras("00191100000000123450000001234567000000000118"));
    // A 43-digit text is padded with "0" on the right and its position 5 skipped.
    EXPECT_EQ(DigitoCodigoBarras("0019100000000123450000001234567000000000117"), 9);
    // Non-digits count 0 in DigitoCodigoBarras and are refused by the check.
    EXPECT_EQ(DigitoCodigoBarras(" 0019x100000000123450000001234567000000000117 "), 1);
    // The x stands where the check digit belongs, so the check has no digit to compare with,
    // though the sum itself skips that position.
    EXPECT_THROW(ValidaCodigoBarras("0019x100000000123450000001234567000000000117"), rtl::EConvertError);
}

// The first three fields each end in their own modulo 10 digit. Field 1 is 001900000 and 9: 9x1 +
// 1x2 = 11, and 20 - 11 = 9, so the 8 in the second row is refused.
TEST(RotinasTest, ValidaLinhaDigitavel) {
    struct Case { const char* linha; bool expected; };
    const Case cases[] = {
        {"00190000090123456700400000001172110000000012345", true},
        {"00190000080123456700400000001172110000000012345", false},  // field 1 changed
        {"00190000090123456700500000001172110000000012345", false},  // field 2 digit
        {"00190000090123456700400000001173110000000012345", false},  // field 3 digit
        {"00190000090123456700400000001172910000000012345", true},   // general digit not checked
    };
    for (const Case& c : cases) EXPECT_EQ(ValidaLinhaDigitavel(c.linha), c.expected) << c.linha;
    EXPECT_THROW(ValidaLinhaDigitavel("0019000009012345670040000000117211000000001234x"), rtl::EConvertError);
}

TEST(RotinasTest, CheckDigitPrimitives) {
    // The two modulo 11 columns differ in the highest weight before the count returns to 2. In
    // 100000000 the 1 is the ninth digit from the right: after the eight weights 2 to 9 it gets 2
    // again, and after the six weights 2 to 7 it is third in the next round and gets 4.
    struct Case { const char* digitos; int soma10; int soma11base9; int soma11base7; };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"9", 9, 18, 18},                 // 9x2 = 18 counts 1 + 8
        {"19", 10, 21, 21},               // mod 10: 9x2 = 18 -> 9, 1x1; mod 11: 18 + 3
        {"1234567", 26, 112, 2 + 14 + 18 + 20 + 20 + 18 + 14},
        {"100000000", 2, 2, 4},           // weight wraps after base
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SomaModulo10(c.digitos), c.soma10) << c.digitos;
        EXPECT_EQ(SomaModulo11(c.digitos, 9), c.soma11base9) << c.digitos;
        EXPECT_EQ(SomaModulo11(c.digitos, 7), c.soma11base7) << c.digitos;
    }
    // The sums refuse a letter or a blank, unlike DigitoModulo, which skips punctuation.
    EXPECT_THROW(SomaModulo10("12a"), rtl::EConvertError);
    EXPECT_THROW(SomaModulo11("1 2", 9), rtl::EConvertError);
}

}  // namespace
