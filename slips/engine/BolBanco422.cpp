/*
 * Supplies the check digit, free field and printed texts of bank 422. The digit covers only the
 * our number at width 8, and the bar code and the print both get it from the same method.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco422 final : public TBolRegraBanco {
public:
    TBolBanco422() : TBolRegraBanco({TArquivos::Indisponivel, "422"}) {}
    std::string GetNomeBanco() const override { return "Banco Safra"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11Alternativo(F(t.NossoNumero, 8), 9, false);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // Between the constants 7 and 2 stand 5 + 8 + 1 + 8 + 1 = 23 positions, which makes 25 in
        // all. A wider agency would push every later part out of place.
        return Junta({"7", Campo(c, c.Ag, 5, kAgencia), Campo(c, c.Cc, 8, kConta), F(c.DCC, 1), Campo(c, c.NN, 8, kNossoNumero), F(CalcularDigitoNossoNumero(t), 1), "2"});
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 5) + "/" + F(c.CC, 8) + "-" + F(c.DCC, 1);
        NNd = F(c.NN, 8) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 2);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco422(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco422", std::make_unique<TBolBanco422>());
}
