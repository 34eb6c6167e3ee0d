// Server routines that rebuild a payable title's cost rows: from its entry
// note's costs and from an apportionment table. Both spread the title value
// in cents, the last row taking what is left, so the rows add up to it.
#include <vector>

#include "database/Database.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

struct Destino {
    Variant empenho, objeto;
    double peso;
};

int64_t ValorTitulo(RoutineCall& c, const Variant& titulo) {
    auto st = c.connection.Prepare("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
    st->Bind(0, titulo);
    if (!st->Step()) throw rtl::EDatabaseError("Título " + (titulo.IsNull() ? std::string() : titulo.AsString()) +
                                               " não encontrado!");
    return rtl::AmountToCents(st->Column(0).IsNull() ? 0.0 : st->Column(0).AsFloat());
}

// Replaces the title's rows by one per destination, each its share of the value.
// `todo` is what the weights are parts of (100 for percentages).
void Distribui(RoutineCall& c, const Variant& titulo, const std::vector<Destino>& destinos, double todo,
               const char* origem) {
    std::vector<double> pesos;
    for (const Destino& d : destinos) pesos.push_back(d.peso);
    const std::vector<int64_t> partes = rtl::SpreadCents(ValorTitulo(c, titulo), pesos, todo);
    c.connection.Execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo});
    for (size_t i = 0; i < destinos.size(); ++i) {
        const int64_t centavos = partes[i];
        c.connection.Execute(
            "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
            "CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :1, :2, :3, :4, :5)",
            {titulo, destinos[i].empenho, destinos[i].objeto, Variant(static_cast<double>(centavos) / 100.0),
             origem ? Variant(std::string(origem)) : Variant::Null()});
    }
}

// The entry note's cost rows (an account each, its number the commitment)
// scaled to the title value; rows marked "A": their destination is the note's.
Variant GeraCustoTituloPagar(RoutineCall& c) {
    const Variant nota = c.args.at(0), titulo = c.args.at(1);
    std::vector<Destino> destinos;
    auto st = c.connection.Prepare(
        "SELECT CC.CONTA, N.VALOR FROM KORVA_MAT.NOTA_ENTRADA_CUSTO N "
        "JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = N.CODIGO_CONTA_CONTABIL "
        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1 AND NVL(N.VALOR, 0) > 0 ORDER BY N.CODIGO_CONTA_CONTABIL");
    st->Bind(0, nota);
    while (st->Step()) destinos.push_back({st->Column(0), Variant::Null(), st->Column(1).AsFloat()});
    if (destinos.empty()) return Variant::Null();  // a note without costs leaves the title's rows alone
    double soma = 0;
    for (const Destino& d : destinos) soma += d.peso;
    Distribui(c, titulo, destinos, soma, "A");
    return Variant::Null();
}

// The apportionment table's percentages of the title value, in place of the title's rows.
Variant IncluirCustoTituloPagar(RoutineCall& c) {
    const Variant tabela = c.args.at(0), titulo = c.args.at(1);
    std::vector<Destino> destinos;
    auto st = c.connection.Prepare(
        "SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL FROM KORVA_GER.TABELA_RATEIO_ITEM "
        "WHERE ID_TABELA_RATEIO = :1 ORDER BY ID_TABELA_RATEIO_ITEM");
    st->Bind(0, tabela);
    while (st->Step()) destinos.push_back({st->Column(0), st->Column(1), st->Column(2).AsFloat()});
    if (destinos.empty())
        throw rtl::EDatabaseError("Tabela de rateio " + (tabela.IsNull() ? std::string() : tabela.AsString()) +
                                  " sem itens!");
    Distribui(c, titulo, destinos, 100.0, nullptr);
    return Variant::Null();
}

// The account of a commitment in a company: its row for the cost object, else
// its first row in the company; null when it has none.
Variant ProcuraContaEmpenho(RoutineCall& c) {
    const Variant empenho = c.args.at(0), empresa = c.args.at(1), objeto = c.args.at(2);
    auto st = c.connection.Prepare(
        "SELECT CODIGO_CONTA FROM KORVA_GER.EMPENHO_CONTA WHERE CODIGO_EMPENHO = :1 AND CODIGO_EMPRESA = :2 "
        "ORDER BY CASE WHEN CODIGO_OBJETO_CUSTO = :3 THEN 0 ELSE 1 END, CODIGO_OBJETO_CUSTO");
    st->Bind(0, empenho);
    st->Bind(1, empresa);
    st->Bind(2, objeto);
    return st->Step() ? st->Column(0) : Variant::Null();
}

}  // namespace

void RegisterCustoTituloPagarRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR", {ParamMode::In, ParamMode::In, ParamMode::In},
           false, GeraCustoTituloPagar});
    r.Add({"KORVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR", {ParamMode::In, ParamMode::In}, false,
           IncluirCustoTituloPagar});
    r.Add({"KORVA_FIN.PROCURA_CONTA_EMPENHO", {ParamMode::In, ParamMode::In, ParamMode::In}, true, ProcuraContaEmpenho});
}

}  // namespace database
