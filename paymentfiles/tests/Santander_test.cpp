// The Santander remittance: records by modality, counts, the ".TXT" name,
// checks of the validation pass and a golden file, read back by a reader of
// its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"
#include "paymentfiles/tests/RemessaCnab240Teste.h"

namespace fs = std::filesystem;
using leitor::Campo;

namespace {

LinhaDados Parametro(const std::string& diretorio) {
    return LinhaDados{{"CODIGO_BANCO", "33"},
                      {"TIPO_INSCRICAO_EMPRESA", "02"},
                      {"CNPJ_EMPRESA", "98.765.432/0001-10"},
                      {"CODIGO_CONVENIO_SANTANDER", "123456789"},
                      {"IDENTIFICACAO_EMPRESA", "000103"},
                      {"CODIGO_AGENCIA", "4321"},
                      {"DIGITO_AGENCIA", ""},
                      {"NUMERO_CONTA", "13000456"},
                      {"DIGITO_CONTA", "7"},
                      {"RAZAO_SOCIAL_EMPRESA", "Laticínios Serra Azul Ltda"},
                      {"ENDERECO", "Rua do Comércio, 12"},
                      {"CIDADE", "Uberlândia"},
                      {"CEP", "38400"},
                      {"COMPLEMENTO_CEP", "100"},
                      {"UF", "MG"},
                      {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
}

// Paid on 10 March 2025, three days after the due date that Item sets.
LinhaDados Pagamento() {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 701},
                      {"SEQUENCIAL_CONTA_CORRENTE", 103},
                      {"NUMERO_PAGAMENTO", 12},
                      {"DATA_PAGAMENTO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"CODIGO_BANCO", 33},
                      {"LEIAUTE_PAGFOR", "CNAB 240"}};
}

// A title paid by credit in an account (modality 01) unless changed.
LinhaDados Item(int sequencialItem, double valor, const std::string& modalidade = "01") {
    // Title keys start at 3001 and the supplier is 50, the pair the agreement test expects in its
    // log entry. There are no VALOR_TOTAL or QTD_PAGAMENTOS columns here, so the shared batch
    // cases, which replace them when present, leave them out.
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencialItem},
                      {"SEQUENCIAL_TITULO_PAGAR", 3000 + sequencialItem},
                      {"CODIGO_FORNECEDOR", 50},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"FINALIDADE_DOC", "20"},
                      {"CODIGO_COMPENSACAO", "018"},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "0321"},
                      {"CONTA_CORRENTE", "55555"},
                      {"DIGITO_CONTA_CORRENTE", "1"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "Cooperativa do Leite"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "11.222.333/0001-81"},
                      {"ENDERECO_FORNECEDOR", "Estrada Velha, km 4"},
                      {"BAIRRO_FORNECEDOR", "Zona Rural"},
                      {"CIDADE_FORNECEDOR", "Araguari"},
                      {"CEP_FORNECEDOR", "38440-000"},
                      {"UF_FORNECEDOR", "MG"},
                      {"VALOR_BRUTO", valor},
                      {"DATA_PAGAMENTO_SEM_FORMATO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"DATA_VENCIMENTO_SEM_FORMATO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 7))},
                      {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 7))}};
}

// A boleto 3 days late: fine 2.00 and interest 0.90 make its nominal value 2.90 less than the amount.
LinhaDados Boleto(int n, double valor) {
    // Modality 30 with a bar code of 44 digits. For 100.00 the nominal value is 100.00 - 2.00 -
    // 0.90 = 97.10, expected as 9710 next to the amount 10000; VALOR_MORA is not multiplied by the
    // days late.
    return Com(Item(n, valor, "30"), {{"CODIGO_BARRA_BOLETO", "03399876500000100009123456700000001234560101"},
                                      {"DIAS_ATRASO", 3},
                                      {"MULTA", 2},
                                      {"VALOR_MORA", 0.9},
                                      {"CNPJ_CPF_PAGADOR", "98765432000110"},
                                      {"RAZAO_SOCIAL_PAGADOR", "Laticínios Serra Azul"}});
}

// Amounts as the Santander file carries them, independent of the generator.
const leitor::Regras& RegrasSantander() {
    // Two readers: the first gives the amount of a record in cents, the second the total in a lote
    // trailer, positions 24 to 41. Confere uses them to compare the file with itself, so the
    // positions are repeated here rather than borrowed from the generator, where a wrong position
    // would agree with itself.
    static const leitor::Regras regras{
        [](const std::string& l) -> int64_t {
            // Index 13 is position 14 of the line, the segment letter; Campo counts from 1.
            switch (l[13]) {
            case 'A':
                return leitor::Numero(Campo(l, 120, 134));
            case 'I':
                return leitor::Numero(Campo(l, 113, 127));
            case 'J':
                // The optional J-52 record has the letter J as well, told apart by "52" in
                // positions 18 and 19. It carries no payment amount, so counting it would add
                // unrelated text to the sum.
                return Campo(l, 18, 19) == "52" ? 0 : leitor::Numero(Campo(l, 153, 167));
            case 'O':
                return leitor::Numero(Campo(l, 108, 122));
            case 'N':
                return leitor::Numero(Campo(l, 96, 110));
            default:
                // Segment B lands here: it accompanies an A or an N whose amount is already
                // counted, so a B that holds a nominal value does not enter the sum twice.
                return 0;
            }
        },
        [](const std::string& t, const std::string&) { return leitor::Numero(Campo(t, 24, 41)); }};
    return regras;
}

// Supplies the bank's data and rules to the shared fixture; Regras is what ConfereCampos passes to
// the reader for each row.
class SantanderTest : public RemessaCnab240Teste<santander::GeradorSantander> {
protected:
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return santander::LeiauteSantander(); }
    const leitor::Regras& Regras() const override { return RegrasSantander(); }
};

TEST_F(SantanderTest, OneLoteOfModality01WithTwoItems) {
    // Two items of the same modality share one lote, so the file has 8 lines: file header, lote
    // header, an A and a B for each item, lote trailer and file trailer.
    amb_.itens = {Item(1, 150.25), Item(2, 200)};
    // Becomes the last two digits of the file name, PG050307. The 0503 before it is not the
    // payment date, which is 10 March.
    amb_.numeroDoDia = 7;
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << PrimeiroLog();
    const std::string caminho = (dir_ / "PG050307.TXT").string();
    EXPECT_EQ(r.caminho, caminho);
    // The update stores the name without folder or extension, unlike the path in the result and in
    // the message.
    EXPECT_EQ(amb_.atualizacoes.at(0).NomeArquivo, "PG050307");
    EXPECT_EQ(amb_.mensagens.back().first, "Arquivo " + caminho + " gerado!");
    const auto l = LeLinhasArquivo(r.caminho);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(leitor::Estrutura(l), "0 1 A B A B 5 9");
    // Form 01 followed by layout version 031; modalities 35 and 30 are expected with version 030
    // instead.
    EXPECT_EQ(Campo(l[1], 12, 16), "01031");
    // The numbering runs through the A and B records without restarting for the second item.
    EXPECT_EQ(leitor::Sequencias(l), "00001 00002 00003 00004");
    // 6 is the lote's own count: its header, four details and its trailer.
    EXPECT_EQ(Campo(l[6], 1, 23), "03300015         000006");
    // One lote and 8 records, the file's header and trailer included.
    EXPECT_EQ(Campo(l[7], 1, 29), "03399999         000001000008");
    EXPECT_EQ(r.controle.QtdeRegistrosControle, 4);
    // Two items count as 4 here, in step with the four A and B records rather than with the items.
    EXPECT_EQ(r.controle.QtdeTitulos, 4);
    EXPECT_EQ(leitor::Confere(l, RegrasSantander()), std::vector<std::string>{});
}

// Records of a lote and their fields, by the lote's modality.
TEST_F(SantanderTest, RecordsByModality) {
    ConfereCampos({
        {"35: form and version in the lote header", {Item(1, 10, "35"), Item(2, 20, "35")}, "0 1 I I 5 9", 2, 12, 16,
         "35030"},
        {"35: I sequences", {Item(1, 10, "35"), Item(2, 20, "35")}, "0 1 I I 5 9", 4, 9, 14, "00002I"},
        {"35: I agreement and identification", {Item(1, 10, "35")}, "0 1 I 5 9", 3, 156, 184,
         "00000000000000000103123456789"},
        {"30: version 030", {Boleto(1, 100)}, "0 1 J J52 5 9", 2, 12, 16, "30030"},
        {"30: nominal at 100-114", {Boleto(1, 100)}, "0 1 J J52 5 9", 3, 100, 114, "000000000009710"},
        {"30: amount at 153-167", {Boleto(1, 100)}, "0 1 J J52 5 9", 3, 153, 167, "000000000010000"},
        {"30: nominal at 168-182", {Boleto(1, 100)}, "0 1 J J52 5 9", 3, 168, 182, "000000000009710"},
        {"30: J-52 of bank 033 numbered 2", {Boleto(1, 100)}, "0 1 J J52 5 9", 4, 1, 19, "0330001300002J 0052"},
        {"11: O per item", {Item(1, 10, "11"), Item(2, 20.5, "11")}, "0 1 O O 5 9", 4, 9, 13, "00002"},
        {"11: amount at 108-122", {Item(1, 10, "11"), Item(2, 20.5, "11")}, "0 1 O O 5 9", 4, 108, 122,
         "000000000002050"},
        {"17: GPS then B with the nominal value",
         {Com(Item(1, 300, "17"), {{"DIAS_ATRASO", 2}, {"DESPESAS", 1}, {"MULTA", 3}})}, "0 1 N B 5 9", 4, 136, 150,
         "000000000029600"},
        {"17: N form code", {Item(1, 300, "17")}, "0 1 N B 5 9", 3, 133, 134, "17"},
        {"22: GARE code", {Item(1, 300, "22")}, "0 1 N B 5 9", 3, 133, 134, "22"},
        {"18: revenue and percentage",
         {Com(Item(1, 550, "18"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 10000}})}, "0 1 N B 5 9", 3, 143, 164,
         "0000000010000000000550"},
        {"26: licensing", {Com(Item(1, 90, "26"), {{"NOVO_RENAVAM", "12345678901"}})}, "0 1 N B 5 9", 3, 162, 175,
         "51012345678901"},
        {"digit 7", {Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", "7"}})}, "0 1 A B 5 9", 3, 42, 43, "7 "},
        {"digit X1", {Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", "X1"}})}, "0 1 A B 5 9", 3, 42, 43, "X1"},
        {"no digit", {Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", " "}})}, "0 1 A B 5 9", 3, 42, 43, "  "},
        {"B closes with 0183", {Item(1, 10)}, "0 1 A B 5 9", 4, 211, 230, "1430           01830"},
    });
}

TEST_F(SantanderTest, ChecksOfTheValidationPass) {
    const struct {
        const char* nome;
        LinhaDados item;
        // Messages in the order they are logged. A title without modality gets two where a
        // transfer gets one, as the first check is for titles. Modality 28 is refused even with
        // its typed line filled in, because the item would be missing from the file while the
        // batch counted as sent.
        std::vector<std::string> mensagens;
    } casos[] = {
        {"title without modality", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", ""}}),
         {"Modalidade/Lançamento de pagamento inválida ou não preenchida!",
          "Modalidade de pagamento inválida ou não preenchida!"}},
        {"transfer without modality", Com(Item(1, 10), {{"TIPO", "T"}, {"MODALIDADE_PAGAMENTO", ""}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"28 without its line", Item(1, 10, "28"),
         {"\"Pagamento\" obriga que seja informado a linha digitável do boleto!",
          "Modalidade de pagamento 28 não é gerada no arquivo Santander: o item não seria enviado ao banco!"}},
        {"28 with its line is still left out of the file", Com(Item(1, 10, "28"), {{"LINHA_DIGITAVEL_BOLETO", "8"}}),
         {"Modalidade de pagamento 28 não é gerada no arquivo Santander: o item não seria enviado ao banco!"}},
        {"negative discount", Com(Item(1, 10), {{"DESCONTO", -1}}),
         {"Valor negativo em DESCONTO: o item não pode ser enviado ao banco!"}},
    };
    for (const auto& c : casos) {
        // A full reset for each row: the log must hold that row's messages alone, and the folder
        // must start empty for the check that nothing was written.
        Limpa();
        amb_.itens = {c.item};
        const ResultadoRemessa r = Executa();
        EXPECT_EQ(Mensagens(), c.mensagens) << c.nome;
        EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada) << c.nome;
        EXPECT_TRUE(fs::is_empty(dir_)) << c.nome;
    }
}

TEST_F(SantanderTest, AgreementCodeLongerThanSegmentIStopsItsItems) {
    // Longer than the 9 positions of segment I. The code is refused rather than cut, since a
    // shortened agreement would be a different one.
    amb_.parametro->Define("CODIGO_CONVENIO_SANTANDER", "033043210000000000103");
    amb_.itens = {Item(1, 10, "35"), Item(2, 10)};
    Executa();
    // Compares the whole log, so it also proves that item 2 got no entry. 3001 and 50 are the
    // title and the supplier of item 1.
    EXPECT_EQ(amb_.log, (std::vector<LogRemessa>{{"O código de convênio Santander 033043210000000000103 tem mais de 9 "
                                                  "posições e não cabe no segmento I: o item não pode ser enviado ao "
                                                  "banco!",
                                                  3001, 50}}));
}

// A writing error ends the run: no file check, no sendable file, the batch unsent.
TEST_F(SantanderTest, WritingErrorAbortsTheRun) {
    // 21 characters pass the validation but do not fit the field, so the error appears while the
    // records are being written.
    amb_.itens = {Com(Item(1, 10), {{"NOSSO_NUMERO", std::string(21, '1')}})};
    // The exception reaches the caller, unlike a validation failure, which returns Cancelada.
    EXPECT_THROW(Executa(), rtl::Exception);
    EXPECT_TRUE(amb_.atualizacoes.empty());
    // The name the finished file would have had, ending in 00 because numeroDoDia is not set in
    // this test.
    EXPECT_FALSE(fs::exists(dir_ / "PG050300.TXT"));
    // No message may announce a generated file; the loop accepts other messages, or none.
    for (const auto& m : amb_.mensagens) EXPECT_EQ(m.first.find("gerado"), std::string::npos) << m.first;
}

TEST_F(SantanderTest, EmptyBatchIsRefusedWithOneMessageAndNoFile) { EsperaRecusaSemItens(); }

// "03" is the modality used for the items without agency or account; the other cases send Item's
// default, 01. As in any layout with a third parameter in Item, a lambda adapts it to the two
// arguments expected.
TEST_F(SantanderTest, BatchCasesEveryLayoutSendsAlike) {
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "03");
}

// Seven items in six modalities, so that credit, segment I, boleto, O and tax records meet in one
// file. Item 2 is a transfer to the company's own name at bank 33, without a title. A change to
// Parametro, Pagamento, Item or Boleto can alter the expected file.
TEST_F(SantanderTest, GoldenFileOfAMixedBatch) {
    amb_.itens = {
        Item(1, 150.25),
        Com(Item(2, 2300, "01"), {{"TIPO", "T"}, {"SEQUENCIAL_TITULO_PAGAR", 0}, {"CODIGO_BANCO_FORNECEDOR", "33"},
                                  {"RAZAO_SOCIAL_FAVORECIDO", "Laticínios Serra Azul Ltda"}}),
        Item(3, 45, "35"),
        Boleto(4, 100),
        Com(Item(5, 61.3, "11"), {{"CODIGO_BARRA_BOLETO", "83690000000613000123456789012345678901234567"},
                                  {"NOME_CONTRIBUINTE", "Companhia Energética"}}),
        Com(Item(6, 300, "17"), {{"TIPO_CONTRIBUINTE", "01"}, {"ID_CONTRIBUINTE", "98.765.432/0001-10"},
                                 {"EXERCICIO", "022025"}, {"CODIGO_RECEITA_TRIBUTO", "2100"},
                                 {"NOME_CONTRIBUINTE", "Laticínios Serra Azul"}}),
        Com(Item(7, 812.4, "25"), {{"TIPO_CONTRIBUINTE", "02"}, {"EXERCICIO", "2025"}, {"RENAVAM", "00123456789"},
                                   {"UNIDADE_FEDERATIVA", "MG"}, {"PLACA", "ABC1234"},
                                   {"NUMERO_PARCELA_NOTIFICACAO", "1"}, {"NOME_CONTRIBUINTE", "Laticínios Serra Azul"}}),
    };
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << PrimeiroLog();
    // Checks the sums and the structure apart from the golden file, so a golden file renewed with
    // wrong totals would still fail here. Being an EXPECT, it lets the comparison below run too.
    EXPECT_EQ(leitor::Confere(LeLinhasArquivo(r.caminho), RegrasSantander()), std::vector<std::string>{});
    leitor::ComparaComGolden(r.caminho, "santander_lote_misto.txt");
}

}  // namespace
