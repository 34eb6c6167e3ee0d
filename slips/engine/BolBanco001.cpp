/*
 * Builds the bar code free field, the our-number check digit and the printed texts of bank 001
 * slips. The length of the agreement settles the our-number width in ConvenioDe7, and the digit,
 * the free field and the print all follow that one choice, so they stay in step. The slip comes in
 * with each call and the class adds no fields of its own; the registration function hands the
 * registry ownership of one instance.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

// Agreements of 7 digits carry a 17-digit our number.
class TBolBanco001 final : public TBolRegraBanco {
public:
    TBolBanco001() : TBolRegraBanco({TArquivos::Indisponivel, "001"}) {}
    std::string GetNomeBanco() const override { return "Banco do Brasil SA"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        const TCampos c(t);
        return Modulo11(NossoNumeroFormatado(c), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // Both layouts fill the 25 positions of the free field: 6 + 17 + 2 here, 11 + 4 + 8 + 2
        // below. The long number takes the room of the agency and assignor code.
        if (ConvenioDe7(c)) return "000000" + Campo(c, c.NN, 17, kNossoNumero) + F(c.Cart, 2);
        return Campo(c, c.NN, 11, kNossoNumero) + Campo(c, c.Ag, 4, kAgencia) + Campo(c, c.CC, 8, kCodigoCedente) +
               F(c.Cart, 2);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "-" + c.DAg + "/" + F(c.CC, 8) + "-" + c.DCC;
        NNd = NossoNumeroFormatado(c);
        if (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1) NNd.append("-").append(CalcularDigitoNossoNumero(t));
        Cart = F(c.Cart, 2);
        Esp = "DM";
        Uso = Trim(c.Uso);
    }

private:
    static bool ConvenioDe7(const TCampos& c) { return Tam(c.Conv) == 7; }
    static std::string NossoNumeroFormatado(const TCampos& c) { return ConvenioDe7(c) ? F(c.NN, 17) : F(c.NN, 11); }
};

}  // namespace

void RegistrarBolBanco001(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco001", std::make_unique<TBolBanco001>());
}
