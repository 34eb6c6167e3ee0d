// Stand-ins of two ledger routines the receivable routines define (the due
// date moved to a business day, the leaf test of a ledger account), with the
// same results: registered only when those are missing. Remove this file
// when they land.
#include "database/Database.h"
#include "platform/rtl/DateTime.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// The date moved past weekends and the holidays of KORVA_FIN.FERIADO.
Variant VencimentoProrrogadoSubstituto(RoutineCall& c) {
    const Variant& data = c.args.at(1);
    if (data.IsNull()) return Variant::Null();
    rtl::TDateTime dia = rtl::DateOf(data.AsFloat());
    auto feriado = c.connection.Prepare("SELECT 1 FROM KORVA_FIN.FERIADO WHERE TRUNC(DATA) = :dia");
    for (int guarda = 0; guarda < 366; ++guarda) {
        const int semana = rtl::DayOfWeek(dia);
        bool util = semana != 1 && semana != 7;
        if (util) {
            feriado->Reset();
            feriado->Bind(0, Variant(dia));
            util = !feriado->Step();
        }
        if (util) break;
        dia += 1;
    }
    return Variant::FromDate(dia);
}

Variant PossuiFilhosSubstituto(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL F, KORVA_FIS.CONTA_CONTABIL P "
        "WHERE P.CODIGO_CONTA_CONTABIL = :conta AND F.CONTA_PAI = P.CONTA AND F.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
    st->Bind(0, c.args.at(0));
    st->Step();
    return Variant(st->Column(0).AsInt64() > 0 ? 1 : 0);
}

}  // namespace

void RegisterSubstitutosContabeis(db::RoutineRegistry& r) {
    if (!r.Find("KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO"))
        r.Add({"KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO", {ParamMode::In, ParamMode::In}, true,
               VencimentoProrrogadoSubstituto});
    if (!r.Find("KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"))
        r.Add({"KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", {ParamMode::In}, true, PossuiFilhosSubstituto});
}

}  // namespace database
