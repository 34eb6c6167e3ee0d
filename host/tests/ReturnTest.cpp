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
        EXPECT_EQ(Erphost({"return", bank, DemoReturn(bank), "--tsv"}), 0) << err;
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
        EXPECT_EQ(Erphost({"return", r.numero, DemoReturn(r.banco), "--tsv"}), 0) << err;
        EXPECT_EQ(out, ExpectedDemoResult(r.banco));
    }
    EXPECT_EQ(Erphost({"return", "999", DemoReturn("itau")}), 2);
    EXPECT_NE(err.find("unknown bank '999'"), std::string::npos) << err;
}

// What was read, as the clerk reads it: a line per item with the title, its
// supplier, value and day, the bank's answer and its occurrence codes; then
// the counts and whether the return can be processed. An item the bank
// refused says so with its codes.
TEST_F(Return, WhatWasReadIsToldItemByItemInPortuguese) {
    const struct {
        const char* bank;
        std::vector<std::string> lines;
    } cases[] = {
        {"itau",
         {"Arquivo de retorno retorno_itau.ret (Confirmação de Pagamentos): 4 itens lidos.\n",
          "  Título NF7101 - AGROPECUARIA BOA ESPERANCA: 980,00 em 21/12/2026, aceito pelo banco (ocorrência 00).\n",
          "  Título GPS1126 - FRIGORIFICO VALE DO SERTAO: 3.120,45 em 21/12/2026, aceito pelo banco (ocorrência 00).\n",
          "Aceitos pelo banco: 4; recusados: 0.\nO retorno pode ser processado em \"Processa Retorno\".\n"}},
        {"bradesco",
         {"Arquivo de retorno retorno_bradesco.ret (Confirmação de Pagamentos): 3 itens lidos.\n",
          "  Título DOC7201/TRF - FRIGORIFICO VALE DO SERTAO: 3.500,00 em 21/12/2026, aceito pelo banco (ocorrência BW).\n",
          "Aceitos pelo banco: 3; recusados: 0.\n"}},
        // Safra's codes not carried read "00": each code is said once
        {"safra",
         {"(Confirmação de Agendamento)",
          "  Título NF-72/011 - JOAO BATISTA FERREIRA: 845,00 em 21/12/2026, aceito pelo banco (ocorrência 00).\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank);
        EXPECT_EQ(Erphost({"return", c.bank, DemoReturn(c.bank)}), 0) << err;
        for (const auto& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;
        EXPECT_EQ(out.find('\t'), std::string::npos) << out;
    }

    // The first payment of the CNAB 240 file refused by the bank: occurrences "AB" and "BE" instead of "00".
    std::istringstream lines(ReadFile(DemoReturn("cnab240")));
    std::string refused;
    bool changed = false;
    for (std::string l; std::getline(lines, l, '\n');) {
        if (!changed && l.size() >= 240 && l[7] == '3' && l[13] == 'A' && l.substr(230, 2) == "00") {
            l.replace(230, 4, "ABBE");
            changed = true;
        }
        refused += l + "\n";
    }
    ASSERT_TRUE(changed);
    const std::string file = (dir / "retorno_recusado.ret").string();
    std::ofstream(file, std::ios::binary) << refused;
    EXPECT_EQ(Erphost({"return", "cnab240", file}), 0) << err;
    EXPECT_NE(out.find("  Título 3003 - JOAO BATISTA FERREIRA: 300,00, recusado pelo banco (ocorrências AB, BE).\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Aceitos pelo banco: 4; recusados: 1.\n"), std::string::npos) << out;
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
        {"missing file", {"return", "cnab240", (dir / "nao_existe.ret").string()}, 1, "Nenhum item lido do arquivo "},
        {"empty file", {"return", "cnab240", empty}, 1, "Nenhum item lido do arquivo "},
        {"another bank's file", {"return", "santander", DemoReturn("safra")}, 1, "Nenhum item lido do arquivo "},
        {"unknown bank", {"return", "nenhum", DemoReturn("cnab240")}, 2, "(known: bradesco, bradescocnab240, brasil, cnab240, hsbc, itau, real, safra, santander, unibanco)"},
        {"bank that is no name", {"return", "../x", DemoReturn("cnab240")}, 2, "unknown bank '../x'"},
        {"no file", {"return", "cnab240"}, 2, "BANK and FILE are needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Erphost(c.args), c.status) << err;
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
        if (c.status != 1) continue;
        EXPECT_EQ(out, "Arquivo de retorno " + std::filesystem::path(c.args[2]).filename().string() +
                           ": nenhum item lido.\n");
        std::vector<std::string> table = c.args;
        table.push_back("--tsv");
        EXPECT_EQ(Erphost(table), 1) << err;
        ExpectGolden(out, "return_refused.tsv");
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
        const std::string remittance = FileSent(out);
        if (bradesco.empty()) {
            std::string text = ReadFile(remittance);
            for (size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2) {
                text.replace(at, 3, "237");
                if (text.find("\r\n", at) == std::string::npos) break;
            }
            bradesco = (dir / "bradesco240.rem").string();
            std::ofstream(bradesco, std::ios::binary) << text;
        }
        EXPECT_EQ(Erphost({"return", c.bank, remittance, "--tsv"}), 1) << err;
        EXPECT_NE(err.find("Não pode ser processado no Retorno um arquivo de Remessa!"), std::string::npos) << err;
        ExpectGolden(out, "return_refused.tsv");
    }
    EXPECT_EQ(Erphost({"return", "bradescocnab240", bradesco, "--tsv"}), 1) << err;
    EXPECT_NE(err.find("Não pode ser processado no Retorno um arquivo de Remessa!"), std::string::npos) << err;
    ExpectGolden(out, "return_refused.tsv");
}

}  // namespace
