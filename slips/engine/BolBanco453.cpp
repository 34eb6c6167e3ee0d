/*
 * Computes the check digit, free field and printed texts of bank 453. The digit is a weighted
 * modulo 10 over agency, account data and our number, and it goes both into the bar code and after
 * the printed number.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco453 final : public TBolRegraBanco {
public:
    TBolBanco453() : TBolRegraBanco({TArquivos::Indisponivel, "453"}) {}
    std::string GetNomeBanco() const override { return "BANCO RURAL"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        const int r = Modulo10Ponderado(F(c.Ag, 4) + F(c.TC, 2) + F(c.NC, 7) + F(c.DC, 1) + F(c.NN, 7));
        // The helper returns the remainder, not the digit: 3 gives 7. A remainder of 0 has to stay
        // 0, since 10 - 0 would add a second character and lengthen the field.
        return std::to_string(r == 0 ? 0 : 10 - r);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        // The positions add up to 1 + 3 + 2 + 7 + 1 + 7 + 1 + 3 = 25.
        const TCampos c(t);
        // The agency keeps its last 3 digits here, while the check digit reads 4.
        return Junta({"0", F(c.Ag, 3), F(c.TC, 2), Campo(c, c.NC, 7, kConta), F(c.DC, 1), Campo(c, c.NN, 7, kNossoNumero), F(CalcularDigitoNossoNumero(t), 1),
                  "000"});
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + " " + F(c.TipoConta, 2) + "." + F(c.Cc, 7) + "-" + c.DCc;
        NNd = F(c.NN, 7) + "-" + CalcularDigitoNossoNumero(t);
        // The portfolio text is fixed and ignores the one on the slip.
        Cart = "CV";
        Esp = "DM";
        Uso = F(c.Uso, 10);
    }
};

}  // namespace

void RegistrarBolBanco453(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco453", std::make_unique<TBolBanco453>());
}
