// The Itau SISPAG remittance: records by modality, counts, amounts, checks
// of the validation pass and a golden file, read back by a reader of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoItau.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/RemessaCnab240Teste.h"

namespace fs = std::filesystem;
using leitor::Campo;

namespace {

// Checks the Itau remittance by running whole batches and reading the files back with rules kept
// apart from the generator. The builders make the company, payment and item rows, with Pix47 and
// Boleto30 adding to Item what those modalities need. ItauTest hands the fixed rows and RegrasItau
// to the base class; each test then fills amb_.itens, calls Executa and looks at the lines, the
// control totals or the messages. The charges and discounts are also checked alone through
// CalculaValoresItem, and a last batch is compared with a stored file.
LinhaDados Parametro(const std::string& diretorio) {
    return dados::Com(dados::EmpresaSaoPaulo(diretorio),
                      {{"CODIGO_BANCO", "341"},
                       {"TIPO_INSCRICAO_EMPRESA", "02"},
                       {"CODIGO_AGENCIA", "0912"},
                       {"NUMERO_CONTA", "12345"},
                       {"DIGITO_CONTA", "6"}});
}

// The payment day is the one Item uses for its due dates, so an item is on time unless a test says
// otherwise.
LinhaDados Pagamento() {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 601},
                      {"SEQUENCIAL_CONTA_CORRENTE", 101},
                      {"NUMERO_PAGAMENTO", 7},
                      {"DATA_PAGAMENTO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"CODIGO_BANCO", 341},
                      {"LEIAUTE_PAGFOR", "CNAB 240"}};
}

// A title paid by credit in an account at bank 237 (modality 01) unless changed.
LinhaDados Item(int sequencialItem, double valor, const std::string& modalidade = "01") {
    // Payment, due and original due dates are the same day, and there are no columns for delay,
    // charges or discounts, so the nominal amount equals VALOR_BRUTO until a test adds some with
    // Com. Title numbers lie 2000 above the item number, which keeps the two apart in a failure
    // message.
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencialItem},
                      {"SEQUENCIAL_TITULO_PAGAR", 2000 + sequencialItem},
                      {"CODIGO_FORNECEDOR", 40},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"FINALIDADE_DOC", "20"},
                      {"CODIGO_BANCO_FORNECEDOR", "237"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "3456"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "7"},
                      {"CONTA_CORRENTE", "123456"},
                      {"DIGITO_CONTA_CORRENTE", "0"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "João Fornecedor"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "98.765.432/0001-10"},
                      {"ENDERECO_FORNECEDOR", "Av. Brasil, 55"},
                      {"BAIRRO_FORNECEDOR", "Centro"},
                      {"CIDADE_FORNECEDOR", "Goiânia"},
                      {"CEP_FORNECEDOR", "74000-100"},
                      {"UF_FORNECEDOR", "go"},
                      {"EMAIL_FORNECEDOR", "contas@fornecedor.com.br"},
                      {"VALOR_BRUTO", valor},
                      {"DATA_PAGAMENTO_SEM_FORMATO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"DATA_VENCIMENTO_SEM_FORMATO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))}};
}

// Modality 47 writes four records, A, B, J and J-52. The QR code, the key and the payer are added
// here because Item has none of them. The key is in lower case and the J-52 keeps it so, while the
// B of modality 45 writes its key in upper case.
LinhaDados Pix47(int n, double valor) {
    return Com(Item(n, valor, "47"), {{"CODIGO_ISPB", "60746948"},
                                      {"PIX_QRCODE", "00020126580014BR.GOV.BCB.PIX0136QRCODE-DO-FORNECEDOR"},
                                      {"CHAVE_PIX", "chave-aleatoria-0001"},
                                      {"CNPJ_CPF_PAGADOR", "12345678000190"},
                                      {"RAZAO_SOCIAL_PAGADOR", "Frigorífico São João"}});
}

LinhaDados Boleto30(int n, double valor) {
    return Com(Item(n, valor, "30"), {{"CODIGO_BANCO_FORNECEDOR", "341"},
                                      {"DIGITO_CODIGO_BARRA", "3"},
                                      {"FATOR_VENCIMENTO", "1017"},
                                      {"VALOR_DOCUMENTO", valor},
                                      {"CAMPO_LIVRE", "1090000012345678901234567"},
                                      {"CNPJ_CPF_PAGADOR", "12345678000190"},
                                      {"RAZAO_SOCIAL_PAGADOR", "Frigorífico São João"}});
}

// Amounts as the Itau file carries them, independent of the generator.
const leitor::Regras& RegrasItau() {
    // The first function gives the amount of one detail record, the second the total of a lote
    // trailer. Keeping the positions here, apart from the generator's layout, lets a wrong
    // position there show up as a difference.
    static const leitor::Regras regras{
        [](const std::string& l) -> int64_t {
            // Index 13 is position 14, the segment letter. Records without an amount of their own,
            // such as B, give zero.
            switch (l[13]) {
            case 'A':
                return leitor::Numero(Campo(l, 120, 134));
            case 'J':
                // The J-52 repeats no amount; a Pix J repeats the A's.
                if (Campo(l, 18, 19) == "52" || Campo(l, 18, 61) == std::string(44, '0')) return 0;
                // The nominal amount. A Pix J was sent away above by its 44 zeros, since counting
                // it would double the amount already taken from the A.
                return leitor::Numero(Campo(l, 153, 167));
            case 'O':
                return leitor::Numero(Campo(l, 107, 121));
            // Segment N has no single place for its amount: the two digits at 18 and 19 say which
            // form follows, and each form puts its 14 digits elsewhere. IPVA writes 07 and DPVAT
            // 08, and both keep the amount at 67 to 80.
            case 'N': {
                const std::string forma = Campo(l, 18, 19);
                if (forma == "01") return leitor::Numero(Campo(l, 86, 99));
                if (forma == "05") return leitor::Numero(Campo(l, 125, 138));
                if (forma == "07" || forma == "08") return leitor::Numero(Campo(l, 67, 80));
                // The place for the remaining forms. A new form with its amount elsewhere needs a
                // line above, or its lote would not match its trailer.
                return leitor::Numero(Campo(l, 106, 119));
            }
            default:
                return 0;
            }
        },
        [](const std::string& t, const std::string& segmentos) {
            // The trailer of a lote with segment N has a total of 14 digits and another field
            // right after it, from position 38. Reading the usual 18 digits there would take in
            // the first four of that field.
            return segmentos.find('N') != std::string::npos ? leitor::Numero(Campo(t, 24, 37))
                                                            : leitor::Numero(Campo(t, 24, 41));
        }};
    return regras;
}

// Adds only Itau's rows, layout and reading rules, and leaves the running and the shared checks to
// the base class. RegrasItau returns a static object, so the reference handed on stays valid.
class ItauTest : public RemessaCnab240Teste<itau::GeradorItau> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return itau::LeiauteItau(); }
    const leitor::Regras& Regras() const override { return RegrasItau(); }
};

TEST_F(ItauTest, OneLoteOfModality01WithTwoItems) {
    amb_.itens = {Item(1, 150.25), Item(2, 200)};
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada);
    const auto l = LeLinhasArquivo(r.caminho);
    // Must stop the test on failure, because the lines below are read by index up to 7.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(leitor::Estrutura(l), "0 1 A B A B 5 9");
    // The numbering runs on through the lote, from the A and B of the first item to those of the
    // second.
    EXPECT_EQ(leitor::Sequencias(l), "00001 00002 00003 00004");
    // Four detail records plus the lote's header and trailer.
    EXPECT_EQ(Campo(l[6], 18, 23), "000006");
    EXPECT_EQ(Campo(l[7], 18, 23), "000001");
    // All the records of the file: the six of the lote, the file header and this trailer.
    EXPECT_EQ(Campo(l[7], 24, 29), "000008");
    EXPECT_EQ(r.controle.QtdeRegistrosControle, 4);
    // Two items give four here, because each A and each B is counted.
    EXPECT_EQ(r.controle.QtdeTitulos, 4);
    EXPECT_DOUBLE_EQ(r.controle.SomaValorPagamento, 350.25);
    // Confere returns a list of differences, so comparing it with an empty list prints them when
    // there are some.
    EXPECT_EQ(leitor::Confere(l, RegrasItau()), std::vector<std::string>{});
    // Only the last message is compared, so earlier ones in the same run do not matter.
    EXPECT_EQ(amb_.mensagens.back().first, "Arquivo " + (dir_ / "PG050300.REM").string() + " gerado !");
}

// Fields of the records of one item, by the lote's modality.
TEST_F(ItauTest, RecordsOfOneItemByModality) {
    ConfereCampos({
        {"47: A B J J-52", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 5, 9, 13, "00003"},
        {"47: J has 44 zeros", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 5, 18, 61, std::string(44, '0')},
        {"47: J gross at 100-114", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 5, 100, 114, "000000000009990"},
        {"47: J gross at 153-167", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 5, 153, 167, "000000000009990"},
        {"47: J-52 QR code at 132-208", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 6, 132, 208,
         leitor::Campo(PreencheBrancos("00020126580014BR.GOV.BCB.PIX0136QRCODE-DO-FORNECEDOR", 77), 1, 77)},
        {"47: J-52 key at 209-240", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 6, 209, 240,
         "chave-aleatoria-0001            "},
        {"47: J-52 sequence", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 6, 9, 13, "00004"},
        {"47: lote trailer counts 6", {Pix47(1, 99.9)}, "0 1 A B J J52 5 9", 7, 18, 41, "000006000000000000009990"},
        {"45: A 009 and 23 blanks",
         {Com(Item(1, 10, "45"), {{"CODIGO_ISPB", "60746948"}, {"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "pix@x.com"}})},
         "0 1 A B 5 9", 3, 18, 43, "009                       "},
        {"45: A ISPB and 04",
         {Com(Item(1, 10, "45"), {{"CODIGO_ISPB", "60746948"}, {"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "pix@x.com"}})},
         "0 1 A B 5 9", 3, 105, 119, "607469480400000"},
        {"45: B key type",
         {Com(Item(1, 10, "45"), {{"CODIGO_ISPB", "60746948"}, {"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "pix@x.com"}})},
         "0 1 A B 5 9", 4, 15, 17, "03 "},
        {"45: B key in upper case",
         {Com(Item(1, 10, "45"), {{"CODIGO_ISPB", "60746948"}, {"TIPO_CHAVE", "03"}, {"CHAVE_PIX", "pix@x.com"}})},
         "0 1 A B 5 9", 4, 128, 140, "PIX@X.COM    "},
        {"30: J then J-52 then B with the e-mail", {Boleto30(1, 80)}, "0 1 J J52 B 5 9", 5, 128, 152,
         "CONTAS@FORNECEDOR.COM.BR "},
        {"30: B has blanks at 15-17", {Boleto30(1, 80)}, "0 1 J J52 B 5 9", 5, 14, 17, "B   "},
        {"30: J bar code", {Boleto30(1, 80)}, "0 1 J J52 B 5 9", 3, 18, 61,
         "34193101700000080001090000012345678901234567"},
        {"payee at 341, modality 10", {Com(Item(1, 10, "10"), {{"CODIGO_BANCO_FORNECEDOR", "341"}, {"CODIGO_AGENCIA_FORNECEDOR", "0321"}})},
         "0 1 A B 5 9", 3, 21, 43, "34100321 000000000000 0"},
        {"payee at 341, modality 01",
         {Com(Item(1, 10), {{"CODIGO_BANCO_FORNECEDOR", "341"}, {"CODIGO_AGENCIA_FORNECEDOR", "321"},
                           {"CONTA_CORRENTE", "555"}, {"DIGITO_CONTA_CORRENTE", "1"}})},
         "0 1 A B 5 9", 3, 24, 43, "00321 000000000555 1"},
        {"payee elsewhere, digit 7", {Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", "7"}})}, "0 1 A B 5 9", 3, 24, 43,
         "03456 000000123456 7"},
        {"payee elsewhere, digit X1", {Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", "X1"}})}, "0 1 A B 5 9", 3, 42, 43,
         "X1"},
        {"payee elsewhere, no digit", {Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", ""}})}, "0 1 A B 5 9", 3, 42, 43, "  "},
        {"DARF Simples revenue and percentage",
         {Com(Item(1, 550, "18"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 10000}, {"CODIGO_RECEITA_TRIBUTO", "6106"},
                                  {"TIPO_CONTRIBUINTE", "2"}, {"ID_CONTRIBUINTE", "12345678000190"},
                                  {"EXERCICIO", "20250228"}})},
         "0 1 N B 5 9", 3, 47, 59, "0010000000550"},
        {"IPVA form and its trailer's discounts",
         {Com(Item(1, 500, "25"), {{"ABATIMENTO", 25}, {"NUMERO_PARCELA_NOTIFICACAO", "1"}})}, "0 1 N B 5 9", 5, 24,
         51, "0000000005250000000000002500"},
        {"IPVA writes 07", {Item(1, 500, "25")}, "0 1 N B 5 9", 3, 18, 19, "07"},
        {"DPVAT writes 08 and zeros in its trailer", {Com(Item(1, 500, "27"), {{"ABATIMENTO", 25}})}, "0 1 N B 5 9", 5,
         38, 51, "00000000000000"},
        {"GPS trailer repeats its total", {Item(1, 300, "17")}, "0 1 N B 5 9", 5, 24, 51, "0000000003000000000000030000"},
        {"O: nominal twice", {Com(Item(1, 42.5, "13"), {{"LINHA_DIGITAVEL_BOLETO", "8369000000042500"}})}, "0 1 O 5 9", 3,
         104, 136, "REA000000000004250000000000004250"},
        {"O trailer layout", {Com(Item(1, 42.5, "13"), {{"LINHA_DIGITAVEL_BOLETO", "8369000000042500"}})}, "0 1 O 5 9", 4,
         24, 56, "000000000000004250000000000004250"},
    });
}

// Calls the calculation without a run, so that the dates can be chosen and the amounts compared
// before they are turned into digits.
TEST_F(ItauTest, AmountsOfALateTitle) {
    const rtl::TDateTime pagamento = rtl::EncodeDate(2025, 3, 10);
    const struct {
        const char* nome;
        LinhaDados item;
        // For a late title the fine and the interest add up, 2.00 + 0.90 = 2.90. With expenses the
        // interest is left out, 5.00 + 2.00 = 7.00, and on time only the 5.00 of expenses remain.
        // A percent discount still holds on its last day, 10 percent of 200.00 being 20.00, but is
        // gone the day after. A transfer has neither charges nor discounts, whatever its columns
        // say.
        double acrescimos, descontos;
    } casos[] = {
        {"3 days late, fine and interest",
         Com(Item(1, 100), {{"DIAS_ATRASO", 3}, {"DESPESAS", 0}, {"MULTA", 2}, {"VALOR_MORA", 0.9}}), 2.90, 0},
        {"3 days late with expenses: the fine is the interest",
         Com(Item(1, 100), {{"DIAS_ATRASO", 3}, {"DESPESAS", 5}, {"MULTA", 2}, {"VALOR_MORA", 0.9}}), 7.00, 0},
        {"on time: only the expenses", Com(Item(1, 100), {{"DESPESAS", 5}, {"MULTA", 2}, {"VALOR_MORA", 0.9}}), 5, 0},
        {"percent discount up to the payment date",
         Com(Item(1, 200), {{"TIPO_DESCONTO", "P"}, {"DESCONTO", 10},
                            {"DATA_DESCONTO1", rtl::Variant::FromDate(pagamento)}}),
         0, 20},
        {"discount date the day before: none",
         Com(Item(1, 200), {{"TIPO_DESCONTO", "P"}, {"DESCONTO", 10},
                            {"DATA_DESCONTO1", rtl::Variant::FromDate(pagamento - 1)}}),
         0, 0},
        {"rebate and daily discount exclude the fixed one only when it applies",
         Com(Item(1, 200), {{"ABATIMENTO", 5}, {"DESCONTO_DIARIO", 1},
                            {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(pagamento + 2)}}),
         0, 5 + 7},
        {"transfer: none", Com(Item(1, 100), {{"TIPO", "T"}, {"DESPESAS", 5}}), 0, 0},
    };
    // The daily discount counts from this day and not from the payment date: 05/03 to the original
    // due date of 12/03 is 7 days at 1.00, which with the rebate of 5.00 makes 12.00. Moving this
    // date changes that case.
    const rtl::TDateTime hoje = rtl::EncodeDate(2025, 3, 5);
    for (const auto& c : casos) {
        const itau::ValoresItem v = itau::CalculaValoresItem(c.item, pagamento, hoje);
        // Compared with a small tolerance, because sums such as 2 + 0.9 are not exact in binary.
        EXPECT_NEAR(v.Acrescimos, c.acrescimos, 1e-9) << c.nome;
        EXPECT_NEAR(v.Descontos, c.descontos, 1e-9) << c.nome;
        // VALOR_BRUTO is what is paid in the end, and the nominal amount is worked back from it.
        // The late title of 100.00 with 2.90 of charges has a nominal of 97.10, and the one of
        // 200.00 with 20.00 of discount has 220.00.
        EXPECT_NEAR(v.Nominal, c.item.Numero("VALOR_BRUTO") - c.acrescimos + c.descontos, 1e-9) << c.nome;
    }
}

// Gives each case one faulty item and expects its exact messages. A title without modality gets
// two of them and a transfer only the second. A fine of 5.00 on a late slip of 1.00 makes the
// nominal amount -4.00, which is refused. The key of 33 characters is one longer than its field at
// 209 to 240 of the J-52.
TEST_F(ItauTest, ChecksOfTheValidationPass) {
    const struct {
        const char* nome;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"title without modality", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", " "}}),
         {"Modalidade/Lançamento de pagamento inválida ou não preenchida!",
          "Modalidade de pagamento inválida ou não preenchida!"}},
        {"transfer without modality", Com(Item(1, 10), {{"TIPO", "T"}, {"MODALIDADE_PAGAMENTO", ""}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"title without service type", Com(Item(1, 10), {{"FINALIDADE_DOC", rtl::Variant::Null()}}),
         {"\"Tipo de Serviço\" inválido ou não preenchido!"}},
        {"transfer without service type", Com(Item(1, 10), {{"TIPO", "T"}, {"FINALIDADE_DOC", rtl::Variant::Null()}}),
         {"Finalidade DOC não preenchida: o item não seria enviado ao banco!"}},
        {"utility bill without its line", Item(1, 10, "19"),
         {"\"Pagamento\" obriga que seja informado a linha digitável do boleto!"}},
        {"modality the file does not write", Item(1, 10, "99"),
         {"Modalidade de pagamento 99 não é gerada no arquivo Itau SISPAG: o item não seria enviado ao banco!"}},
        {"negative amount", Item(1, -10),
         {"Valor negativo em VALOR_BRUTO: o item não pode ser enviado ao banco!",
          "Valor nominal, descontos ou acréscimos negativos: o item não pode ser enviado ao banco!"}},
        {"charges above the amount",
         Com(Item(1, 1, "30"), {{"DIAS_ATRASO", 2}, {"MULTA", 5}}),
         {"Valor nominal, descontos ou acréscimos negativos: o item não pode ser enviado ao banco!"}},
        {"Pix key longer than its field", Com(Pix47(1, 10), {{"CHAVE_PIX", std::string(33, 'k')}}),
         {"Chave Pix ou QR Code maior que o campo do arquivo: o item não pode ser enviado ao banco!"}},
        {"DARF Simples without revenue", Item(1, 10, "18"),
         {"Para o DARF Simples a receita bruta acumulada deve ser maior que zero!"}},
    };
    for (const auto& c : casos) {
        // Each case must start without the messages of the one before, since the whole list is
        // compared below.
        Limpa();
        amb_.itens = {c.item};
        const ResultadoRemessa r = Executa();
        EXPECT_EQ(Mensagens(), c.mensagens) << c.nome;
        // One message is enough to cancel the whole batch, so the expected outcome follows from
        // the list of messages.
        EXPECT_EQ(r.situacao, c.mensagens.empty() ? ResultadoRemessa::Enviada : ResultadoRemessa::Cancelada) << c.nome;
    }
}

TEST_F(ItauTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

TEST_F(ItauTest, BatchCasesEveryLayoutSendsAlike) {
    // The lambda gives the shared cases a two-argument builder and leaves the modality at Item's
    // default of 01.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "41");
}

// Puts credits, a transfer, a Pix, a slip, a utility bill and two taxes in one file, so that lotes
// with different records and trailers stand side by side. The fixed dates and amounts in the rows
// are what makes a comparison with a stored file possible.
TEST_F(ItauTest, GoldenFileOfAMixedBatch) {
    // Items 1 and 2 share modality 01 but differ in kind and bank: a title paid at 237 and a
    // transfer at 341. The slip of item 4 is late, and its 1.60 of fine and 0.40 of interest bring
    // its nominal amount to 78.00, while the amount in its bar code stays 80.00.
    amb_.itens = {
        Item(1, 150.25),
        Com(Item(2, 1000, "01"), {{"TIPO", "T"}, {"SEQUENCIAL_TITULO_PAGAR", 0}, {"CODIGO_BANCO_FORNECEDOR", "341"}, {"CONTA_CORRENTE", "55555"},
                                  {"RAZAO_SOCIAL_FAVORECIDO", "Frigorífico São João Ltda"}}),
        Pix47(3, 99.9),
        Com(Boleto30(4, 80), {{"DIAS_ATRASO", 3}, {"MULTA", 1.6}, {"VALOR_MORA", 0.4}}),
        Com(Item(5, 42.5, "13"), {{"LINHA_DIGITAVEL_BOLETO", "836900000004250001234567890123456789012345678901"},
                                  {"NOME_CONTRIBUINTE", "Companhia de Saneamento"}}),
        Com(Item(6, 300, "17"), {{"CODIGO_PARAMETRO_PAG_INSS", "2100"}, {"EXERCICIO", "022025"},
                                 {"ID_CONTRIBUINTE", "12.345.678/0001-90"}, {"NOME_CONTRIBUINTE", "Frigorífico São João"}}),
        Com(Item(7, 1234.56, "22"), {{"CODIGO_RECEITA_TRIBUTO", "0462"}, {"TIPO_CONTRIBUINTE", "2"},
                                     {"ID_CONTRIBUINTE", "12345678000190"}, {"INSCRICAO_ESTADUAL_TRIBUTO", "110.042.490.114"},
                                     {"EXERCICIO", "022025"}, {"FONE_FORNECEDOR", "(11) 3333-4444"},
                                     {"NOME_CONTRIBUINTE", "Frigorífico São João"}}),
    };
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << PrimeiroLog();
    // Runs before the comparison with the stored file, so a wrong count or total is named as such
    // and not just seen as a changed line.
    EXPECT_EQ(leitor::Confere(LeLinhasArquivo(r.caminho), RegrasItau()), std::vector<std::string>{});
    // Covers the fields no other test reads. A wanted change in the layout has to be made in the
    // stored file too.
    leitor::ComparaComGolden(r.caminho, "itau_lote_misto.rem");
}

}  // namespace
