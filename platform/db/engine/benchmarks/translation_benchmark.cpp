// A one-row query written in Oracle SQL (translated once, then served from
// the statement cache) against the same query written directly for SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

void TranslatedOneRow(benchmark::State& state) {
    auto c = Banks();
    int code = 0;
    for (auto _ : state) {
        auto st = c->Prepare("SELECT NOME, DIGITO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :codigo");
        st->Bind(0, code++ % 1000 + 1);
        st->Step();
        benchmark::DoNotOptimize(st->Column(0));
        benchmark::DoNotOptimize(st->Column(1));
    }
}
BENCHMARK(TranslatedOneRow);

void DirectOneRow(benchmark::State& state) {
    auto c = Banks();
    sqlite3* db = c->Handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db, "SELECT NOME, DIGITO FROM \"KORVA_FIN.BANCO\" WHERE CODIGO_BANCO = ?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    int code = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, code++ % 1000 + 1);
        sqlite3_step(st);
        // the same work a field does: copy the values out
        benchmark::DoNotOptimize(rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))));
        benchmark::DoNotOptimize(rtl::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
}
BENCHMARK(DirectOneRow);

}  // namespace
