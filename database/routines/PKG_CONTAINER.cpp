// Server routines of the export containers: the release that creates the
// container's sales order (for shipping or for billing), its undo, and the
// copies of a container under an invoice. Each runs inside the caller's block,
// whose transaction takes the write lock first, so two workstations never
// release one container twice.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using rtl::Variant;

// Declared noreturn, so the code after a failed check may read columns and arguments without an
// else branch. It throws and rolls nothing back itself, so undoing earlier writes is left to the
// caller's transaction.
[[noreturn]] void Recusa(const std::string& texto) { throw rtl::EDatabaseError(texto); }

// Treats empty text like null, so a blank argument is refused the same way as a missing one.
bool Nulo(const Variant& v) { return v.IsNullOrEmpty() || v.AsString().empty(); }

// Gives the first column of the first row. Null means either that no row matched or that the
// column itself is null, and the caller cannot tell the two apart. Parameters bind by position,
// the first entry of params to the first marker.
Variant Um(db::Connection& c, const std::string& sql, const std::vector<Variant>& params) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// The sequence name is joined into the statement because SQL cannot bind an object name, so pass
// only fixed names here. Each call draws a new value; keep the result when several rows must share
// a key.
Variant Proximo(db::Connection& c, const char* sequencia) {
    return Um(c, std::string("SELECT ") + sequencia + ".NEXTVAL FROM DUAL", {});
}

// Copies the rows of `tabela` whose `filtro` column equals `valor`: every
// column as stored, but those `troca` gives a value for (called per row).
using Troca = std::map<std::string, std::function<Variant(const std::map<std::string, Variant>& linha)>>;
// Returns the number of rows copied, 0 when none match. A key in troca takes effect only if it
// equals a column name exactly as the query reports it; one that matches no column is ignored
// without an error.
int CopiaLinhas(db::Connection& c, const std::string& tabela, const char* filtro, const Variant& valor, const Troca& troca) {
    auto fonte = c.Prepare("SELECT * FROM " + tabela + " WHERE " + filtro + " = :1");
    fonte->Bind(0, valor);
    // The source rows are read completely before the first insert, because the inserts go into the
    // same table the query reads.
    std::vector<std::map<std::string, Variant>> linhas;
    std::vector<std::string> colunas;
    while (fonte->Step()) {
        // The column names are taken once, at the first row. Their order fixes the order of the
        // insert's names, markers and values alike.
        if (colunas.empty())
            for (int i = 0; i < fonte->ColumnCount(); ++i) colunas.push_back(fonte->ColumnName(i));
        std::map<std::string, Variant> linha;
        for (int i = 0; i < fonte->ColumnCount(); ++i) linha[colunas[static_cast<size_t>(i)]] = fonte->Column(i);
        linhas.push_back(std::move(linha));
    }
    if (linhas.empty()) return 0;
    std::string nomes, marcas;
    // Builds both lists in step: columns A and B give "A, B" and ":1, :2".
    for (size_t i = 0; i < colunas.size(); ++i) {
        nomes += (i ? ", " : "") + colunas[i];
        marcas += (i ? ", :" : ":") + std::to_string(i + 1);
    }
    const std::string insercao = "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + marcas + ")";
    for (const auto& linha : linhas) {
        std::vector<Variant> valores;
        for (const std::string& col : colunas) {
            auto t = troca.find(col);
            // A replacement function receives the source row as stored, so it can derive the new
            // value from the old one and does not see other replacements.
            valores.push_back(t == troca.end() ? linha.at(col) : t->second(linha));
        }
        if (c.Execute(insercao, valores) != 1) Recusa("Não foi possível copiar a linha de " + tabela + ".");
    }
    return static_cast<int>(linhas.size());
}

// LIBERAR_EXPEDICAO_FATURAMENTO(id_invoice, id_container, flag): flag 1
// releases a local (or both-type) container for shipping, flag 0 a warehouse
// (or both-type) one for billing. Creates the sales order of the invoice's
// billing company (else the order's), one item per product row (the stuffed
// figures where there are any, else the ordered quantity), and marks
// container and products with it.
Variant LiberarExpedicaoFaturamento(db::RoutineCall& call) {
    if (call.args.size() < 3 || Nulo(call.args[0]) || Nulo(call.args[1]) || Nulo(call.args[2]))
        Recusa("Invoice, container e tipo de liberação são obrigatórios.");
    db::Connection& c = call.connection;
    const Variant invoice = call.args[0], container = call.args[1];
    // Only the value 1 means shipping; any other number takes the billing path.
    const bool expedicao = call.args[2].AsInt64() == 1;
    // A missing stuffing type counts as 'L', otherwise only its first letter, in upper case,
    // decides. The inner joins mean that a container whose invoice or order is absent yields no
    // row and is reported as not found.
    auto st = c.Prepare(
        "SELECT C.ID_INVOICE, C.SEQUENCIAL_PEDIDO, UPPER(SUBSTR(NVL(C.TIPO_ESTUFAGEM, 'L'), 1, 1)), C.NUMERO_CONTAINER,\n"
        "       NVL(I.CODIGO_EMPRESA_FATURAMENTO, O.CODIGO_EMPRESA), O.CODIGO_CLIENTE, O.ID_ORDEM_VENDA, O.MARCA\n"
        "  FROM KORVA_VEN.CONTAINER C JOIN KORVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA\n"
        " WHERE C.ID_CONTAINER = :1");
    st->Bind(0, container);
    if (!st->Step()) Recusa("Container " + container.AsString() + " não encontrado!");
    const Variant invoiceContainer = st->Column(0), pedidoAtual = st->Column(1);
    const std::string tipo = st->Column(2).AsString(), numero = st->Column(3).AsString();
    const Variant empresa = st->Column(4), cliente = st->Column(5), ordem = st->Column(6), marca = st->Column(7);
    // The keys are compared as numbers, so a difference in their text form does not matter.
    if (invoiceContainer.AsFloat() != invoice.AsFloat())
        Recusa("O container " + numero + " não pertence à invoice informada!");
    // This early check can name the existing order in its message. The conditional update at the
    // end of the routine is what finally claims the container.
    if (!Nulo(pedidoAtual))
        Recusa("O container " + numero + " já está liberado (pedido " + pedidoAtual.AsString() + ")!");
    // Type 'T' is refused for shipping and 'L' for billing. Any other letter passes both checks,
    // and a container without a type, read as 'L', can only go to shipping.
    if (expedicao && tipo == "T") Recusa("O container " + numero + " é estufado em armazém e não é liberado para expedição!");
    if (!expedicao && tipo == "L") Recusa("O container " + numero + " é estufado no local e não é liberado para o faturamento!");

    struct Produto {
        Variant linha, produto, quantidade, peso;
    };
    std::vector<Produto> produtos;
    // Quantity and weight fall back independently. With 500 ordered and no stuffed figures, unit
    // 'P' gives quantity 0 and weight 500, and any other unit gives quantity 500 and weight 0. If
    // unit 'P' has a stuffed weight of 480, the result is 0 and 480. ROWID is kept so that each
    // row can be marked individually later.
    auto ps = c.Prepare(
        "SELECT ROWID, SEQUENCIAL_PRODUTO,\n"
        "       NVL(QUANTIDADE_EXPEDIDO, CASE WHEN TIPO_UNIDADE = 'P' THEN 0 ELSE NVL(QUANTIDADE, 0) END),\n"
        "       NVL(PESO_EXPEDIDO, CASE WHEN TIPO_UNIDADE = 'P' THEN NVL(QUANTIDADE, 0) ELSE 0 END)\n"
        "  FROM KORVA_VEN.CONTAINER_PRODUTO WHERE ID_CONTAINER = :1 ORDER BY SEQUENCIA_EMBARQUE, CODIGO_EMPRESA, ROWID");
    ps->Bind(0, container);
    while (ps->Step()) produtos.push_back({ps->Column(0), ps->Column(1), ps->Column(2), ps->Column(3)});
    // Checked before anything is written, so no order without items is created.
    if (produtos.empty()) Recusa("O container " + numero + " não possui produtos, não é possível liberá-lo!");

    // The key comes from a sequence, while the visible number counts per company: a highest number
    // of 41 gives 42, and a company's first order gets 1. Two releases reading the same maximum
    // would get the same number, so this relies on the write lock the caller already holds.
    const Variant pedido = Proximo(c, "KORVA_VEN.SQ_PEDIDO");
    const Variant numeroPedido =
        Um(c, "SELECT NVL(MAX(NUMERO_PEDIDO), 0) + 1 FROM KORVA_VEN.PEDIDO WHERE CODIGO_EMPRESA = :1", {empresa});
    c.Execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, DATA_PEDIDO,\n"
              "  ID_ORDEM_VENDA, MARCA, SITUACAO) VALUES (:1, :2, :3, :4, TRUNC(SYSDATE), :5, :6, 'A')",
              {pedido, empresa, numeroPedido, cliente, ordem, marca});
    // Rows are not merged by product: two rows of the same product become two items, so each
    // container row points to an item of its own.
    for (const Produto& p : produtos) {
        const Variant item = Proximo(c, "KORVA_VEN.SQ_ITEM_PEDIDO");
        c.Execute("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,\n"
                  "  QUANTIDADE, PESO) VALUES (:1, :2, :3, :4, :5)",
                  {item, pedido, p.produto, p.quantidade, p.peso});
        // ROWID picks out exactly the row this item was made from, even when the container holds
        // the same product several times.
        c.Execute("UPDATE KORVA_VEN.CONTAINER_PRODUTO SET SEQUENCIAL_PEDIDO = :1, SEQUENCIAL_ITEM_PEDIDO = :2 WHERE ROWID = :3",
                  {pedido, item, p.linha});
    }
    // the claim: only a container still without sales order takes this one
    if (c.Execute("UPDATE KORVA_VEN.CONTAINER SET SEQUENCIAL_PEDIDO = :1, DATA_LIBERACAO_EXPEDICAO = SYSDATE,\n"
                  "  USUARIO_LIBERACAO_EXPEDICAO = :2 WHERE ID_CONTAINER = :3 AND SEQUENCIAL_PEDIDO IS NULL",
                  {pedido, Variant(call.session.user), container}) != 1)
        Recusa("O container " + numero + " foi liberado por outro usuário!");
    return Variant::Null();
}

// DESFAZER_LIBERAR_EXPED_FAT(id_container): removes the container's sales
// order while nothing was shipped on it (no batch) and it has no output invoice.
Variant DesfazerLiberarExpedFat(db::RoutineCall& call) {
    if (call.args.empty() || Nulo(call.args[0])) Recusa("Container não informado.");
    db::Connection& c = call.connection;
    const Variant container = call.args[0];
    auto st = c.Prepare("SELECT SEQUENCIAL_PEDIDO, NUMERO_CONTAINER FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = :1");
    st->Bind(0, container);
    if (!st->Step()) Recusa("Container " + container.AsString() + " não encontrado!");
    const Variant pedido = st->Column(0);
    const std::string numero = st->Column(1).AsString();
    if (Nulo(pedido)) Recusa("O container " + numero + " não está liberado!");
    // A single batch on any item of the order blocks the undo. COUNT gives a row even when nothing
    // matches, so the result is 0 rather than null.
    if (Um(c, "SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO IP JOIN KORVA_VEN.ITEM_PEDIDO_LOTE L\n"
              "    ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO WHERE IP.SEQUENCIAL_PEDIDO = :1",
           {pedido}).AsInt64() > 0)
        Recusa("A expedição do container " + numero + " já foi iniciada, não é possível desfazer a liberação!");
    // The result is used both as the test and as the text shown to the user: null or empty means
    // that no invoice stands in the way.
    const Variant notas = Um(c, "SELECT KORVA_VEN.NOTAS_PEDIDO(:1) FROM DUAL", {pedido});
    if (!Nulo(notas))
        Recusa("O pedido do container " + numero + " já possui nota fiscal (" + notas.AsString() +
               "), não é possível desfazer a liberação!");
    // The links are cleared before the rows they point to are deleted, and only those naming this
    // order.
    c.Execute("UPDATE KORVA_VEN.CONTAINER_PRODUTO SET SEQUENCIAL_PEDIDO = NULL, SEQUENCIAL_ITEM_PEDIDO = NULL\n"
              " WHERE ID_CONTAINER = :1 AND SEQUENCIAL_PEDIDO = :2",
              {container, pedido});
    // Items go before their order, so no item is left pointing to a deleted one.
    c.Execute("DELETE FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :1", {pedido});
    c.Execute("DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :1", {pedido});
    // Succeeds only while the container still carries the order read at the start. A refusal here
    // comes after the deletes, which then depend on the caller's rollback.
    if (c.Execute("UPDATE KORVA_VEN.CONTAINER SET SEQUENCIAL_PEDIDO = NULL, DATA_LIBERACAO_EXPEDICAO = NULL,\n"
                  "  USUARIO_LIBERACAO_EXPEDICAO = NULL WHERE ID_CONTAINER = :1 AND SEQUENCIAL_PEDIDO = :2",
                  {container, pedido}) != 1)
        Recusa("A liberação do container " + numero + " foi alterada por outro usuário!");
    return Variant::Null();
}

// COPIAR(id_container, id_invoice_destino, quantidade): `quantidade` copies of
// the container under the invoice, each with its products, sanitary
// certificates and shipping marks under new keys; a copy is neither released
// nor invoiced.
Variant Copiar(db::RoutineCall& call) {
    if (call.args.size() < 3 || Nulo(call.args[0]) || Nulo(call.args[1]) || Nulo(call.args[2]))
        Recusa("Container, invoice destino e quantidade são obrigatórios.");
    db::Connection& c = call.connection;
    const Variant container = call.args[0], invoice = call.args[1];
    const double quantidade = call.args[2].AsFloat();
    // Accepts whole numbers from 1 to 9999. A value of 2.5 becomes 2 in the cast, differs from the
    // original and is refused.
    if (quantidade < 1 || quantidade > 9999 || quantidade != static_cast<double>(static_cast<int64_t>(quantidade)))
        Recusa("Quantidade de cópias inválida: " + call.args[2].AsString() + ".");
    // The query selects the key itself, so a null result can only mean that the container does not
    // exist.
    if (Nulo(Um(c, "SELECT ID_CONTAINER FROM KORVA_VEN.CONTAINER WHERE ID_CONTAINER = :1", {container})))
        Recusa("Container " + container.AsString() + " não encontrado!");
    if (Nulo(Um(c, "SELECT ID_INVOICE FROM KORVA_VEN.INVOICE WHERE ID_INVOICE = :1", {invoice})))
        Recusa("Invoice destino " + invoice.AsString() + " não encontrada!");
    // Wraps a value as a replacement that ignores the source row. The value is captured by copy,
    // so it stays valid after the call that made it.
    const auto fixo = [](Variant v) { return [v](const std::map<std::string, Variant>&) { return v; }; };
    // Every pass copies from the original container, never from an earlier copy.
    for (int64_t n = 0; n < static_cast<int64_t>(quantidade); ++n) {
        // Drawn once per copy, because the container row and all its dependent rows must carry the
        // same key.
        const Variant nova = Proximo(c, "KORVA_VEN.SQ_CONTAINER");
        // The container row is inserted before the rows that refer to it. Columns not listed here,
        // the container number among them, are copied unchanged.
        CopiaLinhas(c, "KORVA_VEN.CONTAINER", "ID_CONTAINER", container,
                    {{"ID_CONTAINER", fixo(nova)},
                     {"ID_INVOICE", fixo(invoice)},
                     {"SEQUENCIAL_PEDIDO", fixo(Variant::Null())},
                     {"DATA_LIBERACAO_EXPEDICAO", fixo(Variant::Null())},
                     {"USUARIO_LIBERACAO_EXPEDICAO", fixo(Variant::Null())},
                     {"SITUACAO", fixo(Variant::Null())}});
        // rows that shared a product key share the new one
        std::map<std::string, Variant> chaves;
        // The order links are cleared along with the container's own, since the original's order
        // belongs to the original alone.
        CopiaLinhas(c, "KORVA_VEN.CONTAINER_PRODUTO", "ID_CONTAINER", container,
                    {{"ID_CONTAINER", fixo(nova)},
                     {"SEQUENCIAL_PEDIDO", fixo(Variant::Null())},
                     {"SEQUENCIAL_ITEM_PEDIDO", fixo(Variant::Null())},
                     {"ID_CONTAINER_PRODUTO", [&](const std::map<std::string, Variant>& l) {
                          const Variant antiga = l.at("ID_CONTAINER_PRODUTO");
                          if (Nulo(antiga)) return Variant::Null();
                          // The map starts empty for each copy. Only the first sight of an old key
                          // draws from the sequence: old keys 7, 7, 9 with 100 and 101 next give
                          // 100, 100, 101. A row without a key stays without one.
                          auto [it, novo] = chaves.emplace(antiga.AsString(), Variant::Null());
                          if (novo) it->second = Proximo(c, "KORVA_VEN.SQ_CONTAINER_PRODUTO");
                          return it->second;
                      }}});
        // Each certificate row gets a key of its own, unlike the products. A container without
        // certificates simply copies nothing.
        CopiaLinhas(c, "KORVA_VEN.CONTAINER_CERTIFICADO", "ID_CONTAINER", container,
                    {{"ID_CONTAINER", fixo(nova)},
                     {"ID_CONTAINER_CERTIFICADO",
                      [&](const std::map<std::string, Variant>&) { return Proximo(c, "KORVA_VEN.SQ_CONTAINER_CERTIFICADO"); }}});
        CopiaLinhas(c, "KORVA_VEN.CONTAINER_SHIPING", "ID_CONTAINER", container,
                    {{"ID_CONTAINER", fixo(nova)},
                     {"ID_CONTAINER_SHIPING",
                      [&](const std::map<std::string, Variant>&) { return Proximo(c, "KORVA_VEN.SQ_CONTAINER_SHIPING"); }}});
    }
    return Variant::Null();
}

}  // namespace

// The handlers read their arguments by position, so each parameter list must keep the order and
// count its handler expects. All three are registered with false, matching their Null result.
void RegisterContainerRoutines(db::RoutineRegistry& r) {
    using db::ParamMode;
    r.Add({"KORVA_VEN.PKG_CONTAINER.LIBERAR_EXPEDICAO_FATURAMENTO", {ParamMode::In, ParamMode::In, ParamMode::In}, false,
           LiberarExpedicaoFaturamento});
    r.Add({"KORVA_VEN.PKG_CONTAINER.DESFAZER_LIBERAR_EXPED_FAT", {ParamMode::In}, false, DesfazerLiberarExpedFat});
    r.Add({"KORVA_VEN.PKG_CONTAINER.COPIAR", {ParamMode::In, ParamMode::In, ParamMode::In}, false, Copiar});
}

}  // namespace database
