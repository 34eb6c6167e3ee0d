// erphost serve's workers on the demo: opening the payable-title list (goal:
// under 300 ms) and one action's round trip on it (goal: under 50 ms); the
// same list over 100,000 and 1,000,000 more titles, and the receivable list
// over 100,000.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/Serve.h"
#include "platform/db/engine/Connection.h"
#include "platform/testing/Benchmarks.h"

namespace {

// A folder of this process's own: two runs at once (two build trees) never share a database.
std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("korva_serve_bench-" + std::to_string(::getpid()));
}

// The folder goes when the run ends: a run over a million titles leaves a
// quarter of a gigabyte there.
struct RemoveBenchFolder {
    ~RemoveBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(BenchFolder(), ignored);
    }
} removeBenchFolder;

const std::string& DemoDatabase() {
    static const std::string path = [] {
        const std::filesystem::path dir = BenchFolder();
        std::filesystem::create_directories(dir);
        const std::string db = (dir / "erp.db").string();
        const std::string command = std::string(KORVA_BIN_DIR) + "/erphost --db " + db + " init --demo --force > /dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        return db;
    }();
    return path;
}

std::vector<std::string> WorkerArgs() {
    return {"--db", DemoDatabase(), "screen", "ex_titulo_pagar", "--session", "--user", "DEMO", "--company", "1"};
}

std::string Folder() {
    const std::filesystem::path dir = BenchFolder() / "tela";
    std::filesystem::create_directories(dir);
    return dir.string();
}

void BM_OpenPayableList(benchmark::State& state) {
    const std::string folder = Folder();
    // the demo is made before the clock runs
    const std::vector<std::string> args = WorkerArgs();
    for (auto _ : state) {
        erphost::Worker worker(KORVA_BIN_DIR "/erphost", args, folder, folder + ".log");
        std::string first;
        if (!worker.Exchange("", 60000, first)) state.SkipWithError("the screen did not open");
        state.PauseTiming();
        worker.Kill();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPayableList)->Unit(benchmark::kMillisecond)->Iterations(benchmarks::Size(10, 2));

void BM_PayableListSearchRoundTrip(benchmark::State& state) {
    const std::string folder = Folder();
    erphost::Worker worker(KORVA_BIN_DIR "/erphost", WorkerArgs(), folder, folder + ".log");
    std::string reply;
    if (!worker.Exchange("", 60000, reply)) state.SkipWithError("the screen did not open");
    for (auto _ : state)
        if (!worker.Exchange("click B_Pesquisa", 60000, reply)) state.SkipWithError("the screen ended");
}
BENCHMARK(BM_PayableListSearchRoundTrip)->Unit(benchmark::kMillisecond);

// A copy of the demo, made once, with the rows `insert` (its column list)
// takes from `rows`, a select over N.I = 1 to `titles`.
std::string DemoWithRows(const std::string& name, int64_t titles, const std::string& insert, const std::string& rows) {
    const std::filesystem::path db = BenchFolder() / (name + std::to_string(titles) + ".db");
    if (std::filesystem::exists(db)) return db.string();
    std::filesystem::copy_file(DemoDatabase(), db);
    db::Connection::Open(db.string())
        ->Execute(insert + "\nWITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < " +
                  std::to_string(titles) + ")\n" + rows);
    return db.string();
}

// The demo with `titles` more payable titles, copies of its first title.
std::string LongDatabase(int64_t titles) {
    return DemoWithRows(
        "erp-", titles,
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, MODALIDADE_PAGAMENTO, "
        "TIPO_DESCONTO, MULTA, MORA_DIARIA)",
        "SELECT 5000000 + I, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_FORNECEDOR, 'BM-' || I,\n"
        "       T.SEQUENCIAL_ESPECIE_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO_ORIGINAL + MOD(I, 60),\n"
        "       T.DATA_VENCIMENTO + MOD(I, 60), 100 + I, T.ORIGEM, 'N', T.CODIGO_INDICE, T.USUARIO_CRIACAO, '00', 'P', 2, 0.1\n"
        "  FROM N, (SELECT * FROM KORVA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA = 1 AND ROWNUM = 1) T");
}

// What the worker holds, in bytes (VmRSS).
double WorkerBytes(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
}

// A list's screen on a database of many titles opened with its first window
// shown, and the worker's memory holding it.
void OpenLongList(benchmark::State& state, const std::string& database, const char* screen) {
    const std::string folder = Folder();
    const std::vector<std::string> args = {"--db", database, "screen", screen, "--session", "--user", "DEMO",
                                           "--company", "1"};
    double bytes = 0;
    for (auto _ : state) {
        erphost::Worker worker(KORVA_BIN_DIR "/erphost", args, folder, folder + ".log");
        std::string first;
        if (!worker.Exchange("", 120000, first)) state.SkipWithError("the screen did not open");
        state.PauseTiming();
        bytes = WorkerBytes(worker.Pid());
        worker.Kill();
        state.ResumeTiming();
    }
    state.counters["worker_bytes"] = bytes;
}

// The payable list over many titles: the screen open with its first window
// shown, the worker's memory holding it, and a search repeated.
void BM_LongPayableList(benchmark::State& state) {
    OpenLongList(state, LongDatabase(state.range(0)), "ex_titulo_pagar");
    state.SetLabel(state.range(0) >= 1000000 ? "goal: < 1 s, worker < 60 MB at 100k" : "goal: < 0.3 s, worker < 60 MB");
}
BENCHMARK(BM_LongPayableList)
    ->Arg(benchmarks::Size(100000, 300))
    ->Arg(benchmarks::Size(1000000, 600))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmarks::Size(3, 1));

void BM_LongPayableListSearchAgain(benchmark::State& state) {
    const std::string folder = Folder();
    const std::vector<std::string> args = {"--db", LongDatabase(state.range(0)), "screen", "ex_titulo_pagar",
                                           "--session", "--user", "DEMO", "--company", "1"};
    erphost::Worker worker(KORVA_BIN_DIR "/erphost", args, folder, folder + ".log");
    std::string reply;
    if (!worker.Exchange("", 120000, reply)) state.SkipWithError("the screen did not open");
    for (auto _ : state)
        if (!worker.Exchange("click B_Pesquisa", 120000, reply)) state.SkipWithError("the screen ended");
    state.SetLabel("goal: < 0.3 s");
}
BENCHMARK(BM_LongPayableListSearchAgain)
    ->Arg(benchmarks::Size(100000, 300))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmarks::Size(5, 1));

// The demo with `titles` more receivable titles, copies of its first open
// one, due from today on (the list's first search shows them).
std::string LongReceivableDatabase(int64_t titles) {
    return DemoWithRows(
        "erp-receber-", titles,
        "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "NUMERO_TITULO, CODIGO_CLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, "
        "SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE)",
        "SELECT 5000000 + I, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, 'BR-' || I, T.CODIGO_CLIENTE, T.DATA_EMISSAO,\n"
        "       TRUNC(SYSDATE) + MOD(I, 60), 100 + I, 2, 0.1, T.SEQUENCIAL_ESPECIE_TITULO, T.CODIGO_INDICE\n"
        "  FROM N, (SELECT * FROM KORVA_FIN.TITULO_RECEBER WHERE CODIGO_EMPRESA = 1 AND DATA_BAIXA IS NULL\n"
        "            AND ROWNUM = 1) T");
}

// The receivable list over 100,000 more titles: its first window shown.
void BM_LongReceivableList(benchmark::State& state) {
    OpenLongList(state, LongReceivableDatabase(state.range(0)), "ex_titulo_receber");
    state.SetLabel("goal: < 0.3 s, worker < 60 MB");
}
BENCHMARK(BM_LongReceivableList)
    ->Arg(benchmarks::Size(100000, 300))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchmarks::Size(3, 1));

}  // namespace
