/*
 * Computes the check digit, free field and printed texts of bank 356. Each digit is a modulo 10
 * over our number, agency and account in that order, but the our number enters at the width its
 * place calls for: 15, 13 or 7.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco356 final : public TBolRegraBanco {
public:
    TBolBanco356() : TBolRegraBanco({TArquivos::Indisponivel, "356"}) {}
    std::string GetNomeBanco() const override { return "Banco Real ABN AMRO"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        return Modulo10(F(c.NN, 15) + F(c.Ag, 4) + F(c.Cc, 7));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // This digit reads the our number at 13, the same width that follows it in the bar code,
        // giving 4 + 7 + 1 + 13 = 25 positions.
        return Campo(c, c.Ag, 4, kAgencia) + Campo(c, c.Cc, 7, kConta) + Modulo10(F(c.NN, 13) + F(c.Ag, 4) + F(c.Cc, 7)) +
               Campo(c, c.NN, 13, kNossoNumero);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        // The digit after the account is computed from the 7-digit our number printed below, not
        // taken from the slip.
        AgCed = F(c.Ag, 4) + "/" + F(c.Cc, 7) + "-" + Modulo10(F(c.NN, 7) + F(c.Ag, 4) + F(c.Cc, 7));
        NNd = F(c.NN, 7);
        Cart = F(c.Cart, 2);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco356(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco356", std::make_unique<TBolBanco356>());
}
