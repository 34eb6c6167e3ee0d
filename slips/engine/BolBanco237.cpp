/*
 * Computes the check digit, free field and printed texts of bank 237, where the correspondent code
 * on the slip selects the rule. Each method makes its own choice from that code, so a new
 * correspondent has to be considered in all three. Correspondent 422 puts the current year into
 * the digit, the bar code and the print, so these agree only when they are produced in the same
 * year.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

// Serves its own accounts and those of correspondent banks (229, 320, 422, 707).
class TBolBanco237 final : public TBolRegraBanco {
public:
    TBolBanco237() : TBolRegraBanco({TArquivos::Nenhum, "237"}) {}
    std::string GetNomeBanco() const override { return "BRADESCO S.A."; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        if (c.Corr == "320") return DigitoRestoBase7(F(c.Cart, 2) + F(c.AgCorr, 2) + F(c.NN, 9));
        if (c.Corr == "422") return DigitoRestoBase7(F(c.Cart, 2) + NossoNumeroSafra(c));
        // Slips without a correspondent end up here too, along with 229 and 707.
        return DigitoCarteiraNossoNumero11(c);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // These two put the assignor code where the bank's own slips, in the last return, put the
        // account.
        if (c.Corr == "229" || c.Corr == "707") return CampoLivreCarteiraNossoNumero11(c, c.CC, kCodigoCedente);
        if (c.Corr == "422") {
            Campo(c, c.NN, 8, kNossoNumero);
            // NossoNumeroSafra gives 2 + 8 + 1 = 11 positions, so the total is 4 + 2 + 11 + 7 + 1
            // = 25.
            return Campo(c, c.Ag, 4, kAgencia) + F(c.Cart, 2) + NossoNumeroSafra(c) + Campo(c, c.Cc, 7, kConta) + "0";
        }
        return CampoLivreCarteiraNossoNumero11(c, c.Cc, kConta);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        const std::string dv = CalcularDigitoNossoNumero(t);
        AgCed = F(c.Ag, 4) + "-" + c.DAg + "/" + W(c.CC) + "-" + c.DCC;
        Esp = "DM";
        if (c.Corr.empty() && t.Cedente.ContaBancaria.NossoNumeroRegraPadrao == 1) {
            // The first 4 and the last 7 characters are shown apart: 12345678901 prints as
            // 1234/5678901.
            NNd = F(c.Cart, 3) + "/" + F(Inicio(c.NN, 4), 4) + "/" + F(c.NN, 7) + "-" + dv;
            Cart = F(c.Cart, 3);
            if (!Trim(c.Uso).empty()) Uso = F(c.Uso, 7);
        } else if (c.Corr != "422") {
            NNd = F(c.Cart, 2) + "/" + F(c.NN, 11) + "-" + dv;
            Cart = F(c.Cart, 2);
            Uso = c.Uso;
        } else {
            NNd = F(c.Cart, 2) + "/" + F(AnoAtual2(), 2) + F(c.NN, 8) + Modulo11Alternativo(c.NN, 9, false) + "-" + dv;
            Cart = F(c.Cart, 2);
            // Only correspondent 422 has a default text for a blank value.
            Uso = Trim(c.Uso).empty() ? "CIP130" : Trim(c.Uso);
        }
    }

private:
    // Correspondent 422 numbers with the current year and a check of its own.
    static std::string NossoNumeroSafra(const TCampos& c) {
        // The inner check reads the number at width 8 and leaves the year out.
        const std::string nn = F(c.NN, 8);
        return AnoAtual2() + nn + Modulo11Alternativo(nn, 9, false);
    }
};

}  // namespace

void RegistrarBolBanco237(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco237", std::make_unique<TBolBanco237>());
}
