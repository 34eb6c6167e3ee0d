// Goods returns on the database side: the record of a return and the
// collection instructions written under it.
#include "database/Database.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// Only whether a row came back counts; a null id equals no row in SQL and gives false.
bool DevolucaoExiste(RoutineCall& c, const Variant& id) {
    auto st = c.connection.Prepare("SELECT 1 FROM KORVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :1");
    st->Bind(0, id);
    return st->Step();
}

// (P_SEQUENCIAL_PEDIDO, P_SEQUENCIAL_NOTA_SAIDA, P_CODIGO_MOTIVO_DEVOLUCAO, P_TIPO_DEVOLUCAO,
//  P_SEQUENCIAL_PEDIDO_ABATIMENTO, OUT P_ID_DEVOLUCAO_PEDIDO)
Variant IncluiDevolucao(RoutineCall& c) {
    // A reference, not a copy: the new id assigned to position 5 below has to land in the call's
    // own arguments.
    auto& a = c.args;
    // Only the order is required here; the other four inputs go into the row as they came, null
    // included.
    if (a.at(0).IsNull()) throw rtl::EDatabaseError("O pedido devolvido não foi informado.");
    auto st = c.connection.Prepare("SELECT KORVA_VEN.SQ_DEVOLUCAO_PEDIDO.NEXTVAL FROM DUAL");
    st->Step();
    const Variant id = st->Column(0);
    c.connection.Execute(
        "INSERT INTO KORVA_VEN.DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA, "
        "CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO, SEQUENCIAL_PEDIDO_ABATIMENTO, DATA, USUARIO) "
        "VALUES (:1, :2, :3, :4, :5, :6, SYSDATE, USER)",
        {id, a.at(0), a.at(1), a.at(2), a.at(3), a.at(4)});
    a.at(5) = id;
    return Variant::Null();
}

// (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_INSTRUCAO_RECEBER): the instruction belongs to the return.
Variant RelacionaInstrucao(RoutineCall& c) {
    // Tested first, so that an unknown return is refused by its number before a link row is
    // written.
    if (!DevolucaoExiste(c, c.args.at(0)))
        throw rtl::EDatabaseError("Devolução " + c.args.at(0).AsString() + " não encontrada.");
    c.connection.Execute(
        "INSERT INTO KORVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_INSTRUCAO_RECEBER) "
        "VALUES (:1, :2)",
        {c.args.at(0), c.args.at(1)});
    return Variant::Null();
}

// (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_MOTIVO_DEVOLUCAO, SEQUENCIAL_PRODUTO, TIPO_DEVOLUCAO, DESCONTO,
//  QUANTIDADE_DEVOLVIDA, SEQUENCIAL_PEDIDO_ABATIMENTO): one returned product applied to the order's item.
Variant AtualizaPedido(RoutineCall& c) {
    auto& a = c.args;
    // Id and order must match in one row: a return recorded for another order is refused like a
    // missing one, before the item is touched.
    auto st = c.connection.Prepare(
        "SELECT 1 FROM KORVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :1 AND SEQUENCIAL_PEDIDO = :2");
    st->Bind(0, a.at(0));
    st->Bind(1, a.at(1));
    if (!st->Step())
        throw rtl::EDatabaseError("Devolução " + a.at(0).AsString() + " não encontrada para o pedido " +
                                  a.at(1).AsString() + ".");
    // Adds to what the item already holds, null counting as zero: 2 returned before and 3 now make
    // 5. Reason and type are replaced by this call's. A repeated call adds its quantity and
    // discount again.
    const int64_t n = c.connection.Execute(
        "UPDATE KORVA_VEN.ITEM_PEDIDO SET QUANTIDADE_DEVOLVIDA = NVL(QUANTIDADE_DEVOLVIDA, 0) + NVL(:1, 0), "
        "DESCONTO = NVL(DESCONTO, 0) + NVL(:2, 0), CODIGO_MOTIVO_DEVOLUCAO = :3, TIPO_DEVOLUCAO = :4 "
        "WHERE SEQUENCIAL_PEDIDO = :5 AND SEQUENCIAL_PRODUTO = :6",
        {a.at(6), a.at(5), a.at(2), a.at(4), a.at(1), a.at(3)});
    // No updated row means the order has no such product; stopping here keeps the return from
    // gaining an item the order lacks.
    if (n == 0)
        throw rtl::EDatabaseError("O produto " + a.at(3).AsString() + " não pertence ao pedido " + a.at(1).AsString() +
                                  ".");
    // Keeps this call's own amounts, not the running sum: 3 in the example above, while the
    // order's item shows 5.
    c.connection.Execute(
        "INSERT INTO KORVA_VEN.ITEM_DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE_DEVOLVIDA, "
        "DESCONTO) VALUES (:1, :2, NVL(:3, 0), NVL(:4, 0))",
        {a.at(0), a.at(3), a.at(6), a.at(5)});
    return Variant::Null();
}

}  // namespace

void RegisterDevolucaoPedidoRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_VEN.PKG_DEVOLUCAO_PEDIDO.";
    // The one Out mode is last, at position 5, where IncluiDevolucao puts the new id.
    r.Add({p + "INCLUI_DEVOLUCAO",
           {ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::Out}, false,
           IncluiDevolucao});
    // AtualizaPedido reads positions 0 to 7, hence eight input modes.
    r.Add({p + "ATUALIZA_PEDIDO", std::vector<ParamMode>(8, ParamMode::In), false, AtualizaPedido});
    r.Add({p + "RELACIONA_INSTRUCAO", {ParamMode::In, ParamMode::In}, false, RelacionaInstrucao});
}

}  // namespace database
