// Payments with cheques received from clients on the database side
// (KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ): the cheques of key 2 settled
// against the payment of key 10 when they add up to it, the cancel that puts
// cheques and titles back, and several workstations using one cheque at once;
// and the cancel of a title's IVA withholding receipt.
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

class LiquidacaoChequeTerceiroTest : public testes::BancoArquivoTeste {
protected:
    LiquidacaoChequeTerceiroTest() : BancoArquivoTeste("liquidacao_cheque_terceiro") {}

    // A payment `id` of title `titulo` for `valor` (its open value `aberto`)
    // with its final line and its effected payment, as the dialog writes them.
    static void Pagamento(db::Connection& c, int id, int titulo, double valor, double aberto) {
        c.Execute("INSERT INTO KORVA_FIN.TRANSACAO_PAGAMENTO (ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, "
                  "CODIGO_EMPRESA_LOCAL, CODIGO_TIPO_BAIXA, DATA_BAIXA) VALUES (:1, 1, 1, 4503, "
                  "TO_DATE('18/12/2026', 'DD/MM/YYYY'))",
                  {Variant(id)});
        c.Execute("INSERT INTO KORVA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
                  "ID_TRANSACAO_TITULO_PAGAR, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, VALOR_ABERTO) "
                  "VALUES (:1, :2, :3, 4503, :4, :5, :6)",
                  {Variant(id), Variant(titulo), Variant(id * 10), Variant(valor), Variant(valor), Variant(aberto)});
        c.Execute("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, "
                  "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, DATA_PAGAMENTO) VALUES (:1, :2, 4503, :3, :4, "
                  "TO_DATE('18/12/2026', 'DD/MM/YYYY'))",
                  {Variant(id * 10), Variant(titulo), Variant(valor), Variant(valor)});
        c.Execute("INSERT INTO KORVA_FIN.TRANSACAO_PAGAR_EFETUADA (ID_TRANSACAO_PAGAR_EFETUADA, ID_TRANSACAO_PAGAMENTO, "
                  "SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, ID_PAGAMENTO_FATURA) VALUES (:1, :2, :3, :4, :5)",
                  {Variant(id * 10), Variant(id), Variant(titulo), Variant(id * 10), Variant(id * 10)});
    }
    // The dialog's three calls for the cheques `cheques` under settlement `id`.
    static void Liquida(db::Connection& c, int pagamento, int id, std::initializer_list<int> cheques) {
        c.Execute("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (2, 10)");
        c.Execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, :1)", {Variant(pagamento)});
        for (int q : cheques) c.Execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, :1)", {Variant(q)});
        const std::string p = "BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.";
        c.Execute(p + "GERA_TRANSACAO_LIQUIDACAO_CHQ(:1, 1, 1, TO_DATE('18/12/2026', 'DD/MM/YYYY')); COMMIT; END;",
                  {Variant(id)});
        c.Execute(p + "GERA_TRANSACAO_TIPO_BAIXA_CHQ(:1, :2, 4503, 600, 0); COMMIT; END;", {Variant(id), Variant(id)});
        c.Execute(p + "LIQUIDACAO_CHEQUES(:1); COMMIT; END;", {Variant(id)});
    }
};

TEST_F(LiquidacaoChequeTerceiroTest, TheCancelPutsTheChequeAndTheTitleBack) {
    Pagamento(*c_, 8410, 46002, 600, 600);
    Liquida(*c_, 8410, 8410, {84001});
    EXPECT_FALSE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").IsNull());
    EXPECT_DOUBLE_EQ(Um("SELECT VALOR_BAIXADO FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").AsFloat(), 600);
    EXPECT_FALSE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (2, 10)"), 0);
    c_->Execute("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.CANCEL_TRANSACAOLIQUIDACAO_CHQ(8410); COMMIT; END;");
    EXPECT_TRUE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").IsNull());
    EXPECT_DOUBLE_EQ(Um("SELECT NVL(VALOR_BAIXADO, 0) FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").AsFloat(), 0);
    EXPECT_TRUE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").IsNull());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO"), 0);
}

// INV-46003 (US$ 800,00) paid in part with a cheque of R$ 600,00 at the
// dollar's 5,4321: its paid value grows by US$ 110,45, and the cancel takes
// back just that; a settlement an older version stored in reais is mended by
// the upgrade.
TEST_F(LiquidacaoChequeTerceiroTest, AForeignTitleIsPaidInItsCurrencyAndTheCancelTakesThatBack) {
    const std::string pago = "SELECT TO_CHAR(NVL(VALOR_PAGO, 0), 'FM9990.00') FROM KORVA_FIN.TITULO_PAGAR "
                             "WHERE SEQUENCIAL_TITULO_PAGAR = 46003";
    const std::string liquidacao = "SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TITULO "
                                   "WHERE ID_TRANSACAO_LIQUIDACAO_CHEQUE = 8430";
    const std::string antes = Um(pago).AsString();
    EXPECT_EQ(antes, "0.00");
    Pagamento(*c_, 8430, 46003, 600, 4345.68);
    Liquida(*c_, 8430, 8430, {84001});
    EXPECT_EQ(Um(pago).AsString(), "110.45");
    EXPECT_EQ(Um(liquidacao).AsString(), "110.45");
    EXPECT_TRUE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46003").IsNull());

    Sql("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 600 WHERE SEQUENCIAL_TITULO_PAGAR = 46003");
    Sql("UPDATE KORVA_FIN.LIQUIDACAO_CHEQUE_TITULO SET VALOR_PAGO = 600");
    Sql("DELETE FROM KORVA.VERSAO_SCRIPT WHERE SCRIPT = '9940_korva_titulo_pagar_valor_pago_baixas_nacionais.sql'");
    EXPECT_EQ(database::CreateOrUpgrade(*c_),
              (std::vector<std::string>{"9940_korva_titulo_pagar_valor_pago_baixas_nacionais.sql"}));
    EXPECT_EQ(Um(pago).AsString(), "110.45");
    EXPECT_EQ(Um(liquidacao).AsString(), "110.45");

    c_->Execute("BEGIN KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.CANCEL_TRANSACAOLIQUIDACAO_CHQ(8430); COMMIT; END;");
    EXPECT_EQ(Um(pago).AsString(), antes);
}

TEST_F(LiquidacaoChequeTerceiroTest, ChequesThatDoNotAddUpToThePaymentAreRefused) {
    Pagamento(*c_, 8411, 46002, 500, 2000);
    try {
        Liquida(*c_, 8411, 8411, {84001});
        ADD_FAILURE() << "settled";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("não confere com o valor pago"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(Um("SELECT DATA_BAIXA FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").IsNull());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO"), 0);
}

// Four workstations settling a payment with the same cheque at once: the
// cheque is claimed once.
TEST_F(LiquidacaoChequeTerceiroTest, ConcurrentSettlementsClaimTheChequeOnce) {
    Pagamento(*c_, 8420, 46002, 600, 5000);
    const double pago =
        Um("SELECT NVL(VALOR_PAGO, 0) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").AsFloat();
    std::vector<std::string> resultados = testes::EmVariosProcessos(caminho_, 4, [](db::Connection& c, std::ostream& out) {
        try {
            // the key is drawn inside a block, under its write lock
            c.Execute("DECLARE v NUMBER; BEGIN SELECT KORVA_FIN.SQ_TRANSACAO_LIQUIDACAO_CHEQUE.NEXTVAL INTO v FROM DUAL; "
                      "END;");
            auto st = c.Prepare("SELECT KORVA_FIN.SQ_TRANSACAO_LIQUIDACAO_CHEQUE.CURRVAL FROM DUAL");
            st->Step();
            const int id = static_cast<int>(st->Column(0).AsInt64());
            st.reset();
            Liquida(c, 8420, id, {84001});
            out << "liquidado\n";
        } catch (const std::exception& e) {
            out << (std::string(e.what()).find("84001 já foi liquidado") == std::string::npos ? e.what() : "recusado")
                << "\n";
        }
    });
    std::sort(resultados.begin(), resultados.end());
    EXPECT_EQ(resultados, (std::vector<std::string>{"liquidado", "recusado", "recusado", "recusado"}));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO WHERE SEQUENCIAL_CHEQUE_PRE = 84001"), 1);
    EXPECT_DOUBLE_EQ(Um("SELECT VALOR_BAIXADO FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 84001").AsFloat(), 600);
    // the title got the payment once
    EXPECT_DOUBLE_EQ(Um("SELECT NVL(VALOR_PAGO, 0) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 46002").AsFloat(),
                     pago + 600);
}

}  // namespace

namespace {

// The receipts of the payments that paid a title are cancelled with it (by
// the payment's transaction or by the receipt's link to it); others stay.
TEST_F(LiquidacaoChequeTerceiroTest, AReceiptOfTheTitlesPaymentsIsCancelledOthersStay) {
    Pagamento(*c_, 8420, 46002, 600, 600);
    Pagamento(*c_, 8421, 46003, 100, 100);
    const char* comprovante =
        "INSERT INTO KORVA_FIS.COMPROVANTE_RETENCAO_IVA (ID_RELACIONAMENTO_RETENCAO_IVA, NUMERO_COMPROVANTE_RETENCAO, "
        "ID_TRANSACAO_PAGAMENTO, SITUACAO) VALUES (:1, :2, :3, :4)";
    c_->Execute(comprovante, {Variant(1), Variant("001-001-0000001"), Variant(8420), Variant("I")});
    c_->Execute(comprovante, {Variant(2), Variant("001-001-0000002"), Variant::Null(), Variant("D")});
    c_->Execute(comprovante, {Variant(3), Variant("001-001-0000003"), Variant(8421), Variant("I")});
    c_->Execute("INSERT INTO KORVA_FIS.RELACIONAMENTO_COMPROVANTE (ID_RELACIONAMENTO, ID_COMPROVANTE_RETENCAO, "
                "ID_TRANSACAO_PAGAMENTO) VALUES (1, 2, 8420)");
    c_->Execute("BEGIN KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.CANCELA_COMPROVANTE_RETENCAO(46002); END;");
    struct Caso {
        int id;
        const char* situacao;
    } casos[] = {{1, "C"}, {2, "C"}, {3, "I"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Um("SELECT SITUACAO FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA WHERE ID_RELACIONAMENTO_RETENCAO_IVA = " +
                     std::to_string(c.id))
                      .AsString(),
                  c.situacao);
    }
    // a title without receipts: nothing to cancel, no failure
    c_->Execute("BEGIN KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.CANCELA_COMPROVANTE_RETENCAO(46001); END;");
}

}  // namespace
