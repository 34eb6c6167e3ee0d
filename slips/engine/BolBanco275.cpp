/*
 * Provides the check digit, free field and printed texts of bank 275, registered under its own
 * class name. The modulo 10 digit ties the our number to the agency and account, so a change to
 * one of the three calls for a new digit. That digit is only printed.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

// Its file messages carry the code of its successor, 356.
class TBolBanco275 final : public TBolRegraBanco {
public:
    TBolBanco275() : TBolRegraBanco({TArquivos::Indisponivel, "356"}) {}
    std::string GetNomeBanco() const override { return "Banco Real S.A."; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        return Modulo10(F(c.NN, 15) + F(c.Ag, 4) + F(c.Cc, 7));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The single digit after the account is the one given on the slip, not a computed one: 4 +
        // 7 + 1 + 13 = 25 positions.
        return Campo(c, c.Ag, 4, kAgencia) + Campo(c, c.Cc, 7, kConta) + F(c.DCc, 1) + Campo(c, c.NN, 13, kNossoNumero);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(c.Cc, 7) + "-" + c.DCc;
        NNd = F(c.NN, 15) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 1);
        // Clears the caller's text, so this slip shows no document kind.
        Esp = "";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco275(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco275", std::make_unique<TBolBanco275>());
}
