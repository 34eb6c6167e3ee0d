// A CNAB 240 return of 100,000 details, each looked up on the embedded
// database among 100,000 items sent; reports the lines read per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "database/Database.h"
#include "platform/testing/Benchmarks.h"
#include "returnfiles/EngineSentItems.h"
#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/U_ProcessarRetornoCNAB240.h"

namespace {

// Rows inserted, details written and rows expected back all come from this one number, so the
// count check in the benchmark holds at either size.
const int kDetails = static_cast<int>(benchmarks::Size(100000, 2000));

// Positions count from 1, as in the layout: {8, "3"} lands at index 7. A value overwrites as many
// characters as it has, so it must end by position 240 or the record grows.
std::string Record(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string r(240, ' ');
    for (const auto& [pos, value] : fields) r.replace(static_cast<std::size_t>(pos - 1), value.size(), value);
    return r;
}

// Fills with zeros on the left: 123 in width 5 gives "00123". The number must not be negative nor
// have more digits than the width, hence the modulo on the five-digit sequence below.
std::string Padded(int64_t n, std::size_t width) {
    std::string s = std::to_string(n);
    return std::string(width - s.size(), '0') + s;
}

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<db::Connection> connection;
    std::string file;
    // Counts the records written, headers and trailers included: kDetails + 4.
    int lines = 0;

    Fixture() {
        dir = std::filesystem::temp_directory_path() / ("korva-return-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        database::RegisterRoutines();
        connection = db::Connection::Open((dir / "erp.db").string());
        database::CreateOrUpgrade(*connection);
        connection->StartTransaction();
        // Item i gets title 500000 + i and modality i, the same pairs the parsing benchmark puts
        // in memory.
        for (int i = 1; i <= kDetails; ++i)
            connection->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                                "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO) VALUES (:1, :2, :3, 'D')",
                                {rtl::Variant(int64_t{i}), rtl::Variant(int64_t{500000 + i}), rtl::Variant(int64_t{i})});
        connection->Commit();

        file = (dir / "retorno.ret").string();
        // Local to the constructor, so the file is flushed and closed before a benchmark opens it.
        std::ofstream out(file, std::ios::binary);
        const auto line = [&](const std::string& r) {
            out << r << "\r\n";
            ++lines;
        };
        line(Record({{1, "341"}, {8, "0"}}));
        line(Record({{1, "341"}, {8, "1"}, {12, "01"}}));
        for (int i = 1; i <= kDetails; ++i) {
            // Detail 42 carries the key "D000000000000042" at 74 and 12387 cents at 163. Each
            // tenth detail has the code "AG" instead of "00" and still has to give a row.
            line(Record({{1, "341"}, {8, "3"}, {9, Padded(i % 100000, 5)}, {14, "A"}, {21, "341"}, {24, "01234"}, {29, "5"},
                         {30, "000000123456"}, {42, "7"}, {44, std::string("FORNECEDOR ").append(std::to_string(i))},
                         {74, std::string("D").append(Padded(i, 15))}, {94, "15032024"}, {155, "18032024"},
                         {163, Padded(12345 + i, 15)}, {231, i % 10 ? "00" : "AG"}}));
        }
        line(Record({{1, "341"}, {8, "5"}}));
        line(Record({{1, "341"}, {8, "9"}}));
    }
    // The connection goes before the folder that holds its database. The error code overload keeps
    // a failed removal from throwing out of the destructor.
    ~Fixture() {
        connection.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, and then shared
// by them.
Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_Cnab240ReturnWithLookups(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    EngineSentItems items(*fixture.connection);
    for (auto _ : state) {
        MemoryReturnScreen screen(items, fixture.file);
        ProcessarRetornoCNAB240(screen);
        // A detail whose item is not found gives no row, so a lower count means the look-ups
        // missed and the timing would be worthless.
        if (screen.Rows().size() != static_cast<std::size_t>(kDetails)) state.SkipWithError("items not all found");
        benchmark::DoNotOptimize(screen.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * fixture.lines);
    state.counters["lines"] = fixture.lines;
}
BENCHMARK(BM_Cnab240ReturnWithLookups)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file with the items held in memory: the parsing alone.
void BM_Cnab240ReturnParsingOnly(benchmark::State& state) {
    Fixture& fixture = TheFixture();
    MemorySentItems items;
    // Filled before the loop, so that the map's construction is not timed.
    for (int i = 1; i <= kDetails; ++i) items.items[i] = {500000 + i, i};
    for (auto _ : state) {
        MemoryReturnScreen screen(items, fixture.file);
        ProcessarRetornoCNAB240(screen);
        benchmark::DoNotOptimize(screen.Rows().data());
    }
    state.SetItemsProcessed(state.iterations() * fixture.lines);
}
BENCHMARK(BM_Cnab240ReturnParsingOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
