// Shipped boxes on the database side: an item's shipped figures recomputed
// from its boxes, the reception consistency of a box re-hung under another
// item, a product's virtual composition and the replication switch.
#include "database/Database.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// (item): quantity and weight shipped are the sums of the item's boxes.
Variant AtualizaItemPedido(RoutineCall& c) {
    c.connection.Execute(
        "UPDATE KORVA_VEN.ITEM_PEDIDO SET "
        "QUANTIDADE_EXPEDIDO = (SELECT NVL(SUM(L.QUANTIDADE), 0) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L "
        "                        WHERE L.SEQUENCIAL_ITEM_PEDIDO = :1), "
        "QUANTIDADE_PESO = (SELECT NVL(SUM(L.PESO), 0) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = :1) "
        "WHERE SEQUENCIAL_ITEM_PEDIDO = :1",
        {c.args.at(0)});
    return Variant::Null();
}

// (box): the box's expected reception follows the item it now hangs from.
Variant AtualizaConsistItemRecepcao(RoutineCall& c) {
    c.connection.Execute(
        "UPDATE KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET "
        "SEQUENCIAL_ITEM_PEDIDO = (SELECT L.SEQUENCIAL_ITEM_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO_LOTE L "
        "                           WHERE L.ID_ITEM_PEDIDO_LOTE = :1), "
        "SEQUENCIAL_PEDIDO = (SELECT I.SEQUENCIAL_PEDIDO FROM KORVA_VEN.ITEM_PEDIDO_LOTE L JOIN KORVA_VEN.ITEM_PEDIDO I "
        "                      ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO WHERE L.ID_ITEM_PEDIDO_LOTE = :1) "
        "WHERE NUMERO_CAIXA = (SELECT NUMERO_CAIXA FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :1)",
        {c.args.at(0)});
    return Variant::Null();
}

// (product): 1 when the product is made of components.
Variant ComposicaoVirtual(RoutineCall& c) {
    auto st = c.connection.Prepare("SELECT COUNT(*) FROM KORVA_VEN.COMPOSICAO WHERE SEQUENCIAL_PRODUTO = :1");
    st->Bind(0, c.args.at(0));
    st->Step();
    return Variant(st->Column(0).AsInt64() > 0 ? 1 : 0);
}

Variant Replicacao(RoutineCall& c, int ligada) {
    c.connection.Execute("UPDATE KORVA.REPLICACAO SET LIGADA = :1", {Variant(ligada)});
    return Variant::Null();
}

}  // namespace

void RegisterItemPedidoLoteRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In};
    r.Add({"KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", um, false, AtualizaItemPedido});
    r.Add({"KORVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO", um, false, AtualizaConsistItemRecepcao});
    r.Add({"KORVA_MAT.COMPOSICAO_VIRTUAL", um, true, ComposicaoVirtual});
    r.Add({"KORVA.PKG_RPL.ENABLE_REPLICATION_MODE", {}, false, [](RoutineCall& c) { return Replicacao(c, 1); }});
    r.Add({"KORVA.PKG_RPL.DISABLE_REPLICATION_MODE", {}, false, [](RoutineCall& c) { return Replicacao(c, 0); }});
}

}  // namespace database
