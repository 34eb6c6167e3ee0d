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

// A bank named by its number, as its clerks know it, reads as the bank of
// that name; a number no routine reads stays unknown.
TEST_F(Return, ABankNamedByItsNumberReadsAsItsName) {
    const struct {
        const char* numero;
        const char* banco;
    } rows[] = {{"341", "itau"}, {"033", "santander"}, {"1", "brasil"}, {"237", "bradesco"}, {"422", "safra"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.numero);
        EXPECT_EQ(Erphost({"return", r.numero, DemoReturn(r.banco)}), 0) << err;
        EXPECT_EQ(out, ExpectedDemoResult(r.banco));
    }
    EXPECT_EQ(Erphost({"return", "999", DemoReturn("itau")}), 2);
    EXPECT_NE(err.find("unknown bank '999'"), std::string::npos) << err;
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

TEST_F(Return, EveryCnab240BankRefusesItsOwnRemittanceGivenAsAReturn) {
    const struct {
        const char* batch;
        const char* bank;
        const char* setup;  // SQL run first, "" for none
    } cases[] = {
        {"7001", "cnab240", ""},
        {"7007", "itau", ""},
        {"7102", "santander", ""},
        {"7206", "real", ""},
        {"7207", "hsbc", ""},
        {"7205", "brasil",
         "UPDATE KORVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'ex_gera_pagamento_eletronico_brasil' "
         "WHERE CODIGO_BANCO = 1"},
    };
    std::string bradesco;  // the first file, as bank 237 would have it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        if (*c.setup) Execute(c.setup);
        ASSERT_EQ(Erphost({"remittance", c.batch}), 0) << err;
        const std::string remittance = out.substr(0, out.size() - 1);
        if (bradesco.empty()) {
            std::string text = ReadFile(remittance);
            for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
                text.replace(at, 3, "237");
                if (text.find("\r\n", at) == std::string::npos) break;
            }
            bradesco = (dir / "bradesco240.rem").string();
            std::ofstream(bradesco, std::ios::binary) << text;
        }
        EXPECT_EQ(Erphost({"return", c.bank, remittance}), 1) << err;
        EXPECT_NE(err.find("Não pode ser processado no Retorno um arquivo de Remessa!"), std::string::npos) << err;
        ExpectGolden(out, "return_refused.tsv");
    }
    EXPECT_EQ(Erphost({"return", "bradescocnab240", bradesco}), 1) << err;
    EXPECT_NE(err.find("Não pode ser processado no Retorno um arquivo de Remessa!"), std::string::npos) << err;
    ExpectGolden(out, "return_refused.tsv");
}

}  // namespace
