#pragma once
// The charges of a payable title on a date: the one rule for the editor's
// net amount, the server's updated value and the payment screens.
#include <optional>
#include <vector>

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

// Whole days from the original due date to `hoje` (negative before it); on a
// Monday a due date of the Saturday or Sunday before counts from the Monday.
int DiasAtraso(rtl::TDateTime vencimentoOriginal, rtl::TDateTime hoje);

// ---- the charges of a payment line, spread over its additions and discounts
// The title's charges in the payment currency, with what decides whether each applies.
struct EncargosLinha {
    double bruto = 0;
    double despesas = 0, taxaBoleto = 0, multa = 0, mora = 0, juros = 0;
    double abatimento = 0, descontoDiario = 0;
    double desconto = 0;              // the title's discount, a percentage of the gross or a value
    bool descontoPercentual = false;  // stored "P"
    int diasAtraso = 0;
    std::optional<rtl::TDateTime> dataDesconto, vencimentoOriginal;
    double encargosPagos = 0;  // the charges earlier parts paid (ValorTituloPagar), payment currency
};

// The company's switches: which bucket (1, 2 or both) takes each charge.
struct DestinoEncargos {
    bool multa[2] = {}, mora[2] = {}, outros[2] = {};
    bool descontoAte[2] = {}, abatimento[2] = {}, descontoDiario[2] = {};
};

struct AcrescimosDescontos {
    double acrescimo[2] = {};
    double desconto[2] = {};
};

// One rule: an amount of the line, the pair of switches that send it to
// bucket 1 and 2, whether it is an addition, and when it applies.
struct RegraEncargo {
    double (*valor)(const EncargosLinha&, rtl::TDateTime pagamento);
    const bool (DestinoEncargos::*destino)[2];
    bool acrescimo;
    bool (*aplica)(const EncargosLinha&, rtl::TDateTime pagamento);
};

// The rules of a payment line, in the order they add up.
const std::vector<RegraEncargo>& RegrasLinhaPagamento();

// Adds every rule that applies on the payment day to the buckets its switches
// name. The charges earlier parts paid are not owed again: they come off the
// additions in the order the rules add up, each addition down to 0.
AcrescimosDescontos DistribuiEncargos(const EncargosLinha& linha, const DestinoEncargos& destino,
                                      rtl::TDateTime pagamento,
                                      const std::vector<RegraEncargo>& regras = RegrasLinhaPagamento());

}  // namespace database
