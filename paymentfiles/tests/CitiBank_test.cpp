// Citibank's own layout: "PAY" records of 600 positions and a "TRL" of 100.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoCitiBank.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/RemessaFalsaTeste.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/LeitorRemessa.h"

namespace fs = std::filesystem;
using dados::Com;
using dados::Dia;
using leitor::Campo;

namespace {

// One supplier item as the query would deliver it. VALOR_TOTAL and QTD_PAGAMENTOS describe the
// whole batch and are repeated on each row; 1600 and 3 fit the batch of 1000, 100 and 500 below,
// so a test with other items overrides them. The punctuated CNPJ, the " 5" and the lower-case
// state are there to be cleaned by the record builder.
LinhaDados Item(int sequencial, double valor) {
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencial},
                      {"CODIGO_FORNECEDOR", 40},
                      {"MODALIDADE_PAGAMENTO", "071"},
                      {"CODIGO_COMPENSACAO", "018"},
                      {"CNPJ_FAVORECIDO", "98.765.432/0001-10"},
                      {"TIPO_DOCUMENTO", " 5"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Agropecuária Boa Esperança"},
                      {"ENDERECO_FORNECEDOR", "Fazenda Água Limpa"},
                      {"CIDADE_FORNECEDOR", "Colinas"},
                      {"UF_FORNECEDOR", "to"},
                      {"CEP_FORNECEDOR", "77760-000"},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "912"},
                      {"CONTA_CORRENTE", "998877"},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_TOTAL", 1600},
                      {"QTD_PAGAMENTOS", 3}};
}

// Gives the shared fixture this bank's rows and layout. This format needs little from the company
// row: just the account and the output directory.
class CitiBankTest : public RemessaFalsaTeste<citibank::GeradorCitiBank> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override {
        return LinhaDados{{"NUMERO_CONTA", "1234567"}, {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
    }
    LinhaDados PagamentoBanco() const override {
        return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 701},
                          {"SEQUENCIAL_CONTA_CORRENTE", 15},
                          {"DATA_PAGAMENTO", Dia(2025, 3, 10)},
                          {"CODIGO_BANCO", 745},
                          {"LEIAUTE_PAGFOR", "CNAB 240"}};
    }
    const LeiauteRemessa& Leiaute() const override { return citibank::LeiauteCitiBank(); }
    // Builds a single PAY record without running a batch, with charges worked out for payment on
    // 10 March 2025 as seen on 5 March. The final 2 is the record number, expected as 00000002 in
    // positions 41 to 48.
    std::string Pay(const LinhaDados& item) {
        const EncargosItem e =
            CalculaEncargosItem(item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
        return citibank::Pay(*amb_.parametro, amb_.pagamento, item, e, 2);
    }
};

// The register says "CNAB 240" here: the check still reads PAY and TRL by their own lengths.
TEST_F(CitiBankTest, ThreeItemsGiveThreePayLinesAndATrailer) {
    amb_.itens = {Item(1, 1000), Com(Item(2, 100), {{"TIPO", "T"}}), Item(3, 500)};
    const ResultadoRemessa r = Executa();
    // Nothing below can be read unless the file was sent, so the test stops here and prints the
    // checker's messages.
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << leitor::Junta(r.conferencia);
    EXPECT_EQ(leitor::Junta(leitor::Confere(leitor::LeArquivo(r.caminho), leitor::kCitiBank)), "");
    const auto linhas = LeLinhasArquivo(r.caminho);
    ASSERT_EQ(linhas.size(), 4u);
    // Numbering starts at 2 for the first PAY line, not at 1.
    const char* sequencias[] = {"00000002", "00000003", "00000004"};
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(linhas[n].size(), 600u);
        EXPECT_EQ(Campo(linhas[n], 41, 48), sequencias[n]) << n;
    }
    EXPECT_EQ(linhas[3].size(), 100u);
    // After TRL come four fields of 15 digits: 3 payments, 1600.00 in cents, zeros, and 3 records.
    // The trailer is not included in that last count.
    EXPECT_EQ(Campo(linhas[3], 1, 63), "TRL" "000000000000003" "000000000160000" "000000000000000" "000000000000003");
    EXPECT_EQ(r.controle.QtdeRegistros, 3);
    EXPECT_EQ(r.controle.QtdeRegistrosControle, 1);
    // Here the trailer is included, 3 + 1, unlike QtdeRegistros above.
    EXPECT_EQ(r.controle.QtdeTitulos, 4);
}

TEST_F(CitiBankTest, PayFields) {
    // Each case compares one slice, with one-based inclusive positions. The payee's bank decides
    // where its account goes: for 341 it stands in 324 to 338 and the Citibank field at 434 is
    // zeros; for 745 it is the reverse. A typeable line of 47 digits is filled with zeros on the
    // left to 50. A rebate is added to the amount: 1000 + 50 gives 105000 cents.
    const struct {
        const char* caso;
        LinhaDados item;
        int de, ate;
        std::string esperado;
    } casos[] = {
        {"account, date, compensation and item", Item(7, 10), 1, 48, "PAY076" "0001234567" "250310" "018" "000000000000007" "00000002"},
        {"payee and amount", Item(7, 10), 49, 90, "98765432000110" "BRL" "          " "000000000001000"},
        {"document type trimmed", Item(7, 10), 157, 166, "000000" "05" "01"},
        {"address", Item(7, 10), 247, 301,
         "FAZENDA AGUA LIMPA            " "COLINAS        " "TO" "77760000"},
        {"another bank's account", Item(7, 10), 313, 338, "341" "0912" "    " "000000000998877"},
        {"another bank: zeros for the Citibank account", Item(7, 10), 434, 445, "0000000000" "00"},
        {"Citibank payee", Com(Item(7, 10), {{"CODIGO_BANCO_FORNECEDOR", "745"}}), 313, 338,
         "0000000" "    " "000000000000000"},
        {"Citibank payee's account", Com(Item(7, 10), {{"CODIGO_BANCO_FORNECEDOR", "745"}}), 434, 445, "0000998877" "01"},
        {"destination branch", Com(Item(7, 10), {{"CODIGO_FILIAL", "12"}}), 446, 448, "012"},
        {"typeable line of 47 digits",
         Com(Item(7, 10), {{"LINHA_DIGITAVEL_BOLETO", "34191090080012345678901234567890123456789012345"}}), 449, 498,
         "000" "34191090080012345678901234567890123456789012345"},
        {"rebate raises the nominal", Com(Item(7, 1000), {{"ABATIMENTO", 50}}), 76, 90, "000000000105000"},
    };
    for (const auto& c : casos) {
        const std::string p = Pay(c.item);
        // The whole length is checked too, as a slice alone would not show a wrong width further
        // on.
        EXPECT_EQ(p.size(), 600u) << c.caso;
        EXPECT_EQ(Campo(p, c.de, c.ate), c.esperado) << c.caso;
    }
}

TEST_F(CitiBankTest, TrailerCarriesTheGrossAmounts) {
    // A single item, so the batch totals are overridden to 1000 and 1 to match it.
    amb_.itens = {Com(Item(1, 1000), {{"ABATIMENTO", 50}, {"VALOR_TOTAL", 1000}, {"QTD_PAGAMENTOS", 1}})};
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << leitor::Junta(r.conferencia);
    const auto linhas = LeLinhasArquivo(r.caminho);
    EXPECT_EQ(Campo(linhas[0], 76, 90), "000000000105000");
    // The trailer keeps the gross 1000.00 while the PAY line says 1050.00, so with a rebate the
    // PAY amounts do not add up to the trailer and a comparison has to allow for it.
    EXPECT_EQ(Campo(linhas[1], 19, 33), "000000000100000");
}

TEST_F(CitiBankTest, AdministrativeChequeNeedsADestinationBranch) {
    // The rule looks for a branch that is absent: a field holding one blank passes, and a transfer
    // of type T is not asked for it. An empty modality is reported even on a transfer.
    const struct {
        const char* caso;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"073 without a branch", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", "073"}}),
         {"Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!"}},
        {"073 with a blank branch passes", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", "073"}, {"CODIGO_FILIAL", " "}}), {}},
        {"073 on a transfer", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", "073"}, {"TIPO", "T"}}), {}},
        {"no modality", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", ""}, {"TIPO", "T"}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
    };
    for (const auto& c : casos) {
        // Cleared for each case because amb_ outlives the loop and its messages would pile up.
        amb_.log.clear();
        amb_.itens = {c.item};
        Executa();
        std::vector<std::string> obtidas;
        for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
        EXPECT_EQ(obtidas, c.mensagens) << c.caso;
    }
    // Cases that passed above have left files behind. The directory is emptied, and created again
    // since remove_all deletes it as well, so that finding it empty at the end proves the
    // cancelled run wrote nothing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    amb_.log.clear();
    // Reset together with the log, so the 1 expected below counts only the report shown by this
    // last run.
    amb_.relatoriosMostrados = 0;
    amb_.itens = {Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", "073"}})};
    const ResultadoRemessa r = Executa();
    EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada);
    EXPECT_EQ(amb_.relatoriosMostrados, 1);
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace

namespace {

TEST_F(CitiBankTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(CitiBankTest, BatchCasesEveryLayoutSendsAlike) {
    // Modality 071 is the one Item sets, and the two have to stay the same if either is changed.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "071");
}

}  // namespace
