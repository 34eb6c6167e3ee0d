/*
 * Bank 604 relies on TBolRegraAgenciaCarteira for the check digit and sets here the name and the
 * printed texts; RegistrarBolBanco604 registers one instance by class name.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco604 final : public TBolRegraAgenciaCarteira {
public:
    TBolBanco604() : TBolRegraAgenciaCarteira({TArquivos::Indisponivel, "604", true}) {}
    std::string GetNomeBanco() const override { return "BANCO INDUSTRIAL DO BRASIL"; }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + F(c.DAg, 1) + "/" + F(c.CC, 8) + F(c.DCC, 1);
        // Agency, wallet and number are printed with widths 4+1, 3 and 10, and the inherited digit
        // follows the hyphen.
        NNd = F(c.Ag, 4) + F(c.DAg, 1) + "/" + F(c.Cart, 3) + "/" + F(c.NN, 10) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco604(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco604", std::make_unique<TBolBanco604>());
}
