/*
 * Bank 457 takes its check digit from TBolRegraCarteiraNossoNumero11 and adds here the bank name
 * and the texts printed on the slip; RegistrarBolBanco457 puts one instance in the registry under
 * the class name.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco457 final : public TBolRegraCarteiraNossoNumero11 {
public:
    TBolBanco457() : TBolRegraCarteiraNossoNumero11({TArquivos::Nenhum, "457"}) {}
    std::string GetNomeBanco() const override { return "UY3"; }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "-" + c.DAg + "/" + W(c.CC) + "-" + c.DCC;
        // The digit is asked of the inherited rule, so a change there also changes this print.
        NNd = F(c.Cart, 2) + "/" + F(c.NN, 11) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 2);
        Esp = "DM";
        Uso = c.Uso;
    }
};

}  // namespace

void RegistrarBolBanco457(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco457", std::make_unique<TBolBanco457>());
}
