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
    int tabs = 0;
    // Opens a screen as a browser tab does and returns its worker.
    std::unique_ptr<erphost::Worker> Tab(const std::string& exportName, const std::string& company = "1") {
        const std::string folder = (dir / ("tela" + std::to_string(++tabs))).string();
        std::filesystem::create_directories(folder);
        return std::make_unique<erphost::Worker>(
            KORVA_BINARY_DIR "/bin/erphost",
            std::vector<std::string>{"--db", path, "screen", exportName, "--session", "--company", company},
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

// A clerk holds the payment of NF-9002 (1.520,30, through Itaú) at its
// confirmation while another workstation batches the title and sends the
// batch: the bank has the title, so the clerk's "Sim" pays nothing.
TEST_F(Workstations, ATitleSentToTheBankWhileAPaymentWaitsForItsConfirmationIsNotPaidTwice) {
    ASSERT_EQ(Erphost({"screen", "ex_titulo_pagar", "--modal", "--script",
                       KORVA_SOURCE_DIR "/host/roads/titulo_pagar_modalidade.txt"}),
              0)
        << out << err;
    const std::string titulo =
        Value("SELECT SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-9002'");
    ASSERT_EQ(Erphost({"approve", titulo}), 0) << err;
    auto tab = Tab("ex_pagamento_titulo");
    std::string opened;
    ASSERT_TRUE(tab->Exchange("", 60000, opened)) << tab->Ended();
    const std::string asking =
        Drive(*tab, {"select ComboBox1 Fornecedor", "set Edit3 1", "focus edtIndice", "set Edit2 4501", "focus edtIndice",
                     "find cxGridTitulosAbertosDBTV NUMERO_TITULO NF-9002",
                     "cell cxGridTitulosAbertosDBTV SELECIONADO on", "click SpeedButton3",
                     "set dbNumeroConta 0098765", "focus dbHistBanc", "set dbHistBanc 23", "focus dbDocumento",
                     "set dbDocumento 850309", "focus dbNominal", "click B_OK"});
    ASSERT_NE(asking.find("Confirma"), std::string::npos) << asking;

    ASSERT_EQ(Erphost({"batch", "--account", "101", "--date", Dia(3), titulo}), 0) << err;
    const std::string lote = erphost::testing_support::BatchMade(out);
    ASSERT_EQ(Erphost({"remittance", lote}), 0) << out << err;
    EXPECT_NE(erphost::testing_support::ReadFile(erphost::testing_support::FileSent(out)).find("000000000152030"),
              std::string::npos);

    const std::string answered = Drive(*tab, {"answer Yes"});
    EXPECT_NE(answered.find("O título NF-9002 está no pagamento eletrônico " + lote), std::string::npos) << answered;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo), "0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO = '850309'"), "0");
    EXPECT_EQ(Value("SELECT TO_CHAR(NVL(VALOR_PAGO, 0), 'FM9990.00') || ' ' || NVL(TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), "
                    "'aberto') FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo),
              "0.00 aberto");
    tab->Kill();
}

// Two clerks have title NF-46006 open in its editor: A saves a fine, then B,
// who read the title before, saves a new observation. B's save finds the
// row changed and writes nothing (A's fine stays), B reads the engine's
// message and keeps the typing on screen; opened again, the title shows A's
// fine and B's new try saves.
TEST_F(Workstations, TheSecondOfTwoClerksEditingOneTitleIsToldInsteadOfUndoingTheFirst) {
    const std::vector<std::string> abre = {"set Word_Search NF-46006", "click B_Pesquisa", "click B_Altera"};
    auto a = Tab("ex_titulo_pagar", "2");
    auto b = Tab("ex_titulo_pagar", "2");
    std::string opened;
    ASSERT_TRUE(a->Exchange("", 60000, opened)) << a->Ended();
    ASSERT_TRUE(b->Exchange("", 60000, opened)) << b->Ended();
    ASSERT_NE(Drive(*a, abre).find("\"F_Titulo_Pagar_Detalhe\""), std::string::npos);
    ASSERT_NE(Drive(*b, abre).find("\"F_Titulo_Pagar_Detalhe\""), std::string::npos);
    Drive(*a, {"set DBEdit8 \"12,34\"", "click B_Grava"});
    const std::string stored = "SELECT TO_CHAR(NVL(MULTA, 0), 'FM9990.00') || '|' || NVL(OBSERVACAO, '-') FROM "
                               "KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'NF-46006'";
    ASSERT_EQ(Value(stored), "12.34|-");
    const std::string refused = Drive(*b, {"set edmObservacao \"Conferido com a nota\"", "click B_Grava"});
    EXPECT_NE(refused.find("outro usuário o alterou ou excluiu depois que foi lido"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Conferido com a nota"), std::string::npos) << "the typing stays for another try";
    EXPECT_EQ(Value(stored), "12.34|-");
    EXPECT_EQ(refused.find("Q_TituloPagar:"), std::string::npos) << "the engine's message alone";
    // B leaves the stale edit, opens the title again (A's fine on screen) and saves the observation
    const std::string sai = Drive(*b, {"click SpeedButton1", "click B_Sair"});
    EXPECT_NE(sai.find("Dados alterados. Deseja gravar o registro?"), std::string::npos) << sai;
    const std::string reaberto = Drive(*b, {"answer No", "set Word_Search NF-46006", "click B_Pesquisa", "click B_Altera"});
    EXPECT_NE(reaberto.find("\"12,34\""), std::string::npos) << reaberto;
    Drive(*b, {"set edmObservacao \"Conferido com a nota\"", "click B_Grava"});
    EXPECT_EQ(Value(stored), "12.34|Conferido com a nota");
    a->Kill();
    b->Kill();
}

}  // namespace
