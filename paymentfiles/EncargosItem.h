#pragma once
// The charges of one payable item as the banks' own layouts (500, 400, 320
// and 600 positions) compute them: expenses and interest on a late title,
// the rebate and the fixed or daily discount.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "paymentfiles/ExecucaoRemessa.h"
#include "paymentfiles/LinhaDados.h"
#include "platform/rtl/DateTime.h"

struct EncargosItem {
    double Despesas = 0;
    double Juros = 0;
    double Abatimento = 0;
    double Desconto = 0;

    double Acrescimos() const { return Despesas + Juros; }
    double Deducoes() const { return Abatimento + Desconto; }
};

// Charges of a title item (TIPO 'D'); a transfer has none. dataPagamento is
// the batch's payment date, hoje the date of the run (the daily discount
// counts the days from it).
EncargosItem CalculaEncargosItem(const LinhaDados& item, rtl::TDateTime dataPagamento, rtl::TDateTime hoje);

// The first 10 characters of a title number with their first "-" and then
// their first "/" taken out, as the banks read a document number.
std::string NumeroTituloSemSeparadores(const std::string& numeroTitulo);
// Whether that text is a number in the system's notation.
bool NumeroTituloNumerico(const std::string& numeroTitulo);

// Whether a column holds the number valor ("0237" and "237" alike).
bool NumeroIgual(const LinhaDados& linha, const char* coluna, double valor);

// Logs every amount that would reach the file below zero: an amount has no
// field form when negative, so the item is stopped in validation.
void LogValoresNegativos(const std::function<void(const std::string&)>& log,
                         std::initializer_list<std::pair<const char*, double>> valores);

// The supplier's CNPJ/CPF check of a title item (a transfer has none), when
// the configuration switches it on.
void LogCnpjCpfFornecedor(AmbienteRemessa& ambiente, const LinhaDados& item, const GeradorRemessa::Log& log);

// Writes texto over a record from position de on, so that a bank's record can
// be the generic one with a few fields of its own; the record keeps its length.
std::string Sobrepoe(std::string registro, int de, const std::string& texto);

// Whether valor is one of the codes of lista (exact texts, no piece of them).
bool UmDe(const std::string& valor, std::initializer_list<const char*> lista);
// A date column as DDMMYYYY; "00000000" when it has no value.
std::string DataDDMMAAAAOuZeros(const LinhaDados& linha, const char* coluna);
