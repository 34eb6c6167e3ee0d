/*
 * Builds the free field, check digit and printed texts of bank 033. NossoNumeroFormatado picks the
 * our-number width from its length, and the digit, bar code and print all go through it.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

// Our numbers of more than 7 characters are written with 12 digits.
class TBolBanco033 final : public TBolRegraBanco {
public:
    TBolBanco033() : TBolRegraBanco({TArquivos::Indisponivel, "033"}) {}
    std::string GetNomeBanco() const override { return "Santander"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11(NossoNumeroFormatado(TCampos(t)), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        const std::string nn = NossoNumeroFormatado(c);
        // The result is dropped because nn already holds the text; the call stays for what Campo
        // does with the value at width 12.
        Campo(c, c.NN, 12, kNossoNumero);
        // The five zeros make up for the short number: 1 + 7 + 5 + 7 + 1 + 1 + 3 = 25, and 1 + 7 +
        // 12 + 1 + 1 + 3 = 25 for the long one.
        return Junta({"9", Campo(c, c.CC, 7, kCodigoCedente), Tam(c.NN) > 7 ? "" : "00000", nn, CalcularDigitoNossoNumero(t), "0", F(c.Cart, 3)});
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + (Tam(c.CC) > 7 ? F(c.CC, 9) : F(c.CC, 7));
        NNd = NossoNumeroFormatado(c) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }

private:
    static std::string NossoNumeroFormatado(const TCampos& c) { return Tam(c.NN) > 7 ? F(c.NN, 12) : F(c.NN, 7); }
};

}  // namespace

void RegistrarBolBanco033(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco033", std::make_unique<TBolBanco033>());
}
