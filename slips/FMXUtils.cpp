/*
 * Converts text to and from hexadecimal character codes and strips it down to plain ASCII. Digito
 * is the shared digit test: ReplaceHexToString checks an escape's digits with it, then hands the
 * four of them to HexToString. The functions keep no state between calls.
 */
#include "slips/FMXUtils.h"

#include <cstdio>

#include "common/routines/Rotinas.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

int Digito(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string TFMXUtils::StringToHex(const std::string& S) {
    std::string saida;
    for (char32_t c : rtl::ToUtf32(S)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(c));
        saida += buf;
    }
    return saida;
}

std::string TFMXUtils::HexToString(const std::string& H) {
    std::u32string caracteres;
    for (size_t i = 0; i + 1 < H.size(); i += 2) {
        const int alto = Digito(H[i]), baixo = Digito(H[i + 1]);
        if (alto < 0 || baixo < 0)
            throw rtl::EConvertError("'" + H.substr(i, 2) + "' is not a valid hexadecimal value");
        caracteres += static_cast<char32_t>(alto * 16 + baixo);
    }
    // Drops the first character, which for an escape is the high byte: "00E7" gives U+0000 and
    // U+00E7, and just "ç" stays.
    if (!caracteres.empty()) caracteres.erase(0, 1);
    if (caracteres.size() > 100) caracteres.resize(100);
    return rtl::FromUtf32(caracteres);
}

std::string TFMXUtils::ReplaceHexToString(const std::string& H) {
    std::string texto = H;
    for (size_t pos; (pos = texto.find("\\u")) != std::string::npos;) {
        const std::string escape = texto.substr(pos, 6);
        const std::string digitos = escape.substr(2);
        bool valido = digitos.size() == 4;
        for (char c : digitos) valido = valido && Digito(c) >= 0;
        if (!valido) throw rtl::EConvertError("'" + escape + "' is not a valid \\u escape");
        const std::string caractere = HexToString(digitos);
        // The inner loop swaps the copies of this same escape for the one character already
        // decoded.
        for (size_t p; (p = texto.find(escape)) != std::string::npos;) texto.replace(p, escape.size(), caractere);
    }
    return texto;
}

std::string TFMXUtils::ReplaceCommaText(const std::string& ALista) {
    std::string saida;
    for (char c : ALista)
        if (c != '"') saida += c;
    return saida;
}

std::string TFMXUtils::RemoveAcento(const std::string& AInputString) {
    std::string saida;
    // Whatever RemoveAcentos leaves at 0x80 or above turns into one "?" per code point, so the
    // result has one byte per character.
    for (char32_t c : rtl::ToUtf32(RemoveAcentos(AInputString))) saida += c < 0x80 ? static_cast<char>(c) : '?';
    return saida;
}
