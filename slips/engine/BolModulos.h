#pragma once
// Check digits of the slip engine and the due-date factor. The sums are the
// system's single modulo-10/11 primitives (common/routines/Rotinas.h); a
// character that is not a digit raises rtl::EConvertError.
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

// Weights 2, 1, ... from the right, products' digits added; 10 - sum mod 10,
// 0 when that is 10. An empty text gives "0".
std::string Modulo10(std::string_view digitos);
// Weights 2 ... base cycling from the right. With `resto` the rest (0-10);
// otherwise 11 - rest, and 0 when that is above 9.
std::string Modulo11(std::string_view digitos, int base = 9, bool resto = false);
// Weights 2 ... 9; 0 for a rest of 0 or 1, else 11 - rest.
std::string Modulo11Padrao(std::string_view digitos);
// Weights 2 ... base; with `resto` the rest; otherwise 1 for rest 0, 0 for rest 1, else 11 - rest.
std::string Modulo11Alternativo(std::string_view digitos, int base, bool resto);
// Digit i from the left times the i-th weight of "019731973197319731973"; sum mod 10.
int Modulo10Ponderado(std::string_view digitos);
// F(agency, 4) + F(assignor code and digit, 10) + F(our number, 7) weighted
// 3, 1, 9, 7 from the left; 11 - rest when the rest is above 1, else 0.
std::string Modulo11Sicoob(std::string_view agencia, std::string_view codigoCedente, std::string_view nossoNumero);
// The two check digits of the ASBACE key of bank 021.
std::string DuploDigitoAsbace(std::string_view digitos);

// The julian date of bank 399 (operation `DataJuliano` of its rule class): the
// day of the year in three digits and the year's last digit (2009-04-08 is 0989).
std::string DataJuliano(rtl::TDateTime data);

// The banks' due-date factor: days since 1997-10-07 up to 9999 (2025-02-21),
// then counting again from 1000 (2025-02-22). An unset date (day 0) gives
// "0000", the banks' "no due date"; 1997-10-07 and earlier raise rtl::Exception.
std::string CalcularFatorVencimento(rtl::TDateTime vencimento);
