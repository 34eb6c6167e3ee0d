// The payable-title list's first search over 10,000 and 100,000 titles,
// every row read (goals: under half a second, under three seconds), and its
// first window over 100,000 (goal: under 0.3 s).
#include <benchmark/benchmark.h>

#include <string>

#include "database/testing/BancoTeste.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/testing/Benchmarks.h"
#include "platform/rtl/DateTime.h"

namespace {

// `titulos` payable titles of two companies and three suppliers.
void CriaTitulos(testes::BancoTeste& banco, int64_t titulos) {
    banco.Host().Execute(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, MODALIDADE_PAGAMENTO, "
        "NUMERO_TITULO_BANCO, TIPO_DESCONTO, MULTA, MORA_DIARIA)\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < " + std::to_string(titulos) + ")\n"
        "SELECT 200000 + I, 1 + MOD(I, 2), 1 + MOD(I, 2), 1 + MOD(I, 3), 'BM-' || I, 1 + MOD(I, 3),\n"
        "       TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('01/12/2026', 'DD/MM/YYYY') + MOD(I, 60),\n"
        "       TO_DATE('01/12/2026', 'DD/MM/YYYY') + MOD(I, 60), 100 + I, 'D', 'N', 1, 'KORVA', '00', '.', 'P', 2, 0.1\n"
        "  FROM N");
}

// The list opened, then every row read, or its grid's first window of 60
// rows drawn and its rows counted (what the user sees first).
void AbreLista(benchmark::State& state, bool janela) {
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 0, 0); });
    testes::BancoTeste banco("KORVA", true);
    CriaTitulos(banco, state.range(0));
    for (auto _ : state) {
        auto lista = ui::MakeOwned<TF_Titulo_Pagar>("F_Titulo_Pagar");
        lista->Show();
        if (!janela) {
            benchmark::DoNotOptimize(lista->Q_TituloPagar->RecordCount());
            continue;
        }
        const ui::TDBGrid& grade = *lista->DBGrid1;
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < grade.ColumnCount(); ++c) benchmark::DoNotOptimize(grade.CellTextAt(r, c));
        benchmark::DoNotOptimize(lista->Q_TituloPagar->TotalRecordCount());
    }
    state.SetLabel(janela ? "goal: < 0.3 s" : state.range(0) >= 100000 ? "goal: < 3 s" : "goal: < 0.5 s");
    rtl::SetClock(nullptr);
}
BENCHMARK_CAPTURE(AbreLista, PrimeiraPesquisa, false)
    ->Arg(benchmarks::Size(10000, 100))
    ->Arg(benchmarks::Size(100000, 300))->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(AbreLista, PrimeiraJanela, true)
    ->Arg(benchmarks::Size(100000, 300))->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
