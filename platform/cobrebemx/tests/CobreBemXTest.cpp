// The component's stand-in: members keep what is set and log it in order,
// documents are added and cleared, and the print renders each document.
#include "platform/cobrebemx/CobreBemX.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

using namespace cobrebemx;

// Exercises plain, nested and indexed members together, since all of them must write to the same
// log.
TEST(CobreBemX, MembersKeepWhatIsSetAndTheLogKeepsTheOrder) {
    TContaCorrente conta;
    conta.CodigoAgencia = "0351-0";
    conta.PadroesBoleto.PadroesBoletoImpresso.MargemSuperior = 3;
    conta.DocumentosCobranca.Clear();
    TDocumentoCobranca& d = conta.DocumentosCobranca.Add();
    d.ValorDocumento = 987.65;
    d.CalculaDacNossoNumero = true;
    d.EnderecosEmailSacado.Add().Nome = "Cliente";
    EXPECT_EQ(conta.CodigoAgencia(), "0351-0");
    EXPECT_EQ(conta.PadroesBoleto.PadroesBoletoImpresso.MargemSuperior(), 3);
    EXPECT_EQ(conta.DocumentosCobranca.Count(), 1);
    EXPECT_DOUBLE_EQ(conta.DocumentosCobranca[0].ValorDocumento(), 987.65);
    // The whole list is compared, so an extra, missing or misplaced line fails. Add is logged
    // before the member write that follows it, 987.65 is written with a decimal comma, and the
    // nested path carries both indexes.
    EXPECT_EQ(conta.Registro().Linhas(),
              (std::vector<std::string>{"ContaCorrente.CodigoAgencia=0351-0",
                                        "ContaCorrente.PadroesBoleto.PadroesBoletoImpresso.MargemSuperior=3",
                                        "ContaCorrente.DocumentosCobranca.Clear()",
                                        "ContaCorrente.DocumentosCobranca.Add()",
                                        "ContaCorrente.DocumentosCobranca[0].ValorDocumento=987,65",
                                        "ContaCorrente.DocumentosCobranca[0].CalculaDacNossoNumero=True",
                                        "ContaCorrente.DocumentosCobranca[0].EnderecosEmailSacado.Add()",
                                        "ContaCorrente.DocumentosCobranca[0].EnderecosEmailSacado[0].Nome=Cliente"}));
    // From here d refers to a destroyed document and must not be used.
    conta.DocumentosCobranca.Clear();
    EXPECT_EQ(conta.DocumentosCobranca.Count(), 0);
}

// The first print has no renderer and must throw even though two documents are waiting. The same
// account then prints both, which shows that the refusal left the list intact.
TEST(CobreBemX, PrintingRendersEveryDocumentAndNeedsARenderer) {
    TContaCorrente conta;
    conta.DocumentosCobranca.Add().NumeroDocumento = "1";
    conta.DocumentosCobranca.Add().NumeroDocumento = "2";
    EXPECT_THROW(conta.ImprimeBoletosSemPreview(), rtl::Exception);
    std::vector<std::string> desenhados;
    int impressos = 0;
    conta.Renderizador = [&](const TDocumentoCobranca& d) {
        desenhados.push_back(d.NumeroDocumento());
        // An empty document is enough, because the sink below takes the pages and the print layer
        // is not reached.
        return print::TDocument{};
    };
    conta.Impressao = [&](const print::TDocument&) { ++impressos; };
    conta.ImprimeBoletosSemPreview();
    // The numbers prove the order of drawing, and the counter proves one delivery to the sink per
    // document.
    EXPECT_EQ(desenhados, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(impressos, 2);
}

}  // namespace
