/*
 * Builds the free field, check digit and printed texts of bank 104, and passes remittance and
 * return files on to the shared file functions. The 17-digit our number is the base of both
 * outputs: the print shows it whole with its own modulo 11 digit, while the bar code cuts it into
 * parts, mixes them with the assignor code and closes with a digit over that whole text.
 * Cedente7posicoes has to be read alike in both, or the print and bar code would show different
 * assignor codes.
 */
#include "slips/engine/BolArquivos.h"
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace {

class TBolBanco104 final : public TBolRegraBanco {
public:
    TBolBanco104() : TBolRegraBanco({TArquivos::Nenhum, "104"}) {}
    std::string GetNomeBanco() const override { return "Caixa Econ. Federal"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        return Modulo11(F(t.NossoNumero, 17), 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        // The fixed offsets below need all 17 characters. For 14123456789012345 the parts are 123,
        // 456 and 789012345, so the text after the assignor is 123 1 456 4 789012345.
        const std::string n = Campo(c, c.NN, 17, kNossoNumero);
        // Both forms take 7 positions: a 7-digit code alone, or a 6-digit code followed by its
        // digit.
        const std::string cedente = t.Cedente.Cedente7posicoes ? Campo(c, c.CC, 7, kCodigoCedente)
                                                               : Campo(c, c.CC, 6, kCodigoCedente) + F(c.DCC, 1);
        // The our number's three sequence parts, each of the first two followed
        // by one of its two leading constant digits.
        const std::string p = cedente + n.substr(2, 3) + n.substr(0, 1) + n.substr(5, 3) + n.substr(1, 1) + n.substr(8, 9);
        // p has 7 + 17 = 24 positions, and this digit, which covers the assignor too, is the 25th.
        return p + Modulo11(p, 9);
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        AgCed = F(c.Ag, 4) + "/" + (t.Cedente.Cedente7posicoes ? F(c.CC, 7) : F(c.CC, 6)) + "-" + c.DCC;
        NNd = F(c.NN, 17) + "-" + CalcularDigitoNossoNumero(t);
        Cart = L(c.Cart, 2, U' ');
        Esp = Especie(t.EspecieDocumento);
        Uso = Trim(c.Uso);
    }

    bool GerarRemessa(TBolCobranca& ACobranca, rtl::TStringList& Remessa) const override {
        // The rule object passes itself along with the collection, and the outcome goes back to
        // the caller unchanged.
        return bolarquivos::GerarRemessa104(*this, ACobranca, Remessa);
    }

    bool LerRetorno(TBolCobranca& ACobranca, rtl::TStringList& Retorno) const override {
        return bolarquivos::LerRetorno104(*this, ACobranca, Retorno);
    }

private:
    static std::string Especie(TEspecieDocumento especie) {
        switch (especie) {
        case edApoliceSeguro: return "AP";
        case edCheque: return "CH";
        case edDuplicataMercantil: return "DM";
        case edDuplicataMercantialIndicacao: return "DMI";
        case edDuplicataRural: return "DR";
        case edDuplicataServico: return "DS";
        case edDuplicataServicoIndicacao: return "DSI";
        case edFatura: return "FAT";
        case edLetraCambio: return "LC";
        case edMensalidadeEscolar: return "ME";
        case edNotaCreditoComercial: return "NCC";
        case edNotaCreditoExportacao: return "NCE";
        case edNotaCreditoIndustrial: return "NCI";
        case edNotaCreditoRural: return "NCR";
        case edNotaDebito: return "ND";
        case edNotaPromissoria: return "NP";
        case edNotaPromissoriaRural: return "NPR";
        case edNotaSeguro: return "NS";
        case edParcelaConsorcio: return "PC";
        case edRecibo: return "RC";
        case edTriplicataMercantil: return "TM";
        case edTriplicataServico: return "TS";
        // A kind without an abbreviation prints as empty text and raises no error.
        default: return "";
        }
    }
};

}  // namespace

void RegistrarBolBanco104(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco104", std::make_unique<TBolBanco104>());
}
