// Server routines of the outgoing invoices that the certificates and guides call.
#include "database/Database.h"

namespace database {

namespace {

using rtl::Variant;

// The billing date of a company (KORVA_VEN.PARAMETROS.DATA_FATURAMENTO);
// Null when the company has no parameters or no date set.
Variant DataFaturamento(db::RoutineCall& c) {
    if (c.args.empty() || c.args[0].IsNull()) return Variant::Null();
    auto st = c.connection.Prepare("SELECT DATA_FATURAMENTO FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :1");
    st->Bind(0, c.args[0]);
    if (!st->Step()) return Variant::Null();
    return st->Column(0);
}

}  // namespace

void RegisterNotaSaidaRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO", {db::ParamMode::In}, true, DataFaturamento});
}

}  // namespace database
