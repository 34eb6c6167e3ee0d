// The values the payable-title list computes for each title, to the cent:
// settled, open and updated, in the title's currency and in reais, for
// titles paid in parts, by invoice, in other currencies, after the day,
// liquidated, with a cancelled payment and with a discount.
#include <gtest/gtest.h>

#include "database/testing/TitulosComBaixas.h"
#include "payables/tests/TelaTituloPagar.h"

namespace {

using rtl::Variant;

// atualizado: in the title's own currency, as the list's currency column says.
struct Caso {
    int chave;
    double titulo, liquido, atualizado, atualizadoDolar, liquidoDolar, aberto, cambio, cotacaoHoje;
    const char* cotacaoDia;
};

const Caso casos[] = {
    // open, nothing paid
    {97701, 1000, 1000, 1000, 1000, 0, 1000, 1, 1, "18/12/2026 - 1,000"},
    // late: fine 20 and 8 days of 1.50 on 1,000, less the 430 net paid
    {97702, 1000, 602, 602, 602, 400, 600, 1, 1, "18/12/2026 - 1,000"},
    // two parts (one with a discount of 5) and an invoice settlement of 50
    {97703, 750.35, 205.20, 205.20, 205.20, 550.15, 200.20, 1, 1, "18/12/2026 - 1,000"},
    // dollars paid in reais at the stored rate
    {97704, 5432.10, 500, 500, 500, 500, 500, 5.4321, 5.4321, "18/12/2026 - 5,432"},
    // dollars paid in reais without a rate: the currencies' values of the day
    {97705, 5432.10, 815.91, 815.91, 815.91, 184.09, 815.91, 5.4321, 5.4321, "18/12/2026 - 5,432"},
    // euros paid in dollars at a rate left at 1: the currencies' values of the day
    {97706, 4898.72, 533.87, 533.87, 533.87, 266.13, 533.87, 6.1234, 6.1234, "18/12/2026 - 6,123"},
    // paid after the day: nothing settled yet
    {97707, 500, 500, 500, 500, 0, 500, 1, 1, "18/12/2026 - 1,000"},
    // liquidated
    {97708, 600, 0, 0, 0, 600, 0, 1, 1, "18/12/2026 - 1,000"},
    // the cancelled payment of 800 no longer counts
    {97709, 900, 800, 800, 800, 100, 800, 1, 1, "18/12/2026 - 1,000"},
    // 10% off until 20/12
    {97710, 1000, 900, 900, 900, 0, 1000, 1, 1, "18/12/2026 - 1,000"},
    // dollars paid in dollars, late 7 days: fine 10 and 7 x 0.50, less the 262.50 net paid
    {97711, 5432.10, 751, 750, 750, 250, 750, 5.4321, 5.4321, "18/12/2026 - 5,432"},
};

class TituloPagarValores : public testes::TelaTituloPagar {
  protected:
    void Confere() {
        lista_.reset();
        db::TQuery& q = PesquisaTodos();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.chave);
            ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(c.chave)));
            EXPECT_NEAR(q.FieldByName("VALOR_TITULO").AsFloat(), c.titulo, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_LIQUIDO").AsFloat(), c.liquido, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_ATUALIZADO").AsFloat(), c.atualizado, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_ATUALIZADO_DOLAR").AsFloat(), c.atualizadoDolar, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_LIQUIDO_DOLAR").AsFloat(), c.liquidoDolar, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_ABERTO").AsFloat(), c.aberto, 1e-6);
            EXPECT_NEAR(q.FieldByName("VALOR_CAMBIO").AsFloat(), c.cambio, 1e-9);
            EXPECT_NEAR(q.FieldByName("COTACAO_HOJE").AsFloat(), c.cotacaoHoje, 1e-9);
            EXPECT_EQ(q.FieldByName("COTACAO_DIA").AsString(), c.cotacaoDia);
        }
    }
};

TEST_F(TituloPagarValores, EachTitleShowsItsValuesToTheCent) {
    testes::InsereTitulosComBaixas(banco_.Host());
    struct Lista {
        const char* nome;
        int antes;  // titles without settlements listed before these
    } const listas[] = {{"the demo titles", 0}, {"160 more titles before these", 160}};
    for (const Lista& l : listas) {
        SCOPED_TRACE(l.nome);
        if (l.antes) testes::InsereTitulosSemBaixas(banco_.Host(), l.antes);
        Confere();
    }
    script_.Verify();
}

}  // namespace
