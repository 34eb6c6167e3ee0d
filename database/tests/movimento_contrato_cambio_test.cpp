// The balances of exchange-contract movements and the amounts the order's
// money reads, on the demo's invoice 5550 (sale 2 500.00; advance 500 on
// contract 5550 of 1 500; application 300 on contract 5551 of 800).
#include <gtest/gtest.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"

namespace {

using db::Connection;
using rtl::Variant;

class MovimentoContratoCambioTest : public ::testing::Test {
protected:
    void SetUp() override { c = testes::AbreBancoModeloEmMemoria(true); }
    Variant One(const std::string& sql) {
        auto st = c->Prepare(sql);
        return st->Step() ? st->Column(0) : Variant::Null();
    }
    std::unique_ptr<Connection> c;
};

TEST_F(MovimentoContratoCambioTest, BalancesLeaveOutTheMovementBeingEdited) {
    const std::string p = "KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.";
    struct Caso {
        std::string chamada;
        double esperado;
    } casos[] = {
        {"KORVA_VEN.PKG_INVOICE.VALOR_MOEDA_VENDA(5550)", 2500},
        // a new movement: the contract less all its movements; the invoice less all of its
        {p + "RETORNA_SALDO_CONTRATO(NULL, 5550)", 1000},
        {p + "RETORNA_SALDO_CONTRATO(NULL, 5551)", 500},
        {p + "RETORNA_SALDO_INVOICE_FINANC(NULL, 5550, SYSDATE)", 1700},
        {p + "RETORNA_SALDO_INVOICE(NULL, 5550, SYSDATE, 'C')", 1700},
        // applications only count applications
        {p + "RETORNA_SALDO_APLICACAO(5550, NULL)", 2200},
        // the movement being edited keeps its own amount
        {p + "RETORNA_SALDO_CONTRATO(5550, 5550)", 1500},
        {p + "RETORNA_SALDO_INVOICE_FINANC(5551, 5550, SYSDATE)", 2000},
        {p + "RETORNA_SALDO_APLICACAO(5550, 5551)", 2500},
        // nothing to link without a contract or an invoice
        {p + "RETORNA_SALDO_CONTRATO(NULL, NULL)", 0},
        {p + "RETORNA_SALDO_INVOICE_FINANC(NULL, NULL, SYSDATE)", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.chamada);
        EXPECT_DOUBLE_EQ(One("SELECT " + caso.chamada + " FROM DUAL").AsFloat(), caso.esperado);
    }
}

TEST_F(MovimentoContratoCambioTest, ReceiptValueAndDemoConsistency) {
    c->Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR,"
               " VALOR_LIQUIDO, ID_MOVIMENTO_CONTRATO_CAMBIO) VALUES (5550, 5550, 1600, 1590, 5551)");
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA(5550) FROM DUAL").AsFloat(), 1590);
    EXPECT_TRUE(One("SELECT KORVA_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA(NULL) FROM DUAL").IsNull());
    // the invoice's status is its latest history entry's
    EXPECT_EQ(One("SELECT COUNT(*) FROM KORVA_VEN.INVOICE I WHERE I.ID_INVOICE = 5550 AND I.ID_SITUACAO_INVOICE ="
                  " (SELECT H.ID_SITUACAO_INVOICE FROM KORVA_VEN.ORDEM_VENDA_HISTORICO H WHERE H.ID_INVOICE = 5550)")
                  .AsInt64(),
              1);
    // the purchase invoice's cost falls wholly on its only export invoice
    EXPECT_DOUBLE_EQ(One("SELECT KORVA_VEN.PKG_INVOICE.RATEIO_DESPESAS_INVOICE(5550, 5551, 5550) FROM DUAL").AsFloat(), 1200);
}

}  // namespace
