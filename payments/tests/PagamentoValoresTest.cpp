// The open values the payment screen's period search lists for each title,
// to the cent: the open value in the title's currency (a company with a
// first foreign currency) or in reais (one without), the charges earlier
// parts paid, the currency's value and the interest due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/testing/TitulosComBaixas.h"
#include "payments/tests/TelaPagamentoTeste.h"

namespace {

using rtl::Variant;

class PagamentoValores : public testes::TelaPagamentoTeste {};

// Runs two currency settings under two list sizes and expects the same figures from both sizes, so
// a difference between them points to how the titles are read and not to the arithmetic.
TEST_F(PagamentoValores, ThePeriodSearchShowsEachTitlesOpenValueToTheCent) {
    testes::InsereTitulosComBaixas(banco_.Host());
    struct Linha {
        int chave;
        // For an overdue title mora is moraDiaria times diasAtraso: 97702 has 1.5 x 8 = 12. A
        // negative diasAtraso means days still to run, and those rows expect zero interest.
        double aberto, encargosPagos, indice, moraDiaria;
        int diasAtraso;
        double mora;
    };
    // In the second case dollar amounts are multiplied by indice and rounded to the cent, while
    // the daily interest keeps its decimals: 97711 goes from 750 to 750 x 5.4321 = 4074.075,
    // listed as 4074.08, and 0.5 x 5.4321 = 2.71605 a day gives 19.01235 over 7 days. Its paid
    // charges stay 12.5 in both cases.
    struct Caso {
        const char* nome;
        const char* moedaEstrangeira1;
        std::vector<Linha> linhas;  // in the list's order; 97708 is liquidated and not listed
    } const casos[] = {
        {"first foreign currency: dollars stay in dollars",
         "2",
         {{97702, 600, 30, 1, 1.5, 8, 12},
          {97711, 750, 12.5, 1, 0.5, 7, 3.5},
          {97703, 200.20, 0, 1, 0, -2, 0},
          {97701, 1000, 0, 1, 0, -10, 0},
          {97704, 500, 0, 1, 0, -10, 0},
          {97705, 815.91, 0, 1, 0, -10, 0},
          {97706, 533.87, 0, 6.1234, 0, -10, 0},
          {97707, 500, 0, 1, 0, -10, 0},
          {97709, 800, 0, 1, 0, -10, 0},
          {97710, 1000, 0, 1, 0, -10, 0}}},
        {"no foreign currency: every open value in reais at the day's value",
         nullptr,
         {{97702, 600, 30, 1, 1.5, 8, 12},
          {97711, 4074.08, 12.5, 5.4321, 2.71605, 7, 19.01235},
          {97703, 200.20, 0, 1, 0, -2, 0},
          {97701, 1000, 0, 1, 0, -10, 0},
          {97704, 2716.05, 0, 5.4321, 0, -10, 0},
          {97705, 4432.10, 0, 5.4321, 0, -10, 0},
          {97706, 3269.10, 0, 6.1234, 0, -10, 0},
          {97707, 500, 0, 1, 0, -10, 0},
          {97709, 800, 0, 1, 0, -10, 0},
          {97710, 1000, 0, 1, 0, -10, 0}}},
    };
    struct Lista {
        const char* nome;
        int antes;  // titles without settlements listed before these
    } const listas[] = {{"titles read one by one", 0}, {"every title read at once", 160}};
    for (const Lista& lista : listas)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(lista.nome) + "; " + c.nome);
            // The extra titles go in once, at the first case of the second list, and are still
            // there for its second case.
            if (lista.antes && &c == &casos[0]) testes::InsereTitulosSemBaixas(banco_.Host(), lista.antes);
            Sql("UPDATE KORVA.CONFIG_KORVA SET MOEDA_ESTRANGEIRA1 = :1",
                {c.moedaEstrangeira1 ? Variant(std::stoi(c.moedaEstrangeira1)) : Variant::Null()});
            // The screen and driver of the previous pass are dropped after the configuration
            // changes, so D() cannot go on with a screen opened under the old currency.
            tela_.reset();
            driver_.reset();
            D().Select("ComboBox1", "Período");
            D().SetText("DateEdit1", "01/12/2026");
            D().SetText("DateEdit2", "31/12/2026");
            D().Click("b_executa");
            db::TQuery& q = *Tela().Q_Titulo_Aberto;
            std::vector<int> listados;
            // Other titles can share the period, the 160 extra ones among them, so keys are
            // filtered before order and membership are compared.
            for (q.First(); !q.Eof(); q.Next())
                if (const int chave = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger();
                    chave >= 97701 && chave <= 97711)
                    listados.push_back(chave);
            std::vector<int> esperados;
            for (const Linha& l : c.linhas) esperados.push_back(l.chave);
            EXPECT_EQ(listados, esperados);
            for (const Linha& l : c.linhas) {
                SCOPED_TRACE(l.chave);
                // A missing title ends the test here, since the checks below would otherwise read
                // whichever row the cursor was left on.
                ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(l.chave)));
                EXPECT_NEAR(q.FieldByName("VALOR_ABERTO").AsFloat(), l.aberto, 1e-6);
                EXPECT_NEAR(q.FieldByName("VALOR_ABERTO_1").AsFloat(), l.aberto, 1e-6);
                EXPECT_NEAR(q.FieldByName("ENCARGOS_PAGOS").AsFloat(), l.encargosPagos, 1e-6);
                EXPECT_NEAR(q.FieldByName("VALOR_INDICE").AsFloat(), l.indice, 1e-9);
                EXPECT_NEAR(q.FieldByName("MORA_DIARIA").AsFloat(), l.moraDiaria, 1e-9);
                EXPECT_EQ(q.FieldByName("DIAS_ATRASO").AsInteger(), l.diasAtraso);
                EXPECT_NEAR(q.FieldByName("VALOR_MORA").AsFloat(), l.mora, 1e-9);
            }
        }
}

}  // namespace
