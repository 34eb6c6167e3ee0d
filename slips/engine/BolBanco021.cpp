/*
 * Works out the two-digit our-number check, the free field and the printed texts of bank 021. The
 * print carries the our-number check, while the bar code carries a different pair of digits
 * computed over the whole key.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

// Two-digit our-number check; the free field is the ASBACE key.
class TBolBanco021 final : public TBolRegraBanco {
public:
    TBolBanco021() : TBolRegraBanco({TArquivos::Indisponivel, "021"}) {}
    std::string GetNomeBanco() const override { return "BANESTES"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const std::string nn = F(t.NossoNumero, 8);
        const std::string d1 = Modulo11(nn, 9);
        // The second digit also covers the first, so d1 has to be ready before it and has to stay
        // at the end of the input.
        return d1 + Modulo11(nn + d1, 10);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The ASBACE key: our number, account, collection kind 4 and the bank.
        const std::string chave = Campo(c, c.NN, 8, kNossoNumero) + F(Inicio(c.Cc + c.DCc, 11), 11) + "4" + "021";
        // The key has 8 + 11 + 1 + 3 = 23 positions, and its two check digits complete the 25 of
        // the free field.
        return chave + DuploDigitoAsbace(chave);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(c.CC, 11) + "-" + c.DCC;
        NNd = F(c.NN, 8) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 2);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco021(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco021", std::make_unique<TBolBanco021>());
}
