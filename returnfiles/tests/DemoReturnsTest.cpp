// The demo return files of every layout against the demo items, compared
// with their expected results (returnfiles/demo/*.tsv). A run whose result
// differs writes what it got under the build folder for review; a golden
// file is only ever replaced by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/Database.h"
#include "returnfiles/EngineSentItems.h"
#include "returnfiles/ReturnRoutines.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoReturns, EveryLayoutGivesItsExpectedResult) {
    database::RegisterRoutines();
    auto connection = db::Connection::Open(":memory:");
    database::CreateOrUpgrade(*connection);
    const std::filesystem::path source(KORVA_SOURCE_DIR);
    database::LoadDemo(*connection);
    EngineSentItems items(*connection);

    const std::filesystem::path demo = source / "returnfiles/demo";
    const std::filesystem::path actualDir = std::filesystem::path(KORVA_BINARY_DIR) / "returnfiles-actual";
    std::filesystem::create_directories(actualDir);
    for (const auto& routine : ReturnRoutines()) {
        const std::string name = std::string("retorno_") + routine.bank;
        const std::filesystem::path golden = demo / (name + ".tsv");
        std::ostringstream out, err;
        RunReturnFile(routine.bank, (demo / (name + ".ret")).string(), items, out, err);
        const std::string actual = out.str() + (err.str().empty() ? "" : "# " + err.str());
        if (!std::filesystem::exists(golden)) {
            std::ofstream(actualDir / (name + ".tsv"), std::ios::binary) << actual;
            ADD_FAILURE() << routine.bank << ": missing expected result " << golden;
        } else if (actual != ReadFile(golden)) {
            std::ofstream(actualDir / (name + ".tsv"), std::ios::binary) << actual;
            ADD_FAILURE() << routine.bank << ": result differs from " << golden << "; got (also in "
                          << (actualDir / (name + ".tsv")) << "):\n" << actual;
        }
    }
}

}  // namespace
