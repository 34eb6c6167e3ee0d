/*
 * Computes the digits, free field and printed texts of bank 347. The bar code and the printed
 * assignor field share DigitoCampoLivre, a modulo 10 over our number, agency and assignor code, so
 * they show the same digit. The modulo 11 our-number digit is a separate calculation and appears
 * in neither.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco347 final : public TBolRegraBanco {
public:
    TBolBanco347() : TBolRegraBanco({TArquivos::Indisponivel, "347", true}) {}
    std::string GetNomeBanco() const override { return "SUDAMERIS"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11(F(t.Carteira, 2) + F(t.NossoNumero, 6), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The digit sits between the assignor code and our number it covers: 4 + 7 + 1 + 13 = 25
        // positions.
        return Campo(c, c.Ag, 4, kAgencia) + Campo(c, c.CC, 7, kCodigoCedente) + DigitoCampoLivre(c) +
               Campo(c, c.NN, 13, kNossoNumero);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        NNd = F(c.NN, 13);
        AgCed = F(c.Ag, 4) + "." + F(c.CC, 7) + "." + DigitoCampoLivre(c);
        Cart = L(c.Cart, 2, U' ');
        Esp = Especie(t.EspecieDocumento);
        Uso = Trim(c.Uso);
    }

private:
    // The order of the parts matters, since modulo 10 weighs digits by position; it differs from
    // their order in the bar code.
    static std::string DigitoCampoLivre(const TCampos& c) { return Modulo10(F(c.NN, 13) + F(c.Ag, 4) + F(c.CC, 7)); }
    static std::string Especie(TEspecieDocumento especie) {
        switch (especie) {
        // A kind and its variant by indication share one code here.
        case edDuplicataMercantil: case edDuplicataMercantialIndicacao: return "01";
        case edDuplicataServico: case edDuplicataServicoIndicacao: return "08";
        case edNotaSeguro: return "03";
        case edRecibo: return "05";
        // Other kinds give empty text, not an error.
        default: return "";
        }
    }
};

}  // namespace

void RegistrarBolBanco347(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco347", std::make_unique<TBolBanco347>());
}
