// Server routines of the sales orders the certificates print.
#include "database/Database.h"
#include "platform/rtl/DateTime.h"

namespace database {

namespace {

using rtl::Variant;

std::string Data(const Variant& v) { return v.IsNull() ? std::string() : rtl::FormatDateTime("dd/mm/yyyy", v.AsDateTime()); }

// The production and validity dates of the batches drawn for an order's
// product, as the certificate prints them: "PROD: first A last VAL: first A
// last" (one date where first and last agree); Null without batches.
Variant DataProducaoValidadeCertf(db::RoutineCall& c) {
    if (c.args.size() < 2 || c.args[0].IsNull() || c.args[1].IsNull()) return Variant::Null();
    auto st = c.connection.Prepare(
        "SELECT MIN(LE.DATA_PRODUCAO), MAX(LE.DATA_PRODUCAO), MIN(LE.DATA_VALIDADE), MAX(LE.DATA_VALIDADE) "
        "FROM KORVA_VEN.ITEM_PEDIDO IP "
        "JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
        "JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE "
        "WHERE IP.SEQUENCIAL_PEDIDO = :1 AND IP.SEQUENCIAL_PRODUTO = :2");
    st->Bind(0, c.args[0]);
    st->Bind(1, c.args[1]);
    if (!st->Step() || st->Column(0).IsNull()) return Variant::Null();
    auto faixa = [](const std::string& a, const std::string& b) { return a == b || b.empty() ? a : a + " A " + b; };
    std::string texto = "PROD: " + faixa(Data(st->Column(0)), Data(st->Column(1)));
    if (!st->Column(2).IsNull()) texto += " VAL: " + faixa(Data(st->Column(2)), Data(st->Column(3)));
    return Variant(texto);
}

}  // namespace

void RegisterPedidoRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_VEN.PKG_PEDIDO.DATA_PRODUCAO_VALIDADE_CERTF", {db::ParamMode::In, db::ParamMode::In}, true,
           DataProducaoValidadeCertf});
}

}  // namespace database
