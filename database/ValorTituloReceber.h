#pragma once
// The one value rule of a receivable title, in cents: open balance, fine,
// interest, discount and updated value at a date. The server routines of
// KORVA_FIN.PKG_TITULO_RECEBER answer with it; nothing else computes them.
#include <cstdint>
#include <optional>

#include "platform/rtl/DateTime.h"

namespace database {

struct TituloReceberValores {
    int64_t valor = 0;                 // VALOR, cents
    rtl::TDateTime vencimento = 0;     // DATA_VENCIMENTO (day)
    double multa = 0;                  // MULTA: percent, or under METODO_C an amount on VALOR
    double moraDiaria = 0;             // MORA_DIARIA: amount a day on VALOR, or under METODO_C percent a day
    double desconto = 0;               // DESCONTO, percent
    std::optional<rtl::TDateTime> dataDesconto;
    int64_t abatimento = 0;            // ABATIMENTO, cents
    bool multaMetodoC = false;         // CALCULO_MULTA = "METODO_C"
    bool moraMetodoC = false;          // CALCULO_MORA = "METODO_C"
};

struct SaldoTituloReceber {
    int64_t aberto = 0;       // VALOR - gross received up to the date
    int64_t multa = 0;
    int64_t mora = 0;
    int64_t desconto = 0;
    int64_t atualizado = 0;   // max(open + fine + interest - discount - abatement, 0)
    int diasAtraso = 0;
};

// recebidoBruto: cents of gross received up to the date (the receipt rows
// dated on or before it). Interest is rounded once over the days late.
SaldoTituloReceber CalculaSaldoTituloReceber(const TituloReceberValores& t, int64_t recebidoBruto, rtl::TDateTime data);

// Half away from zero of n / d, d > 0.
int64_t DivideArredondado(__int128 n, __int128 d);

}  // namespace database
