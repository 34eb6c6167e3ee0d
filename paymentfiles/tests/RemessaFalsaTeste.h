#pragma once
// The fixture of the bank layouts' tests: a batch of one bank over the
// in-memory host, run through the remittance frame into a folder of its own
// (named after the suite and the test).
#include <filesystem>
#include <functional>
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
    // Batches every layout sends alike, from the layout's own sendable item
    // (item(n, valor)): a name with a line break is written with a blank in
    // its place and the records keep their length; amounts with half cents
    // are rounded half away from zero, item by item, and the file check agrees.
    // modalidadeConta is one of the layout's modalities that credit an
    // account: such an item without agency or account is stopped in the log.
    void EsperaCasosDeLote(const std::function<LinhaDados(int, double)>& item, const std::string& modalidadeConta) {
        // The item query carries the batch's total (two decimals, as the
        // database keeps it) and count on every row.
        auto executa = [&](std::vector<LinhaDados> itens, double total) {
            const int64_t quantos = static_cast<int64_t>(itens.size());
            for (LinhaDados& i : itens) {
                if (i.Tem("VALOR_TOTAL")) i.Define("VALOR_TOTAL", total);
                if (i.Tem("QTD_PAGAMENTOS")) i.Define("QTD_PAGAMENTOS", quantos);
            }
            Limpa();
            amb_.itens = std::move(itens);
            const ResultadoRemessa r = Executa();
            std::string mensagens;
            for (const auto& m : amb_.mensagens) mensagens += m.first + "\n";
            EXPECT_EQ(r.situacao, ResultadoRemessa::Enviada) << mensagens;
            return r;
        };
        {
            SCOPED_TRACE("name with a line break");
            const ResultadoRemessa simples = executa({item(1, 100)}, 100);
            const std::vector<std::string> esperado = LeLinhasArquivo(simples.caminho);
            LinhaDados comQuebra = item(1, 100);
            bool algum = false;
            for (const char* coluna : {"RAZAO_SOCIAL_FAVORECIDO", "NOME_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR",
                                       "NOME_FAVORECIDO", "NOME_CONTRIBUINTE"}) {
                if (!comQuebra.Tem(coluna) || comQuebra.Texto(coluna).size() < 2) continue;
                std::string nome = comQuebra.Texto(coluna);
                nome[1] = '\n';
                comQuebra.Define(coluna, nome);
                algum = true;
            }
            EXPECT_TRUE(algum) << "the item has no name column";
            const ResultadoRemessa r = executa({comQuebra}, 100);
            const std::vector<std::string> linhas = LeLinhasArquivo(r.caminho);
            ASSERT_EQ(linhas.size(), esperado.size());
            for (size_t i = 0; i < linhas.size(); ++i) {
                EXPECT_EQ(linhas[i].size(), esperado[i].size()) << "line " << i + 1;
                for (char c : linhas[i]) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << "line " << i + 1;
            }
        }
        {
            SCOPED_TRACE("1.005 + 2.675 + 0.125");
            const ResultadoRemessa r = executa({item(1, 1.005), item(2, 2.675), item(3, 0.125)}, 3.82);
            EXPECT_DOUBLE_EQ(r.controle.SomaValorPagamento, 3.82);
        }
        const struct {
            const char* caso;
            const char* coluna;
        } semConta[] = {{"payee without agency", "CODIGO_AGENCIA_FORNECEDOR"}, {"payee without account", "CONTA_CORRENTE"}};
        for (const auto& c : semConta) {
            SCOPED_TRACE(c.caso);
            LinhaDados i = item(1, 100);
            i.Define("MODALIDADE_PAGAMENTO", modalidadeConta);
            i.Define(c.coluna, std::string());
            if (i.Tem("VALOR_TOTAL")) i.Define("VALOR_TOTAL", 100.0);
            if (i.Tem("QTD_PAGAMENTOS")) i.Define("QTD_PAGAMENTOS", int64_t{1});
            Limpa();
            amb_.itens = {i};
            EXPECT_EQ(Executa().situacao, ResultadoRemessa::Cancelada);
            bool contaNoLog = false;
            for (const std::string& m : Mensagens())
                contaNoLog = contaNoLog || m.rfind("Verifique a Agencia", 0) == 0 ||
                             m.rfind("Favorecido sem agência ou conta corrente", 0) == 0;
            EXPECT_TRUE(contaNoLog) << ::testing::PrintToString(Mensagens());
            EXPECT_TRUE(amb_.atualizacoes.empty());
            EXPECT_TRUE(std::filesystem::is_empty(dir_));
        }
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
