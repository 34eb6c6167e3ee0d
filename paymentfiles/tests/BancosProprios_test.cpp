// What the banks' own layouts (PAGFOR, Safra, Unibanco, Citibank) share.
#include <gtest/gtest.h>

#include <memory>

#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCitiBank.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSafra.h"
#include "paymentfiles/U_GeraPagamentoEletronicoUnibanco.h"
#include "paymentfiles/tests/AmbienteFalso.h"

namespace {

// The configuration switches the supplier check on; "bad" is the one invalid CGC.
class AmbienteComCnpj : public AmbienteFalso {
public:
    // The answer depends on the item alone, not on the payment or the configuration. An empty
    // string means the supplier passed; other text is the message expected in the log.
    std::string ConfereCnpjCpfFornecedor(const LinhaDados& item) override {
        return item.Texto("CGC_FORNECEDOR") == "bad" ? "CNPJ bad está inválido!" : "";
    }
};

TEST(BancosProprios, SupplierCnpjIsCheckedOnTitlesOnly) {
    const struct {
        const char* banco;
        std::unique_ptr<GeradorRemessa> (*gerador)();
    } casos[] = {
        {"PAGFOR", []() -> std::unique_ptr<GeradorRemessa> { return std::make_unique<pagfor::GeradorBradesco>(); }},
        {"Safra", []() -> std::unique_ptr<GeradorRemessa> { return std::make_unique<safra::GeradorSafra>(); }},
        {"Unibanco", []() -> std::unique_ptr<GeradorRemessa> { return std::make_unique<unibanco::GeradorUnibanco>(); }},
        {"Citibank", []() -> std::unique_ptr<GeradorRemessa> { return std::make_unique<citibank::GeradorCitiBank>(); }},
    };
    for (const auto& c : casos) {
        // A new environment and a new generator for each bank keep the state of one layout out of
        // the next.
        AmbienteComCnpj amb;
        amb.pagamento = LinhaDados{{"DATA_PAGAMENTO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))}};
        const auto gerador = c.gerador();
        for (const char* tipo : {"D", "T"}) {
            // The blank modality may bring further messages into the log, so the test looks for
            // the CNPJ message instead of comparing the whole log.
            const LinhaDados item{{"TIPO", tipo}, {"CGC_FORNECEDOR", "bad"}, {"MODALIDADE_PAGAMENTO", ""}};
            std::vector<std::string> log;
            gerador->ValidaItem(amb, item, [&](const std::string& m) { log.push_back(m); });
            // The message has to come first: another one logged ahead of it would make this false.
            // empty() guards front() when an item logs nothing.
            const bool temCnpj = !log.empty() && log.front() == "CNPJ bad está inválido!";
            EXPECT_EQ(temCnpj, std::string(tipo) == "D") << c.banco << " " << tipo;
        }
    }
}

}  // namespace
