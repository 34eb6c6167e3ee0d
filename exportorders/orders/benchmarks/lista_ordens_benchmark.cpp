// The export order list query over 10,000 generated orders of one company
// (goal: under 0.5 s a search on the development machine), and its first
// window over 100,000: opened and its rows counted (goal: under 0.3 s).
#include <benchmark/benchmark.h>

#include "database/testing/BancoTeste.h"
#include "platform/testing/Benchmarks.h"
#include "exportorders/orders/U_OrdemVendaExportacao.h"

namespace {

// `ordens` orders of company 1 by doubling one row, then cutting the excess.
void CriaOrdens(testes::BancoTeste& banco, int64_t ordens) {
    banco.Host().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, CODIGO_CLIENTE, "
                         "PAIS_DESTINO, CATEGORIA, TIPO) VALUES (100001, 1, 'Ordem', 5101, 2, 'C', 'ED')");
    for (int64_t n = 1; n < ordens; n *= 2)
        banco.Host().Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, CODIGO_CLIENTE, "
                             "PAIS_DESTINO, CATEGORIA, TIPO) SELECT ID_ORDEM_VENDA + :1, CODIGO_EMPRESA, DESCRICAO, "
                             "CODIGO_CLIENTE, PAIS_DESTINO, CATEGORIA, TIPO FROM KORVA_VEN.ORDEM_VENDA "
                             "WHERE ID_ORDEM_VENDA BETWEEN 100001 AND 100000 + :2",
                             {rtl::Variant(n), rtl::Variant(n)});
    banco.Host().Execute("DELETE FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA > :1", {rtl::Variant(100000 + ordens)});
}

// The list's query with the search the screen opens with.
void PreparaLista(db::TQuery& q) {
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(SqlOrdemVendaExportacao);
    q.ParamByName("codigo_empresa").SetValue(rtl::Variant(1));
    q.ParamByName("chave").SetValue(rtl::Variant(0));
    q.ParamByName("categoria").SetValue(rtl::Variant(std::string("C")));
    q.ParamByName("situacao").SetValue(rtl::Variant(std::string("AB")));
}

void BM_ListaOrdemVenda(benchmark::State& state) {
    testes::BancoTeste banco("KORVA", true);
    CriaOrdens(banco, benchmarks::Size(10000, 500));
    db::TQuery q("MainTable");
    PreparaLista(q);
    for (auto _ : state) {
        q.Close();
        q.Open();
        q.Last();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}
BENCHMARK(BM_ListaOrdemVenda)->Unit(benchmark::kMillisecond);

void BM_ListaOrdemVendaPrimeiraJanela(benchmark::State& state) {
    testes::BancoTeste banco("KORVA", true);
    CriaOrdens(banco, state.range(0));
    db::TQuery q("MainTable");
    PreparaLista(q);
    for (auto _ : state) {
        q.Close();
        q.Open();
        benchmark::DoNotOptimize(q.TotalRecordCount());
    }
    state.SetLabel("goal: < 0.3 s");
}
BENCHMARK(BM_ListaOrdemVendaPrimeiraJanela)->Arg(benchmarks::Size(100000, 500))->Unit(benchmark::kMillisecond);

}  // namespace
