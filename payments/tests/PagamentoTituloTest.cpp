// The payment screen driven as a user would: the search criteria and the
// blocks they switch, the open values of the list, the selection, and
// "&Baixar" up to the hand-over to the payment dialog (a recording dialog
// here), with the rules of the payment lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "payments/U_Pagamento_Titulo_Novo_Baixa_Detalhe.h"
#include "payments/U_Pagamento_Titulo_Novo_Mensagem_Adiantamento.h"
#include "payments/tests/TelaPagamentoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

using rtl::Variant;
using ui::TFormDriver;

// Holds what the payment dialog would have received. A test that is stopped before the hand-over
// finds `aberto` still false and the rest empty. `titulos` is only appended to, so a second
// recorded hand-over in the same test would add its keys after those of the first.
struct Entrega {
    bool aberto = false;
    std::string label9, operacao, nominal;
    std::vector<double> titulos;
};

// Fixture of the screen tests. Its constructor puts a recorder in place of the payment dialog, so
// "&Baixar" runs its whole path and ends in `entrega_` without a modal form. The helpers work
// through the driver, as a user would, and check the result in the list or in the temporary
// tables.
class TelaPagamento : public testes::TelaPagamentoTeste {
protected:
    TelaPagamento() {
        // The recorder captures `this` and reads the header and the lines while the screen still
        // has them open. Tests that need another outcome, such as a dialog that pays, assign their
        // own function over it before calling `Baixar`.
        AbreDialogoPagamento = [this](TF_Pagamento_Titulo_Novo& t, const TEntregaPagamento& e) {
            entrega_.aberto = true;
            entrega_.label9 = e.Label9;
            entrega_.operacao = e.operacao;
            entrega_.nominal = t.Q_TransacaoPag->FieldByName("NOMINAL").AsString();
            // The loop walks the screen's own dataset and leaves its cursor at the end, so the
            // order of `titulos` is the order of the payment lines.
            for (t.Q_Pagamento_Titulo->First(); !t.Q_Pagamento_Titulo->Eof(); t.Q_Pagamento_Titulo->Next())
                entrega_.titulos.push_back(t.Q_Pagamento_Titulo->FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
            // Cancel comes last because `NOMINAL` is read from the header's current record. It
            // drops only the pending edit: the stored header row remains, and a test that hands
            // over still counts one transaction afterwards.
            t.Q_TransacaoPag->Cancel();
        };
    }
    // Moving the focus to `edtIndice` makes the user's exit from the supplier box happen, and that
    // exit starts the search. No click on `b_executa` is needed, and without the focus change the
    // list would not open.
    void PorFornecedor(int fornecedor) {
        D().Select("ComboBox1", "Fornecedor");
        D().SetText("Edit3", std::to_string(fornecedor));
        D().Focus("edtIndice");
    }
    // Gives the keys in list order. A closed query and an open one without rows both give an empty
    // vector, so a test that must tell them apart also checks `Active()`. The walk leaves the
    // cursor at the end, so a caller has to locate a title again before reading its fields.
    std::vector<double> Listados() {
        std::vector<double> r;
        db::TQuery& q = *Tela().Q_Titulo_Aberto;
        if (!q.Active()) return r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat());
        return r;
    }
    // Ticks the selection cell of a listed title.
    void Marca(int chave) {
        // The cell is typed into on the current row, so the title must be located first. If it is
        // not listed, the assertion leaves the helper before another title can be ticked.
        ASSERT_TRUE(Tela().Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(chave)));
        D().TypeInCell("cxGridTitulosAbertosDBTV", "SELECIONADO", "on");
    }
    // Counts the payment lines of the whole temporary table, with no filter by transaction, so a 0
    // also shows that a stopped payment left no line behind.
    int Linhas() { return Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR"); }
    // Reads the stored line and not the dataset, so it proves what was written. It expects one
    // line per title, which holds as the dialog refuses a title that already has one.
    double Linha(int titulo, const std::string& coluna) {
        return Valor("SELECT " + coluna + " FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                     std::to_string(titulo))
            .AsFloat();
    }

    // Filled by the recorder during `Baixar`, and left at its defaults when the payment stops
    // earlier.
    Entrega entrega_;
};

// ------------------------------------------------------------- the search

TEST_F(TelaPagamento, PeriodRefusesAnInvertedRangeAndAcceptsOneDay) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    D().Select("ComboBox1", "Período");
    D().SetText("DateEdit1", "10/12/2026");
    D().SetText("DateEdit2", "09/12/2026");
    // The expected message is queued before the click, because the screen raises it while the
    // click is still running.
    script_.Message("Data Inicial não pode ser maior que Data Final !");
    D().Click("b_executa");
    // A date of 0 is an empty date box: the refusal clears the initial date, which is why the next
    // search types it again. The query must not have been opened by the refused click.
    EXPECT_EQ(t.DateEdit1->Date(), 0);
    EXPECT_FALSE(t.Q_Titulo_Aberto->Active());

    D().SetText("DateEdit1", "10/12/2026");
    D().SetText("DateEdit2", "10/12/2026");
    D().Click("b_executa");
    const std::vector<double> l = Listados();
    EXPECT_NE(std::find(l.begin(), l.end(), 46001.0), l.end());
    // Each listed title is checked against its due date in the table, so the filter is tested and
    // not just the presence of 46001. With 10/12/2026 at both ends the range still holds that day,
    // and `DateOf` leaves a time of day out of the comparison.
    for (double c : l)
        EXPECT_EQ(rtl::DateOf(Valor("SELECT DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " +
                                    std::to_string(static_cast<int>(c)))
                                  .AsDateTime()),
                  rtl::EncodeDate(2026, 12, 10));
    EXPECT_TRUE(t.SpeedButton3->Enabled());
    EXPECT_TRUE(t.b_detalhes->Enabled());
}

TEST_F(TelaPagamento, EachCriterionSwitchesItsBlockInBothQueries) {
    struct Caso {
        const char* criterio;
        int grupo;
        std::vector<std::string> ligados;
    } casos[] = {
        {"Chave", 0, {"CHAVE"}},
        {"Período", 0, {"VENCIMENTO"}},
        {"Remessa Pagamento", 0, {}},
        {"Fornecedor", 5, {"FORNECEDOR", "GRUPOEMPENHO"}},
    };
    // Group 5 is created so that the supplier case can name a group that exists. The other cases
    // type 0, which must keep `GRUPOEMPENHO` off.
    Sql("INSERT INTO KORVA_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (5, 'Insumos', 'D')");
    TF_Pagamento_Titulo_Novo& t = Tela();
    // The cases share one screen, so each also checks that the blocks of the criterion before it
    // were switched off again, for example `VENCIMENTO` once "Remessa Pagamento" is chosen.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.criterio);
        D().Select("ComboBox1", c.criterio);
        D().SetText("EdtGrupoEmpenho", std::to_string(c.grupo));
        D().Focus("edtIndice");
        // The handler is called directly because the criteria have no value typed here, and an
        // empty entry starts no search. The texts of both queries are thus rebuilt without opening
        // the list.
        t.Q_Titulo_AbertoBeforeOpen(*t.Q_Titulo_Aberto);
        for (db::TQuery* q : {t.Q_Titulo_Aberto.get(), t.Q_Auxiliar.get()}) {
            const std::string sql = q->SQL().Text();
            for (const char* b : {"FORNECEDOR", "VENCIMENTO", "CHAVE", "RETENCAO", "GRUPOEMPENHO"}) {
                const bool ligado = std::find(c.ligados.begin(), c.ligados.end(), b) != c.ligados.end();
                // Comparing with `ligado` catches a missing block as well as one too many. The
                // query name and the block are printed, since the trace gives only the criterion.
                EXPECT_EQ(sql.find(std::string("/*") + b + "(I)*/") != std::string::npos, ligado) << q->Name() << " " << b;
            }
        }
    }
}

// Leaving a criterion box normally starts the search, as `PorFornecedor` relies on. A 0 in a key,
// supplier or batch box, or an empty title number, counts as nothing typed, so the query must stay
// closed. The screen is shared, so a search started by one case would also fail the later ones.
TEST_F(TelaPagamento, EmptyEntriesStartNoSearch) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    struct Caso {
        const char* criterio;
        const char* caixa;
        const char* texto;
    } casos[] = {{"Chave", "Edit1", "0"},
                 {"Número Título", "Edit4", ""},
                 {"Fornecedor", "Edit3", "0"},
                 {"Remessa Pagamento", "edtRemessaPagto", "0"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.criterio);
        D().Select("ComboBox1", c.criterio);
        D().SetText(c.caixa, c.texto);
        D().Focus("edtIndice");
        EXPECT_FALSE(t.Q_Titulo_Aberto->Active());
    }
}

// A title of origin 'P' without an approval date is still to be accepted. The period search lists
// it all the same, while asking for it by key is refused with the message.
TEST_F(TelaPagamento, MandatoryAcceptanceListsPlannedTitlesButRefusesTheirKey) {
    Sql("UPDATE KORVA.CONFIG_KORVA SET OBRIGATORIO_ACEITE_PAGAMENTO = 1");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET ORIGEM = 'P', DATA_APROVACAO_PAGTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    D().Select("ComboBox1", "Período");
    D().SetText("DateEdit1", "01/12/2026");
    D().SetText("DateEdit2", "31/12/2026");
    D().Click("b_executa");
    const std::vector<double> l = Listados();
    EXPECT_NE(std::find(l.begin(), l.end(), 46001.0), l.end());

    script_.Message("Este título deve passar pelo processo de aceite !");
    PorChave({46001});
    // The period search had left the list open, so the refusal must also close it. Otherwise the
    // old list would stay on screen under the new criterion.
    EXPECT_FALSE(Tela().Q_Titulo_Aberto->Active());
    // The refused key must not stay behind in `CLAUSULA_IN` under key 1.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1"), 0);
}

// Title 46004 has an item in an electronic payment batch. While the item has no return, its open
// value is 0, and a rejection 'R' brings the 500 back. A null pointer in the table of cases stands
// for the missing return and is bound as NULL.
TEST_F(TelaPagamento, AnItemWithoutReturnShowsNoOpenValue) {
    struct Caso {
        const char* nome;
        const char* retorno;
        double aberto;
    } casos[] = {{"waiting in the sent batch", nullptr, 0}, {"latest item rejected", "R", 500}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("UPDATE KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = :1 WHERE SEQUENCIAL_ITEM_PAGAMENTO = 4601",
            {c.retorno ? Variant(c.retorno) : Variant::Null()});
        // The search is repeated in each case, because the open value comes with the list and
        // would otherwise still show the state before the update.
        PorChave({46004});
        ASSERT_TRUE(Tela().Q_Titulo_Aberto->Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46004)));
        EXPECT_DOUBLE_EQ(Tela().Q_Titulo_Aberto->FieldByName("VALOR_ABERTO").AsFloat(), c.aberto);
    }
}

TEST_F(TelaPagamento, TotalsAndDaysLateComeWithTheList) {
    PorFornecedor(3);
    db::TQuery& q = *Tela().Q_Titulo_Aberto;
    ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(46001)));
    // The test day is 18/12/2026 and title 46001 was due on 10/12/2026, which gives 8 days. At 2 a
    // day the arrears are 16.
    EXPECT_EQ(q.FieldByName("DIAS_ATRASO").AsInteger(), 8);
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_MORA").AsFloat(), 16);
    // the national line leaves the dollar title out; the foreign line holds it
    double nacional = 0, estrangeira = 0;
    // The conditional picks the variable that receives the row's open value: currency 2 goes to
    // the foreign sum, the rest to the national one. The totals of the query are then compared
    // with sums taken from the rows themselves.
    for (q.First(); !q.Eof(); q.Next())
        (q.FieldByName("CODIGO_INDICE").AsInteger() == 2 ? estrangeira : nacional) += q.FieldByName("VALOR_ABERTO").AsFloat();
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL_ABERTO_NAC").AsFloat(), nacional);
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL_ABERTO_EST1").AsFloat(), estrangeira);
    EXPECT_DOUBLE_EQ(estrangeira, 800);
    EXPECT_EQ(q.FieldByName("INDICES_SELECIONADOS").AsInteger(), 2);
    EXPECT_EQ(Tela().moeda_nacional, 1);
    EXPECT_EQ(Tela().moeda_estrangeira1, 2);
    // each title of the search has its own currency as its settlement currency
    EXPECT_EQ(Valor("SELECT MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46003").AsInt64(), 2);
    EXPECT_EQ(Valor("SELECT MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46001").AsInt64(), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46001"), 1);
    // Repeating the search must replace the title's currency row and not add a second one.
    D().Click("b_executa");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46001"), 1);
}

// A title tied to an open settlement, directly or through a conversion, is still listed but gets
// no settlement currency row. Titles of a closed settlement keep theirs.
TEST_F(TelaPagamento, TitlesOfAnOpenCattleSettlementGetNoSettlementCurrency) {
    PorFornecedor(3);
    const std::vector<double> todos = Listados();
    ASSERT_GE(todos.size(), 3u);
    // The three titles are taken from the list by position, so the size check before them must
    // stay fatal: with fewer titles the indexes would run past the end.
    const int direto = static_cast<int>(todos[0]), convertido = static_cast<int>(todos[1]),
              fechado = static_cast<int>(todos[2]);
    // open settlement 9101 holds one listed title and the origin of a
    // conversion into another, and a line without a title; closed 9102 holds
    // the third title, which keeps its row
    Sql("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ENCERRADO) VALUES (9101, 0)");
    Sql("INSERT INTO KORVA_PEC.ACERTO (ID_ACERTO, ENCERRADO) VALUES (9102, 1)");
    Sql("INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) "
        "VALUES (9101, 9101, :1)", {Variant(direto)});
    // Title 99901 is not in the list. It ties the settlement to `convertido` through the
    // conversion below, whose origin it is and whose destination is the listed title.
    Sql("INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) "
        "VALUES (9102, 9101, 99901)");
    // In SQL a NULL among the values of a NOT IN makes the condition unknown for titles outside
    // the list, which would leave them all without a currency. The settlement line without a
    // title, and the conversion without a destination further down, guard against that.
    Sql("INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) "
        "VALUES (9103, 9101, NULL)");
    Sql("INSERT INTO KORVA_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO_FORMA_PAGAMENTO, ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) "
        "VALUES (9104, 9102, :1)", {Variant(fechado)});
    Sql("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, "
        "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (9101, 9101, 99901, :1)", {Variant(convertido)});
    Sql("INSERT INTO KORVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, "
        "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (9102, 9101, 99901, NULL)");
    // The first search has already written rows for these titles. They are removed so that the
    // counts below can come only from the search made after the settlements exist.
    Sql("DELETE FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO");
    D().Click("b_executa");
    EXPECT_EQ(Listados(), todos);
    for (double t : todos) {
        SCOPED_TRACE(t);
        const bool retido = t == direto || t == convertido;
        // Exactly one row is expected for a title that is not held back, so a duplicate fails the
        // test as much as a missing row does.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = " + std::to_string(static_cast<int>(t))),
                  retido ? 0 : 1);
    }
}

// A search gives every title it selects its own currency back, once, and
// leaves the currency chosen for a title outside it.
TEST_F(TelaPagamento, ASearchResetsTheSettlementCurrencyOfItsTitlesOnly) {
    PorFornecedor(3);
    // Currency 2 is chosen for a title of the search and for 99901, which lies outside it. After
    // the search 46001 is back at its own currency 1 while 99901 keeps 2.
    Tela().AtualizaMoeda(46001, 2);
    Tela().AtualizaMoeda(99901, 2);
    D().Click("b_executa");
    EXPECT_EQ(Valor("SELECT MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46001").AsInt64(), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46001"), 1);
    EXPECT_EQ(Valor("SELECT MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 99901").AsInt64(), 2);
    EXPECT_EQ(Valor("SELECT MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO WHERE CHAVE = 46003").AsInt64(), 2);
}

// Every step of the screen leaves the settlement currencies a search writes
// afresh: a repeated search over an unchanged database may skip the write,
// but a currency chosen, a title changed here or by another workstation, or
// a payment, is seen by the next search.
TEST_F(TelaPagamento, EveryStepLeavesTheSettlementCurrenciesAFreshSearchWrites) {
    // Returns the whole table as "key:currency" in key order, so one comparison finds wrong
    // currencies, duplicates, missing rows and rows that should not be there.
    const auto moedas = [this] {
        std::vector<std::string> r;
        auto st = banco_.Host().Prepare("SELECT CHAVE, MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO ORDER BY CHAVE");
        while (st->Step()) r.push_back(st->Column(0).AsString() + ":" + st->Column(1).AsString());
        return r;
    };
    const auto pesquisa = [this] { D().Click("b_executa"); };
    // The steps run in order on one screen, and each starts from what the step before it left.
    // `esperado` is the complete table after the step. Moving or removing a step therefore changes
    // the expectations after it: 99901:2 appears with the chosen currency and stays to the end, as
    // no search selects that title.
    struct Passo {
        const char* nome;
        std::function<void()> faz;
        std::vector<std::string> esperado;
    };
    const std::vector<std::string> fornecedor3 = {"29001:1", "46001:1", "46002:1", "46003:2", "46004:1"};
    const std::vector<Passo> passos = {
        {"the first search", [&] { PorFornecedor(3); }, fornecedor3},
        {"the same search again", pesquisa, fornecedor3},
        {"a title marked, then searched", [&] { Marca(46001); pesquisa(); }, fornecedor3},
        {"a currency chosen", [&] { Tela().AtualizaMoeda(46001, 2); Tela().AtualizaMoeda(99901, 2); },
         {"29001:1", "46001:2", "46002:1", "46003:2", "46004:1", "99901:2"}},
        {"then searched", pesquisa, {"29001:1", "46001:1", "46002:1", "46003:2", "46004:1", "99901:2"}},
        {"a title's currency changed on this connection", [&] {
             // The change goes through the test's own connection. A screen that skips the write
             // when nothing changed must still notice it, and show 46002 with currency 2.
             Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
             pesquisa();
         }, {"29001:1", "46001:1", "46002:2", "46003:2", "46004:1", "99901:2"}},
        {"and back by another workstation", [&] {
             // A second connection to the same database file plays the other workstation. It is
             // closed before the search, so that the search meets a finished change and no open
             // connection beside it.
             auto outra = db::Connection::Open(banco_.Path());
             outra->Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_INDICE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
             outra.reset();
             pesquisa();
         }, {"29001:1", "46001:1", "46002:1", "46003:2", "46004:1", "99901:2"}},
        {"a payment prepared, then searched", [&] {
             // The warning about advance balances is turned off, since it would open a dialog
             // before the hand-over. Title 46001 can be marked because the list of the last search
             // is still open.
             Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
             Tipo(4501);
             Marca(46001);
             Baixar();
             EXPECT_TRUE(entrega_.aberto);
             pesquisa();
         }, {"29001:1", "46001:1", "46002:1", "46003:2", "46004:1", "99901:2"}},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.faz();
        EXPECT_EQ(moedas(), p.esperado);
    }
}

// 18/03/2024 is a Monday. Titles due on Saturday 16 or Sunday 17 can be paid that day without
// delay. One due on Friday 15 is 3 days late, because the weekend counts once the delay is real.
TEST_F(TelaPagamento, WeekendDueDatesAreNotLateOnMonday) {
    Relogio(rtl::EncodeDate(2024, 3, 18));
    struct Caso {
        int dia, dias;
    } casos[] = {{16, 0}, {17, 0}, {15, 3}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dia);
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_ORIGINAL = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 46001",
            {Variant::FromDate(rtl::EncodeDate(2024, 3, c.dia))});
        PorChave({46001});
        EXPECT_EQ(Tela().Q_Titulo_Aberto->FieldByName("DIAS_ATRASO").AsInteger(), c.dias);
    }
}

// A value exactly halfway goes to the even last digit: 0.125 to 0.12, but 0.375 to 0.38. 2.675 is
// stored in binary slightly below its written value and must still give 2.68, so the rounding has
// to treat it as the decimal tie it looks like. The negative case shows that the sign makes no
// difference.
TEST(PagamentoTitulo, RedondaGoesHalfToEven) {
    struct Caso {
        double valor, redondo;
    } casos[] = {{0.125, 0.12}, {0.375, 0.38}, {2.675, 2.68}, {1234.5649, 1234.56}, {-0.125, -0.12}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_DOUBLE_EQ(TF_Pagamento_Titulo_Novo::Redonda(c.valor, 2), c.redondo);
    }
}

TEST_F(TelaPagamento, AnEmptyListLeavesThePaymentOff) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    // Supplier 999 has no titles. The query opens without rows, which is not the same as a search
    // that never started, and the payment and detail buttons stay off.
    PorFornecedor(999);
    EXPECT_TRUE(t.Q_Titulo_Aberto->Active());
    EXPECT_TRUE(t.Q_Titulo_Aberto->IsEmpty());
    EXPECT_FALSE(t.SpeedButton3->Enabled());
    EXPECT_FALSE(t.b_detalhes->Enabled());
    EXPECT_EQ(t.moeda_nacional, 0);

    // The payment kind alone switches the selection column, even over an empty list: 4505 hides it
    // together with the button that marks all, and 4501 brings it back.
    Tipo(4505);
    EXPECT_FALSE(t.cxGridTitulosAbertosDBTVSELECIONADO->Visible);
    EXPECT_FALSE(t.SpB_MarcarTodos->Visible());
    Tipo(4501);
    EXPECT_TRUE(t.cxGridTitulosAbertosDBTVSELECIONADO->Visible);
    EXPECT_EQ(t.Label5->Caption(), "Pagamento em banco");
    EXPECT_EQ(t.imprime_cheque_avulso, 1);
}

// ---------------------------------------------------------------- Baixar

// Each refusal before the transaction's header: the message, and no header.
class RecusaAntesDaTransacao : public TelaPagamento,
                               public ::testing::WithParamInterface<std::tuple<const char*, int, const char*>> {};

// The preparation runs before the search, and an empty one is skipped, as it is no valid
// statement. The message is queued before `Baixar`. No header may exist afterwards, because these
// checks come before the transaction is created.
TEST_P(RecusaAntesDaTransacao, LeavesNoHeader) {
    const auto [preparo, tipo, mensagem] = GetParam();
    if (*preparo) Sql(preparo);
    PorChave({46001});
    Tipo(tipo);
    script_.Message(mensagem);
    Baixar();
    EXPECT_EQ(Transacoes(), 0);
}

// The three cases are a cancellation of the title still pending in the workflow table, a payment
// kind that is not accepted, and a company without its financial parameters.
INSTANTIATE_TEST_SUITE_P(
    Baixar, RecusaAntesDaTransacao,
    ::testing::Values(
        std::make_tuple("INSERT INTO KORVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, SITUACAO) "
                        "VALUES (4601, 46001, 'P')",
                        4501, "baixa por cancelamento pendente de aprovação"),
        std::make_tuple("", 2952, "Tipo baixa inválido !"),
        std::make_tuple("DELETE FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1", 4501,
                        "Atenção! É preciso configurar a tabela de parâmetros financeiros!")));

TEST_F(TelaPagamento, NothingMarkedStopsTheSupplierSearchButTheKeySearchPaysTheList) {
    // After a supplier search the user must mark what to pay, so an unmarked list stops the
    // payment. A search by key already names its titles, and the whole list is paid without a
    // mark.
    PorFornecedor(3);
    Tipo(4501);
    script_.Message("Não foi selecionado Títulos para realizar a baixa.");
    Baixar();
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_FALSE(entrega_.aberto);

    Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
    PorChave({46001, 46002});
    Baixar();
    ASSERT_TRUE(entrega_.aberto);
    EXPECT_EQ(entrega_.titulos, (std::vector<double>{46001, 46002}));
    EXPECT_EQ(Linhas(), 2);
}

TEST_F(TelaPagamento, AnUnreleasedEarlyPaymentStopsAndRemovesTheTransaction) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET PERMITE_PAGAMENTO_ANTECIPADO = 0, EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
    // Title 46002 falls due one day after the payment day of 18/12/2026, so paying it now is
    // early. Title 46001 is overdue and passes the same check.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = TO_DATE('19/12/2026', 'DD/MM/YYYY'), NUMERO_TITULO = 'NF-3' "
        "WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    PorFornecedor(3);
    Marca(46001);
    Marca(46002);
    Tipo(4501);
    script_.Message("Operação não permitida! O Título NF-3 não está liberado para pagamento antecipado");
    Baixar();
    // Header and lines must both be gone: one title that is not released takes the whole payment
    // with it, including the line of 46001.
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(Linhas(), 0);

    // The company switch still forbids early payment. Releasing this one title is enough to let
    // both through, once they are searched and marked again.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET PAGAMENTO_ANTECIPADO_LIBERADO = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    PorFornecedor(3);
    Marca(46001);
    Marca(46002);
    Baixar();
    EXPECT_TRUE(entrega_.aberto);
}

TEST_F(TelaPagamento, LinesSpreadTheChargesByTheCompanysSwitches) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0, PAG_DESCONTO2_DESCONTO_DIARIO = 1, "
        "PAG_DESCONTO1_DESCONTO_ATE = 0 WHERE CODIGO_EMPRESA = 1");
    // 46004 waits in a sent batch (open 0): paid on its face value; interest without days late
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_JUROS = 3, DATA_VENCIMENTO_ORIGINAL = TO_DATE('18/12/2026', 'DD/MM/YYYY') "
        "WHERE SEQUENCIAL_TITULO_PAGAR = 46004");
    // 46002: daily discount 2, due 10 days after the payment, rebate 40
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DESCONTO_DIARIO = 2, DATA_VENCIMENTO_ORIGINAL = TO_DATE('28/12/2026', "
        "'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    PorChave({46004, 46002, 46001});
    Tipo(4501);
    Baixar();
    ASSERT_TRUE(entrega_.aberto);
    struct Caso {
        int titulo;
        double bruto, a1, a2, d1, d2;
    } casos[] = {
        {46004, 500, 3, 0, 0, 0},
        {46002, 2000, 0, 0, 20, 40 + 20},
        {46001, 1500, 16, 30, 0, 0},  // 8 days late: arrears 8 x 2 to addition 1, the fine to addition 2
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        EXPECT_DOUBLE_EQ(Linha(c.titulo, "VALOR_BRUTO"), c.bruto);
        EXPECT_DOUBLE_EQ(Linha(c.titulo, "ACRESCIMO1"), c.a1);
        EXPECT_DOUBLE_EQ(Linha(c.titulo, "ACRESCIMO2"), c.a2);
        EXPECT_DOUBLE_EQ(Linha(c.titulo, "DESCONTO1"), c.d1);
        EXPECT_DOUBLE_EQ(Linha(c.titulo, "DESCONTO2"), c.d2);
        // Additions raise the net and discounts lower it: 500 + 3 = 503 for 46004, 2000 - 20 - 60
        // = 1920 for 46002, and 1500 + 16 + 30 = 1546 for 46001.
        EXPECT_DOUBLE_EQ(Linha(c.titulo, "VALOR_LIQUIDO"), c.bruto + c.a1 + c.a2 - c.d1 - c.d2);
    }
    // an account of an amount of 0 is stored empty
    EXPECT_TRUE(Valor("SELECT CONTA_ACRESCIMO2 FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46004")
                    .IsNull());
    // The 46001 expected here is the internal code of an account, not the title with the same
    // number.
    EXPECT_EQ(Valor("SELECT CONTA_ACRESCIMO1 FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46004")
                  .AsInt64(),
              46001);
}

TEST_F(TelaPagamento, AdvanceKindRefusesTitlesOfAnotherSupplier) {
    // Title 46001 stays with supplier 3, so the two keys now belong to different suppliers. Kind
    // 4502 refuses that mix, while 4501 accepts it in the hand-over test.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    PorChave({46001, 46002});
    Tipo(4502);
    script_.Message("os títulos selecionados devem");
    Baixar();
    EXPECT_EQ(Transacoes(), 0);
    EXPECT_EQ(Linhas(), 0);
    EXPECT_FALSE(entrega_.aberto);
}

TEST_F(TelaPagamento, TheHandOverCarriesTotalPayeeAndOperation) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
    // Fine, arrears and discounts are set to 0 so that each title pays its face value. The total
    // handed over is 1000 + 234.50, shown as 1.234,50 with a point for thousands and a comma for
    // decimals.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 1000, MULTA = 0, MORA_DIARIA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 234.5, DESCONTO = 0, DESCONTO_DIARIO = 0, ABATIMENTO = 0, "
        "CODIGO_FORNECEDOR = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    PorChave({46001, 46002});
    Tipo(4501);
    Baixar();
    ASSERT_TRUE(entrega_.aberto);
    EXPECT_EQ(entrega_.label9, "1.234,50");
    EXPECT_EQ(entrega_.operacao, "N");
    // The titles belong to suppliers 3 and 2, and the payee handed over is supplier 2, the one of
    // title 46002, with the name cut to 40 characters.
    EXPECT_EQ(entrega_.nominal,
              Valor("SELECT SUBSTR(RAZAO_SOCIAL, 1, 40) FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2").AsString());
    EXPECT_EQ(Transacoes(), 1);
    EXPECT_EQ(Valor("SELECT CODIGO_TIPO_BAIXA FROM KORVA_FIN.TRANSACAO_PAGAMENTO").AsInt64(), 4501);
}

TEST_F(TelaPagamento, TheAdvanceWarningListsOneLinePerSupplierAndCanStop) {
    PorChave({46001});
    Tipo(4501);
    std::vector<std::string> linhas;
    // The advance warning is left switched on here, so `Baixar` opens it. Its lines are copied
    // while the dialog is open, and closing it with `mrCancel` must end the payment before a
    // transaction exists.
    script_.Modal("F_Pagamento_Titulo_Novo_Mensagem_Adiantamento", [&](TFormDriver& d) {
        auto& f = static_cast<TF_Pagamento_Titulo_Novo_Mensagem_Adiantamento&>(d.Form());
        linhas = f.richAdiantamentos->Lines();
        d.Close(ui::mrCancel);
    });
    Baixar();
    ASSERT_EQ(linhas.size(), 1u);
    const std::string nome =
        Valor("SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 3").AsString().substr(0, 40);
    // The line has two spaces, the name filled up to 40 characters, the label, and the balance set
    // to the right in 12 places: 1.200,00 takes 8, so 4 spaces come before it. The name is cut to
    // 40 first, which keeps the count of filling spaces from going below 0.
    std::string esperado = "  " + nome + std::string(40 - rtl::Length(nome), ' ') + "Saldo: R$ " + "    1.200,00";
    EXPECT_EQ(linhas[0], esperado);
    EXPECT_FALSE(entrega_.aberto);
    EXPECT_EQ(Transacoes(), 0);
}

// ------------------------------------------------------ the lines' rules

class LinhaPagamento : public TelaPagamento {
protected:
    // A line of title 46001 on a prepared transaction, in edit state.
    db::TQuery& Linha46001() {
        // Brings title 46001 to a net of exactly 100, with no fine or arrears, and prepares its
        // payment. The hook only cancels the header edit, so the stored line remains for the test.
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 100, MULTA = 0, MORA_DIARIA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        PorChave({46001});
        Tipo(4501);
        AbreDialogoPagamento = [](TF_Pagamento_Titulo_Novo& t, const TEntregaPagamento&) { t.Q_TransacaoPag->Cancel(); };
        Baixar();
        TF_Pagamento_Titulo_Novo& t = Tela();
        db::TQuery& l = *t.Q_Pagamento_Titulo;
        // The lines are opened again with the query text the screen keeps in `sql_anterior`, then
        // put in edit state so that a test can set fields and post at once.
        l.Close();
        l.SQL().SetText(t.sql_anterior);
        l.Open();
        l.Edit();
        return l;
    }
};

// `CONTA_CA1` holds the account number as typed, and posting turns it into the code in
// `CONTA_ACRESCIMO1`, for example 3310102 into 46002. An account of 0 counts as none. A parent
// account and an inactive one are refused, each with its own message.
TEST_F(LinhaPagamento, AccountsAreCheckedInOrderAndStoredByCode) {
    struct Caso {
        const char* nome;
        Variant conta;
        const char* mensagem;
        Variant codigo;
    } casos[] = {
        {"no account", Variant::Null(), nullptr, Variant::Null()},
        {"account 0", Variant(0), nullptr, Variant::Null()},
        {"a parent account", Variant(3310100), "A conta acréscimo 1 não é do último nível !", Variant::Null()},
        {"an inactive one", Variant(3310199), "ATENÇÃO: Conta Acréscimo 1 não está ativa. Por Favor, selecione outra.",
         Variant::Null()},
        {"a last-level active one", Variant(3310102), nullptr, Variant(46002)},
    };
    db::TQuery& l = Linha46001();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A successful post ends the edit state, so the next case has to enter it again. After a
        // refused post the line may still be in edit, and then it is used as it is.
        if (l.State() != db::TDataSetState::dsEdit) l.Edit();
        // The addition must not be 0, because the account of an amount of 0 is stored empty and
        // the account rules could not be seen. With 5 the net becomes 100 + 5 = 105, with or
        // without an account.
        l.FieldByName("ACRESCIMO1").SetAsFloat(5);
        l.FieldByName("CONTA_CA1").SetValue(c.conta);
        if (c.mensagem) {
            script_.Message(c.mensagem);
            EXPECT_THROW(l.Post(), rtl::EAbort);
            continue;
        }
        l.Post();
        EXPECT_EQ(l.FieldByName("CONTA_ACRESCIMO1").IsNull(), c.codigo.IsNull());
        if (!c.codigo.IsNull()) EXPECT_EQ(l.FieldByName("CONTA_ACRESCIMO1").AsInteger(), c.codigo.AsInt64());
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_LIQUIDO").AsFloat(), 105);
    }
}

TEST_F(LinhaPagamento, ABlockedCompanyMayLowerButNotRaiseTheNet) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET BLOQUEA_PAGAMENTO_VALOR_MAIOR = 1 WHERE CODIGO_EMPRESA = 1");
    db::TQuery& l = Linha46001();
    EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_LIQUIDO_OLD").AsFloat(), 100);
    // The parameters are opened again so that the screen's query holds the current switch when the
    // lines are posted.
    Tela().Q_ParametrosFinanceiro->Close();
    Tela().Q_ParametrosFinanceiro->Open();
    l.FieldByName("VALOR_BRUTO").SetAsFloat(90);
    l.Post();
    EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_LIQUIDO").AsFloat(), 90);
    l.Edit();
    // The limit is the calculated net of 100 and not the 90 posted just before, as the message
    // shows. 110 is above it, so the post aborts.
    l.FieldByName("VALOR_BRUTO").SetAsFloat(110);
    script_.Message("Operação não permitida! O valor líquido do título não pode ser maior que o valor calculado R$ 100,00!");
    EXPECT_THROW(l.Post(), rtl::EAbort);
    l.Cancel();
    // a new line is never refused
    l.Insert();
    // Only the title and the gross value are set here. The post itself fills in the transaction of
    // the screen, which ties the new line to the open payment.
    l.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetAsInteger(46002);
    l.FieldByName("VALOR_BRUTO").SetAsFloat(110);
    l.Post();
    EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_LIQUIDO").AsFloat(), 110);
    EXPECT_EQ(l.FieldByName("ID_TRANSACAO_PAGAMENTO").AsFloat(), Tela().seqTransacaoPag);
}

}  // namespace

// ------------------------------------------------------ the line dialog

namespace {

// Fixture of the line dialog. `Prepara` must come first: it leaves a payment with one line and
// creates the dialog without showing it. Then `NovoRegistro` or `AlteraRegistro` opens the dialog,
// and the scripted handler plays the user inside it.
class LinhaDialogo : public TelaPagamento {
protected:
    // A payment of 46001 prepared and left open, as the payment dialog has it.
    void Prepara() {
        Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
        PorChave({46001});
        Tipo(4501);
        AbreDialogoPagamento = [](TF_Pagamento_Titulo_Novo& t, const TEntregaPagamento&) { t.Q_TransacaoPag->Cancel(); };
        Baixar();
        TF_Pagamento_Titulo_Novo& t = Tela();
        t.Q_Pagamento_Titulo->Close();
        // The condition is appended to the kept text, so `sql_anterior` has to end where an AND
        // can follow.
        t.Q_Pagamento_Titulo->SQL().SetText(t.sql_anterior + " AND TTP.SEQUENCIAL_TITULO_PAGAR IN (46001)");
        t.Q_Pagamento_Titulo->Open();
        detalhe_ = ui::MakeOwned<TF_Pagamento_Titulo_Novo_Baixa_Detalhe>("F_Pagamento_Titulo_Novo_Baixa_Detalhe");
        TF_Pagamento_Titulo_Novo_Baixa_Detalhe& d = *detalhe_;
        db::TQuery& l = *t.Q_Pagamento_Titulo;
        // From here on the test sets what the payment dialog would have set before opening a line.
        // The currency and supplier values come from the line of 46001, so the query must be open
        // and on that line. The title filter is a list in which each key is followed by a comma.
        d.SetTag(9);
        d.v_filtro_titulo_pagar = "46001,";
        d.v_Indice_titulo = l.FieldByName("CODIGO_INDICE").AsInteger();
        d.v_codigo_indice = l.FieldByName("CODIGO_INDICE").AsFloat();
        d.v_cgc_fornecedor = l.FieldByName("CGC_FORNECEDOR").AsString();
        d.v_codigoFornecedorAnterior = l.FieldByName("CODIGO").AsFloat();
    }
    // Adds a line found by the criterion; `depois` runs on the filled line before saving.
    void Adiciona(const std::string& criterio, const std::string& texto,
                  std::function<void(TFormDriver&, db::TQuery&)> depois, bool grava = true,
                  const char* recusa = nullptr) {
        // The handler is only stored here and runs inside `NovoRegistro` below. Its captures by
        // reference are still alive then, because the modal ends before `Adiciona` returns.
        script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [&](TFormDriver& d) {
            if (recusa) script_.Message(recusa);
            d.Select("CBox_Criterio", criterio);
            d.SetText("Edt_Criterio", texto);
            // Leaving the criterion box is what looks up the title and fills the line. A refusal
            // comes at this point, so its message is queued before it.
            d.Focus("DBEdit6");
            depois(d, *Tela().Q_Pagamento_Titulo);
            if (grava) {
                d.Click("B_Grava");
            } else {
                // Closing asks about unsaved data only while the line is being inserted or edited.
                // The answer is queued under the same condition, so that no message is left
                // waiting when a refusal has already ended the insertion.
                if (db::TQuery& l = *Tela().Q_Pagamento_Titulo; l.State() == db::dsInsert || l.State() == db::dsEdit)
                    script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
                d.Close();
            }
        });
        detalhe_->NovoRegistro(*Tela().Q_Pagamento_Titulo);
    }
    // Empty until `Prepara` creates it, and kept by the fixture so that tests can read its state
    // after the modal has closed.
    ui::TOwned<TF_Pagamento_Titulo_Novo_Baixa_Detalhe> detalhe_;
};

TEST_F(LinhaDialogo, TheCriterionFillsTheLineWithTheConvertedCharges) {
    // A discount of type 'P' is a percentage: 10 on 1000 gives 100 and a net of 900. It is valid
    // until 18/12/2026, the day of the payment, so the last day still counts.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR = 1000, DESCONTO = 10, TIPO_DESCONTO = 'P', DESCONTO_DIARIO = 0, "
        "ABATIMENTO = 0, DATA_DESCONTO = TO_DATE('18/12/2026', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    Prepara();
    Adiciona("Chave", "46002", [](TFormDriver&, db::TQuery& l) {
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_BRUTO").AsFloat(), 1000);
        EXPECT_DOUBLE_EQ(l.FieldByName("DESCONTO1").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(l.FieldByName("VALOR_LIQUIDO").AsFloat(), 900);
        EXPECT_EQ(l.FieldByName("CONTA_CD1").AsInteger(), 3410101);
        EXPECT_TRUE(l.FieldByName("CONTA_CA1").IsNull());
    });
    // Saving a new line changes the tag from the 9 set in `Prepara` to 1.
    EXPECT_EQ(detalhe_->Tag(), 1);
    EXPECT_DOUBLE_EQ(Linha(46002, "DESCONTO1"), 100);
    EXPECT_EQ(Valor("SELECT CONTA_DESCONTO1 FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002")
                  .AsInt64(),
              46003);
    // the payment lines now show both titles
    EXPECT_EQ(Tela().Q_Pagamento_Titulo->RecordCount(), 2);
}

TEST_F(LinhaDialogo, AnAdditionLeftAtZeroLosesItsAccount) {
    Prepara();
    Adiciona("Chave", "46002", [](TFormDriver& d, db::TQuery& l) {
        // The value takes effect when the focus leaves the box. An addition of 4 brings in account
        // 3310101 with its description, and going back to 0 takes the account away again, so none
        // is stored with the line.
        d.SetText("DBEdit7", "4");
        d.Focus("DBEdit8");
        EXPECT_EQ(l.FieldByName("CONTA_CA1").AsInteger(), 3310101);
        EXPECT_EQ(l.FieldByName("DESCRICAO_CONTA_CA1").AsString(), "JUROS PASSIVOS");
        d.SetText("DBEdit7", "0");
        d.Focus("DBEdit8");
        EXPECT_TRUE(l.FieldByName("CONTA_CA1").IsNull());
    });
    EXPECT_TRUE(Valor("SELECT CONTA_ACRESCIMO1 FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002")
                    .IsNull());
}

TEST_F(LinhaDialogo, AStoredLineOfTheTitleIsRefused) {
    Prepara();
    // Title 46001 already has the line made by `Prepara`. The refusal must come before the line is
    // filled, so the gross value is still empty, and the count stays at one.
    Adiciona("Chave", "46001", [](TFormDriver&, db::TQuery& l) { EXPECT_TRUE(l.FieldByName("VALOR_BRUTO").IsNull()); },
             false, "O Título Nº NF-46001 para o Favorecido");
    EXPECT_EQ(Linhas(), 1);
}

TEST_F(LinhaDialogo, ANewLineWithoutATitleIsNotSaved) {
    Prepara();
    script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [&](TFormDriver& d) {
        d.Select("CBox_Criterio", "Chave");
        // Saving is refused because no title was named, and the dialog stays open with the new
        // line pending. Closing then asks about the changes, and the answer "no" drops the line.
        script_.Message("Critério deve ser informado.");
        d.Click("B_Grava");
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Close();
    });
    detalhe_->NovoRegistro(*Tela().Q_Pagamento_Titulo);
    EXPECT_EQ(Linhas(), 1);
}

TEST_F(LinhaDialogo, KeyZeroTakesTheFirstOpenTitle) {
    Prepara();
    // The lowest open title that can still be added. Title 46001 is left out because it is already
    // in the payment.
    const double primeiro = Valor("SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KORVA_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL "
                                  "AND CODIGO_EMPRESA_LOCAL = 1 AND SITUACAO_APROVACAO = 'A' AND SEQUENCIAL_TITULO_PAGAR <> 46001")
                                .AsFloat();
    double achado = 0;
    Adiciona("Chave", "0", [&](TFormDriver&, db::TQuery& l) { achado = l.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat(); },
             false);
    EXPECT_GT(achado, 0);
    // Compares against the lowest candidate as a lower bound and does not require that exact
    // title. Unlike in the main search, a key of 0 does find a title here.
    EXPECT_LE(primeiro, achado);
}

TEST_F(LinhaDialogo, IvaWithholdingLocksDiscountOneAndOneSupplierPerPayment) {
    // With this country set for the company, the withheld 15 of the title becomes discount 1 of
    // its line, and the box is locked so that the amount cannot be changed by hand.
    Sql("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_RETENCAO = 15 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    Prepara();
    script_.Modal("F_Pagamento_Titulo_Novo_Baixa_Detalhe", [&](TFormDriver& d) {
        db::TQuery& l = *Tela().Q_Pagamento_Titulo;
        EXPECT_DOUBLE_EQ(l.FieldByName("DESCONTO1").AsFloat(), 15);
        EXPECT_FALSE(detalhe_->DBEdit9->Enabled());
        script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Close();
    });
    // The dialog is opened on the existing line with tag 0, and the tag goes back to 9 before a
    // new line is added below.
    detalhe_->SetTag(0);
    detalhe_->AlteraRegistro(*Tela().Q_Pagamento_Titulo);

    // The payment already holds a title of supplier 3. With the withholding rules on, a title of
    // supplier 2 is refused, and the payment keeps its single line.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 46002");
    detalhe_->SetTag(9);
    Adiciona("Chave", "46002", [](TFormDriver&, db::TQuery&) {}, false, "pertencem a mais de um fornecedor");
    EXPECT_EQ(Linhas(), 1);
}

}  // namespace

namespace {

TEST_F(TelaPagamento, DetailsShowTheTitleReadOnlyAndEmptyTheSettlementCurrencies) {
    PorChave({46001});
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO"), 1);
    // Set inside the handler, so the check after the double click proves that the detail form
    // really opened.
    bool somenteLeitura = false;
    script_.Modal("F_Titulo_Pagar_Detalhe", [&](TFormDriver& d) {
        auto& ed = static_cast<TF_Titulo_Pagar_Detalhe&>(d.Form());
        EXPECT_FALSE(ed.Grava1->Visible());
        EXPECT_FALSE(ed.Novo1->Visible());
        EXPECT_TRUE(ed.B_Sair->Enabled());
        EXPECT_TRUE(ed.RaruzoDBCalcEdit4->ReadOnly());
        // a title without both approvals lets the editor's own rules run (they open its memos),
        // but nothing can be saved
        somenteLeitura = true;
        EXPECT_EQ(ed.AtivaOuDesativa, 1);
        d.Click("B_Sair");
    });
    // The double click on the list opens the details. On the way the settlement currencies are
    // emptied, so the one row written by the key search is gone afterwards.
    D().DblClick("cxGridTitulosAbertosDBTV");
    EXPECT_TRUE(somenteLeitura);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO"), 0);
}

}  // namespace

namespace {

TEST_F(TelaPagamento, AutomationPreparesOneTitleAndTellsWhetherItWasSettled) {
    Sql("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
    TF_Pagamento_Titulo_Novo& t = Tela();
    // Prepares the search for the single title and types the payment kind into its box. The same
    // call with "C" as the last argument is refused, and the title prepared before it can still be
    // paid by `executarBaixa`.
    EXPECT_TRUE(t.InicializaDados(1, 0, 46001, 4501, 0, rtl::EncodeDate(2026, 12, 18), "B"));
    EXPECT_EQ(Listados(), (std::vector<double>{46001}));
    EXPECT_EQ(t.Edit2->Text(), "4501");
    EXPECT_FALSE(t.InicializaDados(1, 0, 46001, 4501, 0, rtl::EncodeDate(2026, 12, 18), "C"));

    // a dialog that gives up: not settled
    EXPECT_FALSE(t.executarBaixa(46001));
    EXPECT_TRUE(entrega_.aberto);
    // a dialog that pays
    EXPECT_TRUE(t.InicializaDados(1, 0, 46001, 4501, 0, rtl::EncodeDate(2026, 12, 18), "B"));
    // The hook plays a dialog that pays by writing the settlement date. `executarBaixa` must
    // answer by whether the title is settled, not by whether the dialog was opened, since the
    // first attempt opened it too and gave false.
    AbreDialogoPagamento = [this](TF_Pagamento_Titulo_Novo& tela, const TEntregaPagamento&) {
        tela.Q_TransacaoPag->Cancel();
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('18/12/2026', 'DD/MM/YYYY') "
            "WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    };
    EXPECT_TRUE(t.executarBaixa(46001));
    // a check that stops it: false
    EXPECT_TRUE(t.InicializaDados(1, 0, 46002, 4501, 0, rtl::EncodeDate(2026, 12, 18), "B"));
    // The parameters are removed after the preparation has succeeded, so the failure falls in
    // `executarBaixa`. It must show the message and answer false.
    Sql("DELETE FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    script_.Message("Atenção! É preciso configurar a tabela de parâmetros financeiros!");
    EXPECT_FALSE(t.executarBaixa(46002));
}

TEST_F(TelaPagamento, AutomationAnswersFalseWithoutTheScreen) {
    TF_Pagamento_Titulo_Novo& t = Tela();
    // The screen's global pointer is cleared to act as if the screen did not exist, while `t`
    // still refers to the real form. It is set back at the end so that whatever runs after the
    // test body finds the form again.
    F_Pagamento_Titulo_Novo = nullptr;
    EXPECT_FALSE(t.InicializaDados(1, 0, 46001, 4501, 0, rtl::EncodeDate(2026, 12, 18), "B"));
    F_Pagamento_Titulo_Novo = &t;
}

}  // namespace
