// The receivable value rule in cents and the reads it rests on.
#include "database/routines/ValorTituloReceber.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"

namespace database {

// Adds half the divisor by doubling both sides: 5 / 2 becomes (10 + 2) / 4 = 3. The sign is set
// aside first because integer division truncates toward zero; -5 / 2 thus gives -3, mirroring the
// positive case.
int64_t DivideArredondado(__int128 n, __int128 d) {
    const bool negativo = n < 0;
    if (negativo) n = -n;
    const __int128 q = (2 * n + d) / (2 * d);
    return static_cast<int64_t>(negativo ? -q : q);
}

namespace {

// Four-decimal figures (rates, percentages) as ten-thousandths, read the way their decimal text reads.
int64_t DezMilesimos(double v) { return rtl::Currency::FromDouble(v).Raw(); }

// round(amount x part / whole) with the amount in ten-thousandths and the result in cents.
int64_t Proporcional(int64_t dezMilesimos, int64_t parte, int64_t todo) {
    // The 100 turns ten-thousandths into cents. A daily 1.50 (15000) with 5000 of 10000 cents open
    // gives 15000 x 5000 / (100 x 10000) = 75 cents. A title without value yields 0 instead of a
    // division by zero.
    return todo > 0 ? DivideArredondado(static_cast<__int128>(dezMilesimos) * parte,
                                        static_cast<__int128>(100) * todo)
                    : 0;
}

// round(base x percent / 100), the percent in ten-thousandths, cents in and out.
int64_t Percentual(int64_t base, int64_t dezMilesimos) {
    // The divisor joins the 100 of the percentage and the 10000 of its scale: 2% of 10000 cents is
    // 10000 x 20000 / 1000000 = 200.
    return DivideArredondado(static_cast<__int128>(base) * dezMilesimos, 1000000);
}

}  // namespace

// Works out the open part first, since fine, interest and discount all follow it. A title of 10000
// cents with 4000 received, ten days late, at a 2% fine and 0.05 a day, has 6000 open, 120 fine
// and 3 x 10 = 30 interest, so 6150 updated.
SaldoTituloReceber CalculaSaldoTituloReceber(const TituloReceberValores& t, int64_t recebidoBruto,
                                             rtl::TDateTime data) {
    SaldoTituloReceber s;
    const rtl::TDateTime dia = rtl::DateOf(data);
    s.aberto = std::max<int64_t>(t.valor - recebidoBruto, 0);
    // The due day itself is not late, and a fully received title bears no charges however old it
    // is.
    if (s.aberto > 0 && dia > rtl::DateOf(t.vencimento)) {
        // Dates are floating-point day counts, so the difference is rounded to a whole number of
        // days.
        s.diasAtraso = static_cast<int>(std::lround(dia - rtl::DateOf(t.vencimento)));
        const int64_t multa = DezMilesimos(t.multa);
        const int64_t mora = DezMilesimos(t.moraDiaria);
        // Stored amounts are on the whole value: they follow the open part.
        s.multa = t.multaMetodoC ? Proporcional(multa, s.aberto, t.valor) : Percentual(s.aberto, multa);
        // The switch works the other way round from the fine: here METODO_C means a percentage and
        // the ordinary method an amount on the whole value.
        const int64_t diaria =
            t.moraMetodoC ? Percentual(s.aberto, mora) : Proporcional(mora, s.aberto, t.valor);
        // Since the daily figure is already in whole cents, one below half a cent stays zero
        // however many days pass.
        s.mora = diaria * s.diasAtraso;
    }
    // The discount's last day is included, and the test does not look at the due date.
    if (s.aberto > 0 && t.desconto != 0 && t.dataDesconto && dia <= rtl::DateOf(*t.dataDesconto))
        s.desconto = Percentual(s.aberto, DezMilesimos(t.desconto));
    // The abatement is taken in full, not in proportion to the open part; the floor keeps it from
    // driving the result below zero.
    s.atualizado = std::max<int64_t>(s.aberto + s.multa + s.mora - s.desconto - t.abatimento, 0);
    return s;
}

// The abatement is a separate argument because the balance carries it only inside the updated
// value.
PropostaBaixaValores PropostaBaixa(const SaldoTituloReceber& s, int64_t abatimento,
                                   const RegraPropostaBaixa& r) {
    PropostaBaixaValores p;
    p.bruto = s.aberto;
    if (s.diasAtraso > 0) {
        // The switches are independent: one charge may go to both slots or to neither, and the
        // adjustment below evens that out.
        p.acrescimo1 = (r.acrescimo1Multa ? s.multa : 0) + (r.acrescimo1Mora ? s.mora : 0);
        p.acrescimo2 = (r.acrescimo2Multa ? s.multa : 0) + (r.acrescimo2Mora ? s.mora : 0);
    }
    p.desconto1 = (r.desconto1DescontoAte ? s.desconto : 0) + (r.desconto1Abatimento ? abatimento : 0);
    p.desconto2 = (r.desconto2DescontoAte ? s.desconto : 0) + (r.desconto2Abatimento ? abatimento : 0);
    // With 6000 open, 120 fine and 30 interest but only the fine switched to addition 1, the slots
    // give 6120 against 6150 updated, so the missing 30 joins addition 1. With the fine also in
    // addition 2 they give 6240, and 90 goes to discount 1.
    const int64_t liquido = p.bruto + p.acrescimo1 + p.acrescimo2 - p.desconto1 - p.desconto2;
    if (s.atualizado > liquido)
        p.acrescimo1 += s.atualizado - liquido;
    else
        p.desconto1 += liquido - s.atualizado;
    p.liquido = s.atualizado;
    return p;
}

// UNION ALL matters: a plain UNION would merge two receipts with equal amounts, date and type, and
// count them once.
const char* const kRecebimentosTituloReceber =
    "SELECT VALOR_BRUTO, VALOR_LIQUIDO, DATA, CODIGO_TIPO_BAIXA FROM KORVA_FIN.RECEBIMENTO_TITULO "
    "WHERE SEQUENCIAL_TITULO_RECEBER = :t1 "
    "UNION ALL SELECT VALOR_BRUTO, VALOR_LIQUIDO, DATA, CODIGO_TIPO_BAIXA FROM "
    "KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE "
    "WHERE SEQUENCIAL_TITULO_RECEBER = :t2 "
    "UNION ALL SELECT VALOR_BRUTO, VALOR_LIQUIDO, DATA, CODIGO_TIPO_BAIXA FROM KORVA_FIN.RECEBIMENTO_FATURA "
    "WHERE SEQUENCIAL_TITULO_RECEBER = :t3";

namespace {

using rtl::Variant;

// A column name cannot be bound, so it is joined into the text. A configuration table without rows
// also means the ordinary method.
bool MetodoC(db::Connection& c, const char* coluna) {
    try {
        auto st = c.Prepare(std::string("SELECT ") + coluna + " FROM KORVA.CONFIG_KORVA");
        return st->Step() && rtl::UpperCase(rtl::Trim(st->Column(0).AsString())) == "METODO_C";
    } catch (const std::exception&) {
        return false;  // a setting that cannot be read is the ordinary method
    }
}

// A receipt row without a date counts on every day.
const std::string kRecebimentosAte =
    std::string("SELECT R.VALOR_BRUTO, R.VALOR_LIQUIDO, T.TIPO FROM (") + kRecebimentosTituloReceber +
    ") R LEFT JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA "
    "WHERE R.DATA IS NULL OR TRUNC(R.DATA) <= :ate";

}  // namespace

RecebidoTituloReceber SomaRecebidoTituloReceber(db::Connection& c, const Variant& titulo,
                                                std::optional<rtl::TDateTime> ate, const char* tipo) {
    RecebidoTituloReceber r;
    // A null title adds up to zero without a query.
    if (titulo.IsNull()) return r;
    auto st = c.Prepare(kRecebimentosAte);
    // The three title placeholders come first in the text, which leaves index 3 for :ate.
    for (int i = 0; i < 3; ++i) st->Bind(i, titulo);
    st->Bind(3, Variant::FromDate(ate ? rtl::DateOf(*ate) : 2958465.0));  // no day: 31/12/9999
    while (st->Step()) {
        // The kind is filtered here rather than in the SQL. A receipt without a matching
        // settlement type reads as an empty kind, so a named kind skips it.
        if (tipo && rtl::Trim(st->Column(2).IsNull() ? std::string() : st->Column(2).AsString()) != tipo)
            continue;
        // Each row is turned into cents before it is added, so no floating-point error builds up
        // over many receipts.
        r.bruto += st->Column(0).IsNull() ? 0 : rtl::AmountToCents(st->Column(0).AsFloat());
        r.liquido += st->Column(1).IsNull() ? 0 : rtl::AmountToCents(st->Column(1).AsFloat());
    }
    return r;
}

std::optional<TituloReceberValores> LeTituloReceberValores(db::Connection& c, const Variant& titulo) {
    if (titulo.IsNull()) return std::nullopt;
    auto st = c.Prepare(
        "SELECT VALOR, DATA_VENCIMENTO, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, ABATIMENTO "
        "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, titulo);
    if (!st->Step()) return std::nullopt;
    // Missing amounts and percentages become 0, which switches the matching charge or discount off
    // in the calculation.
    const auto numero = [&](int i) { return st->Column(i).IsNull() ? 0.0 : st->Column(i).AsFloat(); };
    TituloReceberValores v;
    v.valor = rtl::AmountToCents(numero(0));
    v.vencimento = st->Column(1).IsNull() ? 2958465.0 : st->Column(1).AsFloat();  // no due date: never late
    v.multa = numero(2);
    v.moraDiaria = numero(3);
    v.desconto = numero(4);
    // Left unset when null, and CalculaSaldoTituloReceber then grants no discount.
    if (!st->Column(5).IsNull()) v.dataDesconto = st->Column(5).AsFloat();
    v.abatimento = rtl::AmountToCents(numero(6));
    // The methods come from the general configuration, not from the title, so each title read runs
    // two further queries.
    v.multaMetodoC = MetodoC(c, "CALCULO_MULTA");
    v.moraMetodoC = MetodoC(c, "CALCULO_MORA");
    return v;
}

std::optional<SaldoTituloReceber> SaldoTituloReceberNaData(db::Connection& c, const Variant& titulo,
                                                           rtl::TDateTime dia) {
    const auto t = LeTituloReceberValores(c, titulo);
    if (!t) return std::nullopt;
    // The same day limits the receipts and measures the delay, so the balance is the one of that
    // date even if more was received later.
    return CalculaSaldoTituloReceber(*t, SomaRecebidoTituloReceber(c, titulo, dia).bruto, dia);
}

rtl::TDateTime DiaConsulta(db::Connection& c, const Variant& dia) {
    if (!dia.IsNull()) return rtl::DateOf(dia.AsFloat());
    // Today is taken from the database's clock, already cut to the day.
    auto st = c.Prepare("SELECT TRUNC(SYSDATE) FROM DUAL");
    st->Step();
    return st->Column(0).AsFloat();
}

std::optional<RegraPropostaBaixa> LeRegraPropostaBaixa(db::Connection& c, const Variant& empresa) {
    auto st = c.Prepare(
        "SELECT REC_ACRESCIMO1_MULTA, REC_ACRESCIMO1_MORA, REC_ACRESCIMO2_MULTA, REC_ACRESCIMO2_MORA, "
        "REC_DESCONTO1_DESCONTO_ATE, REC_DESCONTO1_ABATIMENTO, REC_DESCONTO2_DESCONTO_ATE, "
        "REC_DESCONTO2_ABATIMENTO "
        "FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa");
    st->Bind(0, empresa);
    // No parameter row is reported apart from a row with all switches off, which would still give
    // a usable rule.
    if (!st->Step()) return std::nullopt;
    // Only an exact 1 turns a switch on; null and other numbers leave it off. The indexes below
    // follow the order of the SELECT list, so both must change together.
    const auto ligado = [&](int i) { return !st->Column(i).IsNull() && st->Column(i).AsFloat() == 1; };
    RegraPropostaBaixa r;
    r.acrescimo1Multa = ligado(0);
    r.acrescimo1Mora = ligado(1);
    r.acrescimo2Multa = ligado(2);
    r.acrescimo2Mora = ligado(3);
    r.desconto1DescontoAte = ligado(4);
    r.desconto1Abatimento = ligado(5);
    r.desconto2DescontoAte = ligado(6);
    r.desconto2Abatimento = ligado(7);
    return r;
}

}  // namespace database
