/*
 * Bank 643 keeps the check digit of TBolRegraAgenciaCarteira and defines the name and the printed
 * texts, and RegistrarBolBanco643 stores one instance in the registry.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco643 final : public TBolRegraAgenciaCarteira {
public:
    TBolBanco643() : TBolRegraAgenciaCarteira({TArquivos::Indisponivel, "643"}) {}
    std::string GetNomeBanco() const override { return "Banco Pine S/A"; }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(c.CC, 7);
        // The digit is joined straight to the 10-wide number, so a reader must take the last
        // character as the digit.
        NNd = F(c.Ag, 4) + "/" + F(c.Cart, 3) + "/" + F(c.NN, 10) + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = c.Uso;
    }
};

}  // namespace

void RegistrarBolBanco643(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco643", std::make_unique<TBolBanco643>());
}
