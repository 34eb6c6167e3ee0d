// HSBC (399) in the CNAB 240 family.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/U_GeraPagamentoEletronicoHSBC.h"
#include "paymentfiles/ValidaArquivoRemessa.h"
#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/RemessaFalsaTeste.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/LeitorCnab240.h"

namespace fs = std::filesystem;
using dados::Com;
using dados::Dia;
using leitor::Campo;

namespace {

// Checks the HSBC remittance both as whole files and record by record. For a whole file, a test
// puts rows from Item into the shared amb_, calls Executa and reads the result back by position,
// with RegrasHSBC telling where the amounts are. RecordFields skips the run and calls the record
// functions directly, with a lote row from Lote and charges from Encargos, so that one field can
// be compared alone. The validation test looks only at the log a run leaves in amb_. Positions
// given to Campo count from 1 and include both ends.
LinhaDados Parametro(const std::string& diretorio) {
    return Com(dados::EmpresaAraguaina(diretorio),
               {{"IDENTIFICACAO_EMPRESA", "4321"},
                {"CODIGO_AGENCIA", "0789"},
                {"NUMERO_CONTA_HSBC", "1234567"},
                {"DIGITO_CONTA_HSBC", "x"},
                {"BANCO", "HSBC Bank Brasil S.A."}});
}

// One amount fills the gross, document and total columns. Tests with several items then put the
// batch's sum in the first item's VALOR_TOTAL, such as 430 for 100, 250 and 80. The account is
// held twice with different numbers, 998877 in the plain columns and 9988776 in the _HSBC ones, so
// a written field shows which column it came from.
LinhaDados Item(int sequencial, double valor, const char* modalidade = "01") {
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencial},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencial},
                      {"CODIGO_FORNECEDOR", 40},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"FINALIDADE_DOC", "10"},
                      {"CODIGO_COMPENSACAO", "018"},
                      {"CODIGO_BANCO_FORNECEDOR", "399"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "912"},
                      {"CONTA_CORRENTE", "998877"},
                      {"DIGITO_CONTA_CORRENTE", "65"},
                      {"CONTA_CORRENTE_HSBC", "9988776"},
                      {"DIGITO_CONTA_CORRENTE_HSBC", "5"},
                      {"CARTEIRA", "1"},
                      {"NOSSO_NUMERO", "123"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Agropecuária Boa Esperança"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "12345678000195"},
                      {"CEP_FORNECEDOR", "77760-000"},
                      {"UF_FORNECEDOR", "to"},
                      {"CODIGO_PARAMETRO_PAG_INSS", "2100"},
                      {"DIGITO_CODIGO_BARRA", "7"},
                      {"FATOR_VENCIMENTO", "1000"},
                      {"CAMPO_LIVRE", "1234567890123456789012345"},
                      {"DATA_VENCIMENTO", "10032025"},
                      {"DATA_VENCIMENTO_SEM_FORMATO", Dia(2025, 3, 10)},
                      {"VALOR_BRUTO", valor},
                      {"VALOR_DOCUMENTO", valor},
                      {"VALOR_TOTAL", valor}};
}

// The two rules needed to add a file up: the amount of a detail record and the total of a lote
// trailer. The object is static, so the returned reference stays valid after the call.
const leitor::Regras& RegrasHSBC() {
    static const leitor::Regras regras{
        [](const std::string& l) -> int64_t {
            // Index 13 is position 14, which holds the segment letter. Headers and trailers have
            // neither A nor J there and give zero, so a test may sum over all the lines of a file.
            switch (l[13]) {
            case 'A':
                return leitor::Numero(Campo(l, 122, 134));
            case 'J':
                // This is the amount before charges and discounts, the one the trailer of a lote
                // of bills adds up: 78.00 for a slip of 80.00 with 2.00 of expenses.
                return leitor::Numero(Campo(l, 102, 114));
            default:
                return 0;
            }
        },
        [](const std::string& trailer, const std::string&) { return leitor::Numero(Campo(trailer, 27, 41)); }};
    return regras;
}

// The overrides hand HSBC's rows and layout to the base class. Encargos and Lote serve the tests
// that build a record without a run.
class HSBCTest : public RemessaFalsaTeste<hsbc::GeradorHSBC> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override {
        return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 971}, {"SEQUENCIAL_CONTA_CORRENTE", 111},
                          {"NUMERO_PAGAMENTO", 9},       {"DATA_PAGAMENTO", Dia(2025, 3, 10)},
                          {"CODIGO_BANCO", 399},         {"LEIAUTE_PAGFOR", "CNAB 240"}};
    }
    const LeiauteRemessa& Leiaute() const override { return hsbc::LeiauteHSBC(); }
    // Both dates are fixed, so the charges do not change with the day the test runs. The first is
    // the payment date of PagamentoBanco and also the due date in Item.
    EncargosItem Encargos(const LinhaDados& item) {
        return CalculaEncargosItem(item, rtl::EncodeDate(2025, 3, 10), rtl::EncodeDate(2025, 3, 5));
    }
    // Stands in for the lote row when no run has grouped the items. FINALIDADE_DOC is the same as
    // in Item; only the modality varies between cases.
    LinhaDados Lote(const char* modalidade) {
        return LinhaDados{{"NUMERO_LOTE", 1},
                          {"FINALIDADE_DOC", "10"},
                          {"MODALIDADE_PAGAMENTO", modalidade},
                          {"QTDE_LOTES", 1}};
    }
};

// Calls Escreve directly to see the bare frame of a file, since a whole run refuses a batch
// without items.
TEST_F(HSBCTest, BatchWithoutLotesIsHeaderAndTrailer) {
    hsbc::GeradorHSBC gerador;
    TArquivoRemessa arquivo((dir_ / "vazio.REM").string(), 240);
    ControleRemessa controle;
    gerador.Escreve(amb_, arquivo, controle);
    // The file is closed before it is read back, so that everything written is there to be read.
    arquivo.Fecha();
    const auto linhas = LeLinhasArquivo(arquivo.CaminhoTemporario());
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(Campo(linhas[0], 1, 8), "39900000");
    // No lote and two records: the trailer counts the file header and itself.
    EXPECT_EQ(Campo(linhas[1], 1, 29), "39999999" "         " "000000" "000002");
}

TEST_F(HSBCTest, SocialSecurityItemWritesABDWithOneNumber) {
    amb_.itens = {Item(1, 1234.5, "34"), Item(2, 100, "34")};
    // The sum of both items, 1234.50 and 100.00.
    amb_.itens[0].Define("VALOR_TOTAL", 1334.5);
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << (r.conferencia.empty() ? "" : r.conferencia[0]);
    const auto linhas = LeLinhasArquivo(r.caminho);
    EXPECT_EQ(leitor::Estrutura(linhas), "0 1 A B D A B D 5 9");
    // The three records of an item share its number, so the numbers do not run on from record to
    // record.
    EXPECT_EQ(leitor::Sequencias(linhas), "00001 00001 00001 00002 00002 00002");
    // The bank numbers items, not records, so the lote's count and total are checked here by hand.
    int64_t soma = 0;
    for (const auto& l : linhas) soma += RegrasHSBC().ValorDetalhe(l);
    EXPECT_EQ(RegrasHSBC().TotalTrailer(linhas[8], ""), soma);
    EXPECT_EQ(Campo(linhas[2], 122, 134), "0000000123450");
    // Six detail records plus the lote's own header and trailer.
    EXPECT_EQ(Campo(linhas[8], 18, 23), "000008");
    // Counts the six detail records, not the two items.
    EXPECT_EQ(r.controle.QtdeTitulos, 6);
    EXPECT_EQ(r.controle.SomaValorPagamento, 1334.5);
}

// Each modality opens a lote of its own, which makes 13 lines: index 11 is the trailer of the
// bills and index 12 the trailer of the file.
TEST_F(HSBCTest, MixedBatchReadsBack) {
    amb_.itens = {Item(1, 100, "01"), Com(Item(2, 250, "03"), {{"TIPO", "T"}}), Com(Item(3, 80, "31"), {{"DESPESAS", 2}})};
    amb_.itens[0].Define("VALOR_TOTAL", 430);
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << (r.conferencia.empty() ? "" : r.conferencia[0]);
    const auto linhas = LeLinhasArquivo(r.caminho);
    EXPECT_EQ(leitor::Estrutura(linhas), "0 1 A B 5 1 A B 5 1 J 5 9");
    EXPECT_EQ(Campo(linhas[12], 18, 29), "000003" "000013");
    // The slip enters its trailer without the 2.00 of expenses, as 78.00, while the batch's
    // VALOR_TOTAL of 430 holds its whole 80.00.
    EXPECT_EQ(Campo(linhas[11], 27, 41), "000000000007800");
    EXPECT_EQ(r.controle.SomaValorPagamento, r.controle.ValorTotalPagar);
}

TEST_F(HSBCTest, RecordFields) {
    const LinhaDados& p = *amb_.parametro;
    // The charges are worked out from the same row that goes to the segment, so a case that
    // changes a column changes both.
    const auto a = [&](const char* m, const LinhaDados& item) { return hsbc::SegmentoA(Lote(m), 1, item, Encargos(item)); };
    const auto j = [&](const LinhaDados& item) { return hsbc::SegmentoJ(Lote("31"), 1, item, amb_.pagamento, Encargos(item)); };
    const LinhaDados boleto = Item(3, 100, "31");
    // Expected texts are split field by field. In D, 100.00 paid late with a fine of 2.00 gives
    // 98.00, no discount and 2.00 of additions. In J, a rebate of 3.00 with expenses of 2.00 gives
    // 100 + 3 - 2 = 101.00, then 3.00 of discounts and zero additions, which are written only when
    // there is no discount. In A, modality 07 fills the account with ones and 02 with zeros. In B,
    // the postal code 1310100 gets its leading zero before it is split into 01310 and 100.
    const struct {
        const char* caso;
        std::string registro;
        int de, ate;
        std::string esperado;
    } casos[] = {
        {"file header: company and account", hsbc::HeaderArquivo(p, amb_.pagamento, amb_.agora), 1, 72,
         "39900000" "         " "2" "11222333000181" "004321" + std::string(14, ' ') + "00789" " " "000001234567" "X "},
        {"file header: marks", hsbc::HeaderArquivo(p, amb_.pagamento, amb_.agora), 143, 177,
         "1" "05032025" "143015" "000009" "020" "01600" "CPG" "Y2K"},
        {"lote header of bills", hsbc::HeaderLote(p, Lote("31")), 1, 17, "39900011C0131020 "},
        {"lote header: short city", hsbc::HeaderLote(p, Lote("01")), 193, 224, "ARAGUAINA" + std::string(11, ' ') + "77800123TON "},
        {"lote header: long city cut",
         hsbc::HeaderLote(Com(p, {{"CIDADE", "Santa Maria das Barreiras do Norte"}}), Lote("01")), 193, 212,
         "SANTA MARIA DAS BARR"},
        {"A: amount paid", a("01", Item(1, 1234.5)), 94, 135, "10032025" "R$ " + std::string(17, ' ') + "0000000123450" "N"},
        {"A: a late title is paid its whole amount, charges not taken off",
         a("01", Com(Item(1, 1500), {{"DIAS_ATRASO", 2}, {"MULTA", 2}})), 122, 134, "0000000150000"},
        {"A: account of the _HSBC columns", a("01", Item(1, 10)), 18, 43, "018" "399" "00912" " " "000009988776" "5" " "},
        {"A of modality 07", a("07", Item(1, 10, "07")), 24, 43, "00000" " " "111111111111" "1" " "},
        {"A of modality 02", a("02", Item(1, 10, "02")), 24, 43, "00912" " " "000000000000" "0" " "},
        {"B: postal code typed with its hyphen", hsbc::SegmentoB(Lote("01"), 1, Item(1, 10)), 118, 127, "77760" "000" "TO"},
        {"B: postal code stored as 8 digits",
         hsbc::SegmentoB(Lote("01"), 1, Com(Item(1, 10), {{"CEP_FORNECEDOR", "77800123"}})), 118, 127, "77800" "123" "TO"},
        {"B: postal code without its leading zero",
         hsbc::SegmentoB(Lote("01"), 1, Com(Item(1, 10), {{"CEP_FORNECEDOR", "1310100"}})), 118, 127, "01310" "100" "TO"},
        {"D: month and year, amounts", hsbc::SegmentoD(Lote("34"), 1, Com(Item(1, 100, "34"), {{"DIAS_ATRASO", 2}, {"MULTA", 2}}),
                                                       Encargos(Com(Item(1, 100, "34"), {{"DIAS_ATRASO", 2}, {"MULTA", 2}}))),
         40, 108, "12345678000195" "2100" "032025" "000000000009800" "000000000000000" "000000000000200"},
        {"J: bar-code parts", j(boleto), 18, 61, "399" "9" "7" "1000" "0000010000" "1234567890123456789012345"},
        {"J: discounts win", j(Com(boleto, {{"ABATIMENTO", 3}, {"DESPESAS", 2}})), 100, 144,
         "  " "0000000010100" "  " "0000000000300" "  " "0000000000000"},
        {"J: additions without discounts", j(Com(boleto, {{"DESPESAS", 2}})), 115, 144,
         "  " "0000000000000" "  " "0000000000200"},
        {"J: payment date, document and item", j(boleto), 145, 202,
         "10032025" "  " "0000000010000" "  " "0000000000000" "3                   "},
        {"lote trailer of bills", hsbc::TrailerLote(Lote("31"), 3, 10000), 1, 57,
         std::string("39900015") + std::string(9, ' ') + "000003" "   " "000000000010000" " " "000000000000000"},
        {"lote trailer of credits", hsbc::TrailerLote(Lote("01"), 4, 10000), 42, 57, std::string(16, ' ')},
    };
    for (const auto& c : casos) {
        // A record of the wrong length fails even when the compared positions happen to be right.
        EXPECT_EQ(c.registro.size(), 240u) << c.caso;
        EXPECT_EQ(Campo(c.registro, c.de, c.ate), c.esperado) << c.caso;
    }
}

// Several cases differ from a neighbour in one column, to show where a check stops applying. A
// missing our number is refused with service 10 but accepted with 50, and a missing wallet is
// refused at bank 399 but accepted at 237. A lone blank counts as not filled.
TEST_F(HSBCTest, ValidationLogsEachFailedCheck) {
    const struct {
        const char* caso;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"03 at 399 without our number, service 10", Com(Item(1, 10, "03"), {{"NOSSO_NUMERO", " "}}),
         {"O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!"}},
        {"03 at 399 without our number, service 50",
         Com(Item(1, 10, "03"), {{"NOSSO_NUMERO", " "}, {"FINALIDADE_DOC", "50"}}), {}},
        {"30 at 237 without wallet", Com(Item(1, 10, "30"), {{"CODIGO_BANCO_FORNECEDOR", "237"}, {"CARTEIRA", ""}}), {}},
        {"30 at 399 without wallet", Com(Item(1, 10, "30"), {{"CARTEIRA", ""}}),
         {"O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!"}},
        {"01 at 399 without the account digit", Com(Item(1, 10, "01"), {{"DIGITO_CONTA_CORRENTE", ""}}),
         {"Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        {"02 without agency", Com(Item(1, 10, "02"), {{"CODIGO_AGENCIA_FORNECEDOR", " "}}),
         {"Verifique a Agencia e dígito da Agência!"}},
        {"no bank", Com(Item(1, 10, "05"), {{"CODIGO_BANCO_FORNECEDOR", ""}}), {"Código banco fornecedor incorreto!"}},
        {"bill without its check digit", Com(Item(1, 10, "31"), {{"DIGITO_CODIGO_BARRA", ""}}),
         {"O dígito do código de barras não está preenchido: o boleto não pode ser enviado ao banco!"}},
        {"no service", Com(Item(1, 10), {{"FINALIDADE_DOC", rtl::Variant::Null()}}),
         {"Finalidade DOC não preenchida: o item não seria enviado ao banco!"}},
    };
    for (const auto& c : casos) {
        // Without this the messages of the case before would be taken for this one's.
        amb_.log.clear();
        amb_.itens = {c.item};
        Executa();
        std::vector<std::string> obtidas;
        for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
        // The whole list is compared, so an extra message or another order fails too, and an empty
        // list means the item raises no complaint.
        EXPECT_EQ(obtidas, c.mensagens) << c.caso;
    }
}

}  // namespace

namespace {

TEST_F(HSBCTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(HSBCTest, BatchCasesEveryLayoutSendsAlike) {
    // The lambda lets Item's default modality 01 apply. Passing Item itself would lose it, because
    // default arguments are not part of a function's type.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "03");
}

}  // namespace
