#include <gtest/gtest.h>

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;

namespace {

using Return = DemoHost;

std::string DemoReturn(const std::string& bank) {
    return std::string(KORVA_SOURCE_DIR) + "/returnfiles/demo/retorno_" + bank + ".ret";
}

// The demo's expected results of an in-library run, without its notes ("#"
// lines): the export in the plug-in, on the host's screen, must give the same.
std::string ExpectedDemoResult(const std::string& bank) {
    const std::filesystem::path file = std::string(KORVA_SOURCE_DIR) + "/returnfiles/demo/retorno_" + bank + ".tsv";
    if (!std::filesystem::exists(file)) ADD_FAILURE() << "golden file " << file << " is missing";
    std::istringstream in(ReadFile(file));
    std::string expected, line;
    while (std::getline(in, line))
        if (line.rfind('#', 0) != 0) expected += line + "\n";
    return expected;
}

TEST_F(Return, DemoFilesOfEveryLayoutThroughThePlugin) {
    const char* banks[] = {"bradesco", "bradescocnab240", "brasil", "cnab240", "hsbc",
                           "itau",     "real",            "safra",  "santander", "unibanco"};
    for (const char* bank : banks) {
        SCOPED_TRACE(bank);
        EXPECT_EQ(Erphost({"return", bank, DemoReturn(bank)}), 0) << err;
        EXPECT_EQ(out, ExpectedDemoResult(bank));
        // The notes of the in-library run (the unread-line count) come on the error stream.
        std::istringstream notes(ReadFile(std::string(KORVA_SOURCE_DIR) + "/returnfiles/demo/retorno_" + bank + ".tsv"));
        for (std::string line; std::getline(notes, line);)
            if (line.rfind("# ", 0) == 0) EXPECT_NE(err.find(line.substr(2)), std::string::npos) << line << "\n" << err;
    }
}

TEST_F(Return, FilesThatCannotBeReadLeaveAnEmptyTableAndTheButtonOff) {
    const std::string empty = (dir / "vazio.ret").string();
    std::ofstream(empty, std::ios::binary).flush();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* errorPart;
    };
    const Case cases[] = {
        {"missing file", {"return", "cnab240", (dir / "nao_existe.ret").string()}, 1, "no item read from"},
        {"empty file", {"return", "cnab240", empty}, 1, "no item read from"},
        {"another bank's file", {"return", "santander", DemoReturn("safra")}, 1, "no item read from"},
        {"unknown bank", {"return", "nenhum", DemoReturn("cnab240")}, 2, "(known: bradesco, bradescocnab240, brasil, cnab240, hsbc, itau, real, safra, santander, unibanco)"},
        {"bank that is no name", {"return", "../x", DemoReturn("cnab240")}, 2, "unknown bank '../x'"},
        {"no file", {"return", "cnab240"}, 2, "BANK and FILE are needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Erphost(c.args), c.status) << err;
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
        if (c.status == 1) ExpectGolden(out, "return_refused.tsv");
    }
}

}  // namespace
