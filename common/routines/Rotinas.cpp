/*
 * Cleans, pads and aligns texts for fixed-width outputs, computes and verifies check digits, and
 * looks up a workstation's cheque printer. The alignment routines work out a fill count and leave
 * it to Espacos or ReplicaTexto, which turn a negative count into no fill. The check-digit
 * routines first bring their input to a fixed length or to digits alone, then hand it to the
 * run-time library's sums. Nothing is kept between calls, and only the printer lookup touches the
 * database.
 */
#include "common/routines/Rotinas.h"

#include <algorithm>

#include "platform/db/Query.h"
#include "platform/rtl/CheckDigits.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::DigitAt;

// Pads `texto` to exactly `largura` bytes with '0', keeping its first bytes.
std::string FirstPaddedWithZeros(std::string_view texto, size_t largura) {
    // The zeros go on the right, so the characters present keep their positions: "123" at width 5
    // gives "12300".
    std::string out(texto.substr(0, largura));
    out.resize(largura, '0');
    return out;
}

// Digits without leading zeros, written with at least `largura` digits.
std::string NumeroComZeros(std::string_view texto, int largura) {
    std::string digitos = SomenteNumeros(texto);
    const size_t first = digitos.find_first_not_of('0');
    // A text of zeros only, or without digits, becomes empty here and is then filled whole: "000"
    // at width 8 gives "00000000". A number longer than the width is not cut.
    digitos = first == std::string::npos ? std::string() : digitos.substr(first);
    return ZerosEsquerda(digitos, largura);
}

// The replacement of a character in RemoveAcentos, or nullptr to keep it.
const char* AccentReplacement(char32_t c) {
    // The cases are Unicode code points. 34 and 39 are the ASCII quotes, which is why
    // RemoveAcentos asks here about ASCII bytes too. Each replacement is a single ASCII character,
    // so the character count stays while the byte count may shrink.
    switch (c) {
    case 34: case 39: case 163: case 164: case 169: case 172: case 177: case 182: case 188:
    case 189: case 190: case 191: case 222: case 247: case 254: case 8221: case 8224: case 8225:
        return " ";
    case 166: case 170: case 224: case 225: case 226: case 227: case 228: case 229: case 230:
        return "a";
    case 192: case 193: case 194: case 195: case 196: case 197: case 198:
        return "A";
    case 232: case 233: case 234: case 235:
        return "e";
    case 200: case 201: case 202: case 203:
        return "E";
    case 236: case 237: case 238: case 239:
        return "i";
    case 161: case 204: case 205: case 206: case 207:
        return "I";
    case 167: case 176: case 186: case 242: case 243: case 244: case 245: case 246: case 248:
        return "o";
    case 210: case 211: case 212: case 213: case 214: case 216:
        return "O";
    case 181: case 249: case 250: case 251:
        return "u";
    case 217: case 218: case 219:
        return "U";
    case 162: case 231:
        return "c";
    case 199: return "C";
    case 241: return "n";
    case 209: return "N";
    case 208: return "D";
    case 165: case 253: case 255:
        return "y";
    case 221: case 376:
        return "Y";
    case 223: return "b";
    case 178: return "2";
    case 179: return "3";
    case 338: return "R";
    case 339: case 352:
        return "S";
    case 381: return "Z";
    case 382: return "z";
    case 402: return "f";
    default:
        return nullptr;
    }
}

}  // namespace

std::string SomenteNumeros(std::string_view texto) {
    std::string out;
    // Bytes can be compared one by one because the bytes of a multi-byte UTF-8 character are all
    // 0x80 or above and never look like a digit.
    for (char c : texto)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

std::string TiraBrancosDireita(std::string_view texto) {
    // A text of blanks only finds no last character and gives an empty text.
    const size_t last = texto.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(texto.substr(0, last + 1));
}

std::string TiraBrancosEsquerda(std::string_view texto) {
    const size_t first = texto.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(texto.substr(first));
}

std::string TiraBrancos(std::string_view texto) { return TiraBrancosEsquerda(TiraBrancosDireita(texto)); }

std::string ReplicaCaracter(char32_t c, int n) { return ReplicaTexto(rtl::Utf8Char(c), n); }

// A zero or negative n gives an empty text; ZerosEsquerda relies on this when the text is already
// wider than asked.
std::string ReplicaTexto(std::string_view texto, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.append(texto);
    return out;
}

// The test must come before the cast: a negative n, which the alignment routines pass for a text
// too long, would become a huge size.
std::string Espacos(int n) { return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string(); }

std::string TrocaCaracter(std::string_view texto, char32_t de, char32_t para) {
    std::u32string chars = rtl::ToUtf32(texto);
    for (char32_t& c : chars)
        if (c == de) c = para;
    return rtl::FromUtf32(chars);
}

std::string ApagaTrecho(std::string_view texto, int posicao, int quantidade) {
    std::u32string chars = rtl::ToUtf32(texto);
    // The range is checked before the casts to unsigned. A quantidade that runs past the end is
    // cut by erase: "abcdef" from 2 for 3 gives "aef".
    if (posicao < 1 || quantidade <= 0 || static_cast<size_t>(posicao) > chars.size())
        return std::string(texto);
    chars.erase(static_cast<size_t>(posicao - 1), static_cast<size_t>(quantidade));
    return rtl::FromUtf32(chars);
}

std::string NomeMes(int mes) {
    static const char* const kMeses[12] = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                           "Maio",    "Junho",     "Julho",    "Agosto",
                                           "Setembro", "Outubro",  "Novembro", "Dezembro"};
    // Keeps the index mes - 1 inside the table.
    if (mes < 1 || mes > 12) throw rtl::EConvertError("Mês inválido: " + std::to_string(mes));
    return kMeses[mes - 1];
}

TDataHoraDecodificada DecodificaDataHora(rtl::TDateTime dataHora) {
    int ano, mes, dia, hora, minuto, segundo, milissegundo;
    rtl::DecodeDate(dataHora, ano, mes, dia);
    rtl::DecodeTime(dataHora, hora, minuto, segundo, milissegundo);
    TDataHoraDecodificada r;
    r.Ano = static_cast<uint16_t>(ano);
    r.Mes = static_cast<uint16_t>(mes);
    r.Dia = static_cast<uint16_t>(dia);
    r.Hora = static_cast<uint16_t>(hora);
    r.Minuto = static_cast<uint16_t>(minuto);
    r.Segundo = static_cast<uint16_t>(segundo);
    r.Milissegundo = static_cast<uint16_t>(milissegundo);
    return r;
}

std::string RemoveAcentos(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    // ASCII bytes (most of a name or an address) are each their own
    // character; only the runs of other bytes are decoded, as a whole, so a
    // sequence cut short reads as it would in the whole text.
    for (size_t i = 0; i < texto.size();) {
        // The cast matters: where char is signed, a byte of an accented letter would be negative
        // and pass for ASCII.
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80) {
            if (const char* troca = AccentReplacement(b)) out += troca;
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        // In "João" the letters J, o and o pass as ASCII; the two bytes of "ã" form one run,
        // decode to 227 and become "a", giving "Joao".
        size_t fim = i;
        while (fim < texto.size() && static_cast<unsigned char>(texto[fim]) >= 0x80) ++fim;
        for (char32_t c : rtl::ToUtf32(texto.substr(i, fim - i))) {
            if (const char* troca = AccentReplacement(c)) out += troca;
            else out += rtl::Utf8Char(c);
        }
        i = fim;
    }
    return out;
}

// A CNPJ of 14 digits gains a leading zero: "12.345.678/0001-95" gives "012345678000195".
std::string FormataCNPJ(std::string_view texto) { return NumeroComZeros(texto, 15); }

std::string FormataCEP(std::string_view texto) { return NumeroComZeros(texto, 8); }

std::string AlinhaDireita(std::string_view texto, int largura) {
    // The fill is measured on the untrimmed text: " ab" at width 5 gets two blanks, not three, and
    // comes out with 4 characters.
    return Espacos(largura - rtl::Length(texto)) + TiraBrancos(texto);
}

std::string AlinhaEsquerda(std::string_view texto, int largura) {
    return TiraBrancos(texto) + Espacos(largura - rtl::Length(texto));
}

std::string Centraliza(std::string_view texto, int largura) {
    // Only the left side is filled, and an odd remainder rounds down: "abc" at width 8 gets two
    // blanks before it and none after.
    return Espacos((largura - rtl::Length(texto)) / 2) + TiraBrancos(texto);
}

std::string ZerosEsquerda(std::string_view texto, int largura) {
    return ReplicaCaracter(U'0', largura - rtl::Length(texto)) + TiraBrancos(texto);
}

std::string AlinhaDireitaTrunca(std::string_view texto, int largura) {
    const std::string limpo = TiraBrancos(texto);
    // The cut is decided on the trimmed text, so outer blanks alone never cost a character. It
    // keeps the first characters even in this right-aligned form: "abcdef" at width 4 gives
    // "abcd".
    if (rtl::Length(limpo) > largura) return rtl::Copy(limpo, 1, largura);
    return AlinhaDireita(texto, largura);
}

std::string AlinhaEsquerdaTrunca(std::string_view texto, int largura) {
    const std::string limpo = TiraBrancos(texto);
    if (rtl::Length(limpo) > largura) return rtl::Copy(limpo, 1, largura);
    return AlinhaEsquerda(texto, largura);
}

int DigitoCodigoBarras(std::string_view codigoBarras) {
    // The padding to 44 guarantees that position 5 exists and that 43 digits remain for the sum
    // once it is taken out.
    std::string codigo = FirstPaddedWithZeros(TiraBrancos(codigoBarras), 44);
    for (char& c : codigo)
        if (c < '0' || c > '9') c = '0';
    // Position 5 is the digit itself and stays out of the sum.
    return DigitoGeralCodigoBarras(codigo.substr(0, 4) + codigo.substr(5));
}

bool ValidaCodigoBarras(std::string_view codigoBarras) {
    // The text is taken as given, without the trimming and the replacing of non-digits that
    // DigitoCodigoBarras does.
    const std::string codigo = FirstPaddedWithZeros(codigoBarras, 44);
    return DigitoGeralCodigoBarras(codigo.substr(0, 4) + codigo.substr(5)) == DigitAt(codigo, 4);
}

bool ValidaLinhaDigitavel(std::string_view linha) {
    const std::string digitos = FirstPaddedWithZeros(linha, 47);
    struct Campo { size_t inicio, tamanho, digito; };
    // Zero-based start, length and place of the check digit: characters 1-9 are guarded by 10,
    // 11-20 by 21 and 22-31 by 32.
    static constexpr Campo kCampos[3] = {{0, 9, 9}, {10, 10, 20}, {21, 10, 31}};
    bool certo = true;
    for (const Campo& campo : kCampos) {
        const int esperado = DigitoSomaModulo10(SomaModulo10(digitos.substr(campo.inicio, campo.tamanho)));
        certo = certo && esperado == DigitAt(digitos, campo.digito);
    }
    // The rest of the line is read too, so that a non-digit there is refused.
    for (size_t i = 32; i < digitos.size(); ++i) DigitAt(digitos, i);
    return certo;
}

int DigitoModulo(std::string_view texto, int modulo) {
    const std::string digitos = SomenteNumeros(texto);
    if (modulo == 10) return DigitoSomaModulo10(SomaModulo10(digitos));
    if (modulo == 11) {
        const int r = SomaModulo11(digitos, 9) % 11;
        // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both count as
        // 0; a remainder of 4 gives 7.
        return (r == 0 || r == 1) ? 0 : 11 - r;
    }
    return 0;
}

std::string DigitoAgenciaConta(std::string_view numero) {
    const std::string limpo = TiraBrancos(numero);
    if (rtl::Length(limpo) > 7)
        throw rtl::EConvertError("O número '" + limpo + "' tem mais de 7 dígitos");
    // Weights 2, 7, 6, 5, 4, 3, 2 from the left are 2 ... 7 cycling from the right.
    const int r = SomaModulo11(ZerosEsquerda(limpo, 7), 7) % 11;
    return std::to_string((r == 0 || r == 1) ? 0 : 11 - r);
}

// Both sources come back in one result, the workstation's rows with priority 1 and the general
// default with 2, and only the first row is read. A workstation row therefore wins as a whole, and
// its brand is never combined with the default's port. Sorting by brand and port as well settles
// which row comes first when a workstation has several.
TParametrizacaoImpressoraCheque BuscaImpressoraCheque(std::string_view estacao) {
    db::TQuery query;
    query.SetDatabaseName("Data_Base");
    for (const char* linha : {"SELECT TMP.MARCA_IMPRESSORA, ",
                              "       TMP.PORTA_IMPRESSAO ",
                              "  FROM (SELECT 1 PRIORIDADE, ",
                              "               MARCA_IMPRESSORA, ",
                              "               PORTA_IMPRESSAO ",
                              "          FROM KORVA_FIN.PARAMETRO_IMPRESSAO_CHEQUE ",
                              "         WHERE ESTACAO_TRABALHO = :ESTACAO_TRABALHO ",
                              "        UNION ALL ",
                              "        SELECT 2 PRIORIDADE, ",
                              "               MARCA_IMPRESSORA_CHEQUE MARCA_IMPRESSORA, ",
                              "               PORTA_IMPRESSAO_CHEQUE  PORTA_IMPRESSAO ",
                              "          FROM KORVA.CONFIG_KORVA) TMP ",
                              " ORDER BY TMP.PRIORIDADE ASC, TMP.MARCA_IMPRESSORA ASC, TMP.PORTA_IMPRESSAO "})
        query.SQL().Add(linha);
    query.ParamByName("ESTACAO_TRABALHO").SetAsString(TiraBrancos(estacao));
    query.Open();
    TParametrizacaoImpressoraCheque resultado;
    // With no row at all the result keeps its two empty texts.
    if (!query.Eof()) {
        resultado.MarcaImpressora = query.FieldByName("MARCA_IMPRESSORA").AsString();
        resultado.PortaImpressao = query.FieldByName("PORTA_IMPRESSAO").AsString();
    }
    query.Close();
    return resultado;
}
