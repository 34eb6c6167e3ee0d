// The payment of payable titles on the database side: the settlement of a
// payment transaction (one movement, a settlement and an effected-payment
// row per final line, titles with nothing left open settled), its
// cancellation, and several workstations paying one title at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/testing/BancoArquivoTeste.h"
#include "database/testing/VariosProcessos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

// Each test builds its payment in the same order: Transacao inserts the header, Linha hangs lines
// on its id, then Liquida runs the settlement and the tables are read back through Conta and Um.
// The titles 46001 to 46003 are expected to be present already, so tests that loop over cases must
// reopen the title themselves before each one.
class TransacaoPagamentoTest : public testes::BancoArquivoTeste {
protected:
    TransacaoPagamentoTest() : BancoArquivoTeste("transacao_pagamento") {}
    // A transaction from the Bradesco account by cheque "123" on 18/12/2026.
    void Transacao(int id) {
        // Only the id varies. The document '123' and the account stay fixed, so tests can look for
        // exact values in the movement that results.
        Sql("INSERT INTO KORVA_FIN.TRANSACAO_PAGAMENTO (ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "CODIGO_TIPO_BAIXA, SEQUENCIAL_CONTA_CORRENTE, DATA_BAIXA, CODIGO_HISTORICO_BANCARIO, "
            "CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, NOMINAL) VALUES (:1, 1, 1, 4501, 102, TO_DATE('18/12/2026', "
            "'DD/MM/YYYY'), 23, 3, '123', 'FORNECEDOR')",
            {Variant(id)});
    }
    // The arguments run line, then title, while the columns run title, then line, so the bind list
    // swaps them. Charges are given only as the gap between net and gross; the payment currency,
    // the rate and the separate charge and discount columns are not filled in.
    void Linha(int id, int linha, int titulo, double bruto, double liquido, double aberto) {
        Sql("INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
            "ID_TRANSACAO_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, VALOR_ABERTO, DATA) "
            "VALUES (:1, :2, :3, 4501, :4, :5, :6, TO_DATE('18/12/2026', 'DD/MM/YYYY'))",
            {Variant(id), Variant(titulo), Variant(linha), Variant(bruto), Variant(liquido), Variant(aberto)});
    }
    // The connection is a parameter, not the fixture's own c_, because the concurrent tests call
    // this from several processes, each with the connection handed to it.
    void Liquida(db::Connection& c, int id) {
        c.Execute("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.LIQUIDACAO_TITULOS(:id); END;", {Variant(id)});
    }
};

// The lines are chosen so that gross, net and open value pull apart: 1500 gross closes title 46001
// although 1530,50 is paid, while 1000 of 2000 leaves 46002 open.
TEST_F(TransacaoPagamentoTest, OneMovementForTheNetAndARowPerLine) {
    Transacao(7301);
    Linha(7301, 73011, 46001, 1500, 1530.5, 1500);  // paid whole, with its charges
    Linha(7301, 73012, 46002, 1000, 990, 2000);     // half of it
    Liquida(*c_, 7301);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 1);
    // The movement carries the nets and not the gross values: 1530,50 + 990,00 = 2520,50.
    EXPECT_DOUBLE_EQ(Um("SELECT VALOR FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsFloat(), 2520.5);
    EXPECT_EQ(Um("SELECT ESPECIE || '/' || DOCUMENTO FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'").AsString(),
              "CHE/123");
    // The join demands that each effected row and its payment row name the same bank movement, so
    // a count of 2 proves the links as well as the number of rows.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO P JOIN KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E "
                    "ON E.ID_PAGAMENTO_TITULO = P.SEQUENCIAL_PAGAMENTO_TITULO AND E.SEQUENCIAL_MOVIMENTO_BANCARIO = "
                    "P.SEQUENCIAL_MOVIMENTO WHERE E.ID_TRANSACAO_PAGAMENTO = 7301"),
              2);
    // The settlement date is what marks a title as settled: it is set on 46001, paid in full, and
    // stays null on 46002, which has 1000 left.
    EXPECT_FALSE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001").IsNull());
    EXPECT_TRUE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
    // an effected payment keeps its header; the cancellation only cleans up
    Sql("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.CANCELA_TRANSACAO_PAGAMENTO(7301); END;");
    // Both lines must survive together with the header, since they are the record of a payment
    // that took place.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO = 7301"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = 7301"), 2);
}

// The open value after each part is the title's value less the principal
// settled, in the title's currency: each part's gross converted at its own
// rate, its charges and discounts apart. The last part settles the title.
TEST_F(TransacaoPagamentoTest, OpenValueAfterEachPartIsTheValueLessThePrincipalSettled) {
    // One payment of a title, with what the package must answer right after it. The parts of a
    // case build on each other, so their order matters: each one's aberto is what the part before
    // it left.
    struct Parte {
        // The net is not listed, as it is derived at the insert: gross plus charges less
        // discounts, e.g. 1000 + 46 - 0 = 1046.
        double bruto, acrescimos, descontos, aberto;  // aberto: the line's open value, payment currency
        int moeda;
        // National value of one unit of the title's currency, used to divide the gross: 2000 / 5 =
        // 400 dollars. It is 1 where the title and the payment share a currency.
        double cotacao;
        // after the part, title's currency (the national value at 5,4321 for the dollar title)
        double valorAberto, valorAbertoNacional, valorLiquidado, valorAtualizado;
        // True on the last part of each case. valorLiquidado is then a filler 0 that is not
        // compared.
        bool liquidado;
    };
    // A title and the parts that pay it off. In the three-part case the updated value trails the
    // open one by the 100,00 of discount still to be taken: 1200 - 100 = 1100, then 500 - 100 =
    // 400. In the dollar case, 400 dollars still open at 5,4321 make 2172,84.
    struct Caso {
        const char* nome;
        int titulo;
        std::vector<Parte> partes;
    } casos[] = {
        // NF-46001: 1.500,00 due 10/12/2026, fine 30,00 and 2,00 a day: 46,00 of charges on 18/12/2026
        {"same currency, one part with its charges", 46001, {{1500, 46, 0, 1500, 1, 1, 0, 0, 0, 0, true}}},
        {"same currency, two parts, the first with the charges",
         46001,
         {{1000, 46, 0, 1500, 1, 1, 500, 500, 1000, 500, false}, {500, 0, 0, 500, 1, 1, 0, 0, 0, 0, true}}},
        // NF-46002: 2.000,00, rebate 40,00 and a 5% discount up to 20/12/2026: 140,00 of its terms' discounts,
        // of which the first part takes 40,00; the updated value keeps the other 100,00
        {"same currency, three parts, one with a discount",
         46002,
         {{800, 0, 40, 2000, 1, 1, 1200, 1200, 800, 1100, false},
          {700, 0, 0, 1200, 1, 1, 500, 500, 1500, 400, false},
          {500, 0, 0, 500, 1, 1, 0, 0, 0, 0, true}}},
        // INV-46003: US$ 800,00 paid in reais, first at 5,0000 and then at the day's 5,4321
        {"dollars paid in reais at two rates",
         46003,
         {{2000, 0, 0, 4345.68, 1, 5, 400, 2172.84, 400, 400, false},
          {2172.84, 0, 0, 2172.84, 1, 5.4321, 0, 0, 0, 0, true}}},
    };
    // Runs on across the cases without being reset: the headers of earlier cases are not deleted,
    // so each part needs an id of its own. The eight parts use 7321 to 7328.
    int transacao = 7320;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Effected rows point at payment rows, so they go first. The title is then reopened,
        // because 46001 serves two cases and a title with a settlement date is refused.
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA");
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :1", {Variant(c.titulo)});
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, VALOR_PAGO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :1",
            {Variant(c.titulo)});
        int n = 0;
        for (const Parte& p : c.partes) {
            SCOPED_TRACE(++n);
            ++transacao;
            Transacao(transacao);
            // Written out instead of calling Linha because this test needs the charge, discount,
            // currency and rate columns. The line key is the transaction id times ten, which keeps
            // it unique along with the id.
            Sql("INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
                "ID_TRANSACAO_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO1, "
                "VALOR_ABERTO, MOEDA_PAGAMENTO, VALOR_COTACAO, DATA) VALUES (:1, :2, :3, 4501, :4, :5, :6, :7, :8, :9, "
                ":10, TO_DATE('18/12/2026', 'DD/MM/YYYY'))",
                {Variant(transacao), Variant(c.titulo), Variant(transacao * 10), Variant(p.bruto),
                 Variant(p.bruto + p.acrescimos - p.descontos), Variant(p.acrescimos), Variant(p.descontos),
                 Variant(p.aberto), Variant(p.moeda), Variant(p.cotacao)});
            Liquida(*c_, transacao);
            const std::vector<Variant> t = {Variant(c.titulo)};
            const std::string dia = "TO_DATE('18/12/2026', 'DD/MM/YYYY')";
            EXPECT_DOUBLE_EQ(Um("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:1, " + dia + ") FROM DUAL", t).AsFloat(),
                             p.valorAberto);
            // The same open value, asked for with a further argument of 1, comes back in national
            // money: for the dollar title 400 becomes 400 x 5,4321 = 2172,84, even though the part
            // itself was paid at 5,0000.
            EXPECT_DOUBLE_EQ(
                Um("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(:1, " + dia + ", 1) FROM DUAL", t).AsFloat(),
                p.valorAbertoNacional);
            // The updated value also counts the charges and discounts still pending. Once the
            // first part has paid the 46,00 of charges on 46001, it equals the open value, 500.
            EXPECT_DOUBLE_EQ(Um("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:1, " + dia + ") FROM DUAL", t)
                                 .AsFloat(),
                             p.valorAtualizado);
            // The title's own CODIGO_INDICE is passed in so that the settled value comes back in
            // the title's currency. The statement names :1 twice, yet t supplies a single value
            // for both places.
            if (!p.liquidado) {
                // what is settled and what is open make up the title
                EXPECT_DOUBLE_EQ(Um("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(:1, " + dia +
                                        ", T.CODIGO_INDICE) FROM KORVA_FIN.TITULO_PAGAR T WHERE "
                                        "T.SEQUENCIAL_TITULO_PAGAR = :1",
                                    t)
                                     .AsFloat(),
                                 p.valorLiquidado);
                // The function must agree with the settled value above: 400 after 2000 reais at
                // 5,0000, and 1000 after a part of 1000 that also paid 46 of charges.
                EXPECT_DOUBLE_EQ(Um("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(:1) FROM DUAL", t).AsFloat(),
                                 p.valorLiquidado);
            }
            // Checked after every part, so a title closed too early fails just as one left open
            // after its last part does.
            EXPECT_EQ(!Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", t).IsNull(),
                      p.liquidado);
        }
    }
}

// INV-46003 (US$ 800,00) paid R$ 2.000,00 at 5,0: its paid value is US$ 400,00,
// also when an older version stored the reais and the upgrade mends the row.
TEST_F(TransacaoPagamentoTest, AForeignTitlesPaidValueIsKeptInItsCurrency) {
    // The line is inserted by hand because it needs a payment currency and a rate. Its open value
    // is the whole title in reais: 800 x 5,4321 = 4345,68.
    Transacao(7350);
    Sql("INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
        "ID_TRANSACAO_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, VALOR_ABERTO, MOEDA_PAGAMENTO, "
        "VALOR_COTACAO, DATA) VALUES (7350, 46003, 73500, 4501, 2000, 2000, 4345.68, 1, 5, "
        "TO_DATE('18/12/2026', 'DD/MM/YYYY'))");
    Liquida(*c_, 7350);
    const std::string pago = "SELECT VALOR_PAGO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46003";
    EXPECT_DOUBLE_EQ(Um(pago).AsFloat(), 400);
    // Puts the row into the state the upgrade has to mend, with the 2000 reais stored where 400
    // dollars belong.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 2000 WHERE SEQUENCIAL_TITULO_PAGAR = 46003");
    // A control row: 123 matches no payment, so if the script recalculated titles in reais as
    // well, the value would change and show it.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 123 WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    // Forgetting that the script has run makes the next upgrade run it again.
    Sql("DELETE FROM KORVA.VERSAO_SCRIPT WHERE SCRIPT = '9910_korva_titulo_pagar_valor_pago_moeda.sql'");
    // The whole list is compared, so this also requires that no other script was pending.
    EXPECT_EQ(database::CreateOrUpgrade(*c_), (std::vector<std::string>{"9910_korva_titulo_pagar_valor_pago_moeda.sql"}));
    // The mended value is again 2000 / 5 = 400, the figure the settlement itself had stored.
    EXPECT_DOUBLE_EQ(Um(pago).AsFloat(), 400);
    // a title in reais keeps what it holds
    EXPECT_DOUBLE_EQ(Um("SELECT VALOR_PAGO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001").AsFloat(),
                     123);
}

// Liquida is not called here, and that is the difference from a paid transaction: with nothing
// effected, the header, the lines and the temporary lines must all go.
TEST_F(TransacaoPagamentoTest, CancellingAnUnpaidTransactionRemovesEverything) {
    Transacao(7302);
    Linha(7302, 73021, 46001, 1500, 1500, 1500);
    // A temporary line for another title under the same transaction, so the cleanup has to go by
    // transaction id in this table too.
    Sql("INSERT INTO KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_TITULO_PAGAR, ID_TRANSACAO_PAGAMENTO, "
        "SEQUENCIAL_TITULO_PAGAR) VALUES (73022, 7302, 46002)");
    // The rows are inserted once, before the loop, so the second routine meets an id that is
    // already cancelled and must still finish with nothing left.
    for (const char* rotina : {"CANCELA_TRANSACAO_PAGAMENTO", "CANCELA_TRANSACAO_PAGTO_ADTO"}) {
        SCOPED_TRACE(rotina);
        Sql(std::string("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.") + rotina + "(7302); END;");
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO = 7302"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = 7302"), 0);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = 7302"), 0);
    }
}

// One payable line and one for a settled title share the transaction. The refusal of the second
// must also undo the first, otherwise 46002 would be paid by a transaction reported as failed.
TEST_F(TransacaoPagamentoTest, ASettledTitleRefusesThePaymentWhole) {
    Transacao(7303);
    Linha(7303, 73031, 46002, 2000, 2000, 2000);
    Linha(7303, 73032, 46001, 1500, 1500, 1500);
    // Only the date is set, with no payment row behind it, so the refusal has to come from the
    // date alone.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('17/12/2026', 'DD/MM/YYYY') WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
    try {
        Liquida(*c_, 7303);
        // Reached only if the settlement did not throw. It records the failure and lets the checks
        // below run, so they show what was written.
        ADD_FAILURE() << "paid";
    } catch (const std::exception& e) {
        // Matching the document number ties the refusal to the settled title; an unrelated
        // database error would not pass for it.
        EXPECT_NE(std::string(e.what()).find("NF-46001 já está liquidado!"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46002"), 0);
    EXPECT_TRUE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
}

// A title the bank is to pay (an item without return in an approved or sent
// batch) is not paid by the payment transaction; a rejected item, or one of
// a batch in neither state, frees it.
TEST_F(TransacaoPagamentoTest, ATitleInAnApprovedOrSentBatchIsNotPaidHere) {
    // The state of the batch, the return of its item (nullptr for none) and whether the payment
    // goes through. The two E rows differ only in the return, which shows that the item's own
    // answer can free a title while the batch keeps its state.
    const struct Caso {
        const char* situacao;
        const char* retorno;
        bool pago;
    } casos[] = {{"A", nullptr, false}, {"E", nullptr, false}, {"E", "R", true}, {"C", nullptr, true}};
    int transacao = 7340;
    for (const Caso& caso : casos) {
        // The missing return is shown as "-", because a string cannot be built from a null
        // pointer.
        SCOPED_TRACE(std::string(caso.situacao) + "/" + (caso.retorno ? caso.retorno : "-"));
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA");
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, VALOR_PAGO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // Items go before the batch they belong to. Both are rebuilt under the same number for
        // each case, so only the state and the return differ.
        Sql("DELETE FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 7399");
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 7399");
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA, "
            "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) VALUES (7399, 7399, 1, 101, "
            "TO_DATE('21/12/2026', 'DD/MM/YYYY'), :1, 'E')",
            {Variant(caso.situacao)});
        // No return has to reach the table as NULL, hence the explicit Variant::Null() for the
        // null pointer.
        Sql("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
            "SEQUENCIAL_TITULO_PAGAR, TIPO, VALOR_PAGAMENTO, RETORNO) VALUES (73990, 7399, 46001, 'D', 1500, :1)",
            {caso.retorno ? Variant(caso.retorno) : Variant::Null()});
        // A fresh id for each case, 7341 to 7344, as the transactions of earlier cases stay in the
        // tables.
        ++transacao;
        Transacao(transacao);
        Linha(transacao, transacao * 10, 46001, 1500, 1500, 1500);
        // Stays empty when the payment passes. Keeping the text lets both outcomes share the
        // checks after the attempt.
        std::string recusa;
        try {
            Liquida(*c_, transacao);
        } catch (const std::exception& e) {
            recusa = e.what();
        }
        if (caso.pago) {
            EXPECT_EQ(recusa, "");
        } else {
            // The message must name both the title and the batch that holds it, so the user can
            // tell where to look.
            EXPECT_NE(recusa.find("O título NF-46001 está no pagamento eletrônico 7399"), std::string::npos) << recusa;
        }
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001"),
                  caso.pago ? 1 : 0);
    }
}

// Four workstations running the payment of one title at once: it is settled once.
TEST_F(TransacaoPagamentoTest, ConcurrentPaymentsOfATitleSettleItOnce) {
    // All four processes settle this same transaction, as if its confirmation were pressed on four
    // machines at once.
    Transacao(7310);
    Linha(7310, 73100, 46001, 1500, 1500, 1500);
    std::vector<std::string> resultados = testes::EmVariosProcessos(caminho_, 4, [this](db::Connection& c, std::ostream& out) {
        try {
            Liquida(c, 7310);
            out << "pago\n";
        } catch (const std::exception& e) {
            // Only the refusal for a settled title counts as losing the race. Anything else, such
            // as a locking error, is thrown on so that it cannot pass as a proper refusal.
            if (std::string(e.what()).find("já está liquidado") == std::string::npos) throw;
            out << "recusado\n";
        }
    });
    // The processes finish in no fixed order, so the results are sorted before they are compared.
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados, (std::vector<std::string>{"pago", "recusado", "recusado", "recusado"}));
    // The printed results alone could hide a double write, so the payment rows and the movements
    // are counted too.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 1);
}

// Two workstations confirm payments of one title (1.500,00) read as wholly
// open by both: whatever the order, no more than its value is ever paid, and
// the loser is told what was still open.
TEST_F(TransacaoPagamentoTest, PaymentsConfirmedAtOnceNeverPayMoreThanIsOpen) {
    // The expected results are in sorted order. A pago of -1 marks the case whose outcome depends
    // on who comes first; its resultados are not compared.
    const struct Caso {
        const char* nome;
        double primeiro, segundo;  // gross of each workstation's line
        std::vector<std::string> resultados;
        double pago;  // principal settled in the end
    } casos[] = {
        {"two parts of 1.000", 1000, 1000, {"pago", "recusado R$ 500,00"}, 1000},
        {"the whole and a part", 1500, 1000, {"pago", "recusado"}, -1},
        {"two parts that add up to the whole", 1000, 500, {"pago", "pago"}, 1500},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA");
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // Lines go before their headers. Both ids are reused by each case, so the earlier rows
        // have to be gone before the inserts below.
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO IN (7320, 7321)");
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO IN (7320, 7321)");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, VALOR_PAGO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // Both lines state 1500 as open, as each workstation read it. After one part of 1000 that
        // figure is out of date, so the settlement must go by what is open when it runs: 1000 +
        // 500 passes, 1000 + 1000 does not.
        Transacao(7320);
        Linha(7320, 73200, 46001, caso.primeiro, caso.primeiro, 1500);
        Transacao(7321);
        Linha(7321, 73210, 46001, caso.segundo, caso.segundo, 1500);
        std::vector<std::string> resultados =
            testes::EmVariosProcessos(caminho_, 2, [this](int processo, db::Connection& c, std::ostream& out) {
                try {
                    // The process number, 0 or 1, picks the transaction, so each workstation
                    // confirms its own.
                    Liquida(c, 7320 + processo);
                    out << "pago\n";
                } catch (const std::exception& e) {
                    const std::string m = e.what();
                    // A settled title is refused without a balance, so this returns before the
                    // search for the other message, which would not be found and would throw.
                    if (m.find("já está liquidado") != std::string::npos) {
                        out << "recusado\n";
                        return;
                    }
                    const std::string texto = "O Valor da Baixa do Título NF-46001 ultrapassa o Valor Aberto! O Saldo disponível é ";
                    const size_t em = m.find(texto);
                    if (em == std::string::npos) throw;
                    // Keeps all that follows the fixed text, so the message has to end with the
                    // balance: "recusado R$ 500,00".
                    out << "recusado " << m.substr(em + texto.size()) << "\n";
                }
            });
        std::sort(resultados.begin(), resultados.end());
        // The whole racing a part: the part first leaves 500,00 for the whole to pass; the whole first settles it.
        if (caso.pago < 0) {
            // ASSERT and not EXPECT, because the next lines index both results and must not run on
            // a shorter list.
            ASSERT_EQ(resultados.size(), 2u);
            EXPECT_EQ(resultados[0], "pago");
            EXPECT_TRUE(resultados[1] == "recusado" || resultados[1] == "recusado R$ 500,00") << resultados[1];
        } else {
            EXPECT_EQ(resultados, caso.resultados);
        }
        // NVL turns the sum over no rows, which is null, into 0.
        const double pago = Um("SELECT NVL(SUM(VALOR_BRUTO), 0) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001").AsFloat();
        if (caso.pago >= 0) EXPECT_DOUBLE_EQ(pago, caso.pago);
        // Holds for every case, including the one whose winner is not fixed.
        EXPECT_LE(pago, 1500);
        // The title must be settled exactly when the sum reaches 1500, so a full payment without a
        // date fails as well as a date on a title still partly open.
        EXPECT_EQ(Um("SELECT NVL2(DATA_BAIXA, 'liquidado', 'aberto') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001").AsString(),
                  pago == 1500 ? "liquidado" : "aberto");
    }
}

// One workstation pays title NF-46001 (1.500,00), whole or after a part: a
// cent over what is open is refused with nothing written, exactly what is
// open settles it.
TEST_F(TransacaoPagamentoTest, ACentOverTheOpenValueIsRefused) {
    // Two pairs around the limit, one on an untouched title and one after 1000 was paid. In each
    // pair the gross differs by a single cent, which would expose a comparison that rounds or
    // allows a tolerance.
    const struct Caso {
        const char* nome;
        double antes;        // principal paid by an earlier transaction, 0 for none
        double bruto;        // of this transaction's line
        const char* recusa;  // the balance the refusal tells, nullptr: paid
    } casos[] = {
        {"the whole and a cent", 0, 1500.01, "R$ 1.500,00"},
        {"the whole", 0, 1500, nullptr},
        {"what a part left and a cent", 1000, 500.01, "R$ 500,00"},
        {"what a part left", 1000, 500, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA");
        Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // Movements are cleared here as well because this test counts them; one left by an earlier
        // case would spoil the count.
        Sql("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'");
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO IN (7330, 7331)");
        Sql("DELETE FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO IN (7330, 7331)");
        Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, VALOR_PAGO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46001");
        // Runs outside the try block, so a refusal of this first payment fails the test and is not
        // mistaken for the one being examined.
        if (caso.antes > 0) {
            Transacao(7330);
            Linha(7330, 73300, 46001, caso.antes, caso.antes, 1500);
            Liquida(*c_, 7330);
        }
        Transacao(7331);
        // The open value is given correctly, 1500 or 1500 - 1000 = 500, so the refusal comes from
        // the gross and not from an out-of-date line.
        Linha(7331, 73310, 46001, caso.bruto, caso.bruto, 1500 - caso.antes);
        std::string recusa;
        try {
            Liquida(*c_, 7331);
        } catch (const std::exception& e) {
            recusa = e.what();
        }
        // The earlier payment counts if there was one, and this one if it is accepted: 0, 1, 1 and
        // 2 over the four cases. Payment rows and movements share the number, as each transaction
        // has one line.
        const int pagamentos = (caso.antes > 0 ? 1 : 0) + (caso.recusa ? 0 : 1);
        if (caso.recusa) {
            EXPECT_NE(recusa.find(std::string("O Valor da Baixa do Título NF-46001 ultrapassa o Valor Aberto! O Saldo "
                                              "disponível é ") + caso.recusa),
                      std::string::npos)
                << recusa;
        } else {
            EXPECT_EQ(recusa, "");
        }
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 46001"), pagamentos);
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), pagamentos);
        EXPECT_EQ(Um("SELECT NVL2(DATA_BAIXA, 'liquidado', 'aberto') FROM KORVA_FIN.TITULO_PAGAR WHERE "
                     "SEQUENCIAL_TITULO_PAGAR = 46001").AsString(),
                  caso.recusa ? "aberto" : "liquidado");
    }
}

// Own cheques: a line with charges crossing into the next cheque keeps them
// on its first part; cheques that do not add up to the lines, or one of 0,
// refuse the whole payment.
TEST_F(TransacaoPagamentoTest, ChequesSplitALineKeepingItsChargesOnTheFirstPart) {
    // Replaces the waiting cheques with the given values, numbering them from 601 so that the
    // movements can be found by document.
    auto Cheques = [&](std::initializer_list<double> valores) {
        Sql("DELETE FROM KORVA_FIN.TEMP_PAG_CHEQUES");
        int n = 0;
        for (double v : valores) {
            ++n;
            Sql("INSERT INTO KORVA_FIN.TEMP_PAG_CHEQUES (ID_TEMP_PAG_CHEQUES, VALOR, DOCUMENTO, NOMINAL) "
                "VALUES (:1, :2, :3, 'FORNECEDOR')",
                {Variant(n), Variant(v), Variant(std::to_string(600 + n))});
        }
    };
    // Calls the cheque variant of the settlement, which takes its amounts from the temporary table
    // filled above as well as from the transaction's lines.
    auto Paga = [&](int id) {
        c_->Execute("BEGIN KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.LIQUIDACAO_TITULOS_CHEQUES(:id); END;", {Variant(id)});
    };
    Transacao(7302);
    Linha(7302, 73021, 46001, 1500, 1530.5, 1500);  // 30,50 of charges
    // The first pair is a cent short, 1000 + 530,49 = 1530,49 against 1530,50. The second adds up
    // but holds a cheque of 0, so the sum alone is not enough to accept it.
    for (auto valores : {std::initializer_list<double>{1000, 530.49}, std::initializer_list<double>{1530.5, 0}}) {
        Cheques(valores);
        EXPECT_THROW(Paga(7302), std::exception);
        // Nothing may be left behind, since the same transaction is tried again and finally paid
        // below.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 0);
    }
    Cheques({1000, 530.5});
    Paga(7302);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'P'"), 2);
    // The first cheque takes 1000 of the net, of which 30,50 is charges, leaving 969,50 of
    // principal. The second is principal only, 530,50, and the two make up the 1500 of the title.
    // Ordering by document keeps the joined text stable.
    EXPECT_EQ(Um("SELECT LISTAGG(M.DOCUMENTO || ':' || P.VALOR_BRUTO || '/' || P.VALOR_LIQUIDO, ' ') WITHIN GROUP "
                 "(ORDER BY M.DOCUMENTO) FROM KORVA_FIN.PAGAMENTO_TITULO P JOIN KORVA_FIN.MOVIMENTO_BANCARIO M "
                 "ON M.SEQUENCIAL_MOVIMENTO = P.SEQUENCIAL_MOVIMENTO WHERE M.DOCUMENTO IN ('601', '602')")
                  .AsString(),
              "601:969,5/1000 602:530,5/530,5");
    // Both parts still refer to the one original line, so the split shows in the effected rows and
    // not as a new transaction line.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA WHERE ID_TRANSACAO_TITULO_PAGAR = 73021"),
              2);
    EXPECT_FALSE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46001").IsNull());
    // A successful payment uses up the waiting cheques, so they cannot be paid a second time.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TEMP_PAG_CHEQUES"), 0);
}

// The withholding receipt's amount in Spanish words.
// Settlement rows of titles and of invoices key PAGAMENTO_FATURA from one series.
TEST_F(TransacaoPagamentoTest, TitleAndInvoicePaymentKeysComeFromOneCounter) {
    // The first draw is only the base, whatever it is. Drawing from the other name and then from
    // this one again must give the next two numbers; two independent counters would fail at least
    // one of the checks.
    const int64_t titulo = Um("SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL FROM DUAL").AsInt64();
    EXPECT_EQ(Um("SELECT KORVA_FIN.SQ_PAGAMENTO_FATURA.NEXTVAL FROM DUAL").AsInt64(), titulo + 1);
    EXPECT_EQ(Um("SELECT KORVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL FROM DUAL").AsInt64(), titulo + 2);
}

// The values sit where the wording changes: cien alone but ciento uno, veintiuno but veintiún mil,
// and mil without a leading uno. Cents appear only when there are some, always as two digits, so
// 0,07 gives 07/100 and 1234,5 gives 50/100.
TEST_F(TransacaoPagamentoTest, AmountsInSpanishWords) {
    struct Caso {
        double valor;
        const char* texto;
    } casos[] = {{0, "cero"},
                 {1, "uno"},
                 {16, "dieciséis"},
                 {21, "veintiuno"},
                 {31, "treinta y uno"},
                 {100, "cien"},
                 {101, "ciento uno"},
                 {1000, "mil"},
                 {21000, "veintiún mil"},
                 {101000, "ciento un mil"},
                 {1500000, "un millón quinientos mil"},
                 {2000001, "dos millones uno"},
                 {31000000, "treinta y un millones"},
                 {1234.5, "mil doscientos treinta y cuatro con 50/100"},
                 {0.07, "cero con 07/100"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(Um("SELECT KORVA.EXTENSO_ESPANHOL(:1) FROM DUAL", {Variant(c.valor)}).AsString(), c.texto);
    }
}

}  // namespace
