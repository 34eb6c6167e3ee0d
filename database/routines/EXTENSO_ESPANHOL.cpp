// KORVA.EXTENSO_ESPANHOL: an amount in Spanish words, as the IVA withholding
// receipts of Spanish-speaking companies print it ("un millón quinientos
// mil"); cents follow as "con NN/100", the way those documents write them.
#include <string>

#include "database/Database.h"
#include "platform/rtl/Currency.h"

namespace database {

namespace {

// Indexed by the number itself up to 29, since Spanish writes these as one word. Entry 0 is empty
// so that 200 gives just "doscientos".
const char* const kUnidades[] = {"",          "uno",        "dos",        "tres",        "cuatro",
                                 "cinco",     "seis",       "siete",      "ocho",        "nueve",
                                 "diez",      "once",       "doce",       "trece",       "catorce",
                                 "quince",    "dieciséis",  "diecisiete", "dieciocho",   "diecinueve",
                                 "veinte",    "veintiuno",  "veintidós",  "veintitrés",  "veinticuatro",
                                 "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
// Indexed by the tens digit; the first three stay empty because numbers below 30 come from
// kUnidades.
const char* const kDecenas[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
                                "noventa"};
const char* const kCentenas[] = {"",           "ciento",      "doscientos", "trescientos",
                                 "cuatrocientos", "quinientos", "seiscientos", "setecientos",
                                 "ochocientos", "novecientos"};

std::string Junta(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

// 1 .. 999; `apocope`: "uno" becomes "un" before "mil" and "millón".
std::string Centenas(int n, bool apocope) {
    // Exactly 100 is "cien"; the table's "ciento" serves 101 to 199.
    if (n == 100) return "cien";
    std::string r = kCentenas[n / 100];
    const int d = n % 100;
    std::string resto;
    if (d < 30)
        resto = kUnidades[d];
    else
        resto = d % 10 == 0 ? kDecenas[d / 10] : std::string(kDecenas[d / 10]) + " y " + kUnidades[d % 10];
    // Eleven ends in the digit 1 but reads "once", so it has nothing to shorten. 21 is set apart
    // because its short form gains an accent, while 31 just loses the last letter: "treinta y un".
    if (apocope && d % 10 == 1 && d != 11) {
        if (d == 21)
            resto = "veintiún";
        else
            resto = resto.substr(0, resto.size() - 1);  // "uno" → "un"
    }
    return Junta(r, resto);
}

// 1 .. 999 999: thousands and the rest.
std::string Milhares(int64_t n, bool apocope) {
    const int mil = static_cast<int>(n / 1000), resto = static_cast<int>(n % 1000);
    std::string r;
    // One thousand is plain "mil", without "un" before it.
    if (mil == 1)
        r = "mil";
    else if (mil > 1)
        r = Centenas(mil, true) + " mil";
    // The caller's flag reaches only the last three digits; the thousands are shortened in either
    // case. 21 021 without it gives "veintiún mil veintiuno".
    return Junta(r, resto ? Centenas(resto, apocope) : std::string());
}

}  // namespace

std::string ExtensoEspanhol(double valor) {
    // The sign is dropped first, so the divisions and remainders below work on whole, non-negative
    // cents.
    const int64_t centavos = rtl::AmountToCents(valor < 0 ? -valor : valor);
    const int64_t inteiro = centavos / 100;
    std::string r;
    if (inteiro == 0) {
        r = "cero";
    } else {
        // 2 500 001 splits into 2 and 500 001 and gives "dos millones quinientos mil uno". The
        // count of millions must itself stay within 999 999, the range Milhares covers.
        const int64_t milhoes = inteiro / 1000000, resto = inteiro % 1000000;
        if (milhoes == 1)
            r = "un millón";
        else if (milhoes > 1)
            r = Milhares(milhoes, true) + " millones";
        if (resto) r = Junta(r, Milhares(resto, false));
    }
    // Whole amounts get no cents part; five cents are padded to "con 05/100".
    if (centavos % 100) {
        const int c = static_cast<int>(centavos % 100);
        r += std::string(" con ") + (c < 10 ? "0" : "") + std::to_string(c) + "/100";
    }
    return valor < 0 ? "menos " + r : r;
}

void RegisterExtensoEspanholRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA.EXTENSO_ESPANHOL", {db::ParamMode::In}, true, [](db::RoutineCall& c) {
               // A null or empty argument answers null, not "cero".
               if (c.args.at(0).IsNullOrEmpty()) return rtl::Variant::Null();
               return rtl::Variant(ExtensoEspanhol(c.args[0].AsFloat()));
           }});
}

}  // namespace database
