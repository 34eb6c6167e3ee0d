// A one-row query written in Oracle SQL (translated once, then served from
// the statement cache) against the same query written directly for SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/db/engine/Connection.h"

namespace {

std::unique_ptr<db::Connection> Banks() {
    auto c = db::Connection::Open(":memory:");
    c->Execute("CREATE TABLE KORVA_FIN.BANCO (CODIGO_BANCO NUMBER(5) PRIMARY KEY, NOME VARCHAR2(60), DIGITO VARCHAR2(1))");
    c->StartTransaction();
    for (int i = 1; i <= 1000; ++i)
        c->Execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, DIGITO) VALUES (:1, :2, :3)",
                   {i, "Banco " + std::to_string(i), std::to_string(i % 10)});
    c->Commit();
    return c;
}

void Translated(db::Connection& c, int code) {
    auto st = c.Prepare("SELECT NOME, DIGITO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :codigo");
    st->Bind(0, code % 1000 + 1);
    st->Step();
    benchmark::DoNotOptimize(st->Column(0));
    benchmark::DoNotOptimize(st->Column(1));
}

struct Direct {
    sqlite3_stmt* st = nullptr;
    explicit Direct(sqlite3* db) {
        sqlite3_prepare_v3(db, "SELECT NOME, DIGITO FROM \"KORVA_FIN.BANCO\" WHERE CODIGO_BANCO = ?1", -1,
                           SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    }
    ~Direct() { sqlite3_finalize(st); }
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;
    void Run(int code) {
        sqlite3_bind_int64(st, 1, code % 1000 + 1);
        sqlite3_step(st);
        // the same work a field does: copy the values out
        benchmark::DoNotOptimize(rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))));
        benchmark::DoNotOptimize(rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// x_direct: the translated query's time over the direct one's, both run by
// turns in batches after the timed iterations (the machine is shared:
// compared in the same moment), the median of the pairs.
void TranslatedOneRow(benchmark::State& state) {
    auto c = Banks();
    int code = 0;
    for (auto _ : state) Translated(*c, code++);
    Direct direct(c->Handle());
    constexpr int kBatch = 2000;
    std::vector<double> ratios;
    for (int pair = 0; pair < 11; ++pair) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) direct.Run(code++);
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) Translated(*c, code++);
        const auto t2 = std::chrono::steady_clock::now();
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_direct"] = ratios[ratios.size() / 2];
    state.SetLabel("goal: within x1.15 of DirectOneRow");
}
BENCHMARK(TranslatedOneRow);

void DirectOneRow(benchmark::State& state) {
    auto c = Banks();
    Direct direct(c->Handle());
    int code = 0;
    for (auto _ : state) direct.Run(code++);
}
BENCHMARK(DirectOneRow);

}  // namespace
