/*
 * Sets the name and printed texts of bank 329, while its check digit and the other rules come from
 * the base class for portfolio and 11-digit our number.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco329 final : public TBolRegraCarteiraNossoNumero11 {
public:
    TBolBanco329() : TBolRegraCarteiraNossoNumero11({TArquivos::Nenhum, "329"}) {}
    std::string GetNomeBanco() const override { return "QI SCD"; }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + W(c.CC) + "-" + c.DCC;
        // The first 11 characters are the ones printed, followed by the inherited digit.
        NNd = F(Inicio(c.NN, 11), 11) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        // On a blank value the caller's Uso stays as it was.
        if (!Trim(c.Uso).empty()) Uso = F(c.Uso, 7);
    }
};

}  // namespace

void RegistrarBolBanco329(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco329", std::make_unique<TBolBanco329>());
}
