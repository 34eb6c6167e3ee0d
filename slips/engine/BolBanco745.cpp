/*
 * Bank 745 builds its check digit, free field and printed texts itself, working from the agreement
 * code rather than the account, and RegistrarBolBanco745 registers one instance.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco745 final : public TBolRegraBanco {
public:
    TBolBanco745() : TBolRegraBanco({TArquivos::Indisponivel, "745"}) {}
    std::string GetNomeBanco() const override { return "CITIBANK"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11Padrao(F(t.NossoNumero, 11));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The parts fill 25 positions: 1 for "3", 3 for the wallet, 9 for the agreement, 11 for
        // the number and 1 for the digit.
        return Junta({"3", F(c.Cart, 3), Campo(c, c.Conv, 9, kConvenio), Campo(c, c.NN, 11, kNossoNumero), CalcularDigitoNossoNumero(t)});
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& /*Cart*/,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(Trim(c.Conv), 9);
        NNd = F(c.NN, 10) + "-" + CalcularDigitoNossoNumero(t);
        // With a document kind other than these two, Esp keeps what the caller put in it, as the
        // wallet text does in every case.
        if (t.EspecieDocumento == edDuplicataMercantil) Esp = "DM";
        else if (t.EspecieDocumento == edDuplicataMercantialIndicacao) Esp = "DMI";
        Uso = Trim(c.Uso);
    }
};

}  // namespace

void RegistrarBolBanco745(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco745", std::make_unique<TBolBanco745>());
}
