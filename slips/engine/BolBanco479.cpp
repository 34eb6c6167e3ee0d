/*
 * Bank 479 supplies its own check digit, barcode free field and printed texts on top of
 * TBolRegraBanco, and RegistrarBolBanco479 gives the registry one instance of the class.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco479 final : public TBolRegraBanco {
public:
    TBolBanco479() : TBolRegraBanco({TArquivos::Indisponivel, "479"}) {}
    std::string GetNomeBanco() const override { return "Bank Boston"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11(F(t.NossoNumero, 8), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The widths must add up to the 25 positions of a barcode free field: 9 for the account,
        // 14 for the number, 1 for the digit and the closing "8".
        return Campo(c, c.CC, 9, kCodigoCedente) + Campo(c, c.NN, 14, kNossoNumero) + CalcularDigitoNossoNumero(t) + "8";
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = c.Ag + "/" + c.CC;
        NNd = R(c.NN, 14, U' ') + "-" + CalcularDigitoNossoNumero(t);
        Cart = L(c.Cart, 3, U' ');
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco479(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco479", std::make_unique<TBolBanco479>());
}
