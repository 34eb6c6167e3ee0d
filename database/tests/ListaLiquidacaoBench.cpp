// The settlement list over 10,000 and 100,000 open titles, each row with its
// open and its updated value from the value rule (goals: 10,000 under one
// second; a row at 100,000 within 10 % of a row at 10,000, "per_row").
#include <benchmark/benchmark.h>

#include <string>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "platform/testing/Benchmarks.h"
#include "platform/rtl/DateTime.h"

namespace {

// Times how long it takes to list open receivable titles with two values computed per row, on an
// in-memory database opened from the model. The titles and receipts go in before the timed loop,
// in one transaction, so only preparing, binding and stepping the query are measured. Each pass
// counts its rows, and a shortfall turns the run into an error.
void BM_ListaLiquidacao(benchmark::State& state) {
    const int titulos = static_cast<int>(state.range(0));
    db::OpenOptions o;
    o.copyOf = testes::BancoModelo(true, "KORVA");
    auto c = db::Connection::Open(":memory:", o);
    const rtl::Variant dia = rtl::Variant::FromDate(rtl::EncodeDate(2026, 3, 15));
    c->StartTransaction();
    for (int i = 0; i < titulos; ++i) {
        const rtl::Variant chave(500000.0 + i);
        // Due dates run from 1 to 30 March around the base day of 15 March: i % 30 = 0 to 13 is
        // overdue, 14 falls due that day.
        c->Execute(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA) "
            "VALUES (:k, 1, 1, :n, 4, :v, :valor, 2, 0.33)",
            {chave, rtl::Variant("L" + std::to_string(i)),
             rtl::Variant::FromDate(rtl::EncodeDate(2026, 3, 1) + i % 30), rtl::Variant(1000.0 + i)});
        // A receipt of 100 stays below the smallest value here, 1001 for i = 1.
        if (i % 2)  // half of them partly received
            c->Execute(
                "INSERT INTO KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO, "
                "SEQUENCIAL_TITULO_RECEBER, "
                "CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:r, :k, 1, :d, 100, 100)",
                {rtl::Variant(500000.0 + i), chave, dia});
    }
    c->Commit();
    for (auto _ : state) {
        auto st = c->Prepare(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER, "
            "KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :d), "
            "KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :d2) "
            "FROM KORVA_FIN.TITULO_RECEBER T WHERE T.DATA_BAIXA IS NULL AND T.CODIGO_EMPRESA = 1");
        st->Bind(0, dia);
        st->Bind(1, dia);
        int64_t linhas = 0;
        while (st->Step()) ++linhas;
        benchmark::DoNotOptimize(linhas);
        // More rows than inserted are accepted, since the model may bring open titles of its own.
        if (linhas < titulos) state.SkipWithError("titles missing from the list");
    }
    state.SetItemsProcessed(state.iterations() * titulos);
    // The inverted rate is seconds per row: 10 passes over 10,000 rows in 2 s give 20 µs.
    state.counters["per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * titulos,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListaLiquidacao)
    ->Arg(benchmarks::Size(10000, 100))
    ->Arg(benchmarks::Size(100000, 1000))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
