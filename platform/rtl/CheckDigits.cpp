#include "platform/rtl/CheckDigits.h"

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

}  // namespace rtl
