/*
 * Bank 756 derives its check digit from agency, account and number, and writes the instalment into
 * the barcode free field; RegistrarBolBanco756 registers one instance of the class.
 */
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

    // The pieces fill 25 positions: 1+4+2+6+1+7+1+3, with the check digit just before the
    // instalment.
    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The bank's layout holds the instalment as a number: 1 is written 001.
        return F(c.Cart, 1) + Campo(c, c.Ag, 4, kAgencia) + F(c.Cart, 2) + Campo(c, c.CC, 6, kCodigoCedente) + F(c.DCC, 1) +
               Campo(c, c.NN, 7, kNossoNumero) + F(CalcularDigitoNossoNumero(t), 1) + Campo(c, t.Parcela, 3, kParcela);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        // Leading zeros go first, so that padding stored with the account doesn't count towards
        // the width of 6.
        AgCed = F(c.Ag, 4) + "/" + F(TirarZerosEsquerda(c.CC), 6) + c.DCC;
        NNd = F(c.NN, 7);
        // The digit is printed just when the assignor's bank account asks for it with the value 1;
        // the barcode carries it in either case.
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
