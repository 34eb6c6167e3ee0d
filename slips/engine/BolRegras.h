#pragma once
// Shared notation of the per-bank rule units (not for use outside the engine).
#include <initializer_list>
#include <string>
#include <string_view>

#include "slips/engine/BolFormatar.h"
#include "slips/engine/BolModulos.h"
#include "slips/engine/BolRegraBanco.h"
#include "slips/engine/BolTitulo.h"

namespace bolregras {

// The title's fields under the short names the bank rules use.
struct TCampos {
    explicit TCampos(const TBolTitulo& t)
        : Ag(t.Cedente.ContaBancaria.CodigoAgencia),
          DAg(t.Cedente.ContaBancaria.DigitoAgencia),
          Posto(t.Cedente.ContaBancaria.PostoAgencia),
          Cc(t.Cedente.ContaBancaria.NumeroConta),
          DCc(t.Cedente.ContaBancaria.DigitoConta),
          TC(t.Cedente.ContaBancaria.TipoContrato),
          NC(t.Cedente.ContaBancaria.NumeroContrato),
          DC(t.Cedente.ContaBancaria.DigitoContrato),
          Corr(t.Cedente.ContaBancaria.BancoCorrespondente),
          AgCorr(t.Cedente.ContaBancaria.CodigoAgenciaCorrespondente),
          Uso(t.Cedente.ContaBancaria.UsoBanco),
          TipoConta(t.Cedente.ContaBancaria.TipoConta),
          CC(t.Cedente.CodigoCedente),
          DCC(t.Cedente.DigitoCodigoCedente),
          Conv(t.Cedente.CodigoConvenio),
          Emp(t.Cedente.CodigoEmpresaBanco),
          NN(t.NossoNumero),
          Cart(t.Carteira),
          Banco(ChaveRegraBanco(t)) {}
    const std::string &Ag, &DAg, &Posto, &Cc, &DCc, &TC, &NC, &DC, &Corr, &AgCorr, &Uso, &TipoConta;
    const std::string &CC, &DCC, &Conv, &Emp, &NN, &Cart;
    const std::string Banco;  // the rule-class key, named in the messages
};

// Right-aligned, zero-filled.
inline std::string F(std::string_view x, int n) { return Formatar(x, n); }
// Left-aligned with a fill.
inline std::string L(std::string_view x, int n, char32_t c) { return Formatar(x, n, true, c); }
// Right-aligned with a fill.
inline std::string R(std::string_view x, int n, char32_t c) { return Formatar(x, n, false, c); }
// F(x, n) for a number the bar code's free field carries. A number with more
// significant digits than its place is refused, naming the bank and the field:
// cut, two titles would share one bar code. Leading zeros carry no value and go.
std::string Campo(const TCampos& c, std::string_view x, int n, std::string_view nome);
// The names the refusal gives the fields.
inline constexpr std::string_view kNossoNumero = "nosso número";
inline constexpr std::string_view kAgencia = "agência";
inline constexpr std::string_view kConta = "conta";
inline constexpr std::string_view kCodigoCedente = "código do cedente";
inline constexpr std::string_view kConvenio = "convênio";
inline constexpr std::string_view kCodigoEmpresa = "código da empresa";
inline constexpr std::string_view kParcela = "parcela";
// F(x, 7) below 8 characters; longer texts keep their own length.
std::string W(std::string_view x);
// The parts joined into one text (one allocation, no temporaries).
std::string Junta(std::initializer_list<std::string_view> partes);
// The current year in two digits.
std::string AnoAtual2();
std::string Trim(std::string_view x);
// Length in characters.
int Tam(std::string_view x);
// The first n characters of a text.
std::string Inicio(std::string_view x, size_t n);

// The digit family of banks 094, 237, 329 and 457: the rest of modulo 11
// base 7 of t gives "P" for 1, "0" for 0, else 11 - rest.
std::string DigitoRestoBase7(std::string_view t);

// Bank 237 without correspondent, and banks 329 and 457: the digit over
// wallet and 11-digit our number, and the free field over agency, wallet,
// our number and an account (`conta`).
std::string DigitoCarteiraNossoNumero11(const TCampos& c);
std::string CampoLivreCarteiraNossoNumero11(const TCampos& c, std::string_view conta, std::string_view nome);

// Banks 224, 246 (and 212), 604, 643 and 707: the digit over agency, wallet
// and our number, the free field over those and the agreement.
class TBolRegraAgenciaCarteira : public TBolRegraBanco {
public:
    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override;
    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override;

protected:
    using TBolRegraBanco::TBolRegraBanco;
};

// Banks 329 and 457: the digit and free field of bank 237 without correspondent.
class TBolRegraCarteiraNossoNumero11 : public TBolRegraBanco {
public:
    std::string CalcularDigitoNossoNumero(const TBolTitulo& t) const override;
    std::string GetCampoLivreCodigoBarra(const TBolTitulo& t) const override;

protected:
    using TBolRegraBanco::TBolRegraBanco;
};

}  // namespace bolregras
