/*
 * Bank 748 computes its check digit over agency, post, assignor and number, then builds a free
 * field that carries that digit and closes with a second one. Cedente feeds both calculations, and
 * RegistrarBolBanco748 registers one instance.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

#include "platform/rtl/Strings.h"

using namespace bolregras;

namespace {

class TBolBanco748 final : public TBolRegraBanco {
public:
    TBolBanco748() : TBolRegraBanco({TArquivos::Nenhum, "748"}) {}
    std::string GetNomeBanco() const override { return "SICREDI"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        return Modulo11(F(c.Ag, 4) + F(c.Posto, 2) + Cedente(c) + F(c.NN, 8), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The strings returned by these two calls are dropped; the number goes into the free field
        // below joined to its digit, 9 wide.
        Campo(c, c.NN, 8, kNossoNumero);
        Campo(c, c.Ag, 4, kAgencia);
        const std::string p = Junta({t.CobrancaRegistrada == 1 ? "1" : "3", F(c.Cart, 1), F(c.NN + CalcularDigitoNossoNumero(t), 9),
                                     F(c.Ag, 4), F(c.Posto, 2), Cedente(c), "10"});
        // The second digit covers the whole prefix of 1+1+9+4+2+5+2 = 24 positions and becomes the
        // 25th, so it has to be computed last.
        return p + Modulo11(p, 9);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "." + c.Posto + "." + F(c.CC, 5);
        // The number is split after its second character: 07200003 prints as 07/200003, then the
        // hyphen and the digit.
        NNd = F(Inicio(c.NN, 2), 2) + "/" + F(rtl::Copy(c.NN, 3, 6), 6) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        if (!Trim(c.Uso).empty()) Uso = F(c.Uso, 7);
    }

private:
    // The assignor code, or the account when the code is zero.
    static std::string Cedente(const TCampos& c) {
        const std::string cedente = F(c.CC, 5);
        return cedente != "00000" ? cedente : F(c.Cc, 5);
    }
};

}  // namespace

void RegistrarBolBanco748(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco748", std::make_unique<TBolBanco748>());
}
