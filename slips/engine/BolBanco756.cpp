#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco756 final : public TBolRegraBanco {
public:
    TBolBanco756() : TBolRegraBanco({TArquivos::Nenhum, "756"}) {}
    std::string GetNomeBanco() const override { return "SICOOB"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        return Modulo11Sicoob(F(c.Ag, 4), F(c.CC, 9) + F(c.DCC, 1), F(c.NN, 7));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The instalment is left-aligned and zero-filled on the right: 1 becomes 100.
        return F(c.Cart, 1) + F(c.Ag, 4) + F(c.Cart, 2) + F(TirarZerosEsquerda(c.CC), 6) + F(c.DCC, 1) + F(c.NN, 7) +
               F(CalcularDigitoNossoNumero(t), 1) + L(t.Parcela, 3, U'0');
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(TirarZerosEsquerda(c.CC), 6) + c.DCC;
        NNd = F(c.NN, 7);
        if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) NNd.append("-").append(CalcularDigitoNossoNumero(t));
        Cart = F(c.Cart, 1);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco756(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco756", std::make_unique<TBolBanco756>());
}
