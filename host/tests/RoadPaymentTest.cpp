// The payment road through erphost on a copy of the demo: the payment screen
// opened as the host opens it pays by cheque, by split own cheques, by the
// supplier's advance, by received cheques and by an offset, then cancels a
// payment and reverses another; the stored rows are read afterwards. The
// scripts are the demo's (payments/demo) and host/roads'; nothing sets
// session state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/tests/RoadHost.h"

using namespace erphost::testing_support;

namespace {

struct RoadPayment : RoadHost {
    void SetUp() override {
        RoadHost::SetUp();
        ::setenv("KORVA_CHEQUE_DRIVER_LOG", (dir / "cheque.log").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KORVA_CHEQUE_DRIVER_LOG");
        RoadHost::TearDown();
    }
    int Pay(const std::string& script) {
        return Erphost({"screen", "ex_pagamento_titulo", "--modal", "--script", std::string(KORVA_SOURCE_DIR) + "/" + script});
    }
    // "value paid settled-day" of a payable title by its number.
    std::string Title(const std::string& numero) {
        return Value("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), 'aberto') "
                     "FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '" + numero + "'");
    }
};

TEST_F(RoadPayment, EachSourceOfPaymentSettlesItsTitle) {
    struct Caso {
        const char* nome;
        const char* roteiro;
        const char* titulo;
        std::string pago;
        const char* linhas;  // what the payment left in the rows
        std::string esperado;
    } casos[] = {
        {"cheque", "payments/demo/pagamento_titulo.txt", "NF-46001", "1546.00 " + Dia(),
         "SELECT DOCUMENTO || ' ' || TO_CHAR(VALOR, 'FM9990.00') || ' ' || ORIGEM FROM KORVA_FIN.MOVIMENTO_BANCARIO "
         "WHERE DOCUMENTO = '850201'",
         "850201 1546.00 P"},
        {"advance", "payments/demo/pagamento_adiantamento.txt", "NF-83501", "500.00 " + Dia(),
         "SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 83501", "1"},
        {"received cheques", "payments/demo/cheques_terceiro.txt", "NF-84101", "1000.00 " + Dia(),
         "SELECT TO_CHAR(SUM(VALOR_BAIXADO), 'FM9990.00') || ' ' || COUNT(*) || ' ' || "
         "TO_CHAR(MIN(DATA_BAIXA), 'DD/MM/YYYY') || ' ' || TO_CHAR(MAX(DATA_BAIXA), 'DD/MM/YYYY') "
         "FROM KORVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE IN (84001, 84002)",
         "1000.00 2 " + Dia() + " " + Dia()},
        {"offset", "payments/demo/pagamento_encontro_contas.txt", "NF-83502", "300.00 " + Dia(),
         "SELECT TO_CHAR(T.VALOR_RECEBIDO, 'FM9990.00') || ' ' || TO_CHAR(T.DATA_BAIXA, 'DD/MM/YYYY') || ' ' || "
         "(SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBER_PAGAR L JOIN KORVA_FIN.RECEBIMENTO_FATURA R "
         "ON R.SEQUENCIAL_RECEBIMENTO_FATURA = L.SEQUENCIAL_RECEBIMENTO_FATURA JOIN KORVA_FIN.PAGAMENTO_FATURA P "
         "ON P.ID_PAGAMENTO_FATURA = L.ID_PAGAMENTO_FATURA WHERE R.SEQUENCIAL_TITULO_RECEBER = 83503 "
         "AND P.SEQUENCIAL_TITULO_PAGAR = 83502) FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = 83503",
         "300.00 " + Dia() + " 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Pay(c.roteiro), 0) << out << err;
        EXPECT_EQ(Title(c.titulo), c.pago);
        EXPECT_EQ(Value(c.linhas), c.esperado);
    }
}

// With several own cheques allowed, a cheque value below the payment splits
// it: the first cheque of the value, the last the rest, numbered upwards.
TEST_F(RoadPayment, SplitOwnChequesCarryThePaymentBetweenThem) {
    Execute("UPDATE KORVA_FIN.PARAMETROS SET LIQUIDA_VARIOS_CHEQUES = 1");
    ASSERT_EQ(Pay("host/roads/pagamento_cheques.txt"), 0) << out << err;
    EXPECT_EQ(Title("NF-46001"), "1546.00 " + Dia());
    for (const char* cheque : {"850210 1000.00 João Batista Ferreira", "850211 546.00 João Batista Ferreira"})
        EXPECT_EQ(Value("SELECT DOCUMENTO || ' ' || TO_CHAR(VALOR, 'FM9990.00') || ' ' || NOMINAL "
                        "FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO = '" +
                        std::string(cheque).substr(0, 6) + "'"),
                  cheque);
}

// The payments made: NF-8601 cancelled out of its cheque (the cheque
// cancelled with its justification), NF-8602 reversed; both open again.
TEST_F(RoadPayment, ACancellationAndAReversalOpenTheirTitles) {
    ASSERT_EQ(Title("NF-8601"), "700.00 " + Dia(-3));
    ASSERT_EQ(Pay("payments/demo/pagamentos_efetuados.txt"), 0) << out << err;
    EXPECT_EQ(Title("NF-8601"), "0.00 aberto");
    EXPECT_EQ(Title("NF-8602"), "0.00 aberto");
    EXPECT_EQ(Value("SELECT NUMERO_CHEQUE || ' ' || TO_CHAR(VALOR, 'FM9990.00') || ' ' || JUSTIFICATIVA "
                    "FROM KORVA_FIN.CHEQUE_CANCELADO"),
              "860100 1000.00 Cheque rasurado na emissão");
    EXPECT_EQ(Value("SELECT SEQUENCIAL_TITULO_PAGAR || ' ' || TO_CHAR(VALOR_BRUTO, 'FM9990.00') "
                    "FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 8602"),
              "8602 300.00");
}

}  // namespace
