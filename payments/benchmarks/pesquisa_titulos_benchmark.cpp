// The payment screen's period search over 5,000 and 100,000 open titles,
// every row read (goals: under one second, under two seconds), and what the
// clerk sees first over 100,000: the grid's first window of 60 rows, the
// totals under it and "Linhas 1-60 de N" (goal: under 0.3 s, a repeated
// search as fast).
#include <benchmark/benchmark.h>

#include <string>

#include "database/testing/BancoTeste.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/testing/Benchmarks.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Driver.h"

namespace {

// Rows are inserted once, before the loop, so the iterations repeat one search over the same
// titles. janela picks what is read after the click: false asks for the full record count, true
// reads the first window of the grid and the totals.
void PesquisaPorPeriodo(benchmark::State& state, bool janela) {
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 0, 0); });
    testes::BancoTeste banco("KORVA", true);
    banco.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {rtl::Variant(1)});
    // The rows spread over three suppliers, 30 due dates and two values of CODIGO_INDICE: title 31
    // gets supplier 1 + 1 = 2, due date 02/12/2026 and index 1 + 1 = 2. Due dates end at 30/12,
    // inside the period typed below.
    banco.Host().Execute(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO, MULTA, "
        "MORA_DIARIA)\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < " + std::to_string(state.range(0)) + ")\n"
        "SELECT 460000 + I, 1, 1, 1 + MOD(I, 3), 'PG-' || I, 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'),\n"
        "       TO_DATE('01/12/2026', 'DD/MM/YYYY') + MOD(I, 30), TO_DATE('01/12/2026', 'DD/MM/YYYY') + MOD(I, 30),\n"
        "       100 + I, 'D', 'A', 1 + MOD(I, 2), 'KORVA', 'V', 2, 0.1\n"
        "  FROM N");
    auto tela = ui::MakeOwned<TF_Pagamento_Titulo_Novo>("F_Pagamento_Titulo_Novo");
    tela->Show();
    ui::TFormDriver d(*tela);
    d.Select("ComboBox1", "Período");
    d.SetText("DateEdit1", "01/12/2026");
    d.SetText("DateEdit2", "31/12/2026");
    for (auto _ : state) {
        d.Click("b_executa");
        if (!janela) {
            benchmark::DoNotOptimize(tela->Q_Titulo_Aberto->RecordCount());
            continue;
        }
        const ui::TcxGridDBTableView& grade = *tela->cxGridTitulosAbertosDBTV;
        // DoNotOptimize keeps the compiler from dropping reads whose results are otherwise unused.
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < grade.ColumnCount(); ++c) benchmark::DoNotOptimize(grade.CellTextAt(r, c));
        benchmark::DoNotOptimize(tela->DBText1->Caption());
        benchmark::DoNotOptimize(tela->Q_Titulo_Aberto->TotalRecordCount());
    }
    // The form is destroyed before banco, which it queries, and before the fixed clock is dropped.
    tela.reset();
    // janela decides first, then the row count: without the window, 5000 rows give "goal: < 1 s"
    // and 100000 give "goal: < 2 s".
    state.SetLabel(janela ? "goal: < 0.3 s" : state.range(0) >= 100000 ? "goal: < 2 s" : "goal: < 1 s");
    rtl::SetClock(nullptr);
}
BENCHMARK_CAPTURE(PesquisaPorPeriodo, TodasAsLinhas, false)
    ->Arg(benchmarks::Size(5000, 100))
    ->Arg(benchmarks::Size(100000, 300))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(PesquisaPorPeriodo, PrimeiraJanela, true)
    ->Arg(benchmarks::Size(100000, 300))->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
