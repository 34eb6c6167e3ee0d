// Prices of the price-table routines for the line, region and payment
// condition of an order: the demo's table 760 (base table 700) with
// adjustments added case by case.
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"

namespace {

using db::Connection;
using rtl::Variant;

// Checks how percentage adjustments by line, region and payment condition change the prices of a
// product. For each case the adjustment tables are emptied and refilled, then the same line,
// region and condition go to two routines: Precos reads the minimum, base and released prices,
// ValorTabela the list price. Cases run one after the other on one connection, so the emptying
// step is what keeps them independent.
class TabelaPrecoTest : public ::testing::Test {
protected:
    void SetUp() override {
        c = testes::AbreBancoModeloEmMemoria(true);
        c->Execute("UPDATE KORVA_VEN.PRODUTO SET SEQUENCIAL_LINHA = 31 WHERE SEQUENCIAL_PRODUTO = 5101");
    }
    // PRECO_MINIMO, PRECO_BASE, PRECO_LIBERADO of the shoulder clod for a line, region and condition.
    std::vector<double> Precos(int linha, int regiao, int condicao) {
        auto st = c->Prepare(
            "SELECT PRECO_MINIMO, PRECO_BASE, PRECO_LIBERADO FROM TABLE(KORVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO("
            "7601, 5101, 1, 4, :1, SYSDATE, :2, :3, 7, 3, NULL, 100))");
        // The binding order follows the placeholders :1, :2, :3 in the SQL, which is condition,
        // line, region, not the order of this method's parameters.
        st->Bind(0, Variant(condicao));
        st->Bind(1, Variant(linha));
        st->Bind(2, Variant(regiao));
        // No row gives an empty vector, which the size check in the test catches before any
        // element is read.
        if (!st->Step()) return {};
        return {st->Column(0).AsFloat(), st->Column(1).AsFloat(), st->Column(2).AsFloat()};
    }
    double ValorTabela(int linha, int regiao, int condicao) {
        auto st = c->Prepare("SELECT KORVA_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA(7601, 5101, :1, :2, 4, :3) FROM DUAL");
        // The order differs from Precos: here it is line, condition, region. Swapping them would
        // still run, as all three are plain integers.
        st->Bind(0, Variant(linha));
        st->Bind(1, Variant(condicao));
        st->Bind(2, Variant(regiao));
        st->Step();
        return st->Column(0).AsFloat();
    }
    std::unique_ptr<Connection> c;
};

// Adjustments are percentages that multiply: with 10, 2.5 and 4 the minimum is 20.90 x 1.10 x
// 1.025 x 1.04 = 24.5073, rounded to four decimals, and the list price 23.50 becomes 27.5561 the
// same way.
TEST_F(TabelaPrecoTest, LineRegionAndConditionAdjustTheListPrices) {
    // table 760: minimum 20,90, released 20,00, list 23,50; base 700: minimum 21,50
    struct Caso {
        const char* nome;
        const char* ajustes;  // run before the calls
        int linha, regiao, condicao;
        // minimo and base are compared with the columns from Precos, tabela with the result of
        // ValorTabela.
        double minimo, base, tabela;
    } const casos[] = {
        {"no adjustment", nullptr, 0, 7601, 7601, 20.90, 21.50, 23.50},
        {"the product's own line when the call gives 0",
         "INSERT INTO KORVA_VEN.TABELA_PRECO_LINHA VALUES (7601, 31, 10)", 0, 7601, 7601, 22.99, 21.50, 25.85},
        {"a line given by the call wins over the product's",
         "INSERT INTO KORVA_VEN.TABELA_PRECO_LINHA VALUES (7601, 32, -10)", 32, 7601, 7601, 18.81, 21.50, 21.15},
        {"the region", "INSERT INTO KORVA_VEN.TABELA_PRECO_REGIAO VALUES (7601, 7601, 2.5)", 0, 7601, 7601, 21.4225,
         21.50, 24.0875},
        {"another region takes nothing", nullptr, 0, 7602, 7601, 20.90, 21.50, 23.50},
        {"the payment condition", "INSERT INTO KORVA_VEN.TABELA_PRECO_CONDICAO VALUES (7601, 7601, 4)", 0, 0, 7601,
         21.736, 21.50, 24.44},
        {"all three multiply",
         "BEGIN INSERT INTO KORVA_VEN.TABELA_PRECO_LINHA VALUES (7601, 31, 10); "
         "INSERT INTO KORVA_VEN.TABELA_PRECO_REGIAO VALUES (7601, 7601, 2.5); "
         "INSERT INTO KORVA_VEN.TABELA_PRECO_CONDICAO VALUES (7601, 7601, 4); END;",
         0, 7601, 7601, 24.5073, 21.50, 27.5561},
        {"the base price takes the base table's own",
         "INSERT INTO KORVA_VEN.TABELA_PRECO_CONDICAO VALUES (7600, 7601, -2)", 0, 7601, 7601, 20.90, 21.07, 23.50},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // Also clears any rows the demo brought, so a case sees only its own adjustments and
        // percentages don't pile up from case to case.
        c->Execute("BEGIN DELETE FROM KORVA_VEN.TABELA_PRECO_LINHA; DELETE FROM KORVA_VEN.TABELA_PRECO_REGIAO; "
                   "DELETE FROM KORVA_VEN.TABELA_PRECO_CONDICAO; END;");
        if (k.ajustes) c->Execute(k.ajustes);
        const std::vector<double> p = Precos(k.linha, k.regiao, k.condicao);
        // Must be an ASSERT: the lines below index the vector and can't run on an empty one.
        ASSERT_EQ(p.size(), 3u);
        EXPECT_DOUBLE_EQ(p[0], k.minimo);
        // The base price follows only the adjustments of table 7600. Rows for 7601 leave it at
        // 21.50, while -2 on 7600 gives 21.50 x 0.98 = 21.07.
        EXPECT_DOUBLE_EQ(p[1], k.base);
        EXPECT_DOUBLE_EQ(p[2], 20.00);  // an agreed amount: never adjusted
        EXPECT_DOUBLE_EQ(ValorTabela(k.linha, k.regiao, k.condicao), k.tabela);
    }
}

}  // namespace
