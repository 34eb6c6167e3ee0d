#pragma once
// Check-digit primitives. These are the system's only modulo-10 and modulo-11
// sums: the slip engine, the bank files, the CNPJ and CPF components and the
// shared routines all call them. A character that is not a digit raises
// rtl::EConvertError.
#include <cstddef>
#include <string_view>

namespace rtl {

// The digit at `index` of the text.
int DigitAt(std::string_view text, size_t index);
// Weights 2, 1, 2, 1, ... from the rightmost digit; a product of 10 or more
// counts the sum of its two digits.
int SomaModulo10(std::string_view digitos);
// Weights 2, 3, ..., base from the rightmost digit, then 2 again.
int SomaModulo11(std::string_view digitos, int base);
// The modulo-10 digit of a sum: 10 - sum mod 10, and 0 when that is 10.
int DigitoSomaModulo10(int soma);

}  // namespace rtl
