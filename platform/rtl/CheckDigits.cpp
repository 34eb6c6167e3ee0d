#include "platform/rtl/CheckDigits.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include <cmath>

#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void NotANumber(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' não é um número válido");
}

}  // namespace

int DigitAt(std::string_view text, size_t index) {
    const unsigned digit = static_cast<unsigned char>(text[index]) - unsigned{'0'};
    if (digit > 9) NotANumber(text);
    return static_cast<int>(digit);
}

int SomaModulo10(std::string_view digitos) {
    // A digit times 2, its two digits added (7 x 2 = 14 counts 5).
    static constexpr int kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    int soma = 0;
    bool dobra = true;
    for (size_t i = digitos.size(); i-- > 0;) {
        const int digito = DigitAt(digitos, i);
        soma += dobra ? kDobro[digito] : digito;
        dobra = !dobra;
    }
    return soma;
}

int SomaModulo11(std::string_view digitos, int base) {
    int soma = 0;
    int peso = 2;
    for (size_t i = digitos.size(); i-- > 0;) {
        soma += DigitAt(digitos, i) * peso;
        if (++peso > base) peso = 2;
    }
    return soma;
}

int DigitoSomaModulo10(int soma) { return (10 - soma % 10) % 10; }

int DigitoGeralCodigoBarras(std::string_view codigo43) {
    const int r = SomaModulo11(codigo43, 9) % 11;
    return (r == 0 || r == 1 || r == 10) ? 1 : 11 - r;
}

namespace {

// 1997-10-07, the base of the due-date factor, as a day number.
constexpr long kBaseFatorVencimento = 35710;

// Where the digits of a text stand, blanks and dots left out.
std::vector<size_t> PosicoesDosDigitos(std::string_view texto) {
    std::vector<size_t> posicoes;
    for (size_t i = 0; i < texto.size(); ++i)
        if (texto[i] >= '0' && texto[i] <= '9') posicoes.push_back(i);
        else if (texto[i] != ' ' && texto[i] != '.')
            throw Exception("'" + std::string(texto) + "' não é um código de barras nem uma linha digitável");
    return posicoes;
}

}  // namespace

std::string FatorVencimento(TDateTime vencimento) {
    const long dia = static_cast<long>(std::floor(vencimento));
    if (dia == 0) return "0000";
    const long dias = dia - kBaseFatorVencimento;
    // The base day itself would give "0000", which the banks read as "no due date".
    if (dias <= 0)
        throw Exception("A data de vencimento " + DateToStr(vencimento) +
                        " é anterior a 08/10/1997, primeiro dia do fator de vencimento dos bancos");
    // After 9999 the banks start again at 1000 (2025-02-22) and every 9000 days after.
    const long fator = dias <= 9999 ? dias : (dias - 10000) % 9000 + 1000;
    const char digitos[4] = {static_cast<char>('0' + fator / 1000), static_cast<char>('0' + fator / 100 % 10),
                             static_cast<char>('0' + fator / 10 % 10), static_cast<char>('0' + fator % 10)};
    return std::string(digitos, 4);
}

namespace {

// A slip's text due on another day: the due factor written where it stands
// and the general digit worked out again over the bar code's 43 other
// digits, which `ordem` lists as runs of digit positions of the text.
std::string ComVencimento(std::string_view texto, TDateTime vencimento, size_t digitos, size_t fatorEm,
                          size_t digitoEm, std::initializer_list<std::pair<size_t, size_t>> ordem,
                          const char* oQue) {
    const std::vector<size_t> p = PosicoesDosDigitos(texto);
    if (p.size() != digitos)
        throw Exception(std::string(oQue) + " '" + std::string(texto) + "' não tem " + std::to_string(digitos) +
                        " dígitos");
    const std::string fator = FatorVencimento(vencimento);
    std::string out(texto);
    for (size_t i = 0; i < 4; ++i) out[p[fatorEm + i]] = fator[i];
    std::string semDigito;
    for (const auto& [de, ate] : ordem)
        for (size_t i = de; i < ate; ++i) semDigito += out[p[i]];
    out[p[digitoEm]] = static_cast<char>('0' + DigitoGeralCodigoBarras(semDigito));
    return out;
}

}  // namespace

std::string CodigoBarrasComVencimento(std::string_view codigo, TDateTime vencimento) {
    return ComVencimento(codigo, vencimento, 44, 5, 4, {{0, 4}, {5, 44}}, "O código de barras");
}

std::string LinhaDigitavelComVencimento(std::string_view linha, TDateTime vencimento) {
    // The bar code behind a line: bank and currency, factor and value, then
    // the free field of the first three fields less their own digits.
    return ComVencimento(linha, vencimento, 47, 33, 32, {{0, 4}, {33, 47}, {4, 9}, {10, 20}, {21, 31}},
                         "A linha digitável");
}

}  // namespace rtl
