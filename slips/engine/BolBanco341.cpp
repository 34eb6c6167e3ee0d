/*
 * Builds the check digit, free field and printed texts of bank 341, and hands its remittance and
 * return files to the shared CNAB 400 functions. The our-number digit depends on agency, account
 * and portfolio as well, and the bar code and the print take it from the same method.
 */
#include "slips/engine/BolArquivos.h"
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco341 final : public TBolRegraBanco {
public:
    TBolBanco341() : TBolRegraBanco({TArquivos::Nenhum, "341"}) {}
    std::string GetNomeBanco() const override { return "Banco Itaú S.A."; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        return Modulo10(F(c.Ag, 4) + F(c.Cc, 5) + F(c.Cart, 3) + F(c.NN, 8));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // Two digits are embedded: the first covers agency, account, portfolio and our number, the
        // second only agency and account. The total is 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25.
        return F(c.Cart, 3) + Campo(c, c.NN, 8, kNossoNumero) + CalcularDigitoNossoNumero(t) + Campo(c, c.Ag, 4, kAgencia) +
               Campo(c, c.Cc, 5, kConta) +
               Modulo10(F(c.Ag, 4) + F(c.Cc, 5)) + "000";
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        // An assignor without its digit shows no dash after its code.
        AgCed = F(c.Ag, 4) + "/" + F(c.CC, 5) + (Trim(c.DCC).empty() ? "" : "-" + c.DCC);
        NNd = F(c.Cart, 3) + "/" + F(c.NN, 8) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }

    bool GerarRemessa(TBolCobranca& ACobranca, rtl::TStringList& Remessa) const override {
        // The bank code goes along as an argument here and in LerRetorno, so both calls have to
        // name the same bank.
        return bolarquivos::GerarRemessaCNAB400Itau(*this, "341", ACobranca, Remessa);
    }

    bool LerRetorno(TBolCobranca& ACobranca, rtl::TStringList& Retorno) const override {
        return bolarquivos::LerRetornoCNAB400Itau(*this, "341", ACobranca, Retorno);
    }
};

}  // namespace

void RegistrarBolBanco341(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco341", std::make_unique<TBolBanco341>());
}
