// Stand-ins for two routines that the payable-title branch owns (the rate of a
// currency index, the companies a user may see); removed when it is merged.
#include "database/Database.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

rtl::TDateTime Hoje(RoutineCall& c) {
    auto st = c.connection.Prepare("SELECT TRUNC(SYSDATE) FROM DUAL");
    st->Step();
    return st->Column(0).AsFloat();
}

// The rate of an index at a day; 1 for the national currency (or no index),
// 0 when the day has no rate.
Variant ValorIndice(RoutineCall& c) {
    const Variant& indice = c.args.at(0);
    if (indice.IsNull()) return Variant(1.0);
    {
        auto st = c.connection.Prepare("SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA");
        if (st->Step() && !st->Column(0).IsNull() && st->Column(0).AsInt64() == static_cast<int64_t>(indice.AsFloat()))
            return Variant(1.0);
    }
    auto st = c.connection.Prepare(
        "SELECT VALOR FROM KORVA_FIN.VALOR_INDICE WHERE CODIGO_INDICE = :indice AND DATA = :data");
    st->Bind(0, indice);
    st->Bind(1, Variant(c.args.size() > 1 && !c.args[1].IsNull() ? rtl::DateOf(c.args[1].AsFloat()) : Hoje(c)));
    return st->Step() ? Variant(st->Column(0).AsFloat()) : Variant(0.0);
}

// 1 when the session user may see the company: every company unless
// KORVA.EMPRESA_USUARIO lists some for the user.
Variant PermissaoEmpresa(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant(0);
    auto st = c.connection.Prepare(
        "SELECT COUNT(*), SUM(CASE WHEN CODIGO_EMPRESA = :empresa THEN 1 ELSE 0 END) FROM KORVA.EMPRESA_USUARIO "
        "WHERE UPPER(USUARIO) = UPPER(:usuario)");
    st->Bind(0, c.args[0]);
    st->Bind(1, Variant(c.session.user));
    st->Step();
    if (st->Column(0).AsInt64() == 0) return Variant(1);
    return Variant(st->Column(1).AsInt64() > 0 ? 1 : 0);
}

}  // namespace

void RegisterSubstitutoRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_FIN.VALOR_INDICE", {ParamMode::In, ParamMode::In}, true, ValorIndice});
    r.Add({"KORVA.PERMISSAO_EMPRESA", {ParamMode::In}, true, PermissaoEmpresa});
}

}  // namespace database
