/*
 * Formats the printed texts of bank 246 and registers its rules, with the check digit coming from
 * the inherited calculation.
 */
#include "slips/engine/BolBanco246.h"

#include "slips/engine/BolBancos.h"

using namespace bolregras;

void TBolBanco246::FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                                  std::string& Esp, std::string& Uso) const {
    const TCampos c(t);
    AgCed = F(c.Ag, 5) + "/" + F(c.CC, 8) + c.DCC;
    // The agency takes 4 positions plus its digit here, against 5 without the digit in AgCed.
    NNd = F(c.Ag, 4) + F(c.DAg, 1) + "/" + F(c.Cart, 3) + "/" + F(c.NN, 10) + "-" + CalcularDigitoNossoNumero(t);
    Cart = F(c.Cart, 3);
    Esp = "DM";
    Uso = Trim(c.Uso);
}

void RegistrarBolBanco246(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco246", std::make_unique<TBolBanco246>());
}
