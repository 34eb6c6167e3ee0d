/*
 * Checks the helpers that turn texts, amounts and dates into fixed-width bank fields, mostly
 * through tables of input and expected text. Filling and cutting are separate jobs: the fill
 * functions only lengthen, so a value that may be too long has to pass through a cut first. Widths
 * are counted in characters, which matters for accented UTF-8 text, while bank texts are reduced
 * to plain ASCII. Amounts become whole cents, and a negative one raises an exception instead of
 * giving a field.
 */
#include "paymentfiles/CamposRemessa.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

// One input with both fills expected from it: zeros go on the left, blanks on the right.
struct CasoPreenche {
    const char* texto;
    int tamanho;
    const char* zeros;
    const char* brancos;
};

// A width smaller than the text, zero or negative returns the text unchanged. Counting bytes would
// go wrong with accents: "ação" is 4 characters but 6 bytes, so at width 6 it would get no fill
// instead of two.
TEST(CamposRemessa, PreencheNeverCuts) {
    const CasoPreenche casos[] = {
        {"123", 2, "123", "123"},
        {"ABC", 2, "ABC", "ABC"},
        {"", 5, "00000", "     "},
        {"", 3, "000", "   "},
        {"7", 3, "007", "7  "},
        {"45", 0, "45", "45"},
        {"45", -1, "45", "45"},
        // Widths count characters, not bytes.
        {"ação", 6, "00ação", "ação  "},
        // A long plain text with one accented letter at its end is still counted by characters.
        {"PAGAMENTO FORNECEDOR Ç", 25, "000PAGAMENTO FORNECEDOR Ç", "PAGAMENTO FORNECEDOR Ç   "},
        {"PAGAMENTO FORNECEDOR LTDA", 27, "00PAGAMENTO FORNECEDOR LTDA", "PAGAMENTO FORNECEDOR LTDA  "},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(PreencheZeros(c.texto, c.tamanho), c.zeros) << "'" << c.texto << "' to " << c.tamanho;
        EXPECT_EQ(PreencheBrancos(c.texto, c.tamanho), c.brancos) << "'" << c.texto << "' to " << c.tamanho;
    }
}

// Accented letters are dropped whole, not turned into their plain form, and case is kept: "ÁBC-9z"
// becomes "BC9z".
TEST(CamposRemessa, Filters) {
    const struct {
        const char* texto;
        const char* alfanumericos;
    } casos[] = {
        {"Ag. 1-2 ç", "Ag12"},
        {"1.2/3-4", "1234"},
        {"", ""},
        {"ÁBC-9z", "BC9z"},
    };
    for (const auto& c : casos) EXPECT_EQ(SomenteAlfanumericos(c.texto), c.alfanumericos) << c.texto;
}

// Only a to z are raised, so "ação" gives "AçãO"; accents have to be removed beforehand where full
// capitals are wanted.
TEST(CamposRemessa, UpperCaseOfPlainLettersOnly) {
    const struct {
        const char* texto;
        const char* maiusculas;
    } casos[] = {
        {"ação", "AçãO"},
        {"João da Silva", "JOãO DA SILVA"},
        {"abc xyz 123", "ABC XYZ 123"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(remessa::MaiusculasAZ(c.texto), c.maiusculas) << c.texto;
}

// A character with no plain form becomes exactly one blank, however many bytes it has, so later
// characters keep their place: the euro sign takes three bytes and leaves one blank. Quotes and
// apostrophes turn into blanks too.
TEST(CamposRemessa, BankTextsAreAsciiCapitalsWithoutAccents) {
    const struct {
        const char* texto;
        int corte;
        const char* campo;
    } casos[] = {
        {"Frigorífico Vale do Sertão Ltda", 30, "FRIGORIFICO VALE DO SERTAO LTD"},
        {"FRIGORÍFICO ARAGUAÍNA", 30, "FRIGORIFICO ARAGUAINA"},
        {"João", 4, "JOAO"},
        {"Müller & Ðorđe", 20, "MULLER & DOR E"},
        {"“Aspas” d'Ávila", 20, " ASPAS  D AVILA"},
        {"R$ 5 € 100% ½", 20, "R$ 5   100%  "},
        {"Ação", 2, "AC"},
        {"O'Brien \"Ltda\"", 20, "O BRIEN  LTDA "},
        {"rua das flores, 12", 18, "RUA DAS FLORES, 12"},
        {"", 5, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::string campo = remessa::SemAcentoCortaMaiuscula(c.texto, c.corte);
        EXPECT_EQ(campo, c.campo);
        // Read as unsigned because plain char may be signed, and then bytes from 0x80 up would be
        // negative and pass the comparison.
        for (unsigned char b : campo) EXPECT_LT(b, 0x80);
    }
}

TEST(CamposRemessa, CutAndCharacter) {
    EXPECT_EQ(remessa::Corta("RAZAO SOCIAL LONGA", 5), "RAZAO");
    EXPECT_EQ(remessa::Corta("AB", 5), "AB");
    EXPECT_EQ(remessa::Corta("ABCDE", 5), "ABCDE");
    EXPECT_EQ(remessa::Corta("ABCDE", 0), "");
    EXPECT_EQ(remessa::Corta("çã", 2), "çã");
    EXPECT_EQ(remessa::Corta("ção", 2), "çã");
    // Positions count from 1, and one past the end gives an empty text rather than an error.
    EXPECT_EQ(remessa::Caractere("7X", 2), "X");
    EXPECT_EQ(remessa::Caractere("7", 2), "");
}

// Halves round up: 0.125 gives 13. Values that binary stores slightly low must do so as well, so
// 1.005 gives 101, and 0.29 must not be truncated to 28. An amount wider than its field comes out
// whole, 14 digits for width 5.
TEST(CamposRemessa, AmountsInCents) {
    const struct {
        double valor;
        int tamanho;
        const char* campo;
    } casos[] = {
        {0, 15, "000000000000000"},
        {0.125, 15, "000000000000013"},
        {1234.5, 15, "000000000123450"},
        {0.29, 15, "000000000000029"},
        {1.005, 10, "0000000101"},
        {2.675, 10, "0000000268"},
        {19.99, 18, "000000000000001999"},
        {123456789012.34, 5, "12345678901234"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(remessa::Centavos(c.valor, c.tamanho), c.campo) << c.valor << " to " << c.tamanho;
}

TEST(CamposRemessa, NegativeAmountsNeverBecomeAField) {
    EXPECT_THROW(remessa::Centavos(-12.34, 8), rtl::Exception);
    EXPECT_THROW(remessa::Inteiro(-1, 6), rtl::Exception);
    // The sign is judged after rounding, so a trace below zero is still a valid field of zeros.
    EXPECT_EQ(remessa::Centavos(-0.001, 8), "00000000");  // rounds to zero cents
    EXPECT_EQ(remessa::Inteiro(8, 6), "000008");
}

TEST(CamposRemessa, DatesAndTimes) {
    const rtl::TDateTime d = rtl::EncodeDate(2025, 3, 5) + rtl::EncodeTime(7, 8, 9);
    EXPECT_EQ(remessa::DataDDMMAAAA(d), "05032025");
    EXPECT_EQ(remessa::DataAAAAMMDD(d), "20250305");
    EXPECT_EQ(remessa::HoraHHNNSS(d), "070809");
}

// The date fields are the mask's text of the same day, wherever the day
// lies and whatever the time of day (a hair before midnight rounds over).
TEST(CamposRemessa, DateFieldsAreTheMasksText) {
    // Chosen around day zero, 30 December 1899, where day numbers turn negative and whole part and
    // fraction are easily misread, and at both ends of the calendar. The last moment of 2025 makes
    // day, month and year change together.
    const rtl::TDateTime casos[] = {
        rtl::EncodeDate(2025, 3, 5),
        rtl::EncodeDate(2024, 2, 29) + 0.5,
        rtl::EncodeDate(1899, 12, 30),
        rtl::EncodeDate(1899, 12, 29) + 0.75,
        rtl::EncodeDate(1850, 7, 1) + 0.25,
        rtl::EncodeDate(1, 1, 1),
        rtl::EncodeDate(9999, 12, 31),
        rtl::EncodeDate(2025, 12, 31) + 0.9999999999,
        rtl::EncodeDate(1899, 12, 30) - 0.9999999999,
        0,
    };
    for (const rtl::TDateTime d : casos) {
        SCOPED_TRACE(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d));
        EXPECT_EQ(remessa::DataDDMMAAAA(d), rtl::FormatDateTime("ddmmyyyy", d));
        EXPECT_EQ(remessa::DataAAAAMMDD(d), rtl::FormatDateTime("yyyymmdd", d));
    }
}

}  // namespace
