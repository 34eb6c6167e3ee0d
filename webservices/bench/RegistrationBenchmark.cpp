// Registration of every declaration unit at one load, into fresh
// registries each time. Goal: under 20 ms for every unit registered.
#include <benchmark/benchmark.h>

#include "webservices/ServicosWeb.h"

namespace {

void BM_RegistraServicosWeb(benchmark::State& state) {
    for (auto _ : state) {
        soap::TInvokableClassRegistry inv;
        soap::TRemotableClassRegistry rem;
        RegistraServicosWeb(inv, rem);
        benchmark::DoNotOptimize(&rem);
    }
}
BENCHMARK(BM_RegistraServicosWeb)->Unit(benchmark::kMillisecond);

}  // namespace
