#pragma once
// A demo database in a folder of its own, with erphost run in this process
// on it and on the plug-ins of this build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/testing/BancoModelo.h"
#include "host/HostDatabase.h"

namespace erphost::testing_support {

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The batch a batch command made, from its "Lote N criado com ..." ("" when none).
inline std::string BatchMade(const std::string& output) {
    const std::string mark = "Lote ";
    if (output.rfind(mark, 0) != 0) return "";
    const size_t end = output.find(" criado com ");
    return end == std::string::npos ? "" : output.substr(mark.size(), end - mark.size());
}

// The file a remittance sent, from its "... Arquivo de remessa: FILE" line ("" when none).
inline std::string FileSent(const std::string& output) {
    const std::string mark = "Arquivo de remessa: ";
    const size_t at = output.find(mark);
    if (at == std::string::npos) return "";
    const size_t from = at + mark.size();
    return output.substr(from, output.find('\n', from) - from);
}

struct DemoHost : ::testing::Test {
    std::filesystem::path dir;
    std::string path;
    std::string out, err;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("erphost-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "erp.db").string();
        // "erphost init --demo" once per build of erphost; each test copies it.
        const std::string modelo =
            testes::ArquivoModelo("init-demo", KORVA_BINARY_DIR "/bin/erphost", [this](const std::string& novo) {
                const std::string proprio = path;
                path = novo;
                const int rc = Erphost({"init", "--demo"});
                path = proprio;
                if (rc != 0) throw std::runtime_error("erphost init --demo: " + err);
            });
        std::filesystem::copy_file(modelo, path);
        // Remittances go to this test's folder, not to the demo's /tmp.
        Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '" + dir.string() +
                "'");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the erphost program of this build, as CI does: one process a
    // command, as the host runs a plug-in's routines once it is loaded.
    int Erphost(std::vector<std::string> args, const std::string& program = KORVA_BINARY_DIR "/bin/erphost") {
        args.insert(args.begin(), {program, "--db", path});
        const std::string outFile = (dir / "stdout.txt").string(), errFile = (dir / "stderr.txt").string();
        pid_t child = ::fork();
        if (child == 0) {
            std::freopen(outFile.c_str(), "wb", stdout);
            std::freopen(errFile.c_str(), "wb", stderr);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        out = ReadFile(outFile);
        err = ReadFile(errFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void Execute(const std::string& sql) { OpenDatabase(path)->Execute(sql); }

    // The first column of the first row, as text ("" when there is no row).
    std::string Value(const std::string& sql) {
        auto connection = OpenDatabase(path);
        auto query = connection->Prepare(sql);
        return query->Step() ? query->Column(0).AsString() : std::string();
    }
};

// Compares with a checked-in golden file; a missing one fails.
// KORVA_REGENERATE_GOLDEN writes it from the output (and fails, so that its
// diff gets reviewed).
inline void ExpectGolden(const std::string& actual, const std::string& name) {
    const std::filesystem::path golden = std::filesystem::path(KORVA_SOURCE_DIR) / "host/tests/golden" / name;
    if (std::getenv("KORVA_REGENERATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << actual;
        ADD_FAILURE() << "golden file rewritten, review its diff: " << golden;
        return;
    }
    if (!std::filesystem::exists(golden)) {
        ADD_FAILURE() << "golden file " << golden << " is missing; the output was:\n" << actual;
        return;
    }
    EXPECT_EQ(actual, ReadFile(golden)) << "differs from " << golden;
}

}  // namespace erphost::testing_support
