#pragma once
// Text routines for the fixed-column outputs (bank files, dot-matrix slips,
// duplicates, certificates), the check digits of slip bar codes, typeable
// lines and bank accounts, and the cheque printer of a workstation.
// Texts are UTF-8; lengths and positions count characters, not bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/CheckDigits.h"
#include "platform/rtl/DateTime.h"

// The check-digit primitives live with the run-time library.
using rtl::DigitoSomaModulo10;
using rtl::SomaModulo10;
using rtl::SomaModulo11;

// ---------------------------------------------------------------------------
// Text routines. A "blank" is the space character only.

std::string SomenteNumeros(std::string_view texto);
std::string TiraBrancos(std::string_view texto);
std::string TiraBrancosDireita(std::string_view texto);
std::string TiraBrancosEsquerda(std::string_view texto);
std::string ReplicaCaracter(char32_t c, int n);
std::string ReplicaTexto(std::string_view texto, int n);
std::string Espacos(int n);
std::string TrocaCaracter(std::string_view texto, char32_t de, char32_t para);
// Posicao is 1-based; positions beyond the end delete nothing.
std::string ApagaTrecho(std::string_view texto, int posicao, int quantidade);
// "Janeiro" ... "Dezembro"; a month outside 1..12 raises rtl::EConvertError.
std::string NomeMes(int mes);

struct TDataHoraDecodificada {
    uint16_t Ano = 0, Mes = 0, Dia = 0, Hora = 0, Minuto = 0, Segundo = 0, Milissegundo = 0;
    bool operator==(const TDataHoraDecodificada&) const = default;
};
TDataHoraDecodificada DecodificaDataHora(rtl::TDateTime dataHora);

std::string RemoveAcentos(std::string_view texto);
// The digits read as one number, zero-filled to at least 15 (CNPJ) or 8 (CEP).
std::string FormataCNPJ(std::string_view texto);
std::string FormataCEP(std::string_view texto);

// Alignment family. n = largura minus the length of the text as given (before
// trimming); a negative n adds nothing. So a text with outer blanks comes out
// shorter than largura: callers pass trimmed values where the width must hold.
std::string AlinhaDireita(std::string_view texto, int largura);
std::string AlinhaEsquerda(std::string_view texto, int largura);
std::string Centraliza(std::string_view texto, int largura);
std::string ZerosEsquerda(std::string_view texto, int largura);
std::string AlinhaDireitaTrunca(std::string_view texto, int largura);
std::string AlinhaEsquerdaTrunca(std::string_view texto, int largura);

// ---------------------------------------------------------------------------
// Check digits.

// Whether position 5 of a 44-digit bar code holds its general check digit.
// Missing positions count 0; a non-digit raises rtl::EConvertError.
bool ValidaCodigoBarras(std::string_view codigoBarras);
// The general check digit of the 43 digits of a bar code without position 5.
using rtl::DigitoGeralCodigoBarras;
// The general check digit of a bar code (first 44 characters of the trimmed
// text, padded with "0"); a non-digit counts 0.
int DigitoCodigoBarras(std::string_view codigoBarras);
// Whether the check digits of the first three fields of a 47-digit typeable
// line are right (the general digit is not checked here).
bool ValidaLinhaDigitavel(std::string_view linha);
// Modulo 10 or 11 check digit of the digits of the text (others skipped);
// any other modulo gives 0.
int DigitoModulo(std::string_view texto, int modulo);
// Check digit of a bank agency or account number of up to 7 digits.
std::string DigitoAgenciaConta(std::string_view numero);

// ---------------------------------------------------------------------------
// Cheque printer of a workstation.

struct TParametrizacaoImpressoraCheque {
    std::string MarcaImpressora;  // brand
    std::string PortaImpressao;   // port
};

// The workstation's own setting when it has one, else the system default of
// the configuration; two empty texts when neither exists. Reads "Data_Base".
TParametrizacaoImpressoraCheque BuscaImpressoraCheque(std::string_view estacao);
