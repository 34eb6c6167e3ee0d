/*
 * Spells an amount in Portuguese by cutting it down in stages. Texto rounds the value to whole
 * cents and sets the sign aside, Number splits the whole part into groups of three digits, and
 * Group words one such group from the tables. The cents go through Number as well and are joined
 * with "e". Number and Group rely on their callers for the range, so the sign has to come off
 * before either is called.
 */
#include "platform/print/Extenso.h"

#include <cstdint>
#include <vector>

#include "platform/print/Page.h"
#include "platform/rtl/Currency.h"

namespace print {

namespace {

const char* const kUnits[20] = {"zero",   "um",       "dois",      "três",     "quatro",
                                "cinco",  "seis",     "sete",      "oito",     "nove",
                                "dez",    "onze",     "doze",      "treze",    "quatorze",
                                "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kTens[10] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kHundreds[10] = {"",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
                                   "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1..999
std::string Group(int n) {
    // Exactly 100 is "cem"; the table's "cento" serves 101 to 199, as in "cento e um".
    if (n == 100) return "cem";
    std::string out;
    int h = n / 100, rest = n % 100;
    if (h) out = kHundreds[h];
    if (rest) {
        if (!out.empty()) out += " e ";
        if (rest < 20) {
            out += kUnits[rest];
        } else {
            out += kTens[rest / 10];
            if (rest % 10) out += std::string(" e ") + kUnits[rest % 10];
        }
    }
    return out;
}

// 0 and up to 999 trillion.
std::string Number(int64_t n) {
    // Zero has to leave here: the search for the lowest non-zero group below would run off the
    // vector without one.
    if (n == 0) return "zero";
    static const char* const kSingular[5] = {"", "mil", "milhão", "bilhão", "trilhão"};
    static const char* const kPlural[5] = {"", "mil", "milhões", "bilhões", "trilhões"};
    std::vector<int> groups;  // lowest first
    while (n > 0) {
        groups.push_back(static_cast<int>(n % 1000));
        n /= 1000;
    }
    // Five groups reach 999 trillion, the last scale word in the tables; a sixth group would index
    // past them.
    if (groups.size() > 5) throw EPrintError("Valor grande demais para escrever por extenso");
    // The lowest group that is spoken decides where "e" goes: 1200000 splits into 0, 200, 1, so
    // the 200 at index 1 gives "um milhão e duzentos mil", while 1234 gives "mil duzentos e trinta
    // e quatro".
    int lastNonZero = 0;
    while (groups[lastNonZero] == 0) ++lastNonZero;
    std::string out;
    for (int i = static_cast<int>(groups.size()) - 1; i >= 0; --i) {
        int g = groups[i];
        if (g == 0) continue;
        std::string words;
        if (i == 1 && g == 1) {
            words = "mil";  // never "um mil"
        } else {
            words = Group(g);
            if (i > 0) words += std::string(" ") + (g == 1 ? kSingular[i] : kPlural[i]);
        }
        if (!out.empty()) {
            // "e" joins the last group when it is below a hundred or a round hundred
            out += (i == lastNonZero && (g < 100 || g % 100 == 0)) ? " e " : " ";
        }
        out += words;
    }
    return out;
}

}  // namespace

std::string TExtenso::Texto() const { return Texto(Valor); }

std::string TExtenso::Texto(double valor) const {
    // Whole cents keep the split below exact: 101.01 becomes 10101, then 101 and 1.
    int64_t cents = rtl::AmountToCents(valor);
    std::string sign;
    if (cents < 0) {
        sign = "menos ";
        cents = -cents;
    }
    int64_t whole = cents / 100;
    int frac = static_cast<int>(cents % 100);
    std::string out;
    // A zero whole part is dropped when there are cents, so 0.50 reads "cinquenta centavos", but 0
    // still reads "zero reais".
    if (whole > 0 || frac == 0) {
        out = Number(whole);
        const std::string& unit = whole == 1 ? MoedaSingular : MoedaPlural;
        if (!unit.empty()) {
            // "um milhão de reais": whole millions take "de"
            if (whole >= 1000000 && whole % 1000000 == 0) out += " de";
            out += " " + unit;
        }
    }
    if (frac > 0) {
        std::string f = Number(frac);
        const std::string& unit = frac == 1 ? CentavoSingular : CentavoPlural;
        if (!unit.empty()) f += " " + unit;
        out = out.empty() ? f : out + " e " + f;
    }
    return sign + out;
}

}  // namespace print
