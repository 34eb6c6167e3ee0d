#pragma once
// The charges of a payable title on a date: the one rule for the editor's
// net amount, the server's updated value and the payment screens.
#include <optional>

#include "platform/rtl/DateTime.h"

namespace database {

struct TermosTitulo {
    double valor = 0;
    double abatimento = 0;
    double multa = 0;         // fine amount
    double moraDiaria = 0;    // daily interest amount
    double valorJuros = 0;    // fixed interest amount
    double desconto = 0;
    bool descontoPercentual = true;  // "%" (stored "P") or "$" ("V")
    std::optional<rtl::TDateTime> dataDesconto;
    double descontoDiario = 0;
    double taxaBoleto = 0;
    std::optional<rtl::TDateTime> vencimentoOriginal;
    std::optional<rtl::TDateTime> dataBaixa;
};

// Net amount to pay on `hoje` (a day, time ignored). A settled title owes 0;
// a title without original due date is never late and earns no daily
// discount. Paid on a Monday, a title due the weekend before is not late.
double CalculaEncargos(const TermosTitulo& t, rtl::TDateTime hoje);

}  // namespace database
