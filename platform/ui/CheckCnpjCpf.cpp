#include "platform/ui/CheckCnpjCpf.h"

#include "platform/rtl/CheckDigits.h"

namespace ui {

namespace {

// The digits of text; ok is false when anything but digits and the allowed
// separators appears.
std::string Digitos(const std::string& texto, const std::string& separadores, bool& ok) {
    std::string d;
    ok = true;
    for (char c : texto) {
        if (c >= '0' && c <= '9') d += c;
        else if (separadores.find(c) == std::string::npos) ok = false;
    }
    return d;
}

// Modulo-11 check digit of a CNPJ or CPF body: 0 for a rest below 2.
char DigitoVerificador(const std::string& corpo, int base) {
    const int resto = rtl::SomaModulo11(corpo, base) % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

bool DigitosConferem(const std::string& d, size_t tamanho, int base) {
    if (d.size() != tamanho) return false;
    const std::string corpo = d.substr(0, tamanho - 2);
    const char primeiro = DigitoVerificador(corpo, base);
    const char segundo = DigitoVerificador(corpo + primeiro, base);
    return d[tamanho - 2] == primeiro && d[tamanho - 1] == segundo;
}

}  // namespace

bool TCheckCGC::Valid() const {
    bool ok;
    const std::string d = Digitos(Text, " -./", ok);
    if (!ok) return false;
    return d.empty() || DigitosConferem(d, 14, 9);
}

bool TCheckCPF::Valid() const {
    bool ok;
    const std::string d = Digitos(Text, " -.", ok);
    if (!ok) return false;
    // Weights 2 to 11 from the right: the base never wraps for a CPF.
    return d.empty() || DigitosConferem(d, 11, 11);
}

}  // namespace ui
