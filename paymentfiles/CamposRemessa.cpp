#include "paymentfiles/CamposRemessa.h"

#include <algorithm>
#include <charconv>

#include "common/routines/Rotinas.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Appends texto filled with com up to tamanho characters, before or after
// it; a longer text is never cut.
void AcrescentaPreenchido(std::string& destino, std::string_view texto, int tamanho, char com, bool antes) {
    // Nearly every field is plain ASCII: a byte a character, without decoding.
    // (no early exit: the loop is vectorized).
    unsigned char bits = 0;
    for (char c : texto) bits |= static_cast<unsigned char>(c);
    const int falta = tamanho - (bits < 0x80 ? static_cast<int>(texto.size()) : rtl::Length(texto));
    if (!antes) destino.append(texto);
    if (falta > 0) destino.append(static_cast<size_t>(falta), com);
    if (antes) destino.append(texto);
}

// The decimal digits of a number not negative, without a string of their own.
struct Digitos {
    explicit Digitos(int64_t valor) { fim = std::to_chars(buf, buf + sizeof buf, valor).ptr; }
    std::string_view Texto() const { return {buf, static_cast<size_t>(fim - buf)}; }
    char buf[24];
    char* fim;
};

}  // namespace

std::string PreencheZeros(std::string_view Texto, int Tamanho) {
    std::string s;
    AcrescentaPreenchido(s, Texto, Tamanho, '0', true);
    return s;
}

std::string PreencheBrancos(std::string_view Texto, int Tamanho) {
    std::string s;
    AcrescentaPreenchido(s, Texto, Tamanho, ' ', false);
    return s;
}

std::string SomenteAlfanumericos(std::string_view Texto) {
    std::string out;
    for (char c : Texto)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
    return out;
}

namespace remessa {

namespace {

// Bytes of multi-byte UTF-8 sequences are all >= 0x80, so they pass untouched.
void PoeMaiusculasAZ(std::string& texto) {
    for (char& c : texto)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool SoAscii(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Two digits of v at p.
void DoisDigitos(char* p, int v) {
    p[0] = static_cast<char>('0' + v / 10);
    p[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

std::string MaiusculasAZ(std::string_view texto) {
    std::string out(texto);
    PoeMaiusculasAZ(out);
    return out;
}

std::string Corta(std::string_view texto, int n) {
    // A text no longer in bytes than n is no longer in characters either.
    if (n > 0 && texto.size() <= static_cast<size_t>(n)) return std::string(texto);
    return rtl::Copy(texto, 1, n);
}

std::string Caractere(std::string_view texto, int i) { return rtl::Copy(texto, i, 1); }

std::string Centavos(double valor, int tamanho) {
    const int64_t centavos = rtl::AmountToCents(valor);
    if (centavos < 0)
        throw rtl::Exception("Valor negativo não pode ser gravado no arquivo de remessa: " +
                             rtl::FormatFloat("0.00", valor));
    return PreencheZeros(Digitos(centavos).Texto(), tamanho);
}

std::string Inteiro(int64_t valor, int tamanho) {
    if (valor < 0) throw rtl::Exception("Número negativo não pode ser gravado no arquivo de remessa: " + rtl::IntToStr(valor));
    return PreencheZeros(Digitos(valor).Texto(), tamanho);
}

Registro::Registro() { texto_.reserve(256); }

Registro& Registro::N(std::string_view valor, int largura) {
    AcrescentaPreenchido(texto_, valor, largura, '0', true);
    return *this;
}

Registro& Registro::X(std::string_view valor, int largura) {
    AcrescentaPreenchido(texto_, valor, largura, ' ', false);
    return *this;
}

Registro& Registro::L(std::string_view literal) {
    texto_ += literal;
    return *this;
}

Registro& Registro::S(int largura) {
    if (largura > 0) texto_.append(static_cast<size_t>(largura), ' ');
    return *this;
}

std::string CaracteresDoLeiaute(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    for (char32_t c : rtl::ToUtf32(texto)) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        const std::string plano = RemoveAcentos(rtl::Utf8Char(c));
        if (plano.size() == 1 && static_cast<unsigned char>(plano[0]) < 0x80) out += plano;
        else if (c == U'Ü') out += 'U';
        else if (c == U'ü') out += 'u';
        else if (c == U'ð') out += 'd';
        else out += ' ';
    }
    return out;
}

std::string TextoBanco(std::string_view texto) {
    std::string s = RemoveAcentos(texto);
    // Plain ASCII already is the file's character set.
    if (!SoAscii(s)) s = CaracteresDoLeiaute(s);
    PoeMaiusculasAZ(s);
    return s;
}

std::string SemAcentoCortaMaiuscula(std::string_view texto, int n) { return TextoBanco(Corta(texto, n)); }

std::string DigitosCorta(std::string_view texto, int n) { return Corta(SomenteNumeros(texto), n); }

// Every detail record writes a date or two: the digits are put in place
// rather than read from a mask; years outside 0-9999 take the mask's way.
std::string DataDDMMAAAA(rtl::TDateTime data) {
    int ano, mes, dia;
    rtl::DecodeDate(data, ano, mes, dia);
    if (ano < 0 || ano > 9999) return rtl::FormatDateTime("ddmmyyyy", data);
    std::string s(8, '0');
    DoisDigitos(&s[0], dia);
    DoisDigitos(&s[2], mes);
    DoisDigitos(&s[4], ano / 100);
    DoisDigitos(&s[6], ano % 100);
    return s;
}

std::string DataAAAAMMDD(rtl::TDateTime data) {
    int ano, mes, dia;
    rtl::DecodeDate(data, ano, mes, dia);
    if (ano < 0 || ano > 9999) return rtl::FormatDateTime("yyyymmdd", data);
    std::string s(8, '0');
    DoisDigitos(&s[0], ano / 100);
    DoisDigitos(&s[2], ano % 100);
    DoisDigitos(&s[4], mes);
    DoisDigitos(&s[6], dia);
    return s;
}

std::string HoraHHNNSS(rtl::TDateTime hora) { return rtl::FormatDateTime("hhnnss", hora); }

}  // namespace remessa
