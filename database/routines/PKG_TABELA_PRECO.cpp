// Prices of an order item (KORVA_VEN.PKG_TABELA_PRECO) and the value of a
// client's orders still to be invoiced (KORVA_FIN.PKG_CLIENTE).
#include "database/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

bool Vazio(const Variant& v) { return v.IsNullOrEmpty() || v.AsFloat() == 0; }

// The percentage a table gives to one key of its adjustment table (0 when none).
double Percentual(RoutineCall& c, const char* tabela, const char* chave, const Variant& tabelaPreco, const Variant& valor) {
    if (Vazio(tabelaPreco) || Vazio(valor)) return 0;
    auto st = c.connection.Prepare(std::string("SELECT PERCENTUAL FROM KORVA_VEN.") + tabela +
                                   " WHERE SEQUENCIAL_TABELA_PRECO = :1 AND " + chave + " = :2");
    st->Bind(0, tabelaPreco);
    st->Bind(1, valor);
    return st->Step() && !st->Column(0).IsNull() ? st->Column(0).AsFloat() : 0;
}

// What a table's list price of a product becomes for the product's line (the
// argument, or the product's own line when it is 0), the sales region and the
// payment condition: each adjustment a percentage on the price, one after
// the other, rounded to the price's four decimals.
struct Ajuste {
    Variant produto, linha, regiao, condicao;
    Variant Aplica(RoutineCall& c, const Variant& tabelaPreco, const Variant& preco) const {
        if (preco.IsNull()) return preco;
        Variant l = linha;
        if (Vazio(l)) {
            auto st = c.connection.Prepare("SELECT SEQUENCIAL_LINHA FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :1");
            st->Bind(0, produto);
            l = st->Step() ? st->Column(0) : Variant::Null();
        }
        double fator = 1;
        for (double p : {Percentual(c, "TABELA_PRECO_LINHA", "SEQUENCIAL_LINHA", tabelaPreco, l),
                         Percentual(c, "TABELA_PRECO_REGIAO", "SEQUENCIAL_REGIAO_VENDA", tabelaPreco, regiao),
                         Percentual(c, "TABELA_PRECO_CONDICAO", "SEQUENCIAL_CONDICAO_PAGAMENTO", tabelaPreco, condicao)})
            fator *= 1 + p / 100;
        return fator == 1 ? preco : Variant(rtl::RoundTo(preco.AsFloat() * fator, 4));
    }
};

// PPL_TABELA_PRECO(SEQ_TABELA_PRECO, SEQ_PRODUTO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQ_CONDICAO_PAGAMENTO, DATA,
// SEQUENCIAL_LINHA, SEQUENCIAL_REGIAO_VENDA, CODIGO_REPRESENTANTE, SEQ_ESPECIE_COBRANCA, ID_SECAO_COMERCIAL, PESO):
// one row for a product of the table, none for a product it does not price. A table with a base table also
// answers the base's number and the product's price there (no base product when the base does not price it).
// The minimum and base prices take the adjustments of their own table; released and promotional prices are
// amounts agreed for the product and stay as they are.
Variant PplTabelaPreco(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT I.PRECO_MINIMO, NVL(T.SEQUENCIAL_TABELA_PRECO_BASE, 0), IB.SEQUENCIAL_PRODUTO, B.NUMERO_TABELA,\n"
        "       NVL(IB.PRECO_MINIMO, 0), NVL(I.PRECO_LIBERADO, 0), NVL(I.PRECO_PROMOCAO, 0),\n"
        "       NVL(I.PESO_MINIMO_NEGOCIADO, 0)\n"
        "  FROM KORVA_VEN.ITEM_PRECO I\n"
        "  JOIN KORVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = I.SEQUENCIAL_TABELA_PRECO\n"
        "  LEFT JOIN KORVA_VEN.TABELA_PRECO B ON B.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO_BASE\n"
        "  LEFT JOIN KORVA_VEN.ITEM_PRECO IB ON IB.SEQUENCIAL_TABELA_PRECO = B.SEQUENCIAL_TABELA_PRECO\n"
        "                                   AND IB.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE I.SEQUENCIAL_TABELA_PRECO = :1 AND I.SEQUENCIAL_PRODUTO = :2");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    const Ajuste ajuste{c.args.at(1), c.args.at(6), c.args.at(7), c.args.at(4)};
    while (st->Step()) {
        std::vector<Variant> linha;
        for (int i = 0; i < 8; ++i) linha.push_back(st->Column(i));
        linha[0] = ajuste.Aplica(c, c.args.at(0), linha[0]);
        linha[4] = ajuste.Aplica(c, linha[1], linha[4]);
        c.rows->push_back(std::move(linha));
    }
    return Variant::Null();
}

// valor_unitario_tabela(tabela, produto, linha, condição, cliente, região): the product's list price with the
// table's adjustments for the line, region and condition.
Variant ValorUnitarioTabela(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT VALOR_TABELA FROM KORVA_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :1 AND SEQUENCIAL_PRODUTO = :2");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    if (!st->Step()) return Variant::Null();
    const Ajuste ajuste{c.args.at(1), c.args.at(2), c.args.at(5), c.args.at(3)};
    return ajuste.Aplica(c, c.args.at(0), st->Column(0));
}

// PEDIDOS_PENDENTES(cliente, empresa, pedido): the value of the client's other orders of the company that
// are neither cancelled nor invoiced, each item priced as the order lists price it.
Variant PedidosPendentes(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT NVL(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0)\n"
        "                    ELSE I.QUANTIDADE END * NVL(I.VALOR_UNITARIO, 0)), 0)\n"
        "  FROM KORVA_VEN.PEDIDO P\n"
        "  JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "  JOIN KORVA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE P.CODIGO_CLIENTE = :1 AND P.CODIGO_EMPRESA = :2 AND P.SEQUENCIAL_PEDIDO <> NVL(:3, 0)\n"
        "   AND NVL(P.SITUACAO, 'A') <> 'C'\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)");
    for (int i = 0; i < 3; ++i) st->Bind(i, c.args.at(static_cast<size_t>(i)));
    st->Step();
    return st->Column(0);
}

}  // namespace

void RegisterTabelaPrecoRoutines(db::RoutineRegistry& r) {
    db::RoutineDef ppl{"KORVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO", std::vector<ParamMode>(12, ParamMode::In), true,
                       PplTabelaPreco};
    ppl.columns = {"PRECO_MINIMO NUMBER(15,4)",    "TABELA_PRECO_BASE NUMBER(10)", "SEQUENCIAL_PRODUTO_BASE NUMBER(10)",
                   "NUMERO_TABELA_BASE NUMBER(10)", "PRECO_BASE NUMBER(15,4)",      "PRECO_LIBERADO NUMBER(15,4)",
                   "PRECO_PROMOCAO NUMBER(15,4)",  "PESO_MINIMO_NEGOCIADO NUMBER(15,3)"};
    r.Add(ppl);
    r.Add({"KORVA_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA", std::vector<ParamMode>(6, ParamMode::In), true,
           ValorUnitarioTabela});
    r.Add({"KORVA_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES", std::vector<ParamMode>(3, ParamMode::In), true, PedidosPendentes});
}

}  // namespace database
