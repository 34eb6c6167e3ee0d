#pragma once
// The fixture of the bank layouts' tests: a batch of one bank over the
// in-memory host, run through the remittance frame into a folder of its own
// (named after the suite and the test).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paymentfiles/tests/AmbienteFalso.h"

template <class Gerador>
class RemessaFalsaTeste : public ::testing::Test {
protected:
    // The account parameters, given the folder for the files, and the batch.
    virtual LinhaDados ParametroBanco(const std::string& diretorio) const = 0;
    virtual LinhaDados PagamentoBanco() const = 0;
    virtual const LeiauteRemessa& Leiaute() const = 0;

    void SetUp() override {
        const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(KORVA_BINARY_DIR) / "tmp" /
               (std::string(teste->test_suite_name()) + "_" + teste->name());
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
    // A batch without items: one message, no file, nothing updated.
    void EsperaRecusaSemItens() {
        amb_.itens.clear();
        const ResultadoRemessa r = Executa();
        EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada);
        ASSERT_EQ(amb_.mensagens.size(), 1u);
        EXPECT_EQ(amb_.mensagens[0].first,
                  "O pagamento " + amb_.pagamento.Texto("SEQUENCIAL_PAGAMENTO") +
                      " não tem itens: nenhum arquivo foi gerado.");
        EXPECT_TRUE(amb_.atualizacoes.empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir_));
    }
    // The validation log's messages, in order.
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> v;
        for (const auto& l : amb_.log) v.push_back(l.mensagem);
        return v;
    }

    std::filesystem::path dir_;
    AmbienteFalso amb_;
};
