/*
 * Supplies the free field, check digit and printed texts of bank 094. The digit covers the
 * portfolio as well as the our number, so the same number under another portfolio can get another
 * digit; it goes to the print and not into the bar code.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco094 final : public TBolRegraBanco {
public:
    TBolBanco094() : TBolRegraBanco({TArquivos::Nenhum, "094"}) {}
    std::string GetNomeBanco() const override { return "Banco FINAXIS"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return DigitoRestoBase7(F(t.Carteira, 2) + F(t.NossoNumero, 10));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // 12 + 10 + 2 and the closing constant fill the 25 positions of the free field.
        return Campo(c, c.CC, 12, kCodigoCedente) + Campo(c, c.NN, 10, kNossoNumero) + F(c.Cart, 2) + "3";
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "-" + c.DAg + "/" + W(c.CC) + "-" + c.DCC;
        NNd = F(Inicio(c.NN, 10), 10) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 2);
        Esp = "DM";
        // A blank value leaves the caller's text in Uso untouched instead of clearing it.
        if (!Trim(c.Uso).empty()) Uso = F(c.Uso, 7);
    }
};

}  // namespace

void RegistrarBolBanco094(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco094", std::make_unique<TBolBanco094>());
}
