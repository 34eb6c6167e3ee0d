/*
 * Builds the fixed-width digit texts behind the check digits and the bar code's free field. F
 * fills and cuts a value to its width, while Campo first refuses one that would lose significant
 * digits. The two shared rule classes read the title through TCampos and join such parts in a
 * fixed order; the widths have to add up to 25 in each free field.
 */
#include "slips/engine/BolRegras.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace bolregras {

std::string W(std::string_view x) {
    const int tamanho = rtl::Length(x);
    return tamanho < 8 ? F(x, 7) : F(x, tamanho);
}

std::string Junta(std::initializer_list<std::string_view> partes) {
    size_t tamanho = 0;
    for (std::string_view parte : partes) tamanho += parte.size();
    std::string texto;
    texto.reserve(tamanho);
    for (std::string_view parte : partes) texto.append(parte);
    return texto;
}

std::string AnoAtual2() {
    int ano, mes, dia;
    rtl::DecodeDate(rtl::Date(), ano, mes, dia);
    // The filling to two places matters for years such as 2005, which gives "05".
    return F(std::to_string(ano % 100), 2);
}

std::string Campo(const TCampos& c, std::string_view x, int n, std::string_view nome) {
    const std::string valor = rtl::Trim(x);
    // Leading zeros do not count: for a width of 4, "0001234" passes and becomes "1234", while
    // "12345" is refused. A text that is empty or all zeros has no significant digit and comes out
    // as zeros.
    const size_t significativo = valor.find_first_not_of('0');
    if (significativo != std::string::npos && Tam(std::string_view(valor).substr(significativo)) > n)
        throw rtl::Exception("O campo " + std::string(nome) + " (" + valor + ") passa das " + std::to_string(n) +
                             " posições do código de barras do banco " + c.Banco);
    return F(valor, n);
}

std::string Trim(std::string_view x) { return rtl::Trim(x); }

int Tam(std::string_view x) { return rtl::Length(x); }

// Copy counts from 1, not from 0.
std::string Inicio(std::string_view x, size_t n) { return rtl::Copy(x, 1, static_cast<int>(n)); }

std::string DigitoRestoBase7(std::string_view t) {
    const std::string r = Modulo11(t, 7, true);
    if (r == "1") return "P";
    if (r == "0") return "0";
    // Rests 2 to 10 arrive here and give 9 to 1, so the result stays one character.
    return std::to_string(11 - std::stoi(r));
}

std::string DigitoCarteiraNossoNumero11(const TCampos& c) { return DigitoRestoBase7(F(c.Cart, 2) + F(c.NN, 11)); }

std::string CampoLivreCarteiraNossoNumero11(const TCampos& c, std::string_view conta, std::string_view nome) {
    // 4 + 2 + 11 + 7 + 1 = 25 digits.
    return Campo(c, c.Ag, 4, kAgencia) + F(c.Cart, 2) + Campo(c, c.NN, 11, kNossoNumero) + Campo(c, conta, 7, nome) + "0";
}

std::string TBolRegraAgenciaCarteira::CalcularDigitoNossoNumero(const TBolTitulo& t) const {
    const TCampos c(t);
    return Modulo10(F(c.Ag, 4) + F(c.Cart, 3) + F(c.NN, 10));
}

std::string TBolRegraAgenciaCarteira::GetCampoLivreCodigoBarra(const TBolTitulo& t) const {
    const TCampos c(t);
    // 4 + 3 + 7 + 10 + 1 = 25 digits, the last being the check digit.
    return Campo(c, c.Ag, 4, kAgencia) + F(c.Cart, 3) + Campo(c, c.Conv, 7, kConvenio) +
           Campo(c, c.NN, 10, kNossoNumero) + CalcularDigitoNossoNumero(t);
}

std::string TBolRegraCarteiraNossoNumero11::CalcularDigitoNossoNumero(const TBolTitulo& t) const {
    return DigitoCarteiraNossoNumero11(TCampos(t));
}

std::string TBolRegraCarteiraNossoNumero11::GetCampoLivreCodigoBarra(const TBolTitulo& t) const {
    return CampoLivreCarteiraNossoNumero11(TCampos(t), t.Cedente.ContaBancaria.NumeroConta, kConta);
}

}  // namespace bolregras
