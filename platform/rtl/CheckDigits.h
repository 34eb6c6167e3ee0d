#pragma once
// Check-digit primitives. These are the system's only modulo-10 and modulo-11
// sums: the slip engine, the bank files, the CNPJ and CPF components and the
// shared routines all call them. A character that is not a digit raises
// rtl::EConvertError.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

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

// The general check digit of the 43 digits of a slip's bar code without
// position 5: 11 - (sum mod 11), and 1 for a rest of 0, 1 or 10; never 0.
int DigitoGeralCodigoBarras(std::string_view codigo43);

// The banks' due-date factor: days since 1997-10-07 up to 9999 (2025-02-21),
// then counting again from 1000 (2025-02-22). An unset date (day 0) gives
// "0000", the banks' "no due date"; 1997-10-07 and earlier raise rtl::Exception.
std::string FatorVencimento(TDateTime vencimento);

// A slip's bar code (44 digits) or typeable line (47 digits, with or without
// its dots and blanks) due on another day: the factor replaced and the
// general check digit computed again, the rest as it stands. A text of
// another length or a factor "0000" raises rtl::Exception.
std::string CodigoBarrasComVencimento(std::string_view codigo, TDateTime vencimento);
std::string LinhaDigitavelComVencimento(std::string_view linha, TDateTime vencimento);

}  // namespace rtl
