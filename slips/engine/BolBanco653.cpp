/*
 * Bank 653 has its own check digit, barcode free field and printed texts, and hands the remittance
 * and return files to the shared CNAB 400 routines of bolarquivos; RegistrarBolBanco653 registers
 * one instance.
 */
#include "slips/engine/BolArquivos.h"
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco653 final : public TBolRegraBanco {
public:
    TBolBanco653() : TBolRegraBanco({TArquivos::Nenhum, "653"}) {}
    std::string GetNomeBanco() const override { return "Banco Indusval S. A. - Voiter"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo10(F(t.NossoNumero, 8));
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // Two constant blocks frame the number and the company code: 5 + 8 + 8 + 4 fills the 25
        // positions, which leaves no place for the check digit.
        return "30000" + Campo(c, c.NN, 8, kNossoNumero) + Campo(c, c.Emp, 8, kCodigoEmpresa) + "0000";
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + F(c.CC, 9) + "-" + c.DCC;
        NNd = F(c.NN, 8);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }

    bool GerarRemessa(TBolCobranca& ACobranca, rtl::TStringList& Remessa) const override {
        // The routine serves this bank through its arguments: the rule object itself and the code
        // 653. LerRetorno passes the same pair.
        return bolarquivos::GerarRemessaCNAB400Itau(*this, "653", ACobranca, Remessa);
    }

    bool LerRetorno(TBolCobranca& ACobranca, rtl::TStringList& Retorno) const override {
        return bolarquivos::LerRetornoCNAB400Itau(*this, "653", ACobranca, Retorno);
    }
};

}  // namespace

void RegistrarBolBanco653(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco653", std::make_unique<TBolBanco653>());
}
