/*
 * Amounts are spelled out in Portuguese words and compared with tables of expected texts. The
 * first two tests use the default currency words, with singular and plural chosen by the amount;
 * the last blanks those words to get plain numbers. It also covers the two ways to pass a value,
 * as an argument or through Valor.
 */
#include <gtest/gtest.h>

#include "platform/print/Extenso.h"

namespace print {
namespace {

struct AmountCase {
    double amount;
    const char* words;
};

TEST(TExtenso, AmountsInReais) {
    // The joining "e" depends on the last group: 1100 gives "mil e cem" because 100 is a round
    // hundred, while 1250 gives "mil duzentos e cinquenta" without it after "mil".
    const AmountCase cases[] = {
        {0.01, "um centavo"},
        {0.02, "dois centavos"},
        {0.50, "cinquenta centavos"},
        {1.00, "um real"},
        {1.01, "um real e um centavo"},
        {2.00, "dois reais"},
        {15.75, "quinze reais e setenta e cinco centavos"},
        {21.00, "vinte e um reais"},
        {100.00, "cem reais"},
        {101.01, "cento e um reais e um centavo"},
        {110.00, "cento e dez reais"},
        {999.99, "novecentos e noventa e nove reais e noventa e nove centavos"},
        {1000.00, "mil reais"},
        {1001.00, "mil e um reais"},
        {1100.00, "mil e cem reais"},
        {1250.30, "mil duzentos e cinquenta reais e trinta centavos"},
        {2026.00, "dois mil e vinte e seis reais"},
        {100000.00, "cem mil reais"},
        {123456.78, "cento e vinte e três mil quatrocentos e cinquenta e seis reais e setenta e oito centavos"},
        {1000000.00, "um milhão de reais"},
    };
    TExtenso extenso;
    for (const AmountCase& c : cases) EXPECT_EQ(extenso.Texto(c.amount), c.words) << "amount " << c.amount;
}

TEST(TExtenso, LargeAmountsAndEdges) {
    // Round millions take "de" before the currency, but 1000001 does not. 0.125 is exact in
    // binary, so it is a true tie at 12.5 cents and goes up to 13.
    const AmountCase cases[] = {
        {0.00, "zero reais"},
        {1000001.00, "um milhão e um reais"},
        {2500000.00, "dois milhões e quinhentos mil reais"},
        {1200300.00, "um milhão duzentos mil e trezentos reais"},
        {3000000000.00, "três bilhões de reais"},
        {1000000.01, "um milhão de reais e um centavo"},
        {0.125, "treze centavos"},  // rounded to cents, half away from zero
        {-5.00, "menos cinco reais"},
    };
    TExtenso extenso;
    for (const AmountCase& c : cases) EXPECT_EQ(extenso.Texto(c.amount), c.words) << "amount " << c.amount;
}

TEST(TExtenso, BlankCurrencyWordsSpellPlainNumbers) {
    TExtenso plain;
    plain.MoedaSingular = plain.MoedaPlural = plain.CentavoSingular = plain.CentavoPlural = "";
    const AmountCase cases[] = {
        {1, "um"},
        {17, "dezessete"},
        {2026, "dois mil e vinte e seis"},
        {1000000, "um milhão"},
    };
    for (const AmountCase& c : cases) EXPECT_EQ(plain.Texto(c.amount), c.words) << "number " << c.amount;
    // Texto without an argument spells the stored Valor.
    plain.Valor = 31;
    EXPECT_EQ(plain.Texto(), "trinta e um");
}

}  // namespace
}  // namespace print
