/*
 * Works out a title's charges for a given day in two ways. CalculaEncargos returns one net amount,
 * taking lateness from DiasAtraso. DistribuiEncargos walks a table of rules for a payment line and
 * adds each amount to one or both of two buckets, with additions kept apart from discounts.
 * Charges already paid are used up in the order of the rules, so reordering kRegrasLinha changes
 * the result.
 */
#include "database/routines/EncargosTitulo.h"

#include <algorithm>

namespace database {

double CalculaEncargos(const TermosTitulo& t, rtl::TDateTime hojeComHora) {
    if (t.dataBaixa) return 0;
    const double hoje = rtl::DateOf(hojeComHora);
    const double base = t.valor - (t.abatimento > 0 ? t.abatimento : 0);

    double multa = 0, juros = 0;
    if (t.vencimentoOriginal) {
        // The fine is charged once, the daily interest for each day late: 3 days at 2.50 add 7.50.
        // Fixed interest, below, does not depend on lateness.
        const double atraso = DiasAtraso(*t.vencimentoOriginal, hoje);
        if (atraso > 0 && t.multa > 0) multa = t.multa;
        if (atraso > 0 && t.moraDiaria > 0) juros = atraso * t.moraDiaria;
    }
    const double jurosFixos = t.valorJuros > 0 ? t.valorJuros : 0;
    const double bruto = base + multa + juros + jurosFixos;

    double desconto = 0;
    // The discount date itself still counts. A percentage is taken on the full value, before the
    // abatement.
    if (t.dataDesconto && rtl::DateOf(*t.dataDesconto) >= hoje && t.desconto > 0)
        desconto = t.descontoPercentual ? t.desconto / 100 * t.valor : t.desconto;

    double diario = 0;
    if (t.vencimentoOriginal && rtl::DateOf(*t.vencimentoOriginal) > hoje && t.descontoDiario > 0)
        diario = t.descontoDiario * (rtl::DateOf(*t.vencimentoOriginal) - hoje);

    double liquido;
    // With an abatement only one discount applies, and the dated one wins over the daily one. For
    // 1000 with discounts of 50 and 4.50 the result is 945.50; an abatement of 100 makes it 850.
    if (t.abatimento <= 0) liquido = bruto - desconto - diario;
    else liquido = desconto > 0 ? bruto - desconto : bruto - diario;
    return liquido + t.taxaBoleto;
}

int DiasAtraso(rtl::TDateTime vencimentoOriginal, rtl::TDateTime hojeComHora) {
    const double hoje = rtl::DateOf(hojeComHora);
    double d = rtl::DateOf(vencimentoOriginal);
    // Day 1 is Sunday. On a Monday, a due date on a weekend is moved to the Monday after it, so a
    // title due two days earlier is 0 days late. The result is negative before the due date.
    if (rtl::DayOfWeek(hoje) == 2) {
        if (rtl::DayOfWeek(d) == 7) d += 2;
        else if (rtl::DayOfWeek(d) == 1) d += 1;
    }
    return static_cast<int>(hoje - d);
}

namespace {

bool Atrasado(const EncargosLinha& l, rtl::TDateTime) { return l.diasAtraso > 0; }
bool AteDataDesconto(const EncargosLinha& l, rtl::TDateTime p) {
    return l.dataDesconto && rtl::DateOf(p) <= rtl::DateOf(*l.dataDesconto);
}
bool AteVencimento(const EncargosLinha& l, rtl::TDateTime p) {
    return l.vencimentoOriginal && rtl::DateOf(p) <= rtl::DateOf(*l.vencimentoOriginal) && l.descontoDiario > 0;
}

// Each rule holds its amount, its destination flags, whether it is an addition, and the test for
// applying it.
const std::vector<RegraEncargo> kRegrasLinha = {
    {[](const EncargosLinha& l, rtl::TDateTime) { return l.despesas + l.taxaBoleto; }, &DestinoEncargos::outros, true,
     [](const EncargosLinha& l, rtl::TDateTime) { return l.despesas != 0 || l.taxaBoleto != 0; }},
    {[](const EncargosLinha& l, rtl::TDateTime) { return l.multa; }, &DestinoEncargos::multa, true, Atrasado},
    {[](const EncargosLinha& l, rtl::TDateTime) { return l.mora; }, &DestinoEncargos::mora, true, Atrasado},
    // fixed interest counts whatever the days late
    {[](const EncargosLinha& l, rtl::TDateTime) { return l.juros; }, &DestinoEncargos::mora, true,
     [](const EncargosLinha& l, rtl::TDateTime) { return l.juros != 0; }},
    {[](const EncargosLinha& l, rtl::TDateTime) { return l.abatimento; }, &DestinoEncargos::abatimento, false,
     [](const EncargosLinha& l, rtl::TDateTime) { return l.abatimento > 0; }},
    // a value discount is in the title's currency and is not converted
    {[](const EncargosLinha& l, rtl::TDateTime) { return l.descontoPercentual ? l.desconto * l.bruto / 100 : l.desconto; },
     &DestinoEncargos::descontoAte, false, AteDataDesconto},
    {[](const EncargosLinha& l, rtl::TDateTime p) {
         // The due date is read without a check here, relying on AteVencimento having been tested
         // first. On the due day itself the amount is 0.
         return l.descontoDiario * (rtl::DateOf(*l.vencimentoOriginal) - rtl::DateOf(p));
     },
     &DestinoEncargos::descontoDiario, false, AteVencimento},
};

}  // namespace

const std::vector<RegraEncargo>& RegrasLinhaPagamento() { return kRegrasLinha; }

AcrescimosDescontos DistribuiEncargos(const EncargosLinha& linha, const DestinoEncargos& destino,
                                      rtl::TDateTime pagamento, const std::vector<RegraEncargo>& regras) {
    AcrescimosDescontos r;
    double pago = linha.encargosPagos > 0 ? linha.encargosPagos : 0;
    for (const RegraEncargo& regra : regras) {
        if (!regra.aplica(linha, pagamento)) continue;
        double v = regra.valor(linha, pagamento);
        // an addition sent to both buckets was paid twice over
        const int baldes = (destino.*regra.destino)[0] + (destino.*regra.destino)[1];
        // Paid charges cover the total over the chosen buckets, and the rest is shared equally: 10
        // sent to both with 5 paid leaves 7.50 in each. What is left of the paid sum passes to the
        // next addition; discounts and additions without a bucket do not use it up.
        if (regra.acrescimo && pago > 0 && baldes > 0 && v > 0) {
            const double abate = std::min(pago, v * baldes);
            v -= abate / baldes;
            pago -= abate;
        }
        double* balde = regra.acrescimo ? r.acrescimo : r.desconto;
        for (int i = 0; i < 2; ++i)
            if ((destino.*regra.destino)[i]) balde[i] += v;
    }
    return r;
}

}  // namespace database
