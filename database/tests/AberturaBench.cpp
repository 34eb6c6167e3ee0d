// Where a user waits on the database itself: a connection opened with its
// first query, a new demo database, and an upgrade of a file the scripts
// below 2400 made. Each prints its goal beside the figure.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/Scripts.h"
#include "database/testing/BancoModelo.h"
#include "platform/testing/Benchmarks.h"

namespace {

namespace fs = std::filesystem;

fs::path Pasta(const std::string& nome) {
    const fs::path p = fs::temp_directory_path() / ("korva-bench-" + nome + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Opening a copy of the demo database and reading one row, as every erphost command does first.
void BM_AberturaPrimeiraConsulta(benchmark::State& state) {
    const fs::path pasta = Pasta("abertura");
    const fs::path arquivo = pasta / "erp.db";
    fs::copy_file(testes::BancoModelo(true, "KORVA"), arquivo);
    for (auto _ : state) {
        auto c = db::Connection::Open(arquivo.string());
        auto st = c->Prepare("SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE ROWNUM = 1");
        if (!st->Step()) state.SkipWithError("the demo has no payable title");
        benchmark::DoNotOptimize(st->Column(0));
    }
    state.SetLabel("goal: < 10 ms");
    fs::remove_all(pasta);
}
BENCHMARK(BM_AberturaPrimeiraConsulta)->Unit(benchmark::kMillisecond)->UseRealTime();

// The schemas and the demo rows on a new file, as "erphost init --demo" makes them.
void BM_BancoDemoNovo(benchmark::State& state) {
    database::RegisterRoutines();
    const fs::path pasta = Pasta("demo");
    for (auto _ : state) {
        fs::remove_all(pasta / "erp.db");
        auto c = db::Connection::Open((pasta / "erp.db").string());
        database::CreateOrUpgrade(*c);
        database::LoadDemo(*c);
    }
    state.SetLabel("goal: < 4 s");
    fs::remove_all(pasta);
}
BENCHMARK(BM_BancoDemoNovo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A file the schema scripts below 2400 made, brought to the last script (in
// the smoke run, a file of the scripts below 8000: the same road, fewer scripts).
void BM_AtualizacaoDesde2400(benchmark::State& state) {
    const char* desde = benchmarks::Smoke() ? "8000" : "2400";
    database::RegisterRoutines();
    const fs::path pasta = Pasta("atualizacao");
    const fs::path antigo = pasta / "antigo.db";
    {
        std::vector<database::Script> ate2400;
        for (const auto& s : database::SchemaScripts())
            if (std::strcmp(s.name, desde) < 0) ate2400.push_back(s);
        auto c = db::Connection::Open(antigo.string());
        database::ApplyScripts(*c, ate2400, "");
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(pasta / "erp.db");
        fs::copy_file(antigo, pasta / "erp.db");
        state.ResumeTiming();
        auto c = db::Connection::Open((pasta / "erp.db").string());
        database::CreateOrUpgrade(*c);
    }
    state.SetLabel("goal: < 10 s");
    fs::remove_all(pasta);
}
BENCHMARK(BM_AtualizacaoDesde2400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
