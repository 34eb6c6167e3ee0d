/*
 * Turns texts of digits into check digits by taking the rest of a weighted sum, and dates into
 * short digit codes. The modulo 10 and 11 sums come from the shared routines; the functions with
 * weights of their own add up here and call SomaModulo10 just for its refusal of non-digits.
 * Nothing is kept between calls, so they can run in any order.
 */
#include "slips/engine/BolModulos.h"

#include <cmath>

#include "common/routines/Rotinas.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolFormatar.h"

namespace {

// Holds for 0 to 9; a larger number would give a character past '9'.
std::string Digit(int d) { return std::string(1, static_cast<char>('0' + d)); }

}  // namespace

std::string Modulo10(std::string_view digitos) { return Digit(DigitoSomaModulo10(SomaModulo10(digitos))); }

std::string Modulo11(std::string_view digitos, int base, bool resto) {
    const int r = SomaModulo11(digitos, base) % 11;
    if (resto) return std::to_string(r);
    // Rests 0 and 1 would give 11 and 10, too long for one digit. For "12" the sum is 2*2 + 1*3 =
    // 7, so the digit is 4.
    return (r == 0 || r == 1) ? "0" : Digit(11 - r);
}

std::string Modulo11Padrao(std::string_view digitos) { return Modulo11(digitos, 9, false); }

std::string Modulo11Alternativo(std::string_view digitos, int base, bool resto) {
    const int r = SomaModulo11(digitos, base) % 11;
    if (resto) return std::to_string(r);
    if (r == 0) return "1";
    if (r == 1) return "0";
    return Digit(11 - r);
}

int Modulo10Ponderado(std::string_view digitos) {
    static constexpr std::string_view kPesos = "019731973197319731973";
    // Goes through the shared sum to refuse non-digits the same way.
    SomaModulo10(digitos);
    // The first weight is 0 and there are 21 weights, so the first digit and those past the 21st
    // add nothing. "012" gives 0 + 1 + 18 = 19, so 9.
    int soma = 0;
    for (size_t i = 0; i < digitos.size() && i < kPesos.size(); ++i) soma += (digitos[i] - '0') * (kPesos[i] - '0');
    return soma % 10;
}

std::string Modulo11Sicoob(std::string_view agencia, std::string_view codigoCedente, std::string_view nossoNumero) {
    static constexpr int kPesos[4] = {3, 1, 9, 7};
    const std::string texto = Formatar(agencia, 4) + Formatar(codigoCedente, 10) + Formatar(nossoNumero, 7);
    // Formatar lets letters through; they must be refused before the subtraction of '0' below.
    SomaModulo10(texto);
    int soma = 0;
    for (size_t i = 0; i < texto.size(); ++i) soma += (texto[i] - '0') * kPesos[i % 4];
    const int r = soma % 11;
    return r > 1 ? std::to_string(11 - r) : "0";
}

std::string DuploDigitoAsbace(std::string_view digitos) {
    // Products above 9 count product - 9, the same as adding their digits.
    int d1 = DigitoSomaModulo10(SomaModulo10(digitos));
    const std::string base(digitos);
    for (;;) {
        const int r = SomaModulo11(base + Digit(d1), 7) % 11;
        // Rest 1 would need a second digit of 10, so the first digit goes up by one, 9 wrapping to
        // 0. It weighs 2, so the rest moves to 3 (5 on the wrap) and the second round ends the
        // loop.
        if (r == 1) {
            d1 = (d1 + 1) % 10;
            continue;
        }
        return Digit(d1) + (r == 0 ? "0" : Digit(11 - r));
    }
}

std::string DataJuliano(rtl::TDateTime data) {
    int ano, mes, dia;
    rtl::DecodeDate(data, ano, mes, dia);
    // Floor drops the time of day, and the 1 makes January 1 day 1, not day 0.
    const long diaDoAno = static_cast<long>(std::floor(data)) - static_cast<long>(rtl::EncodeDate(ano, 1, 1)) + 1;
    const char digitos[4] = {static_cast<char>('0' + diaDoAno / 100), static_cast<char>('0' + diaDoAno / 10 % 10),
                             static_cast<char>('0' + diaDoAno % 10), static_cast<char>('0' + ano % 10)};
    return std::string(digitos, 4);
}

std::string CalcularFatorVencimento(rtl::TDateTime vencimento) { return rtl::FatorVencimento(vencimento); }
