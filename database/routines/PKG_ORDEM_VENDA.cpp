// Server routines the export orders call: which companies the user may see,
// the copy of chosen items into another order, the advance rule switch of an
// order's company and the gross weight of a box.
#include <set>

#include "database/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using rtl::Variant;

bool MesmoNumero(const Variant& a, const Variant& b) {
    return !a.IsNullOrEmpty() && !b.IsNullOrEmpty() && a.AsFloat() == b.AsFloat();
}

// Copies the items listed in KORVA.CLAUSULA_IN under key 1 into the order
// p_id_ordem_venda_destino: every stored column (artwork bytes included), a
// new key from SQ_ORDEM_VENDA_ITEM. An item must belong to another order of
// the destination's company, and its product must not be on the destination
// already (nor come twice): an order holds one line a product. The caller's
// block makes it one write.
Variant CopiarItensOrdemVenda(db::RoutineCall& c) {
    if (c.args.empty() || c.args[0].IsNull()) throw rtl::EDatabaseError("Ordem de venda destino não informada.");
    const Variant destino = c.args[0];
    auto ordem = c.connection.Prepare("SELECT CODIGO_EMPRESA FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = :1");
    ordem->Bind(0, destino);
    if (!ordem->Step()) throw rtl::EDatabaseError("Ordem de venda destino " + destino.AsString() + " não encontrada.");
    const Variant empresa = ordem->Column(0);

    std::set<double> produtos;  // the destination's, then each copied one
    auto existentes = c.connection.Prepare(
        "SELECT SEQUENCIAL_PRODUTO FROM KORVA_VEN.ORDEM_VENDA_ITEM WHERE ID_ORDEM_VENDA = :1 AND SEQUENCIAL_PRODUTO IS NOT NULL");
    existentes->Bind(0, destino);
    while (existentes->Step()) produtos.insert(existentes->Column(0).AsFloat());
    auto codigo = c.connection.Prepare("SELECT CODIGO_PRODUTO FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :1");

    std::vector<Variant> itens;
    auto chaves = c.connection.Prepare("SELECT DISTINCT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO IS NOT NULL "
                                       "ORDER BY NUMERO");
    while (chaves->Step()) itens.push_back(chaves->Column(0));

    auto fonte = c.connection.Prepare(
        "SELECT I.*, O.CODIGO_EMPRESA EMPRESA_ORIGEM FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA WHERE I.ID_ORDEM_VENDA_ITEM = :1");
    std::string insercao;
    std::vector<std::string> colunas;
    for (const Variant& item : itens) {
        fonte->Reset();
        fonte->Bind(0, item);
        if (!fonte->Step()) throw rtl::EDatabaseError("Item " + item.AsString() + " da ordem de venda origem não encontrado.");
        if (colunas.empty()) {
            for (int i = 0; i < fonte->ColumnCount(); ++i)
                if (fonte->ColumnName(i) != "EMPRESA_ORIGEM") colunas.push_back(fonte->ColumnName(i));
            std::string nomes, valores;
            for (size_t i = 0; i < colunas.size(); ++i) {
                nomes += (i ? ", " : "") + colunas[i];
                valores += (i ? ", :" : ":") + std::to_string(i + 1);
            }
            insercao = "INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (" + nomes + ") VALUES (" + valores + ")";
        }
        std::vector<Variant> valores;
        Variant empresaOrigem;
        for (int i = 0; i < fonte->ColumnCount(); ++i) {
            const std::string nome = fonte->ColumnName(i);
            if (nome == "EMPRESA_ORIGEM") empresaOrigem = fonte->Column(i);
            else valores.push_back(fonte->Column(i));
        }
        for (size_t i = 0; i < colunas.size(); ++i) {
            if (colunas[i] == "SEQUENCIAL_PRODUTO" && !valores[i].IsNullOrEmpty() &&
                !produtos.insert(valores[i].AsFloat()).second) {
                codigo->Reset();
                codigo->Bind(0, valores[i]);
                const std::string nome = codigo->Step() ? codigo->Column(0).AsString() : valores[i].AsString();
                throw rtl::EDatabaseError("O produto " + nome + " já está na ordem de venda destino.");
            }
            if (colunas[i] == "ID_ORDEM_VENDA") {
                if (MesmoNumero(valores[i], destino))
                    throw rtl::EDatabaseError("Item " + item.AsString() + " já pertence à ordem de venda destino.");
                valores[i] = destino;
            }
        }
        if (!MesmoNumero(empresaOrigem, empresa))
            throw rtl::EDatabaseError("Item " + item.AsString() + " é de uma ordem de venda de outra empresa.");
        auto chave = c.connection.Prepare("SELECT KORVA_VEN.SQ_ORDEM_VENDA_ITEM.NEXTVAL FROM DUAL");
        chave->Step();
        for (size_t i = 0; i < colunas.size(); ++i)
            if (colunas[i] == "ID_ORDEM_VENDA_ITEM") valores[i] = chave->Column(0);
        if (c.connection.Execute(insercao, valores) != 1)
            throw rtl::EDatabaseError("O item " + item.AsString() + " não foi copiado.");
    }
    return Variant::Null();
}

// 1 when the export parameters of the order's company validate the
// pre-payment before billing (VALIDA_PRE_PAGTO_FATURAMENTO), else 0 (no
// order, no parameters or a null switch).
Variant ValidaPrePagtoFaturamento(db::RoutineCall& c) {
    if (c.args.empty() || c.args[0].IsNull()) return Variant(int64_t{0});
    auto st = c.connection.Prepare(
        "SELECT P.VALIDA_PRE_PAGTO_FATURAMENTO FROM KORVA_VEN.ORDEM_VENDA O\n"
        "  JOIN KORVA_VEN.PARAMETRO_EXPORTACAO P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA WHERE O.ID_ORDEM_VENDA = :1");
    st->Bind(0, c.args[0]);
    if (!st->Step() || st->Column(0).IsNull()) return Variant(int64_t{0});
    return Variant(int64_t{st->Column(0).AsFloat() == 1 ? 1 : 0});
}

// Gross weight of a box of a product: its net weight (PESO) plus the tare of
// the product's packing, one packing per box whatever the pieces
// (QUANTIDADE) inside; no packing or no tare adds nothing. Null weight: Null.
Variant PesoBrutoProduto(db::RoutineCall& c) {
    if (c.args.size() < 2 || c.args[1].IsNull()) return Variant::Null();
    double tara = 0;
    if (!c.args[0].IsNull()) {
        auto st = c.connection.Prepare(
            "SELECT E.TARA FROM KORVA_VEN.PRODUTO P JOIN KORVA_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM\n"
            " WHERE P.SEQUENCIAL_PRODUTO = :1");
        st->Bind(0, c.args[0]);
        if (st->Step() && !st->Column(0).IsNull()) tara = st->Column(0).AsFloat();
    }
    return Variant(rtl::RoundTo(c.args[1].AsFloat() + tara, 3));
}

}  // namespace

void RegisterOrdemVendaRoutines(db::RoutineRegistry& r) {
    // The finance registers may define the company rights with their own table;
    // without them every existing company is open to the user.
    if (!r.Find("KORVA.PERMISSAO_EMPRESA"))
        r.Add({"KORVA.PERMISSAO_EMPRESA", {db::ParamMode::In}, true, [](db::RoutineCall& c) {
                   if (c.args.empty() || c.args[0].IsNull()) return rtl::Variant(int64_t{0});
                   auto st = c.connection.Prepare("SELECT 1 FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1");
                   st->Bind(0, c.args[0]);
                   return rtl::Variant(int64_t{st->Step() ? 1 : 0});
               }});
    r.Add({"KORVA_VEN.PKG_ORDEM_VENDA.COPIAR_ITENS_ORDEM_VENDA", {db::ParamMode::In}, false, CopiarItensOrdemVenda});
    r.Add({"KORVA_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO", {db::ParamMode::In}, true, ValidaPrePagtoFaturamento});
    r.Add({"KORVA_VEN.PESO_BRUTO_PRODUTO", {db::ParamMode::In, db::ParamMode::In, db::ParamMode::In}, true,
           PesoBrutoProduto});
}

}  // namespace database
