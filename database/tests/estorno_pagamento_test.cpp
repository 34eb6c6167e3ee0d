// The reversal of payments by a bank movement on the database side: a
// cheque's reversal takes every title it paid and its undo puts them back;
// a title paid again, or a conciliated reversal movement, keeps the
// reversal; several workstations reversing one cheque at once reverse it once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/testing/BancoArquivoTeste.h"
#include "database/testing/VariosProcessos.h"

namespace {

using rtl::Variant;

// Cheque 8690 "123" of 18/12/2026 paid NF-46001 (600,00) and NF-46002 (400,00).
class EstornoPagamentoTest : public testes::BancoArquivoTeste {
protected:
    EstornoPagamentoTest() : BancoArquivoTeste("estorno_pagamento") {}
    // The base SetUp runs first. Titles 46001 and 46002 are only updated below, never inserted, so
    // they must already exist by then.
    void SetUp() override {
        BancoArquivoTeste::SetUp();
        // The cheque's value of 1000 is the sum of the two payments below, 600 + 400.
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
            "DOCUMENTO, SITUACAO, DATA_MOVIMENTO, VALOR, CODIGO_EMPRESA) VALUES (8690, 102, 'CHE', '123', 'N', "
            "TO_DATE('18/12/2026', 'DD/MM/YYYY'), 1000, 1)");
        for (auto [pagamento, titulo, valor] : {std::tuple{8690, 46001, 600.0}, std::tuple{8691, 46002, 400.0}}) {
            // The surcharge of 1.5, its account 46001 and receipt R-1 are filled in so that an
            // undo restoring only the amounts would show up in Estado(). Account 46001 is the same
            // for both rows and has nothing to do with the title number.
            Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
                "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, "
                "CONTA_ACRESCIMO1, NUMERO_RECIBO) VALUES (:1, :2, 8690, TO_DATE('18/12/2026', 'DD/MM/YYYY'), 4501, "
                ":3, :4, 1.5, 46001, 'R-1')",
                {Variant(pagamento), Variant(titulo), Variant(valor), Variant(valor)});
            // Each title is marked as settled by hand, with the same value and date as its payment
            // row, because the rows are written directly and not through the package.
            Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('18/12/2026', 'DD/MM/YYYY'), VALOR_PAGO = :1, "
                "USUARIO_BAIXA = 'MARIA', CODIGO_TIPO_BAIXA = 4501 WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                {Variant(valor), Variant(titulo)});
        }
    }
    // Static and given its connection, so the concurrent test can run it in each process. It names
    // only title 46001 and its 600, although the cheque also paid 46002; the tests expect both
    // titles to be reversed. It throws when there is no payment left to reverse.
    static void Estorna(db::Connection& c) {
        c.Execute("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.ESTORNAR_PAGAMENTO(8690, 46001, TO_DATE('19/12/2026', "
                  "'DD/MM/YYYY'), 11, 600, 8690, '1'); END;");
    }
    // What the two titles and their settlement rows hold.
    std::string Estado() {
        // One text per title, as title:date:paid:user:row, where the row part joins key, net
        // value, surcharge, its account and receipt with slashes. A missing date, user or row
        // shows as '-'. VALOR_PAGO has no such fallback, so the 0 expected after a reversal is a
        // stored zero and not a null. The subquery presumes at most one payment row per title, and
        // the ordering keeps two readings comparable.
        return Um("SELECT LISTAGG(T.SEQUENCIAL_TITULO_PAGAR || ':' || NVL(TO_CHAR(T.DATA_BAIXA, 'DD/MM'), '-') || ':' || "
                  "T.VALOR_PAGO || ':' || NVL(T.USUARIO_BAIXA, '-') || ':' || NVL((SELECT P.SEQUENCIAL_PAGAMENTO_TITULO "
                  "|| '/' || P.VALOR_LIQUIDO || '/' || P.ACRESCIMO1 || '/' || P.CONTA_ACRESCIMO1 || '/' || "
                  "P.NUMERO_RECIBO FROM KORVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = "
                  "T.SEQUENCIAL_TITULO_PAGAR), '-'), ' ') WITHIN GROUP (ORDER BY T.SEQUENCIAL_TITULO_PAGAR) "
                  "FROM KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR IN (46001, 46002)")
            .AsString();
    }
};

TEST_F(EstornoPagamentoTest, AChequesReversalTakesEveryTitleAndTheUndoPutsThemBack) {
    const std::string pago = Estado();
    EXPECT_EQ(pago, "46001:18/12:600:MARIA:8690/600/1,5/46001/R-1 46002:18/12:400:MARIA:8691/400/1,5/46001/R-1");
    Estorna(*c_);
    EXPECT_EQ(Estado(), "46001:-:0:-:- 46002:-:0:-:-");
    // The generated movement carries the whole cheque, 1000 and not the 600 passed in, with the
    // '1' given as last argument, the reversal's date 19/12 and the cheque's document 123.
    EXPECT_EQ(Um("SELECT M.VALOR || '/' || M.ESPECIE || '/' || TO_CHAR(M.DATA_MOVIMENTO, 'DD/MM') || '/' || M.DOCUMENTO "
                 "FROM KORVA_FIN.ESTORNO_PAGAMENTO E JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = "
                 "E.ID_MOVIMENTO_GERADO WHERE E.ID_MOVIMENTO_ESTORNADO = 8690")
                  .AsString(),
              "1000/1/19/12/123");
    // The undo takes the reversal's own key, not the movement's, so it is looked up from the
    // reversed movement 8690.
    Sql("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.DESFAZER_ESTORNO_PAGAMENTO((SELECT ID_ESTORNO_PAGAMENTO FROM "
        "KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690)); END;");
    // Comparing the whole text also requires the payment rows to return under their old keys, 8690
    // and 8691.
    EXPECT_EQ(Estado(), pago);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsInt64(), 0);
    // The cheque itself also has document 123, so ORIGEM = 'E' is what singles out the movement
    // the reversal generated.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'E' AND DOCUMENTO = '123'").AsInt64(),
              0);
}

TEST_F(EstornoPagamentoTest, AnUndoThatCannotBeDoneKeepsTheReversal) {
    Estorna(*c_);
    const std::string estornado = Estado();
    const std::string undo = "BEGIN KORVA_FIN.PKG_TITULO_PAGAR.DESFAZER_ESTORNO_PAGAMENTO((SELECT ID_ESTORNO_PAGAMENTO "
                             "FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690)); END;";
    // preparo puts one obstacle in place and desfaz removes it again, so each case meets only its
    // own; mensagem is a fragment of the expected refusal.
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* desfaz;
        const char* mensagem;
    } casos[] = {
        {"paid again", "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_PAGAR = 46002",
         "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 46002",
         "NF-46002 foi pago novamente"},
        {"conciliated", "UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = SYSDATE WHERE ORIGEM = 'E'",
         "UPDATE KORVA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = NULL WHERE ORIGEM = 'E'",
         "O movimento do estorno está conciliado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(c.preparo);
        try {
            Sql(undo);
            ADD_FAILURE() << "undone";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
        }
        // The obstacle goes before the comparison, since the "paid again" case sets a DATA_BAIXA
        // that Estado() would print.
        Sql(c.desfaz);
        EXPECT_EQ(Estado(), estornado);
        EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsInt64(),
                  2);
    }
}

// INV-46003 (US$ 800,00) paid in two transfers in reais at 5,0 (R$ 1.000,00
// and R$ 500,00: US$ 200,00 and US$ 100,00): reversing the first, or the
// screen cancelling the second, takes its dollars from the paid value; the
// reversal's undo puts them back.
TEST_F(EstornoPagamentoTest, AForeignTitlesReversalAndUndoMoveItsPaidValueInItsCurrency) {
    for (auto [movimento, valor] : {std::pair{8692, 1000.0}, std::pair{8693, 500.0}}) {
        Sql("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, "
            "DOCUMENTO, SITUACAO, DATA_MOVIMENTO, VALOR, CODIGO_EMPRESA) VALUES (:1, 102, 'TED', :2, 'N', "
            "TO_DATE('18/12/2026', 'DD/MM/YYYY'), :3, 1)",
            {Variant(movimento), Variant(std::to_string(movimento)), Variant(valor)});
        // The row's values are in reais with a rate of 5, so 1000 stands for 200 dollars and 500
        // for 100.
        Sql("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
            "SEQUENCIAL_MOVIMENTO, DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, "
            "VALOR_COTACAO) VALUES (:1, 46003, :1, TO_DATE('18/12/2026', 'DD/MM/YYYY'), 4501, :2, :2, 1, 5)",
            {Variant(movimento), Variant(valor)});
    }
    // Both transfers in dollars: (1000 + 500) / 5 = 300, short of the title's 800, so it stays
    // open.
    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 300 WHERE SEQUENCIAL_TITULO_PAGAR = 46003");
    const std::string pago = "SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM'), "
                             "'aberto') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46003";
    // The call passes 1000 reais, but the title must drop by 1000 / 5 = 200 dollars, from 300 to
    // 100.
    Sql("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.ESTORNAR_PAGAMENTO(8692, 46003, TO_DATE('19/12/2026', 'DD/MM/YYYY'), 11, "
        "1000, 8692, '1'); END;");
    EXPECT_EQ(Um(pago).AsString(), "100.00 aberto");
    // the screen's cancellation of the second transfer: the row goes, then the title opens again
    const Variant antes = Um("SELECT KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO_LIQUIDO(46003) FROM DUAL");
    // The paid value above is read while row 8693 still exists and handed to REABRE_TITULO after
    // the delete; the last 100 dollars must then be gone.
    Sql("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = 8693");
    Sql("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.REABRE_TITULO(46003, :1); END;", {antes});
    EXPECT_EQ(Um(pago).AsString(), "0.00 aberto");
    Sql("BEGIN KORVA_FIN.PKG_TITULO_PAGAR.DESFAZER_ESTORNO_PAGAMENTO((SELECT ID_ESTORNO_PAGAMENTO FROM "
        "KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8692)); END;");
    // Only the first transfer's 200 dollars return, not the full 300, because the second one stays
    // cancelled.
    EXPECT_EQ(Um(pago).AsString(), "200.00 aberto");
}

// Four workstations reversing the same cheque at once: it is reversed once.
TEST_F(EstornoPagamentoTest, ConcurrentReversalsOfAChequeReverseItOnce) {
    std::vector<std::string> resultados = testes::EmVariosProcessos(caminho_, 4, [](db::Connection& c, std::ostream& out) {
        try {
            Estorna(c);
            out << "estornado\n";
        } catch (const std::exception& e) {
            // Only the refusal for having nothing left to reverse counts as a loss of the race;
            // any other error is rethrown so it cannot pass for one.
            if (std::string(e.what()).find("Não há pagamento a estornar") == std::string::npos) throw;
            out << "recusado\n";
        }
    });
    // The processes finish in no fixed order; sorting puts "estornado" ahead of the "recusado"
    // lines.
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados, (std::vector<std::string>{"estornado", "recusado", "recusado", "recusado"}));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_MOVIMENTO_ESTORNADO = 8690").AsInt64(), 1);
    // One row per title of the cheque; a second reversal getting through would leave more than
    // two.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = 8690").AsInt64(), 2);
}

}  // namespace
