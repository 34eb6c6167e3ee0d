#include "database/routines/EncargosTitulo.h"

namespace database {

double CalculaEncargos(const TermosTitulo& t, rtl::TDateTime hojeComHora) {
    if (t.dataBaixa) return 0;
    const double hoje = rtl::DateOf(hojeComHora);
    const double base = t.valor - (t.abatimento > 0 ? t.abatimento : 0);

    double multa = 0, juros = 0;
    if (t.vencimentoOriginal) {
        double d = rtl::DateOf(*t.vencimentoOriginal);
        if (rtl::DayOfWeek(hoje) == 2) {
            if (rtl::DayOfWeek(d) == 7) d += 2;
            else if (rtl::DayOfWeek(d) == 1) d += 1;
        }
        const double atraso = hoje - d;
        if (atraso > 0 && t.multa > 0) multa = t.multa;
        if (atraso > 0 && t.moraDiaria > 0) juros = atraso * t.moraDiaria;
    }
    const double jurosFixos = t.valorJuros > 0 ? t.valorJuros : 0;
    const double bruto = base + multa + juros + jurosFixos;

    double desconto = 0;
    if (t.dataDesconto && rtl::DateOf(*t.dataDesconto) >= hoje && t.desconto > 0)
        desconto = t.descontoPercentual ? t.desconto / 100 * t.valor : t.desconto;

    double diario = 0;
    if (t.vencimentoOriginal && rtl::DateOf(*t.vencimentoOriginal) > hoje && t.descontoDiario > 0)
        diario = t.descontoDiario * (rtl::DateOf(*t.vencimentoOriginal) - hoje);

    double liquido;
    if (t.abatimento <= 0) liquido = bruto - desconto - diario;
    else liquido = desconto > 0 ? bruto - desconto : bruto - diario;
    return liquido + t.taxaBoleto;
}

}  // namespace database
