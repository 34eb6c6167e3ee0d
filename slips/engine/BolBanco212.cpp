#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"
#include "slips/engine/BolBanco246.h"

using namespace bolregras;

namespace {

// The rules of 246 under this bank's own code and name.
class TBolBanco212 final : public TBolBanco246 {
public:
    TBolBanco212() : TBolBanco246({TArquivos::Indisponivel, "212"}) {}
    std::string GetNomeBanco() const override { return " Banco Original S/A"; }
};

}  // namespace

void RegistrarBolBanco212(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco212", std::make_unique<TBolBanco212>());
}
