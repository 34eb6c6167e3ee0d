#pragma once
// The one value rule of a receivable title, in cents: open balance, fine,
// interest, discount and updated value at a date, and the receipt line it
// proposes. The server routines of KORVA_FIN.PKG_TITULO_RECEBER answer with
// it; the settlement, the identification and the receipt screens propose
// with it; nothing else computes them.
#include <cstdint>
#include <optional>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace db {
class Connection;
}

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
    int64_t aberto = 0;       // max(VALOR - gross received up to the date, 0)
    int64_t multa = 0;
    int64_t mora = 0;         // days late x the daily interest
    int64_t desconto = 0;
    int64_t atualizado = 0;   // max(open + fine + interest - discount - abatement, 0)
    int diasAtraso = 0;
};

// recebidoBruto: cents of gross received up to the date (the receipt rows
// dated on or before it). The daily interest is rounded before it is
// multiplied by the days late, as a bank counts it.
SaldoTituloReceber CalculaSaldoTituloReceber(const TituloReceberValores& t, int64_t recebidoBruto, rtl::TDateTime data);

// Half away from zero of n / d, d > 0.
int64_t DivideArredondado(__int128 n, __int128 d);

// Cents back to the amount a routine answers.
inline double CentavosParaValor(int64_t centavos) { return static_cast<double>(centavos) / 100.0; }

// Where a late title's fine and interest, its early-payment discount and its
// rebate go on a receipt line (the rec_* switches of KORVA_FIN.PARAMETROS).
struct RegraPropostaBaixa {
    bool acrescimo1Multa = false, acrescimo1Mora = false;
    bool acrescimo2Multa = false, acrescimo2Mora = false;
    bool desconto1DescontoAte = false, desconto1Abatimento = false;
    bool desconto2DescontoAte = false, desconto2Abatimento = false;
};

struct PropostaBaixaValores {
    int64_t bruto = 0;  // the open value
    int64_t acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
    int64_t liquido = 0;  // always the updated value
};

// The receipt line proposed for a title: the switched charges in their slots,
// and what the slots miss of the updated value put on addition 1 (or, when
// they overshoot, on discount 1), so the net is always the updated value.
PropostaBaixaValores PropostaBaixa(const SaldoTituloReceber& saldo, int64_t abatimento, const RegraPropostaBaixa& regra);

// Database side of the rule (KORVA_FIN.PKG_TITULO_RECEBER).
struct RecebidoTituloReceber {
    int64_t bruto = 0;    // VALOR_BRUTO, cents
    int64_t liquido = 0;  // VALOR_LIQUIDO, cents
};

// Every receipt row of a title, whatever paid it (bank credits, cheques,
// direct receipts): VALOR_BRUTO, VALOR_LIQUIDO, DATA, CODIGO_TIPO_BAIXA, with
// the title bound three times (:t1, :t2, :t3).
extern const char* const kRecebimentosTituloReceber;

// What those rows add up to, dated on or before the day (all rows when none); only rows whose
// settlement type is of the kind given, when one is.
RecebidoTituloReceber SomaRecebidoTituloReceber(db::Connection& c, const rtl::Variant& titulo,
                                                std::optional<rtl::TDateTime> ate, const char* tipo = nullptr);
std::optional<TituloReceberValores> LeTituloReceberValores(db::Connection& c, const rtl::Variant& titulo);
std::optional<SaldoTituloReceber> SaldoTituloReceberNaData(db::Connection& c, const rtl::Variant& titulo,
                                                           rtl::TDateTime dia);
// The day a value function is asked for: its date argument, or today.
rtl::TDateTime DiaConsulta(db::Connection& c, const rtl::Variant& dia);
// The company's switches; nothing when it has no financial parameters.
std::optional<RegraPropostaBaixa> LeRegraPropostaBaixa(db::Connection& c, const rtl::Variant& empresa);

}  // namespace database
