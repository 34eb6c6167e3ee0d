// Money formatting runs once per field of every bank file line and report row.
#include <benchmark/benchmark.h>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

static void BM_AmountToCents(benchmark::State& state) {
    // A half-cent amount, so each pass has a rounding to settle. DoNotOptimize keeps the unused
    // result from being optimized away.
    double amount = 1234567.895;
    for (auto _ : state) benchmark::DoNotOptimize(rtl::AmountToCents(amount));
}
BENCHMARK(BM_AmountToCents);

static void BM_FormatFloatThousands(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rtl::FormatFloat("#,##0.00", 1234567.891));
}
BENCHMARK(BM_FormatFloatThousands);

static void BM_FormatDateTime(benchmark::State& state) {
    // Encoded once before the loop so that formatting alone is timed; the added 0.5 is noon.
    rtl::TDateTime value = rtl::EncodeDate(2025, 2, 22) + 0.5;
    for (auto _ : state) benchmark::DoNotOptimize(rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", value));
}
BENCHMARK(BM_FormatDateTime);
