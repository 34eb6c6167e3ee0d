#pragma once
// The sizes a benchmark runs at. Its figures are measured on a release build
// at the full sizes; a tree built with tests also runs each benchmark once,
// briefly, as the CTest entry NAME.smoke with KORVA_BENCH_SMOKE=1 (sanitized,
// where a 100,000-row case takes minutes): there a size written as
// Size(full, smoke) is the small one, so the smoke run takes seconds and still
// goes through the whole code. A benchmark that only makes sense at its full
// size asks Smoke() and shrinks what it builds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace benchmarks {

inline bool Smoke() {
    const char* value = std::getenv("KORVA_BENCH_SMOKE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

inline int64_t Size(int64_t full, int64_t smoke) { return Smoke() ? smoke : full; }

}  // namespace benchmarks
