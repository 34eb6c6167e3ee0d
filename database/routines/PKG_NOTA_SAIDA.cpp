// Server routines of the outgoing invoices that the certificates, guides and containers call.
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

// The distinct output-invoice numbers of a sales order, lowest first, joined
// with commas; Null when the order has none.
Variant NotasPedido(db::RoutineCall& c) {
    if (c.args.empty() || c.args[0].IsNullOrEmpty()) return Variant::Null();
    auto st = c.connection.Prepare(
        "SELECT DISTINCT NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :1 ORDER BY NOTA_SAIDA");
    st->Bind(0, c.args[0]);
    std::string notas;
    while (st->Step()) notas += (notas.empty() ? "" : ",") + st->Column(0).AsString();
    return notas.empty() ? Variant::Null() : Variant(notas);
}

}  // namespace

void RegisterNotaSaidaRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO", {db::ParamMode::In}, true, DataFaturamento});
    r.Add({"KORVA_VEN.NOTAS_PEDIDO", {db::ParamMode::In}, true, NotasPedido});
}

}  // namespace database
