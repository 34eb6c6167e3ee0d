/*
 * Bank 707 uses the check digit of TBolRegraAgenciaCarteira and adds the name and the printed
 * texts, while RegistrarBolBanco707 hands one instance to the registry.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco707 final : public TBolRegraAgenciaCarteira {
public:
    TBolBanco707() : TBolRegraAgenciaCarteira({TArquivos::Nenhum, "707"}) {}
    std::string GetNomeBanco() const override { return "DAYCOVAL"; }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "-" + c.DAg + "/" + F(c.CC, 7) + "-" + c.DCC;
        // The agency and its digit run together here, whereas AgCed puts a hyphen between them.
        NNd = F(c.Ag, 4) + c.DAg + "/" + F(c.Cart, 3) + "/" + F(c.NN, 10) + "-" + CalcularDigitoNossoNumero(t);
        Cart = F(c.Cart, 3);
        Esp = "DM";
        Uso = c.Uso;
    }
};

}  // namespace

void RegistrarBolBanco707(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco707", std::make_unique<TBolBanco707>());
}
