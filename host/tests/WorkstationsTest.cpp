// Two workstations on one database: one person waits at what a screen asks
// while another saves. The waiting screen runs as erphost serve's worker
// (`erphost screen EXPORT --session`, a process of its own); the other
// workstation is an erphost command with a short busy timeout, which fails
// when the first holds the write lock while its user reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Serve.h"
#include "host/tests/RoadHost.h"

namespace {

struct Workstations : erphost::testing_support::RoadHost {
    // Opens a screen as a browser tab does and returns its worker.
    std::unique_ptr<erphost::Worker> Tab(const std::string& exportName) {
        const std::string folder = (dir / "tela").string();
        std::filesystem::create_directories(folder);
        return std::make_unique<erphost::Worker>(
            KORVA_BINARY_DIR "/bin/erphost",
            std::vector<std::string>{"--db", path, "screen", exportName, "--session", "--company", "1"},
            folder, folder + ".log");
    }
    // Sends the lines one by one; the state after the last.
    std::string Drive(erphost::Worker& worker, const std::vector<std::string>& lines) {
        std::string state;
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            if (!worker.Exchange(line, 60000, state)) {
                ADD_FAILURE() << "the screen ended: " << worker.Ended();
                return {};
            }
            EXPECT_EQ(state.find("inside a write transaction"), std::string::npos) << state;
        }
        return state;
    }
};

TEST_F(Workstations, AnotherSaveGoesThroughWhileAChequeCancellationWaitsForItsJustification) {
    const std::string aprovacao =
        "SELECT NVL(SITUACAO_APROVACAO, '-') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001";
    ASSERT_EQ(Value(aprovacao), "N");
    auto tab = Tab("ex_pagamento_titulo");
    std::string opened;
    ASSERT_TRUE(tab->Exchange("", 60000, opened)) << tab->Ended();
    // NF-8601 leaves cheque 860100: the screen asks why the cheque is withdrawn
    const std::string asking = Drive(*tab, {"select PageControl1 Títulos Pagos", "set dDataInicial " + Dia(-4),
                                            "set dDataFinal " + Dia(-2), "click b_ExecutaTit",
                                            "find cxGridMovimento DOCUMENTO 860100",
                                            "find cxGridDetalhe NUMERO_TITULO NF-8601", "click SpeedButton4"});
    ASSERT_NE(asking.find("\"F_Pagamento_Titulo_Novo_Cancelar_Cheque\""), std::string::npos) << asking;

    // the other workstation's save, well within a short busy timeout
    ASSERT_EQ(Erphost({"--busy-timeout", "1000", "approve", "80001"}), 0) << err;
    EXPECT_EQ(Value(aprovacao), "A");

    // the justification given, the cancellation is stored as before
    Drive(*tab, {"set Memo1 Cheque rasurado na emissão", "click SpeedButton2"});
    EXPECT_EQ(Value("SELECT NUMERO_CHEQUE || ' ' || TO_CHAR(VALOR, 'FM9990.00') || ' ' || JUSTIFICATIVA "
                    "FROM KORVA_FIN.CHEQUE_CANCELADO"),
              "860100 1000.00 Cheque rasurado na emissão");
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), 'aberto') "
                    "FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-8601'"),
              "0.00 aberto");
    tab->Kill();
}

TEST_F(Workstations, AnotherSaveGoesThroughWhileARefusedTitleSaveIsRead) {
    const std::string aprovacao =
        "SELECT NVL(SITUACAO_APROVACAO, '-') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 80001";
    ASSERT_EQ(Value(aprovacao), "N");
    auto tab = Tab("ex_titulo_pagar");
    std::string opened;
    ASSERT_TRUE(tab->Exchange("", 60000, opened)) << tab->Ended();
    // a discount without its limit date: the save's rules refuse it
    const std::string refused =
        Drive(*tab, {"click B_Novo", "set DBEdit13 1", "set DBEdit1 NF-9901", "set DBEdit2 1",
                     "set DBDateEdit2 " + Dia(3), "set DBDateEdit3 " + Dia(3), "set DBEdit4 1", "set DBEdit7 \"100,00\"",
                     "set RaruzoDBCalcEdit4 \"5,00\"", "click B_Grava"});
    ASSERT_NE(refused.find("não foi informado a Data Limite do Desconto"), std::string::npos) << refused;

    ASSERT_EQ(Erphost({"--busy-timeout", "1000", "approve", "80001"}), 0) << err;
    EXPECT_EQ(Value(aprovacao), "A");

    Drive(*tab, {"answer OK"});
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-9901'"), "0");
    tab->Kill();
}

TEST_F(Workstations, ACancelledJustificationWritesNothing) {
    auto tab = Tab("ex_pagamento_titulo");
    std::string opened;
    ASSERT_TRUE(tab->Exchange("", 60000, opened)) << tab->Ended();
    const std::string after = Drive(*tab, {"select PageControl1 Títulos Pagos", "set dDataInicial " + Dia(-4),
                                           "set dDataFinal " + Dia(-2), "click b_ExecutaTit",
                                           "find cxGridMovimento DOCUMENTO 860100",
                                           "find cxGridDetalhe NUMERO_TITULO NF-8601", "click SpeedButton4",
                                           "click SpeedButton1"});
    EXPECT_NE(after.find("Justificativa não informada."), std::string::npos) << after;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.CHEQUE_CANCELADO"), "0");
    EXPECT_EQ(Value("SELECT TO_CHAR(VALOR_PAGO, 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), 'aberto') "
                    "FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-8601'"),
              "700.00 " + Dia(-3));
    tab->Kill();
}

}  // namespace
