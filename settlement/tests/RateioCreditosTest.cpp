// Sharing a title's additions and discounts among the credits that pay it.
#include <gtest/gtest.h>

#include "settlement/RateioCreditos.h"

namespace {

using rateio_creditos::Reparte;
using rateio_creditos::TEncargos;

// The amounts are whole numbers, so the sums can be compared exactly, without rounding tolerance.
struct Linha {
    int64_t bruto, acrescimo1, acrescimo2, desconto1, desconto2;
};

// Totals are split equally, not by size: an addition of 600 over nets 5000 and 10000 gives 300
// each, and the grosses are 4700 and 9700. An uneven division leaves the rest to the last credit,
// as 1000 over three gives 333, 333 and 334. A credit takes additions only up to its net: for 1000
// and 20000 with 3000 and 1000 to add, the first would get 1500 and 500, is cut to 750 and 250,
// and the second takes 2250 and 750.
TEST(RateioCreditos, SharesKeepNetsAndGrossAtZeroOrMore) {
    struct Caso {
        const char* nome;
        std::vector<int64_t> liquidos;
        TEncargos totais;
        std::vector<Linha> linhas;
    } casos[] = {
        {"two credits, addition 1", {5000, 10000}, {600, 0, 0, 0}, {{4700, 300, 0, 0, 0}, {9700, 300, 0, 0, 0}}},
        {"three credits, discount 1",
         {5000, 5000, 5000},
         {0, 0, 1000, 0},
         {{5333, 0, 0, 333, 0}, {5333, 0, 0, 333, 0}, {5334, 0, 0, 334, 0}}},
        {"one credit takes the totals", {10300}, {200, 100, 0, 0}, {{10000, 200, 100, 0, 0}}},
        {"a small credit takes additions up to its value",
         {1000, 20000},
         {10000, 0, 0, 0},
         {{0, 1000, 0, 0, 0}, {11000, 9000, 0, 0, 0}}},
        {"two additions capped in proportion",
         {1000, 20000},
         {3000, 1000, 0, 0},
         {{0, 750, 250, 0, 0}, {17000, 2250, 750, 0, 0}}},
        {"the last credit too small: the first takes the rest",
         {20000, 1000},
         {10000, 0, 0, 0},
         {{11000, 9000, 0, 0, 0}, {0, 1000, 0, 0, 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto partes = Reparte(c.liquidos, c.totais);
        ASSERT_TRUE(partes.has_value());
        // Stops the case on a size mismatch, because the loop indexes the result by the expected
        // rows.
        ASSERT_EQ(partes->size(), c.linhas.size());
        TEncargos soma;
        for (size_t i = 0; i < c.linhas.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& p = (*partes)[i];
            EXPECT_EQ(p.liquido, c.liquidos[i]);
            EXPECT_EQ(p.bruto, c.linhas[i].bruto);
            EXPECT_EQ(p.encargos.acrescimo1, c.linhas[i].acrescimo1);
            EXPECT_EQ(p.encargos.acrescimo2, c.linhas[i].acrescimo2);
            EXPECT_EQ(p.encargos.desconto1, c.linhas[i].desconto1);
            EXPECT_EQ(p.encargos.desconto2, c.linhas[i].desconto2);
            // Gross plus additions minus discounts must give back the credit exactly, as in 5333 -
            // 333 = 5000.
            EXPECT_EQ(p.bruto + p.encargos.acrescimo1 + p.encargos.acrescimo2 - p.encargos.desconto1 -
                          p.encargos.desconto2,
                      p.liquido);
            soma.acrescimo1 += p.encargos.acrescimo1;
            soma.acrescimo2 += p.encargos.acrescimo2;
            soma.desconto1 += p.encargos.desconto1;
            soma.desconto2 += p.encargos.desconto2;
        }
        // Capping and rounding may move amounts between credits, but each total must be handed out
        // in full.
        EXPECT_EQ(soma.acrescimo1, c.totais.acrescimo1);
        EXPECT_EQ(soma.acrescimo2, c.totais.acrescimo2);
        EXPECT_EQ(soma.desconto1, c.totais.desconto1);
        EXPECT_EQ(soma.desconto2, c.totais.desconto2);
    }
    // a title whose own gross would be negative, and no credit at all
    EXPECT_FALSE(Reparte({1000}, {2000, 0, 0, 0}).has_value());
    EXPECT_FALSE(Reparte({}, {}).has_value());
}

}  // namespace
