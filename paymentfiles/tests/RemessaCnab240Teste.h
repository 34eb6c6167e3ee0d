#pragma once
// The fixture of the CNAB 240 bank layouts' tests: a batch of a bank over the
// in-memory host, run through the remittance frame into a folder of its own,
// and a table runner for the fields of the records it writes.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/LeitorCnab240.h"

// linha with the columns of valores set or replaced.
inline LinhaDados Com(LinhaDados linha, std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [c, v] : valores) linha.Define(c, v);
    return linha;
}

// One row of a table of record fields: the items of the batch, the structure
// of the file, and the text of positions de-ate of its line (from 1).
struct CasoCampo {
    const char* nome;
    std::vector<LinhaDados> itens;
    const char* estrutura;
    int linha;
    int de, ate;
    std::string esperado;
};

template <class Gerador>
class RemessaCnab240Teste : public ::testing::Test {
protected:
    virtual LinhaDados ParametroBanco(const std::string& diretorio) const = 0;
    virtual LinhaDados PagamentoBanco() const = 0;
    virtual const LeiauteRemessa& Leiaute() const = 0;
    virtual const leitor::Regras& Regras() const = 0;

    void SetUp() override {
        dir_ = std::filesystem::path(KORVA_BINARY_DIR) / "tmp" /
               (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        Limpa();
    }
    // A new batch with no items and an empty folder.
    void Limpa() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        amb_ = AmbienteFalso();
        amb_.parametro = ParametroBanco(dir_.string());
        amb_.pagamento = PagamentoBanco();
    }
    ResultadoRemessa Executa() {
        Gerador gerador;
        return ExecutaRemessa(amb_, Leiaute(), gerador);
    }
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> v;
        for (const auto& l : amb_.log) v.push_back(l.mensagem);
        return v;
    }
    std::string PrimeiroLog() const { return amb_.log.empty() ? "" : ": " + amb_.log[0].mensagem; }

    // Sends each row's batch and checks its structure, its field and the reader's sums.
    void ConfereCampos(const std::vector<CasoCampo>& casos) {
        for (const auto& c : casos) {
            Limpa();
            amb_.itens = c.itens;
            const ResultadoRemessa r = Executa();
            ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.nome << PrimeiroLog();
            const auto l = LeLinhasArquivo(r.caminho);
            EXPECT_EQ(leitor::Estrutura(l), c.estrutura) << c.nome;
            ASSERT_LE(c.linha, static_cast<int>(l.size())) << c.nome;
            EXPECT_EQ(leitor::Campo(l[static_cast<size_t>(c.linha - 1)], c.de, c.ate), c.esperado) << c.nome;
            EXPECT_EQ(leitor::Confere(l, Regras()), std::vector<std::string>{}) << c.nome;
        }
    }

    std::filesystem::path dir_;
    AmbienteFalso amb_;
};
