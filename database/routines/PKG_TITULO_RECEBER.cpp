// Server routines of the receivable side: the balances of a title
// (KORVA_FIN.PKG_TITULO_RECEBER, answered by the value rule), business-day
// due dates, the converted value and the leaf test of ledger accounts.
#include <cmath>

#include "database/Database.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// The result is Null both for an unknown key and for a title whose CODIGO_INDICE is Null;
// ValorLiquidado treats the two alike and leaves the amount unconverted.
Variant BuscaIndiceTitulo(RoutineCall& c, const Variant& chave) {
    auto st = c.connection.Prepare("SELECT CODIGO_INDICE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, chave);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// The member pointer picks the balance field at compile time, so the registered balance routines
// share one body and differ only in the template argument. A title without a balance answers Null,
// which a caller can tell from a balance of 0.
template <int64_t SaldoTituloReceber::*Campo>
Variant ValorNaData(RoutineCall& c) {
    const auto s = SaldoTituloReceberNaData(c.connection, c.args.at(0), DiaConsulta(c.connection, c.args.at(1)));
    return s ? Variant(CentavosParaValor((*s).*Campo)) : Variant::Null();
}

// What was received of a title up to the day: gross (nominal) or net.
template <int64_t RecebidoTituloReceber::*Campo>
Variant RecebidoNaData(RoutineCall& c) {
    // Read only to learn whether the title exists: an unknown key has to answer Null, not a sum of
    // 0.
    if (!LeTituloReceberValores(c.connection, c.args.at(0))) return Variant::Null();
    const rtl::TDateTime dia = DiaConsulta(c.connection, c.args.at(1));
    return Variant(CentavosParaValor(SomaRecebidoTituloReceber(c.connection, c.args[0], dia).*Campo));
}

// A missing row or a Null rate counts as 1.0, so an index without a rate is converted as if it
// were at par with the national currency.
double Taxa(RoutineCall& c, const Variant& indice, rtl::TDateTime dia) {
    auto st = c.connection.Prepare("SELECT KORVA_FIN.VALOR_INDICE(:indice, :dia) FROM DUAL");
    st->Bind(0, indice);
    st->Bind(1, Variant::FromDate(dia));
    return st->Step() && !st->Column(0).IsNull() ? st->Column(0).AsFloat() : 1.0;
}

// Receipts are in the title's currency; asked in another index they are
// converted through the national currency at the rates of that day.
Variant ValorLiquidado(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant::Null();
    const rtl::TDateTime dia = DiaConsulta(c.connection, c.args.at(1));
    const int64_t liquidado = SomaRecebidoTituloReceber(c.connection, c.args[0], dia).liquido;
    const Variant pedido = c.args.size() > 2 ? c.args[2] : Variant::Null();
    // A total of 0 is the same in every currency, so it returns before any rate is queried.
    if (pedido.IsNull() || liquidado == 0) return Variant(CentavosParaValor(liquidado));
    const Variant indiceTitulo =
        BuscaIndiceTitulo(c, c.args[0]);
    if (indiceTitulo.IsNull() || indiceTitulo.AsFloat() == pedido.AsFloat()) return Variant(CentavosParaValor(liquidado));
    // Both rates go through the same fixed-point scale, which cancels out in the division below.
    // With 10000 cents received, a title rate of 5.0 and a requested rate of 2.5, the answer is
    // 10000 * 5.0 / 2.5 = 20000 cents.
    const int64_t origem = rtl::Currency::FromDouble(Taxa(c, indiceTitulo, dia)).Raw();
    const int64_t destino = rtl::Currency::FromDouble(Taxa(c, pedido, dia)).Raw();
    // A requested rate too small for the fixed-point scale becomes 0 and would divide by zero; the
    // amount is then returned in the title's currency.
    if (destino == 0) return Variant(CentavosParaValor(liquidado));
    // The 128-bit product keeps cents times raw rate from overflowing, and the single rounding
    // happens at the division.
    return Variant(CentavosParaValor(DivideArredondado(static_cast<__int128>(liquidado) * origem, destino)));
}

// Unlike the other sums this one has no cut-off day. It passes "N", the settlement kind that
// LiquidacaoTitulos handles as a cancellation, and answers the gross amount.
Variant ValorCancelado(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant::Null();
    return Variant(CentavosParaValor(SomaRecebidoTituloReceber(c.connection, c.args[0], std::nullopt, "N").bruto));
}

// The due date moved past weekends and the holidays of KORVA_FIN.FERIADO.
Variant VencimentoProrrogado(RoutineCall& c) {
    const Variant& data = c.args.at(1);
    if (data.IsNull()) return Variant::Null();
    // The time of day is dropped because the holiday query compares with TRUNC(DATA).
    rtl::TDateTime dia = rtl::DateOf(data.AsFloat());
    auto feriado = c.connection.Prepare("SELECT 1 FROM KORVA_FIN.FERIADO WHERE TRUNC(DATA) = :dia");
    // The bound ends the search even if the calendar marks every day as a holiday; the day reached
    // after 366 steps is then returned as it stands.
    for (int guarda = 0; guarda < 366; ++guarda) {
        // DayOfWeek counts from Sunday = 1 to Saturday = 7. A Saturday moves to Sunday, then to
        // Monday, and to Tuesday if Monday is in FERIADO.
        const int semana = rtl::DayOfWeek(dia);
        bool util = semana != 1 && semana != 7;
        if (util) {
            // One prepared statement serves all the days tried, so it is reset before each new
            // bind. Weekend days skip the query.
            feriado->Reset();
            feriado->Bind(0, Variant(dia));
            util = !feriado->Step();
        }
        if (util) break;
        dia += 1;
    }
    return Variant::FromDate(dia);
}

// The value converted with the gain or loss booked on the title.
Variant ValorTituloLucroPerda(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT VALOR, VALOR_LUCRO_PERDA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, c.args.at(0));
    if (!st->Step()) return Variant::Null();
    // Each column is rounded to cents before the addition, so the sum carries no floating-point
    // residue.
    return Variant(CentavosParaValor(rtl::AmountToCents(st->Column(0).AsFloat()) + rtl::AmountToCents(st->Column(1).AsFloat())));
}

// P is the account asked for and F its children, matched on the parent's CONTA within the same
// company. COUNT yields a row even without matches, so an unknown account answers 0.
Variant PossuiFilhos(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL F, KORVA_FIS.CONTA_CONTABIL P "
        "WHERE P.CODIGO_CONTA_CONTABIL = :conta AND F.CONTA_PAI = P.CONTA AND F.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
    st->Bind(0, c.args.at(0));
    st->Step();
    return Variant(st->Column(0).AsInt64() > 0 ? 1 : 0);
}

}  // namespace

// The mode lists fix how many arguments each routine takes. The flag is true here because every
// one of these routines answers a value.
void RegisterTituloReceberRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In};
    const std::vector<ParamMode> dois{ParamMode::In, ParamMode::In};
    const std::vector<ParamMode> tres{ParamMode::In, ParamMode::In, ParamMode::In};
    const std::string p = "KORVA_FIN.PKG_TITULO_RECEBER.";
    r.Add({p + "VALOR_ABERTO", dois, true, ValorNaData<&SaldoTituloReceber::aberto>});
    r.Add({p + "VALOR_ATUALIZADO", dois, true, ValorNaData<&SaldoTituloReceber::atualizado>});
    r.Add({p + "VALOR_MULTA", dois, true, ValorNaData<&SaldoTituloReceber::multa>});
    r.Add({p + "VALOR_MORA", dois, true, ValorNaData<&SaldoTituloReceber::mora>});
    r.Add({p + "VALOR_DESCONTO", dois, true, ValorNaData<&SaldoTituloReceber::desconto>});
    r.Add({p + "VALOR_RECEBIDO_NOMINAL", dois, true, RecebidoNaData<&RecebidoTituloReceber::bruto>});
    r.Add({p + "VALOR_RECEBIDO", dois, true, RecebidoNaData<&RecebidoTituloReceber::liquido>});
    r.Add({p + "VALOR_LIQUIDADO", tres, true, ValorLiquidado});
    r.Add({p + "VALOR_CANCELADO", um, true, ValorCancelado});
    r.Add({"KORVA_FIN.VALOR_TITULO_LUCRO_PERDA", dois, true, ValorTituloLucroPerda});
    r.Add({"KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO", dois, true, VencimentoProrrogado});
    r.Add({"KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", um, true, PossuiFilhos});
}

}  // namespace database
