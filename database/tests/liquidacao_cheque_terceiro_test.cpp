// Payments with cheques received from clients on the database side
// (KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ): the cheques of key 2 settled
// against the payment of key 10 when they add up to it, the cancel that puts
// cheques and titles back, and several workstations using one cheque at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "database/testing/VariosProcessos.h"

namespace {

using rtl::Variant;

class LiquidacaoChequeTerceiroTest : public ::testing::Test {
protected:
    void SetUp() override {
        caminho_ = (std::filesystem::temp_directory_path() /
                    ("liquidacao_cheque_terceiro_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                       .string();
        std::filesystem::remove(caminho_);
        db::OpenOptions o;
        o.copyOf = testes::BancoModelo(true, "KORVA");
        o.busyTimeoutMs = 20000;
        c_ = db::Connection::Open(caminho_, o);
    }
    void TearDown() override {
        c_.reset();
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(caminho_ + s);
    }
    Variant Um(const std::string& sql) {
        auto st = c_->Prepare(sql);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    int Conta(const std::string& sql) { return static_cast<int>(Um(sql).AsInt64()); }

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
                  "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:1, :2, 4503, :3, :4)",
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

    std::string caminho_;
    std::unique_ptr<db::Connection> c_;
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
