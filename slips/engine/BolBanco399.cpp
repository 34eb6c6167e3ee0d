/*
 * Builds the check digit, free field and printed texts of bank 399, with separate rules for
 * registered and unregistered slips. A registered slip encodes our number, agency and account; an
 * unregistered one encodes the assignor code, a shortened our number and a julian date.
 * Correspondent 637 can change how the account and its digit share their space.
 */
#include "slips/engine/BolBancos.h"
#include "slips/engine/BolRegras.h"

#include <cmath>

#include "platform/rtl/SysUtils.h"

using namespace bolregras;

namespace {

class TBolBanco399 final : public TBolRegraBanco {
public:
    TBolBanco399() : TBolRegraBanco({TArquivos::Indisponivel, "399"}) {}
    std::string GetNomeBanco() const override { return "HSBC"; }

    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override {
        if (t.CobrancaRegistrada != 0) return Modulo11(F(t.NossoNumero, 10), 7);
        // An unregistered number is read at its own length, without being brought to a fixed
        // width.
        return Modulo11(t.NossoNumero, 9);
    }

    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override {
        const TCampos c(t);
        if (t.CobrancaRegistrada != 0) {
            const std::string nn = F(c.NN, 10);
            Campo(c, c.NN, 10, kNossoNumero);
            Campo(c, c.Ag, 4, kAgencia);
            // The results of these three calls are dropped, as the text is put together below; the
            // width follows Conta6 so that it matches what Conta writes.
            Campo(c, c.Cc, Conta6(c) ? 6 : 5, kConta);
            // Account and digit share 7 positions, as 6 + 1 or 5 + 2, so the total stays 10 + 1 +
            // 4 + 7 + 3 = 25.
            return nn + Modulo11(nn, 7) + F(c.Ag, 4) + Conta(c) + (c.Corr == "637" ? c.DCc : F(c.DCc, 2)) + "001";
        }
        // Unregistered slips drop the our number's last three characters.
        const int tamanho = Tam(c.NN);
        // With 12345678 this gives 12345; a number of 3 characters or fewer gives empty text, and
        // the test keeps the length from going negative.
        const std::string nn = Inicio(c.NN, tamanho > 3 ? static_cast<size_t>(tamanho - 3) : 0);
        return Campo(c, c.CC, 7, kCodigoCedente) + Campo(c, nn, 13, kNossoNumero) + F(Juliana(t), 4) + "2";
    }

    std::vector<std::string> Operacoes() const override {
        // Starts from the base list, so the inherited operations stay on offer.
        std::vector<std::string> operacoes = TBolRegraBanco::Operacoes();
        operacoes.emplace_back("DataJuliano");
        return operacoes;
    }

    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& /*Cart*/,
                        std::string& Esp, std::string& Uso) const override {
        const TCampos c(t);
        Esp = "";
        // From here on a slip with another value keeps the caller's AgCed, NNd and Uso; Esp is
        // already cleared.
        if (t.CobrancaRegistrada != 1) return;
        AgCed = F(c.Ag, 4) + "/" + Conta(c) + "-" + (Conta6(c) ? c.DCc : F(c.DCc, 2));
        NNd = F(c.NN, 10) + "-" + CalcularDigitoNossoNumero(t);
        Uso = Trim(c.Uso);
    }

private:
    // The caller's julian date, else the due date's; a slip with neither has
    // no due date the bank could read.
    static std::string Juliana(const TBolTitulo& t) {
        if (!Trim(t.DataJuliana).empty()) return t.DataJuliana;
        // Only the day part counts, so a value such as 0.5, a bare time, is still no date.
        if (std::floor(t.DataVencimento) == 0)
            throw rtl::Exception("O boleto sem registro do banco 399 precisa da data de vencimento ou da data juliana");
        return DataJuliano(t.DataVencimento);
    }

    // Accounts through correspondent 637 with a one-character digit use 6 digits.
    static bool Conta6(const TCampos& c) { return c.Corr == "637" && Tam(c.DCc) == 1; }
    static std::string Conta(const TCampos& c) { return Conta6(c) ? F(c.Cc, 6) : F(c.Cc, 5); }
};

}  // namespace

void RegistrarBolBanco399(TBolRegistroBancos& registro) {
    registro.RegisterClass("TBolBanco399", std::make_unique<TBolBanco399>());
}
