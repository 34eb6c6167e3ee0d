// Opening and walking a query against a bare sqlite3 loop over the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/testing/Benchmarks.h"

namespace {

// 100,000 rows measured; a few in the sanitized smoke run.
const int kRows = static_cast<int>(benchmarks::Size(100000, 2000));

// Fills the table through sqlite3 itself, in one transaction, so that the inserts don't each pay
// for a commit. Row 2, for example, is 2, Fornecedor 2, 2.5, 45002.
struct Fixture {
    std::unique_ptr<db::Connection> conn;
    db::TDatabase database;
    Fixture() {
        conn = db::Connection::Open(":memory:");
        sqlite3* h = conn->Handle();
        sqlite3_exec(h, "CREATE TABLE BENCH (ID INTEGER, NOME TEXT, VALOR REAL, DATA REAL)", nullptr, nullptr, nullptr);
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "INSERT INTO BENCH VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        for (int i = 0; i < kRows; ++i) {
            std::string name = "Fornecedor " + std::to_string(i);
            sqlite3_bind_int(st, 1, i);
            // SQLITE_TRANSIENT makes SQLite take its own copy, since name is gone at the end of
            // each turn while the binding outlasts the reset.
            sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, i * 1.25);
            sqlite3_bind_double(st, 4, 45000 + i % 365);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        database.SetDatabaseName("Bench_Base");
        database.AdoptHandle(h);
    }
};

// Built on the first call and kept until the program ends. Both benchmarks call it before their
// timed loop, so filling the table is not measured.
Fixture& Shared() {
    static Fixture f;
    return f;
}

// One pass of each: the same rows, the same values read.
void BareLoop(sqlite3* h) {
    // The statement is prepared anew on each pass, as the query is opened anew on each of its own.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT ID, NOME, VALOR, DATA FROM BENCH", -1, &st, nullptr);
    double sum = 0;
    size_t chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += static_cast<double>(sqlite3_column_int64(st, 0));
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                         static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        chars += name.size();
        sum += sqlite3_column_double(st, 2) + sqlite3_column_double(st, 3);
    }
    sqlite3_finalize(st);
    // Without a use of the results the compiler could drop the work that makes them.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

void OpenAndWalk(db::TQuery& q) {
    q.Open();
    // The fields are looked up once, before the loop, so the search by name is not paid per row.
    db::TField& id = q.FieldByName("ID");
    db::TField& nome = q.FieldByName("NOME");
    db::TField& valor = q.FieldByName("VALOR");
    db::TField& data = q.FieldByName("DATA");
    double sum = 0;
    size_t chars = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        sum += id.AsFloat();
        chars += nome.AsString().size();
        sum += valor.AsFloat() + data.AsFloat();
    }
    q.Close();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
}

void BM_BareSqliteLoop(benchmark::State& state) {
    sqlite3* h = Shared().conn->Handle();
    for (auto _ : state) BareLoop(h);
    // The rate is rows times iterations over the elapsed time: 100,000 rows in a pass of 20 ms
    // show as 5,000,000 per second.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareSqliteLoop)->Unit(benchmark::kMillisecond);

// x_bare: the walk's time over the bare loop's, the two run by turns after
// the timed iterations (the machine is shared: compared in the same moment).
void BM_QueryOpenAndWalk(benchmark::State& state) {
    // This call must come before the query opens, as it also sets up the database that the query
    // finds by name.
    sqlite3* h = Shared().conn->Handle();
    db::TQuery q("Q_Bench");
    q.SetDatabaseName("Bench_Base");
    q.SQL().SetText("SELECT ID, NOME, VALOR, DATA FROM BENCH");
    for (auto _ : state) OpenAndWalk(q);
    // Eleven pairs: on a busy machine a pair now and then meets a pause.
    std::vector<double> ratios;
    for (int i = 0; i < 11; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        BareLoop(h);
        const auto t1 = std::chrono::steady_clock::now();
        OpenAndWalk(q);
        const auto t2 = std::chrono::steady_clock::now();
        // Above 1 the query is slower: 23 ms against 20 ms gives 1.15.
        ratios.push_back(std::chrono::duration<double>(t2 - t1).count() / std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(ratios.begin(), ratios.end());
    // The middle one of the sorted ratios, index 5 of 11, so a few pairs that met a pause don't
    // move it much.
    state.counters["x_bare"] = ratios[ratios.size() / 2];
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
    // The goal is only a label: a higher ratio fails nothing.
    state.SetLabel("goal: within x1.15 of BM_BareSqliteLoop");
}
BENCHMARK(BM_QueryOpenAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace
