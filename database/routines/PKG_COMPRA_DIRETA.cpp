// Server routines of direct purchase orders: the supplier's pending payment
// preference, the distribution of an item by a sharing table, and the two
// texts the printed order reads (payment condition, supplier's material name).
#include <vector>

#include "database/Database.h"
#include "database/routines/DadosPagamentoFornecedor.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

// 1 when the supplier's payment data lack what closing an order asks for
// (also when there is no such supplier), else 0.
Variant VerificaPendenciaFormaPagto(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT FORMA_LANCAMENTO, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE_FORNECEDOR, "
        "DIGITO_CONTA_CORRENTE, TIPO_CHAVE, CHAVE_PIX FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1");
    st->Bind(0, c.args.at(0));
    if (!st->Step()) return Variant(int64_t{1});
    DadosPagamentoFornecedor d;
    d.forma = Texto(st->Column(0));
    d.banco = Texto(st->Column(1));
    d.agencia = Texto(st->Column(2));
    d.digitoAgencia = Texto(st->Column(3));
    d.conta = Texto(st->Column(4));
    d.digitoConta = Texto(st->Column(5));
    d.tipoChave = Texto(st->Column(6));
    d.chave = Texto(st->Column(7));
    return Variant(int64_t{VerificaDadosPagamento(d).campo == CampoPagamento::Nenhum ? 0 : 1});
}

// Replaces the item's distribution rows by the table's: each row its
// percentage of the item's value in cents, the last one what is left.
Variant IncluirDistribuicaoCompra(RoutineCall& c) {
    const Variant tabela = c.args.at(0), item = c.args.at(1);
    auto valor = c.connection.Prepare("SELECT VALOR_TOTAL FROM KORVA_MAT.ITEM_COMPRA WHERE ID_ITEM_COMPRA = :1");
    valor->Bind(0, item);
    if (!valor->Step()) throw rtl::EDatabaseError("Item de compra " + Texto(item) + " não encontrado!");
    const int64_t total = rtl::AmountToCents(valor->Column(0).IsNull() ? 0.0 : valor->Column(0).AsFloat());
    struct Linha {
        Variant empenho, objeto;
        double percentual;
    };
    std::vector<Linha> linhas;
    auto st = c.connection.Prepare(
        "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL FROM KORVA_GER.TABELA_RATEIO_ITEM "
        "WHERE ID_TABELA_RATEIO = :1 ORDER BY ID_TABELA_RATEIO_ITEM");
    st->Bind(0, tabela);
    while (st->Step()) linhas.push_back({st->Column(0), st->Column(1), st->Column(2).AsFloat()});
    if (linhas.empty()) throw rtl::EDatabaseError("Tabela de rateio " + Texto(tabela) + " sem itens!");
    c.connection.Execute("DELETE FROM KORVA_MAT.ITEM_COMPRA_CUSTO WHERE ID_ITEM_COMPRA = :1", {item});
    std::vector<double> percentuais;
    for (const Linha& l : linhas) percentuais.push_back(l.percentual);
    const std::vector<int64_t> partes = rtl::SpreadCents(total, percentuais, 100.0);
    for (size_t i = 0; i < linhas.size(); ++i) {
        const int64_t centavos = partes[i];
        c.connection.Execute(
            "INSERT INTO KORVA_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, "
            "CODIGO_OBJETO_CUSTO, VALOR) VALUES (KORVA_MAT.SQ_ITEM_COMPRA_CUSTO.NEXTVAL, :1, :2, :3, :4)",
            {item, linhas[i].empenho, linhas[i].objeto, Variant(static_cast<double>(centavos) / 100.0)});
    }
    return Variant::Null();
}

// The payment condition of an order as the printed order shows it: the
// condition's description; an order without condition names the payment
// forms of its instalments, by days, joined by " / "; empty when neither.
Variant CondicaoPagamento(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT C.DESCRICAO FROM KORVA_MAT.ORDEM_COMPRA O "
        "JOIN KORVA_MAT.CONDICAO_PAGAMENTO_COMPRA C ON C.ID_CONDICAO_PAGAMENTO_COMPRA = O.ID_CONDICAO_PAGAMENTO_COMPRA "
        "WHERE O.ANO_ORDEM_COMPRA = :1 AND O.NUMERO_ORDEM_COMPRA = :2");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    if (st->Step() && !st->Column(0).IsNull()) return Variant(st->Column(0).AsString());
    auto formas = c.connection.Prepare(
        "SELECT F.DESCRICAO FROM KORVA_MAT.PAGAMENTO_ORDEM P "
        "JOIN KORVA_MAT.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO "
        "WHERE P.ANO_ORDEM_COMPRA = :1 AND P.NUMERO_ORDEM_COMPRA = :2 ORDER BY F.DIAS, P.ID_PAGAMENTO_ORDEM");
    formas->Bind(0, c.args.at(0));
    formas->Bind(1, c.args.at(1));
    std::string texto;
    while (formas->Step()) texto += (texto.empty() ? "" : " / ") + Texto(formas->Column(0));
    return texto.empty() ? Variant::Null() : Variant(texto);
}

// The name the supplier gives the material; null when it has none.
Variant NomeMaterial(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT DESCRICAO FROM KORVA_MAT.MATERIAL_FORNECEDOR WHERE CODIGO_MATERIAL = :1 AND CODIGO_FORNECEDOR = :2");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    if (!st->Step()) return Variant::Null();
    return st->Column(0);
}

}  // namespace

void RegisterCompraDiretaRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_MAT.PKG_FORNECEDOR.VERIFICA_PENDENCIA_FORMA_PAGTO", {ParamMode::In}, true, VerificaPendenciaFormaPagto});
    r.Add({"KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_COMPRA", {ParamMode::In, ParamMode::In}, false,
           IncluirDistribuicaoCompra});
    r.Add({"KORVA_MAT.F_CONDICAO_PAGAMENTO", {ParamMode::In, ParamMode::In}, true, CondicaoPagamento});
    r.Add({"KORVA_MAT.NOME_MATERIAL", {ParamMode::In, ParamMode::In}, true, NomeMaterial});
}

}  // namespace database
