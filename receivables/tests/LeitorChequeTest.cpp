// The cheque reader over a pseudo-terminal: the workstation's settings
// configure the port, a framed CMC-7 line fills the cheque, a line whose
// check digits fail fills nothing, a typed line is split the same way.
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

#include <gtest/gtest.h>

#include <vector>

#include "database/testing/BancoTeste.h"
#include "platform/devices/testing/Pty.h"

namespace {

using rtl::Variant;

using testes::Pty;

// Both callbacks of the reader only append to vectors, so a test reads what the reader reported,
// and in which order, after driving it. A failed line shows as a new entry in erros_ and no new
// one in cheques_.
class LeitorChequeTest : public ::testing::Test {
protected:
    LeitorChequeTest() : banco_("KORVA", true) {
        leitor_.OnCheque = [this](const TLinhaCMC7& l) { cheques_.push_back(l); };
        leitor_.OnErro = [this](const std::string& m) { erros_.push_back(m); };
    }
    void Configura(const std::string& porta, const char* velocidade, const char* parada, const char* paridade,
                   const char* tipo = "S") {
        // The settings go through the station's row, as the reader looks them up itself. The row
        // is keyed CAIXA01 and the reader is asked for caixa01, so the station must match whatever
        // its case.
        banco_.Host().Execute("UPDATE KORVA_PCP.PARAMETRO_BALANCA SET PORTA_LEITOR = :p, BITS_SEGUNDOS_LEITOR = :v, "
                              "BITS_PARADA_LEITOR = :s, PARIDADE_LEITOR = :par, TIPO_LEITOR = :t "
                              "WHERE CODIGO_EMPRESA = 1 AND ESTACAO = 'CAIXA01'",
                              {Variant(porta), Variant(velocidade), Variant(parada), Variant(paridade), Variant(tipo)});
        leitor_.ConfiguraLeitor(1, "caixa01");
    }
    testes::BancoTeste banco_;
    TLeitorChequeCMC7 leitor_;
    std::vector<TLinhaCMC7> cheques_;
    std::vector<std::string> erros_;
};

TEST_F(LeitorChequeTest, FramedLineFromTheSerialReader) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    Configura(pty.Slave(), "115200", "2", "xyz");
    ASSERT_TRUE(erros_.empty()) << erros_.front();
    ASSERT_TRUE(leitor_.ComPort.Connected());
    EXPECT_EQ(leitor_.ComLedHint, "Leitor Ativado");
    EXPECT_EQ(leitor_.ComPort.BaudRate, 2400);  // 115200 is not a reader speed: kept
    EXPECT_EQ(leitor_.ComPort.StopBits, devices::TStopBits::sbTwoStopBits);
    // A parity name the reader does not know ends as space parity.
    EXPECT_EQ(leitor_.ComPort.Parity, devices::TParityBits::prSpace);

    pty.Write(std::string("\x02<") + "<23731842<0010034895>777504362409>" + ":\x03");
    // The line may arrive in pieces, so the reader is polled until it reports, at most five times:
    // a lost line fails the test instead of hanging it.
    for (int i = 0; i < 5 && cheques_.empty(); ++i) leitor_.Processa(200);
    ASSERT_EQ(cheques_.size(), 1u);
    EXPECT_EQ(cheques_[0].Banco, "237");
    // The digits come in groups of 8, 10 and 12. In 23731842 the bank is 237 and the branch 3184;
    // in 0010034895 the cheque number follows 001; in 777504362409 the account is digits 6 to 11.
    EXPECT_EQ(cheques_[0].Agencia, "3184");
    EXPECT_EQ(cheques_[0].Cheque, "003489");
    EXPECT_EQ(cheques_[0].Conta, "436240");
    EXPECT_EQ(cheques_[0].Codigo, "237318420010034895777504362409");

    // one digit changed: nothing filled
    pty.Write(std::string("\x02<") + "<23731842<0010034885>777504362409>" + ":\x03");
    // The wait now watches erros_: cheques_ still holds the first cheque, so the earlier condition
    // would end the loop before reading anything.
    for (int i = 0; i < 5 && erros_.empty(); ++i) leitor_.Processa(200);
    EXPECT_EQ(cheques_.size(), 1u);
    EXPECT_EQ(erros_, std::vector<std::string>{"Erro na leitura do cheque!"});
    leitor_.ComPort.Close();
    EXPECT_EQ(leitor_.ComLedHint, "Leitor Desativado");
}

TEST_F(LeitorChequeTest, TypedLinesAndSettingsThatFail) {
    EXPECT_TRUE(leitor_.LinhaDigitada("<23731842<0010034895>777504362409>", true));
    EXPECT_TRUE(leitor_.LinhaDigitada("237318420010034895777504362409", true));
    ASSERT_EQ(cheques_.size(), 2u);
    EXPECT_EQ(cheques_[1].Conta, "436240");
    EXPECT_FALSE(leitor_.LinhaDigitada("<23731842<0010034895>77750436240>", true));  // 29 digits
    EXPECT_EQ(erros_.back(), "Quantidade de caracteres inválida para o código de barras !");
    // The result is true although no cheque is filled: it tells that the line passed the count,
    // not that its check digits did.
    EXPECT_TRUE(leitor_.LinhaDigitada("<23731842<0010034895>77750436240>", false));  // a change: not counted
    EXPECT_EQ(erros_.back(), "Erro na leitura do cheque!");
    EXPECT_EQ(cheques_.size(), 2u);

    erros_.clear();
    Configura("/dev/sem-leitor", "9600", "1", "Nenhum");
    ASSERT_EQ(erros_.size(), 1u);
    // Only the start of the message is compared; what follows it is left open.
    EXPECT_EQ(erros_[0].rfind("Problemas ao abrir conexão com o leitor de CodBar!", 0), 0u);
    erros_.clear();
    Configura("/dev/sem-leitor", "9600", "1", "Nenhum", "L");  // typed: no port
    EXPECT_TRUE(erros_.empty());
    EXPECT_EQ(leitor_.Tipo_Leitor, "L");
    EXPECT_FALSE(leitor_.ComPort.Connected());
}

}  // namespace
