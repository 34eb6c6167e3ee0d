#pragma once
// The cash-register port of a test: a plain file the setting points at
// (the bytes sent are appended to it), and the golden files its bytes are
// compared with. A missing golden file fails; KORVA_REGENERATE_GOLDEN writes
// it anew for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

class PortaCaixaTeste {
public:
    PortaCaixaTeste() {
        caminho_ = (std::filesystem::temp_directory_path() /
                    ("porta_caixa_" + std::to_string(::getpid()) + "_" + std::to_string(++contador_)))
                       .string();
        std::ofstream(caminho_, std::ios::binary).flush();
        ::setenv("KORVA_PORTA_CAIXA", caminho_.c_str(), 1);
    }
    ~PortaCaixaTeste() {
        ::unsetenv("KORVA_PORTA_CAIXA");
        std::error_code e;
        std::filesystem::remove(caminho_, e);
    }
    // The port points at a place that does not exist.
    void Ausente() {
        std::error_code e;
        std::filesystem::remove(caminho_, e);
    }
    std::string Bytes() const {
        std::ifstream f(caminho_, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void ConfereGolden(const std::string& nome, const std::string& obtido) {
        const std::string golden = std::string(KORVA_SOURCE_DIR) + "/settlement/tests/golden/" + nome;
        if (std::getenv("KORVA_REGENERATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << obtido;
        ASSERT_TRUE(std::filesystem::exists(golden)) << "golden file missing: " << golden;
        std::ifstream f(golden, std::ios::binary);
        std::stringstream esperado;
        esperado << f.rdbuf();
        EXPECT_EQ(esperado.str(), obtido) << "differs from " << golden;
    }

private:
    std::string caminho_;
    static inline int contador_ = 0;
};
