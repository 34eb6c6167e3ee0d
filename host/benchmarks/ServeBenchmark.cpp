// erphost serve's workers on the demo: opening the payable-title list (goal:
// under 300 ms) and one action's round trip on it (goal: under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "host/Serve.h"
#include "platform/testing/Benchmarks.h"

namespace {

// A folder of this process's own: two runs at once (two build trees) never share a database.
std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("korva_serve_bench-" + std::to_string(::getpid()));
}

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

}  // namespace
