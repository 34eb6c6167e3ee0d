/*
 * Sets the name and printed texts of bank 224 and inherits the rest of its rules, including the
 * check digit it prints, from the agency and portfolio base class.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco224 final : public TBolRegraAgenciaCarteira {
public:
    TBolBanco224() : TBolRegraAgenciaCarteira({TArquivos::Nenhum, "224"}) {}
    std::string GetNomeBanco() const override { return "BANCO FIBRA"; }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(c.CC, 9) + c.DCC;
        // The agency and portfolio are printed in front of the our number, and the digit comes
        // from the inherited calculation.
        NNd = F(c.Ag, 4) + "/" + F(c.Cart, 3) + "/" + F(c.NN, 10) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = c.Uso;
    }
};

}  // namespace

void RegistrarBolBanco224(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco224", std::make_unique<TBolBanco224>());
}
