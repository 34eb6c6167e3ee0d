// Values of a pre-dated cheque (KORVA_FIN.PKG_CHEQUE_PRE) and the rate between
// two currencies (KORVA_FIN.CONVERSAO_MOEDAS).
#include <algorithm>

#include "database/Database.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

struct Cheque {
    TituloReceberValores valores;  // the cheque as the value rule reads a title: no fine, no discount
    int64_t movimentado = 0;       // gross of its movements up to the day, cents
    bool devolvido = false;        // returned on or before the day
};

std::optional<Cheque> LeCheque(RoutineCall& c, rtl::TDateTime dia) {
    auto st = c.connection.Prepare(
        "SELECT VALOR, VENCIMENTO, MORA_DIARIA, DATA_DEVOLUCAO FROM KORVA_FIN.CHEQUE_PRE "
        "WHERE SEQUENCIAL_CHEQUE_PRE = :cheque");
    st->Bind(0, c.args.at(0));
    if (c.args[0].IsNull() || !st->Step()) return std::nullopt;
    Cheque q;
    q.valores.valor = st->Column(0).IsNull() ? 0 : rtl::AmountToCents(st->Column(0).AsFloat());
    q.valores.vencimento = st->Column(1).IsNull() ? 2958465.0 : st->Column(1).AsFloat();
    q.valores.moraDiaria = st->Column(2).IsNull() ? 0 : st->Column(2).AsFloat();
    q.devolvido = !st->Column(3).IsNull() && rtl::DateOf(st->Column(3).AsFloat()) <= dia;
    auto config = c.connection.Prepare("SELECT CALCULO_MORA FROM KORVA.CONFIG_KORVA");
    q.valores.moraMetodoC = config->Step() && !config->Column(0).IsNull() &&
                            rtl::UpperCase(rtl::Trim(config->Column(0).AsString())) == "METODO_C";
    auto mov = c.connection.Prepare(
        "SELECT VALOR_BRUTO FROM KORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :cheque "
        "AND (DATA IS NULL OR TRUNC(DATA) <= :dia)");
    mov->Bind(0, c.args[0]);
    mov->Bind(1, Variant::FromDate(dia));
    while (mov->Step())
        if (!mov->Column(0).IsNull()) q.movimentado += rtl::AmountToCents(mov->Column(0).AsFloat());
    return q;
}

// The cheque's value less what its movements settled up to the day; nothing
// once it was returned.
Variant ValorAberto(RoutineCall& c) {
    const rtl::TDateTime dia = DiaConsulta(c.connection, c.args.at(1));
    const auto q = LeCheque(c, dia);
    if (!q) return Variant::Null();
    if (q->devolvido) return Variant(0.0);
    return Variant(CentavosParaValor(CalculaSaldoTituloReceber(q->valores, q->movimentado, dia).aberto));
}

// The open value with the daily interest of a late cheque (no fine).
Variant ValorAtualizado(RoutineCall& c) {
    const rtl::TDateTime dia = DiaConsulta(c.connection, c.args.at(1));
    const auto q = LeCheque(c, dia);
    if (!q) return Variant::Null();
    if (q->devolvido) return Variant(0.0);
    return Variant(CentavosParaValor(CalculaSaldoTituloReceber(q->valores, q->movimentado, dia).atualizado));
}

// The rate of a currency on a day: 1 for the national currency, else its
// latest value up to the day; none recorded is an error the user must mend.
double Cotacao(RoutineCall& c, const Variant& indice, rtl::TDateTime dia) {
    auto nacional = c.connection.Prepare("SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA");
    if (nacional->Step() && !nacional->Column(0).IsNull() &&
        nacional->Column(0).AsFloat() == indice.AsFloat())
        return 1.0;
    auto st = c.connection.Prepare(
        "SELECT VALOR FROM KORVA_FIN.VALOR_INDICE WHERE CODIGO_INDICE = :indice AND TRUNC(DATA) <= :dia "
        "ORDER BY DATA DESC");
    st->Bind(0, indice);
    st->Bind(1, Variant::FromDate(dia));
    if (!st->Step() || st->Column(0).IsNull() || st->Column(0).AsFloat() <= 0)
        throw rtl::Exception("Não existe cotação da moeda " + rtl::FormatFloat("0", indice.AsFloat()) +
                             " até " + rtl::DateToStr(dia) + "!");
    return st->Column(0).AsFloat();
}

// What one unit of the first currency is worth in the second on the day.
Variant ConversaoMoedas(RoutineCall& c) {
    const Variant& de = c.args.at(0);
    const Variant& para = c.args.at(1);
    if (de.IsNull() || para.IsNull() || de.AsFloat() == para.AsFloat()) return Variant(1.0);
    const rtl::TDateTime dia = DiaConsulta(c.connection, c.args.at(2));
    return Variant(Cotacao(c, de, dia) / Cotacao(c, para, dia));
}

}  // namespace

void RegisterChequePreRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> dois{ParamMode::In, ParamMode::In};
    r.Add({"KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO", dois, true, ValorAberto});
    r.Add({"KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO", dois, true, ValorAtualizado});
    r.Add({"KORVA_FIN.CONVERSAO_MOEDAS",
           {ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In},
           true,
           ConversaoMoedas});
}

}  // namespace database
