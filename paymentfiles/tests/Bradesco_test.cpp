// Bradesco's PAGFOR layout of 500 positions.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoBradesco.h"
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

// CNPJ and name are given as a user would type them, with punctuation and accents, while the file
// takes digits and plain capitals. CONTA_COMPLEMENTAR 4455 returns as 0004455 in positions 480 to
// 486 of a detail.
LinhaDados Parametro(const std::string& diretorio) {
    return LinhaDados{{"IDENTIFICACAO_EMPRESA", "102"},
                      {"CNPJ_EMPRESA", "11.222.333/0001-81"},
                      {"RAZAO_SOCIAL_EMPRESA", "Frigorífico São João Ltda"},
                      {"CONTA_COMPLEMENTAR", "4455"},
                      {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
}

// The payment date is present twice, as a date value and as ready text in year, month, day order.
// Both have to name the same day, or the calculated charges and the printed date would part.
LinhaDados Pagamento() {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 501},
                      {"SEQUENCIAL_CONTA_CORRENTE", 12},
                      {"NUMERO_PAGAMENTO", 33},
                      {"DATA_PAGAMENTO", Dia(2025, 3, 10)},
                      {"DATA_PAGAMENTO_ARQUIVO", "20250310"},
                      {"CODIGO_BANCO", 237},
                      {"LEIAUTE_PAGFOR", "CNAB 500"}};
}

// A title paid by credit in a Bradesco account (modality 01) unless changed.
LinhaDados Titulo(int sequencial, double valor) {
    // VALOR_TOTAL and QTD_PAGAMENTOS describe the batch, not this title: they repeat on each row
    // and fit the three-item test, where 300.25 + 400.25 + 1000 is 1700.50. Tests with other
    // amounts leave them as they are. The title number holds punctuation so that 12-34/5 can be
    // seen turning into 0000012345.
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencial},
                      {"CODIGO_FORNECEDOR", 40},
                      {"TIPO_PESSOA", "J"},
                      {"CGC_FORNECEDOR", "98.765.432/0001-10"},
                      {"RAZAO_SOCIAL_FORNECEDOR", "Agropecuária Boa Esperança"},
                      {"ENDERECO_FORNECEDOR", "Fazenda Água Limpa, s/n"},
                      {"CEP_FORNECEDOR", "77760-000"},
                      {"MODALIDADE_PAGAMENTO", "01"},
                      {"CODIGO_BANCO_FORNECEDOR", "237"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "3456"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "7"},
                      {"CONTA_CORRENTE", "123456"},
                      {"DIGITO_CONTA_CORRENTE", "0"},
                      {"TIPO_CONTA", "1"},
                      {"TIPO_DOCUMENTO", "01"},
                      {"NUMERO_TITULO", "12-34/5"},
                      {"DATA_VENCIMENTO", "20250310"},
                      {"DATA_EMISSAO", "20250201"},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_TOTAL", 1700.5},
                      {"QTD_PAGAMENTOS", 3}};
}

LinhaDados Transferencia(int sequencial, double valor) {
    // The company pays itself: payee and supplier have the CNPJ of Parametro. There is no title
    // behind a transfer, so its title number is 0, and it brings no address. Its document number
    // DOC9/A is no plain number, which is accepted here because the modality is 03 and not 01.
    return LinhaDados{{"TIPO", "T"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 0},
                      {"CODIGO_FORNECEDOR", 1},
                      {"TIPO_PESSOA", "J"},
                      {"CGC_FORNECEDOR", "11222333000181"},
                      {"RAZAO_SOCIAL_FORNECEDOR", "Frigorífico São João Ltda"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Frigorífico São João Ltda"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "11222333000181"},
                      {"MODALIDADE_PAGAMENTO", "03"},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "912"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "0"},
                      {"CONTA_CORRENTE", "998877"},
                      {"DIGITO_CONTA_CORRENTE", "6"},
                      {"FINALIDADE_DOC", "1"},
                      {"TIPO_CONTA_TITULO_PAGAR", "1"},
                      {"CAMPO_LIVRE", "TED"},
                      {"TIPO_DOCUMENTO", "01"},
                      {"NUMERO_TITULO", "DOC9/A"},
                      {"DATA_VENCIMENTO", "20250310"},
                      {"DATA_EMISSAO", "00000000"},
                      {"DATA_DESCONTO", "00000000"},
                      {"ORIGEM", "X"},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_TOTAL", 1700.5},
                      {"QTD_PAGAMENTOS", 3}};
}

class BradescoTest : public RemessaFalsaTeste<pagfor::GeradorBradesco> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return pagfor::LeiauteBradesco(); }
    // Builds one detail record directly, without validation or a file, so a case can look at an
    // item without making it pass the checks of a whole run. The charges come first because the
    // record is written from them. It needs amb_.parametro to be filled already.
    std::string Detalhe(const LinhaDados& item) {
        const EncargosItem e =
            pagfor::EncargosDetalhe(item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
        return pagfor::Detalhe(*amb_.parametro, amb_.pagamento, item, e, 2);
    }
};

TEST_F(BradescoTest, TwoTitlesAndATransferGiveFiveNumberedLines) {
    // The amounts are exact in binary, so the sums further down can be compared with EXPECT_EQ
    // instead of a tolerance.
    amb_.itens = {Titulo(1, 300.25), Titulo(2, 400.25), Transferencia(3, 1000)};
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << leitor::Junta(r.conferencia);
    const std::string conteudo = leitor::LeArquivo(r.caminho);
    EXPECT_EQ(leitor::Junta(leitor::Confere(conteudo, leitor::kPagfor)), "");
    const auto linhas = LeLinhasArquivo(r.caminho);
    // One header, three details and one trailer. The size is asserted because the checks below
    // index the lines directly.
    ASSERT_EQ(linhas.size(), 5u);
    // Record type 0, the company's identification 102 filled to eight digits, and 20.
    EXPECT_EQ(Campo(linhas[0], 1, 11), "00000010220");
    // The run's moment, 5 March 2025 at 14:30:15, which the test environment supplies, and not the
    // payment date of 10 March.
    EXPECT_EQ(Campo(linhas[0], 79, 92), "20250305143015");
    // The trailer counts all five lines, itself and the header included, and carries the total in
    // cents: 1700.50 as 170050 in 17 digits.
    EXPECT_EQ(Campo(linhas[4], 1, 24), "9000005" "00000000000170050");
    EXPECT_EQ(Campo(linhas[4], 495, 500), "000005");
    EXPECT_EQ(r.controle.QtdeTitulos, 3);
    EXPECT_EQ(r.controle.SomaValorPagamento, 1700.5);
    EXPECT_EQ(r.controle.ValorTotalPagar, 1700.5);
    // Sending the batch must record it once, not once for each item.
    ASSERT_EQ(amb_.atualizacoes.size(), 1u);

    const std::string& t = linhas[3];  // the transfer
    const struct {
        int de, ate;
        std::string esperado;
    } campos[] = {
        {2, 17, "2011222333000181"},
        {18, 47, "FRIGORIFICO SAO JOAO LTDA     "},
        {48, 95, std::string(40, ' ') + "00000000"},
        {96, 119, "341" "00912" "0" "0000000998877" "6 "},
        {120, 135, "T3              "},
        {174, 189, "00000000" "00000000"},
        {195, 204, "0000000000"},
        {205, 219, "000000000100000"},
        {250, 261, "01" "0000000000"},
        {264, 273, "03" "20250310"},
        {374, 413, "T000000" "01" "01" + std::string(29, ' ')},
        {416, 450, "DOC9/A                             "},
        {473, 479, "00000 0"},
        {480, 486, "0004455"},
        {495, 500, "000004"},
    };
    // EXPECT lets the loop go on, so one run shows each field that moved, with its positions.
    for (const auto& c : campos) EXPECT_EQ(Campo(t, c.de, c.ate), c.esperado) << "positions " << c.de << "-" << c.ate;
}

TEST_F(BradescoTest, DetailFieldsByModality) {
    // Positions 195 to 249 hold document value, payment, deductions and additions. With 100 paid,
    // expenses of 5 and a rebate of 3, the document value is 100 - 5 + 3 = 98, yet only the
    // deduction of 3 is printed; with expenses alone it is 95 and the 5 is printed. A bill takes
    // its document value from the bar code data instead, 85 for a payment of 80, and one read
    // without an amount prints no charges. Modality 02 leaves the account at zeros, and a bill of
    // another bank leaves agency and account so.
    const struct {
        const char* caso;
        LinhaDados item;
        int de, ate;
        const char* esperado;
    } casos[] = {
        {"supplier's data without a named payee", Titulo(1, 10), 2, 95,
         "2098765432000110AGROPECUARIA BOA ESPERANCA    FAZENDA AGUA LIMPA, S/N                 77760000"},
        {"named payee, natural person", Com(Titulo(1, 10), {{"RAZAO_SOCIAL_FAVORECIDO", "José"}, {"TIPO_PESSOA_FAVORECIDO", "F"},
                                                            {"CPF_FAVORECIDO", "529982247000025"}}),
         2, 47, "1529982247000025JOSE                          "},
        {"modality 01 to a Bradesco account", Titulo(1, 10), 96, 119, "237" "03456" "7" "0000000123456" "0 "},
        {"modality 02 agency and digit", Com(Titulo(1, 10), {{"MODALIDADE_PAGAMENTO", "02"}, {"CODIGO_AGENCIA_FORNECEDOR", "1234"},
                                                            {"DIGITO_AGENCIA_FORNECEDOR", "5"}}),
         96, 119, "237" "01234" "5" "0000000000000" "  "},
        {"title number of modality 01 and document 01", Titulo(1, 10), 250, 261, "01" "0000012345"},
        {"title number of another document type", Com(Titulo(1, 10), {{"TIPO_DOCUMENTO", "05"}}), 250, 261, "05" "0000000000"},
        {"bill of another bank: no agency nor wallet",
         Com(Titulo(1, 80), {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "341"}, {"FATOR_VENCIMENTO", "1000"},
                             {"VALOR_DOCUMENTO", 80}, {"CAMPO_LIVRE", "1234567890123456789012345"},
                             {"DIGITO_CODIGO_BARRA", "7"}, {"CODIGO_INDICE", "9"}}),
         96, 150, "341" "00000 0000000000000  " "D1              " "000" "000000000000"},
        {"bill of another bank: factor and document value",
         Com(Titulo(1, 80), {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "341"}, {"FATOR_VENCIMENTO", "1000"},
                             {"VALOR_DOCUMENTO", 85}, {"MULTA", 5}, {"DESPESAS", 5}}),
         190, 204, "0" "1000" "0000008500"},
        {"bill of another bank: free field, digit and index",
         Com(Titulo(1, 80), {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "341"}, {"FATOR_VENCIMENTO", "1000"},
                             {"VALOR_DOCUMENTO", 80}, {"CAMPO_LIVRE", "abc4567890123456789012345"},
                             {"DIGITO_CODIGO_BARRA", "7"}, {"CODIGO_INDICE", "9"}}),
         374, 413, "ABC4567890123456789012345" "79             "},
        {"bill read without its amount has no charges",
         Com(Titulo(1, 80), {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "341"}, {"VALOR_DOCUMENTO", 0},
                             {"DESPESAS", 5}, {"ABATIMENTO", 3}}),
         220, 249, "000000000000000" "000000000000000"},
        {"deductions win over additions", Com(Titulo(1, 100), {{"DESPESAS", 5}, {"ABATIMENTO", 3}}), 195, 249,
         "0000009800" "000000000010000" "000000000000300" "000000000000000"},
        {"additions without deductions", Com(Titulo(1, 100), {{"DESPESAS", 5}}), 195, 249,
         "0000009500" "000000000010000" "000000000000000" "000000000000500"},
        {"discount date empty with deductions takes the due date",
         Com(Titulo(1, 100), {{"ABATIMENTO", 3}}), 182, 189, "20250310"},
        {"balance enquiry time and origin L",
         Com(Titulo(1, 100), {{"HORA_CONSULTA_SALDO", "0930"}, {"ORIGEM", "L"}}), 292, 295, "0930"},
    };
    for (const auto& c : casos) {
        const std::string d = Detalhe(c.item);
        // The length is checked for each case, since a field one character too long or short would
        // shift what follows it, even outside the positions compared.
        EXPECT_EQ(d.size(), 500u) << c.caso;
        EXPECT_EQ(Campo(d, c.de, c.ate), c.esperado) << c.caso;
    }
}

// The daily discount runs from the day of the run to the due date, 5 to 14 March, and not from the
// payment: 9 x 0.50 = 4.50.
TEST(BradescoEncargos, RebateFixedAndDailyDiscount) {
    // Payment on 10/03/2025, run on 05/03/2025, due on 14/03/2025: 9 days of daily discount.
    const LinhaDados base{{"TIPO", "D"},
                          {"VALOR_BRUTO", 100},
                          {"DESCONTO", 10},
                          {"TIPO_DESCONTO", "V"},
                          {"DESCONTO_DIARIO", 0.5},
                          {"DATA_DESCONTO1", Dia(2025, 3, 10)},
                          {"DATA_VENCIMENTO_ORIGINAL", Dia(2025, 3, 14)}};
    // Without a rebate, 10 + 4.50 gives 14.50; a rebate of 2 drops the daily part and gives 2 + 10
    // = 12. A fixed discount valid until 9 March is lost for a payment on the 10th, leaving 4.50.
    // Ten percent of 100 gives 10 again. For a late title without expenses, fine and interest add
    // to 2 + 0.90; with expenses of 1 the fine of 2 stands in for the interest, 1 + 2 = 3. The
    // late cases clear both dates so that no discount mixes in.
    const struct {
        const char* caso;
        LinhaDados item;
        double deducoes, acrescimos;
    } casos[] = {
        {"rebate with a fixed discount leaves out the daily one", Com(base, {{"ABATIMENTO", 2}}), 12, 0},
        {"without a rebate the fixed and daily discounts add up", base, 14.5, 0},
        {"percent discount", Com(base, {{"TIPO_DESCONTO", "P"}, {"DESCONTO_DIARIO", 0}}), 10, 0},
        {"discount date the day before the payment", Com(base, {{"DATA_DESCONTO1", Dia(2025, 3, 9)}}), 4.5, 0},
        {"late: fine and interest without expenses", Com(base, {{"DIAS_ATRASO", 3}, {"MULTA", 2}, {"VALOR_MORA", 0.9},
                                                                {"DATA_DESCONTO1", rtl::Variant::Null()},
                                                                {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::Null()}}),
         0, 2.9},
        {"late with expenses: the fine is the interest", Com(base, {{"DIAS_ATRASO", 3}, {"DESPESAS", 1}, {"MULTA", 2},
                                                                   {"VALOR_MORA", 0.9}, {"DATA_DESCONTO1", rtl::Variant::Null()},
                                                                   {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::Null()}}),
         0, 3},
        {"a transfer has no charges", Com(base, {{"TIPO", "T"}, {"ABATIMENTO", 2}}), 0, 0},
    };
    for (const auto& c : casos) {
        const EncargosItem e = CalculaEncargosItem(c.item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
        // Sums such as 2 + 0.9 are not exact in binary, so these comparisons allow the usual
        // rounding.
        EXPECT_DOUBLE_EQ(e.Deducoes(), c.deducoes) << c.caso;
        EXPECT_DOUBLE_EQ(e.Acrescimos(), c.acrescimos) << c.caso;
    }
}

TEST_F(BradescoTest, ValidationLogsEachFailedCheck) {
    // Each row has to yield exactly these messages in this order. Bank code 0237 is still
    // recognised as Bradesco, so the bill is asked for wallet and our number. Modality 41 is
    // refused because PAGFOR writes no record for it, though the CNAB 240 layout does. The amount
    // of -5 is reported twice: once as the gross value and once as the document value derived from
    // it.
    const struct {
        const char* caso;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"no modality", Com(Titulo(1, 10), {{"MODALIDADE_PAGAMENTO", ""}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"modality 02 without the agency digit",
         Com(Titulo(1, 10), {{"MODALIDADE_PAGAMENTO", "02"}, {"DIGITO_AGENCIA_FORNECEDOR", " "}}),
         {"Verifique a Agencia e dígito da Agência!"}},
        {"transfer without the account digit", Com(Transferencia(1, 10), {{"DIGITO_CONTA_CORRENTE", ""}}),
         {"Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"}},
        {"title number that is no number", Com(Titulo(1, 10), {{"NUMERO_TITULO", "NF-12A"}}),
         {"Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        {"Bradesco bill without wallet nor our number",
         Com(Titulo(1, 10), {{"MODALIDADE_PAGAMENTO", "31"}, {"CODIGO_BANCO_FORNECEDOR", "0237"}, {"DIGITO_CODIGO_BARRA", "1"},
                             {"CODIGO_INDICE", "9"}, {"FATOR_VENCIMENTO", "1000"}}),
         {"O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!"}},
        {"a modality the layout does not write", Com(Titulo(1, 10), {{"MODALIDADE_PAGAMENTO", "41"}}),
         {"Modalidade de pagamento 41 não é gerada no arquivo PAGFOR: o item não seria enviado ao banco!"}},
        {"a negative amount", Titulo(1, -5),
         {"Valor negativo em VALOR_BRUTO: o item não pode ser enviado ao banco!",
          "Valor negativo em valor do documento: o item não pode ser enviado ao banco!"}},
    };
    for (const auto& c : casos) {
        // The environment is shared by all cases, so messages of the previous one would otherwise
        // be counted here.
        amb_.log.clear();
        amb_.itens = {c.item};
        const ResultadoRemessa r = Executa();
        EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada) << c.caso;
        std::vector<std::string> obtidas;
        for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
        EXPECT_EQ(obtidas, c.mensagens) << c.caso;
    }
    // Checked once after the loop: the directory serves all the cases, so a file left by any
    // refused run would still be found here.
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(BradescoTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(BradescoTest, BatchCasesEveryLayoutSendsAlike) {
    // The second argument names the modality that Titulo gives its items, and the two have to
    // change together.
    EsperaCasosDeLote([](int n, double v) { return Titulo(n, v); }, "01");
}

}  // namespace
