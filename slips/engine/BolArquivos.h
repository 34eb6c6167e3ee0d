#pragma once
// Collection files of the banks that have them (remittance and return), and
// the field notation their records share. Not for use outside the engine.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "slips/engine/BolTitulo.h"

class TBolCobranca;
class TBolRegraBanco;

namespace bolarquivos {

// CNAB 400 of banks 341 and 653: the same records under the class's own code.
bool GerarRemessaCNAB400Itau(const TBolRegraBanco& banco, std::string_view codigo, TBolCobranca& ACobranca,
                             rtl::TStringList& Remessa);
bool LerRetornoCNAB400Itau(const TBolRegraBanco& banco, std::string_view codigo, TBolCobranca& ACobranca,
                           const rtl::TStringList& Retorno);

// Bank 104: CNAB 240 or CNAB 400 by the set's layout (remittance) or by the
// length of the first line (return).
bool GerarRemessa104(const TBolRegraBanco& banco, TBolCobranca& ACobranca, rtl::TStringList& Remessa);
bool LerRetorno104(const TBolRegraBanco& banco, TBolCobranca& ACobranca, const rtl::TStringList& Retorno);

// ---------------------------------------------------------------------------
// Remittance fields.

// The amount in whole cents, zero-filled to the width.
std::string Centavos(rtl::Currency valor, int largura);
// ddmmyy and ddmmyyyy; an unset date is written as its day 0.
std::string Ddmmyy(rtl::TDateTime data);
std::string Ddmmyyyy(rtl::TDateTime data);
// A number zero-filled to the width (the last digits of a larger one).
std::string Numero(int64_t valor, int largura);
// Left-aligned and blank-filled.
std::string Texto(std::string_view texto, int largura);
// "01", "02", "03" of the CNAB 400 records.
std::string Inscricao400(TTipoInscricao tipo);
// Street, number and complement as one address line.
std::string Logradouro(const TBolEndereco& endereco);
// Positions 275-351 of a CNAB 400 detail: the payer's address.
std::string EnderecoSacado400(const TBolPessoa& sacado);
// "9", blanks and the record count of a CNAB 400 file of that many titles.
std::string Trailer400(int titulos);
// The title's assignor bank code in three digits ("000" when it has none).
std::string CodigoBancoTitulo(const TBolTitulo& titulo);

// Every title checked before the first line is written: a title of another
// bank raises "Titulo não pertence ao banco ..."; with `ocorrencia`, so does
// an occurrence for which it gives no code.
void ConferirTitulos400(const TBolRegraBanco& banco, std::string_view codigo, const TBolTituloList& titulos,
                        std::string (*ocorrencia)(TTipoOcorrencia) = nullptr);

// ---------------------------------------------------------------------------
// Return fields (positions 1-based, counted in characters).

std::string Campo(const std::string& linha, int posicao, int tamanho);
// Digits, blanks around them allowed; anything else raises rtl::EConvertError.
int64_t Inteiro(const std::string& linha, int posicao, int tamanho);
// The digits as cents.
rtl::Currency Valor(const std::string& linha, int posicao, int tamanho);
// ddmmyy (years above 69 are 19yy, the others 20yy) and ddmmyyyy. A field of
// zeros or blanks is a date not set (0); an impossible date raises.
rtl::TDateTime DataDdmmyy(const std::string& linha, int posicao);
rtl::TDateTime DataDdmmyyyy(const std::string& linha, int posicao);

// Empties Titulos and checks the header of a CNAB 400 return: it begins with
// "02RETORNO01COBRANCA" (else the file name and `recusa`) and carries the
// bank's code at 77-79; sets DataArquivo. Returns the header line.
const std::string& HeaderRetorno400(const TBolRegraBanco& banco, std::string_view codigo, TBolCobranca& cobranca,
                                    const rtl::TStringList& retorno, std::string_view recusa);
// Each title line of a CNAB 400 return ("1" at position 1, between the header
// and the trailer; other lines are passed over) read into a new title: the
// fields every bank keeps at the same positions (the assignor's inscription,
// your number, the amounts, the payer's name), the bank code and the
// assignor's name of the header, then the bank's own fields by `lerBanco`.
void LerTitulos400(TBolCobranca& cobranca, const rtl::TStringList& retorno, std::string_view codigo,
                   const std::function<void(const std::string& linha, TBolTitulo& titulo)>& lerBanco);

}  // namespace bolarquivos
