/*
 * Builds the check digits, free field and printed texts of bank 409. The first digit covers the
 * our number, and the second covers that number together with the first digit. Both methods
 * therefore compute dv first and pass it to SegundoDigito, which keeps the bar code and the print
 * in agreement.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

#include <cmath>

using namespace bolregras;

namespace {

class TBolBanco409 final : public TBolRegraBanco {
public:
    TBolBanco409() : TBolRegraBanco({TArquivos::Indisponivel, "409"}) {}
    std::string GetNomeBanco() const override { return "UNIBANCO"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11(F(t.NossoNumero, 10), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        const std::string dv = CalcularDigitoNossoNumero(t);
        // The parts take 2 + 6 + 4 + 1 + 10 + 1 + 1 = 25 positions, with the due date filling six
        // of them.
        return Junta({"04", Vencimento(t), Campo(c, c.Ag, 4, kAgencia), F(c.DAg, 1), Campo(c, c.NN, 10, kNossoNumero), dv,
                  SegundoDigito(c, dv)});
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        const std::string dv = CalcularDigitoNossoNumero(t);
        AgCed = R(c.Ag, 4, U' ') + "-" + F(c.DAg, 1) + "/" + F(c.CC, 6) + "-" + F(c.DCC, 1);
        NNd = Junta({"1/", F(c.NN, 10), dv, "/", SegundoDigito(c, dv)});
        Cart = L(c.Cart, 3, U' ');
        Esp = "DM";
        Uso = Trim(c.Uso);
    }

private:
    // A slip without due date carries zeros, never the day 0 of the calendar.
    static std::string Vencimento(const TBolTitulo& t) {
        // 15 March 2024 becomes 240315; the zeros keep the same six positions, so the later parts
        // do not shift.
        return std::floor(t.DataVencimento) == 0 ? std::string("000000") : rtl::FormatDateTime("yymmdd", t.DataVencimento);
    }
    // The leading 1 is part of the checked text, and it matches the 1 printed before the our
    // number.
    static std::string SegundoDigito(const TCampos& c, const std::string& dv) { return Modulo11(Junta({"1", F(c.NN, 10), dv}), 9); }
};

}  // namespace

void RegistrarBolBanco409(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco409", std::make_unique<TBolBanco409>());
}
