/*
 * Computes the free field, the check digit and the printed texts of bank 004 from the slip passed
 * in. The digit is a modulo 11 over the our number at width 7, and both the bar code and the print
 * ask the same method for it, so the two agree.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco004 final : public TBolRegraBanco {
public:
    TBolBanco004() : TBolRegraBanco({TArquivos::Indisponivel, "004"}) {}
    std::string GetNomeBanco() const override { return "BANCO DO NORDESTE"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11(F(t.NossoNumero, 7), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The widths 4 + 7 + 1 + 7 + 1 + 2 + 3 make the 25 positions of the free field, so a
        // change to one has to be balanced in another.
        return Campo(c, c.Ag, 4, kAgencia) + Campo(c, c.Cc, 7, kConta) + F(c.DCc, 1) + Campo(c, c.NN, 7, kNossoNumero) + F(CalcularDigitoNossoNumero(t), 1) + F(c.Cart, 2) + "000";
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "-" + c.DAg + "/" + F(c.CC, 7) + "-" + c.DCC;
        NNd = F(c.NN, 7) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 2);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco004(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco004", std::make_unique<TBolBanco004>());
}
