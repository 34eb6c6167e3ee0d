/*
 * Runs the CNAB 240 payment file generator against a faked environment and checks the fixed-width
 * records it writes, position by position. Rows for the bank, the batch and the items are built
 * here, adjusted per case and handed to ExecutaRemessa, which validates, writes, checks and
 * publishes a file in a folder of the test's own; the tests then read back that file and the
 * messages, log rows and batch updates kept by the fake. A second group calls the value
 * calculations and record builders directly, with no file. Tables of cases that share one fixture
 * must call SetUp again before each case, because files, log and answers from one run would change
 * the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/LotesCnab240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "paymentfiles/tests/AmbienteFalso.h"
#include "paymentfiles/tests/DadosRemessa.h"
#include "paymentfiles/tests/RemessaFalsaTeste.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;
using namespace cnab240;

namespace {

// Positions are 1-based and inclusive at both ends, as bank layouts count them: 18 to 23 becomes
// substr(17, 6). A line that ends before position de - 1 makes substr throw, while one that ends
// inside the range gives a shorter string, so the comparison fails instead of reading past the
// end.
std::string Campo(const std::string& linha, int de, int ate) {
    return linha.substr(static_cast<size_t>(de - 1), static_cast<size_t>(ate - de + 1));
}

// Expected header texts further down depend on these values: 089 and 1600 come back as "089" and
// "01600" in the file header, and 756 opens the records. A change here must be carried into those
// tests and into the golden file.
LinhaDados Parametro(const std::string& diretorio) {
    return dados::Com(dados::EmpresaSaoPaulo(diretorio),
                      {{"CODIGO_BANCO", "756"},
                       {"BANCO", "Banco Cooperativo"},
                       {"TIPO_INSCRICAO_EMPRESA", "02"},
                       {"CODIGO_CONVENIO_PAGAMENTO", "CONV12345678"},
                       {"CODIGO_AGENCIA", "1234"},
                       {"DIGITO_AGENCIA", "5"},
                       {"NUMERO_CONTA", "98765"},
                       {"DIGITO_CONTA", "7"},
                       {"VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "089"},
                       {"DENSIDADE_GRAVACAO_PAGFOR", "1600"}});
}

// Batch 501 of account 12 is what the update and message checks look for, number 33 appears in the
// file header as 000033, and 10 March 2025 is the date segment A must carry. The items fall due
// two days earlier, so a record that took the wrong date would show it.
LinhaDados Pagamento() {
    return LinhaDados{{"SEQUENCIAL_PAGAMENTO", 501},
                      {"SEQUENCIAL_CONTA_CORRENTE", 12},
                      {"NUMERO_PAGAMENTO", 33},
                      {"DATA_PAGAMENTO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10))},
                      {"REMESSA_PIX", 0},
                      {"CODIGO_BANCO", 756},
                      {"LEIAUTE_PAGFOR", "CNAB 240"}};
}

// A title paid by credit in account (modality 41) unless changed.
LinhaDados Item(int sequencialItem, double valor, const std::string& modalidade = "41") {
    // The title number is 1000 plus the item number and the supplier is 40 throughout, so a log
    // row of {message, 1001, 40} points to item 1. The accented name, the lower-case state and the
    // punctuated tax number and postal code are deliberate: they make the records go through the
    // text and digit conversions.
    return LinhaDados{{"TIPO", "D"},
                      {"SEQUENCIAL_ITEM_PAGAMENTO", sequencialItem},
                      {"SEQUENCIAL_TITULO_PAGAR", 1000 + sequencialItem},
                      {"CODIGO_FORNECEDOR", 40},
                      {"MODALIDADE_PAGAMENTO", modalidade},
                      {"FINALIDADE_DOC", "1"},
                      {"CODIGO_COMPENSACAO", "018"},
                      {"CODIGO_BANCO_FORNECEDOR", "341"},
                      {"CODIGO_AGENCIA_FORNECEDOR", "321"},
                      {"DIGITO_AGENCIA_FORNECEDOR", "9"},
                      {"CONTA_CORRENTE", "55555"},
                      {"DIGITO_CONTA_CORRENTE", "1"},
                      {"RAZAO_SOCIAL_FAVORECIDO", "João Fornecedor"},
                      {"TIPO_PESSOA_FAVORECIDO", "J"},
                      {"CNPJ_FAVORECIDO", "98.765.432/0001-10"},
                      {"CEP_FORNECEDOR", "12345-678"},
                      {"UF_FORNECEDOR", "mg"},
                      {"TIPO_DOCUMENTO", "05"},
                      {"VALOR_BRUTO", valor},
                      {"DATA_VENCIMENTO_SEM_FORMATO", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 8))},
                      {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 8))}};
}

// The row is taken by value, so the base row a caller passes in stays as it was and several cases
// can start from the same one. Values are applied in list order, so a column given twice ends with
// the last.
LinhaDados Com(LinhaDados linha, std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [c, v] : valores) linha.Define(c, v);
    return linha;
}

// Shared by the tests that run a whole batch. It holds the folder and the faked environment, which
// a test alters between SetUp and Executa and inspects afterwards.
class Cnab240Test : public ::testing::Test {
protected:
    // The folder carries the test's name, so tests do not see each other's files. It is emptied
    // before use and not after, which leaves the last output on disk for inspection. Since amb_ is
    // replaced too, a test that calls this again loses the items, log rows and answers it had set
    // and must set them anew.
    void SetUp() override {
        dir_ = fs::path(KORVA_BINARY_DIR) / "tmp" / ("cnab240_" + std::string(::testing::UnitTest::GetInstance()
                                                                               ->current_test_info()
                                                                               ->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        amb_ = AmbienteFalso();
        amb_.parametro = Parametro(dir_.string());
        amb_.pagamento = Pagamento();
    }
    // A new generator for each run keeps anything it gathered during one validation pass out of
    // the next.
    ResultadoRemessa Executa() {
        GeradorCNAB240 gerador;
        return ExecutaRemessa(amb_, LeiauteCNAB240(), gerador);
    }
    std::vector<std::string> Linhas(const ResultadoRemessa& r) { return LeLinhasArquivo(r.caminho); }
    // A leftover temporary file would show up here with its varying part masked:
    // "X.123-abcd1234.tmp" is listed as "X.*.tmp". Comparing the whole list therefore proves both
    // that the expected file exists and that nothing else stayed behind.
    std::vector<std::string> ArquivosNaPasta() {
        std::vector<std::string> v;
        // A temporary name carries the run's own suffix: listed as "*".
        static const std::regex sufixo(R"(\.[0-9]+-[0-9a-z]{8}\.tmp$)");
        for (const auto& e : fs::directory_iterator(dir_))
            v.push_back(std::regex_replace(e.path().filename().string(), sufixo, ".*.tmp"));
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a fixed list.
        std::sort(v.begin(), v.end());
        return v;
    }

    // Set by SetUp and also written into the parameter row, so the run publishes in the folder the
    // test looks at.
    fs::path dir_;
    // Input and record of a run at once: rows, answers and forced failures go in, while messages,
    // log, updates and report count come out.
    AmbienteFalso amb_;
};

// Record types (position 8) and segments (position 14) of a file, read
// without the generator's own tables.
std::string Estrutura(const std::vector<std::string>& linhas) {
    // Turns a file into one token per line, such as "0 1 A B 5 9". A detail record (type 3) gives
    // its segment letter, and a J record with 52 in positions 18-19 gives "J52", which tells the
    // two J records apart. Lines must be full records, since the positions are read without a
    // length check.
    std::string s;
    for (const auto& l : linhas) {
        if (!s.empty()) s += ' ';
        s += l[7] == '3' ? std::string(1, l[13]) + (Campo(l, 18, 19) == "52" && l[13] == 'J' ? "52" : "") : l.substr(7, 1);
    }
    return s;
}

TEST_F(Cnab240Test, OneLoteOfModality41WithTwoItems) {
    // Two items of two segments each give four details, numbered 1 to 4 across the items and not
    // restarted at the second. The lote trailer counts its header, the four details and itself, so
    // 6, and 150.25 + 200 is written in cents as 35025. The file trailer counts one lote and all 8
    // lines; the four control records are 0, 1, 5 and 9.
    amb_.itens = {Item(1, 150.25), Item(2, 200)};
    const ResultadoRemessa r = Executa();
    ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada);
    const auto l = Linhas(r);
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(Estrutura(l), "0 1 A B A B 5 9");
    for (size_t i = 2; i <= 5; ++i) EXPECT_EQ(Campo(l[i], 9, 13), "0000" + std::to_string(i - 1)) << "line " << i + 1;
    EXPECT_EQ(Campo(l[6], 18, 23), "000006");
    EXPECT_EQ(Campo(l[6], 24, 41), "000000000000035025");
    EXPECT_EQ(Campo(l[7], 18, 23), "000001");
    EXPECT_EQ(Campo(l[7], 24, 29), "000008");
    EXPECT_EQ(r.controle.QtdeTitulos, 4);
    EXPECT_EQ(r.controle.QtdeRegistrosControle, 4);
    EXPECT_EQ(r.controle.QtdeRegistros, 8);
    EXPECT_DOUBLE_EQ(r.controle.SomaValorPagamento, 350.25);
    EXPECT_DOUBLE_EQ(r.controle.ValorTotalPagar, 350.25);
}

// The day's counter forms the end of the name: 3 gives PG050303, where tests that leave it alone
// get PG050300. The batch is updated with the name stripped of folder and extension, exactly once,
// and the folder must hold no temporary file beside the published one.
TEST_F(Cnab240Test, SuccessPublishesTheFileAndUpdatesTheBatchOnce) {
    amb_.itens = {Item(1, 10)};
    amb_.numeroDoDia = 3;
    const ResultadoRemessa r = Executa();
    const std::string caminho = (dir_ / "PG050303.REM").string();
    EXPECT_EQ(r.caminho, caminho);
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"PG050303.REM"});
    ASSERT_EQ(amb_.atualizacoes.size(), 1u);
    EXPECT_EQ(amb_.atualizacoes[0].NomeArquivo, "PG050303");
    EXPECT_EQ(amb_.atualizacoes[0].SequencialPagamento, 501);
    EXPECT_EQ(amb_.atualizacoes[0].SequencialContaCorrente, 12);
    ASSERT_FALSE(amb_.mensagens.empty());
    EXPECT_EQ(amb_.mensagens.back().first, "Arquivo " + caminho + " gerado !");
}

TEST_F(Cnab240Test, DetailRecordsByModality) {
    // Each case gives the whole shape of its file. A change of modality or of FINALIDADE_DOC opens
    // a new lote, and the detail numbering restarts there: three items of modalities 16, 17 and 18
    // make three lotes, each numbered 00001 and each with a trailer count of 3 (header, one
    // detail, trailer).
    const struct {
        const char* nome;
        std::vector<LinhaDados> itens;
        const char* estrutura;
        const char* sequencias;     // positions 9-13 of the detail records
        const char* trailerLote;    // 18-23 of the first lote trailer
    } casos[] = {
        {"31: J then J-52",
         {Com(Item(1, 80, "31"), {{"CAMPO_LIVRE", "1234567890123456789012345"},
                                  {"DIGITO_CODIGO_BARRA", "7"},
                                  {"FATOR_VENCIMENTO", "9999"},
                                  {"CODIGO_INDICE", "9"},
                                  {"VALOR_DOCUMENTO", 80}})},
         "0 1 J J52 5 9", "00001 00002", "000004"},
        {"11 with FGTS: O then W",
         {Com(Item(1, 80, "11"), {{"PAGAMENTO_FGTS", 1}, {"NUMERO_LACRE_CONECT_SOCIAL", "123"}})},
         "0 1 O W 5 9", "00001 00002", "000004"},
        {"11 without FGTS: O only", {Item(1, 80, "11")}, "0 1 O 5 9", "00001", "000003"},
        {"16, 17 and 18: N",
         {Item(1, 80, "16"), Item(2, 80, "17"), Com(Item(3, 80, "18"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 1000}})},
         "0 1 N 5 1 N 5 1 N 5 9", "00001 00001 00001", "000003"},
        {"two FINALIDADE_DOC values make two lotes",
         {Item(1, 10), Com(Item(2, 10), {{"FINALIDADE_DOC", "5"}})},
         "0 1 A B 5 1 A B 5 9", "00001 00002 00001 00002", "000004"},
    };
    for (const auto& c : casos) {
        SetUp();
        amb_.itens = c.itens;
        const ResultadoRemessa r = Executa();
        // Stops at the first batch that is not sent, since there would be no file to read, and
        // adds the first log message so that the refused case explains itself.
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada) << c.nome << (amb_.log.empty() ? "" : ": " + amb_.log[0].mensagem);
        const auto l = Linhas(r);
        EXPECT_EQ(Estrutura(l), c.estrutura) << c.nome;
        std::string seq;
        for (const auto& linha : l)
            if (linha[7] == '3') seq += (seq.empty() ? "" : " ") + Campo(linha, 9, 13);
        EXPECT_EQ(seq, c.sequencias) << c.nome;
        // Only the first lote trailer is compared, hence the break; lotes after it are covered by
        // the structure and the sequence numbers.
        for (const auto& linha : l)
            if (linha[7] == '5') {
                EXPECT_EQ(Campo(linha, 18, 23), c.trailerLote) << c.nome;
                break;
            }
        // The file trailer must count every line including itself. The case with three lotes has
        // 11 lines, so 000011 is expected.
        EXPECT_EQ(Campo(l.back(), 24, 29), PreencheZeros(std::to_string(l.size()), 6)) << c.nome;
    }
}

TEST_F(Cnab240Test, LoteOfAModalityWithoutRecordsHasOnlyHeaderAndTrailer) {
    // Modality 45 has no detail records, and a normal run would cancel on the validation message.
    // The generator is therefore driven by hand with a log callback that drops what it is told,
    // which lets writing go on and shows what comes out: a lote whose trailer counts 2 records and
    // an amount of zero.
    amb_.itens = {Item(1, 10, "45"), Item(2, 20, "45"), Item(3, 30, "45")};
    TArquivoRemessa arquivo((dir_ / "PG.REM").string(), 240);
    ControleRemessa controle;
    GeradorCNAB240 gerador;
    for (const auto& item : amb_.itens) gerador.ValidaItem(amb_, item, [](const std::string&) {});
    gerador.Escreve(amb_, arquivo, controle);
    arquivo.Fecha();
    // The file is closed before it is read, and read under its temporary name because no run has
    // published it.
    const auto l = LeLinhasArquivo(arquivo.CaminhoTemporario());
    EXPECT_EQ(Estrutura(l), "0 1 5 9");
    EXPECT_EQ(Campo(l[2], 18, 23), "000002");
    EXPECT_EQ(Campo(l[2], 24, 41), "000000000000000000");
    EXPECT_EQ(controle.QtdeTitulos, 0);
    // What was written no longer adds up to the batch: the file check refuses it.
    EXPECT_DOUBLE_EQ(controle.SomaValorPagamento, 0);
    // 10 + 20 + 30 is still what the batch should pay although nothing was written for it. That
    // gap between the two totals is what makes the loss detectable.
    EXPECT_DOUBLE_EQ(controle.ValorTotalPagar, 60);
}

TEST_F(Cnab240Test, EmptyBatchIsRefusedWithOneMessageAndNoFile) {
    // The item list is left as SetUp made it, empty. A single message is expected, so the usual
    // cancellation text must not follow it.
    const ResultadoRemessa r = Executa();
    EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada);
    ASSERT_EQ(amb_.mensagens.size(), 1u);
    EXPECT_EQ(amb_.mensagens[0].first, "O pagamento 501 não tem itens: nenhum arquivo foi gerado.");
    EXPECT_TRUE(ArquivosNaPasta().empty());
}

TEST_F(Cnab240Test, ItemsTheFileWouldLeaveOutAreValidationFailures) {
    // In each of these cases an item could drop out of the file, or go out wrong, without anyone
    // noticing. Validation must log it, and one logged row cancels the entire batch: no file and
    // no update, with the report shown once.
    const struct {
        const char* nome;
        LinhaDados item;
        const char* mensagem;
    } casos[] = {
        {"modality without records", Item(1, 10, "45"),
         "Modalidade de pagamento 45 não é gerada no arquivo CNAB 240: o item não seria enviado ao banco!"},
        {"null FINALIDADE_DOC", Com(Item(1, 10), {{"FINALIDADE_DOC", rtl::Variant::Null()}}),
         "Finalidade DOC não preenchida: o item não seria enviado ao banco!"},
        {"negative amount", Item(1, -10),
         "Valor negativo em VALOR_BRUTO: o item não pode ser enviado ao banco!"},
        {"DARF Simples without accumulated revenue", Com(Item(1, 10, "18"), {{"VALOR_RECEITA_BRUTA_ACUMULADA", 0}}),
         "Para o DARF Simples a receita bruta acumulada deve ser maior que zero!"},
    };
    for (const auto& c : casos) {
        SetUp();
        amb_.itens = {c.item};
        const ResultadoRemessa r = Executa();
        EXPECT_EQ(r.situacao, ResultadoRemessa::Cancelada) << c.nome;
        EXPECT_EQ(amb_.log, (std::vector<LogRemessa>{{c.mensagem, 1001, 40}})) << c.nome;
        EXPECT_EQ(amb_.relatoriosMostrados, 1) << c.nome;
        EXPECT_EQ(amb_.mensagens.back().first, "Envio do arquivo cancelado !") << c.nome;
        EXPECT_TRUE(ArquivosNaPasta().empty()) << c.nome;
        EXPECT_TRUE(amb_.atualizacoes.empty()) << c.nome;
    }
}

TEST_F(Cnab240Test, ChecksOfTheValidationPass) {
    // Each case lists all the messages its item must log, in order. One item can fail several
    // checks, as the bill at bank 237 does with three, so validation must not stop at the first.
    // The number 1234-5/6 expects an empty list: the dash and slash are tolerated, while the
    // letter in 12A4 is not.
    const struct {
        const char* nome;
        LinhaDados item;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"no modality", Com(Item(1, 10), {{"MODALIDADE_PAGAMENTO", " "}}),
         {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"no payee bank", Com(Item(1, 10), {{"CODIGO_BANCO_FORNECEDOR", ""}}), {"Código banco fornecedor incorreto!"}},
        {"no account digit", Com(Item(1, 10), {{"DIGITO_CONTA_CORRENTE", " "}}),
         {"Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        {"bill at 237 without wallet, short reference and factor",
         Com(Item(1, 10, "31"), {{"CODIGO_BANCO_FORNECEDOR", "237"}, {"NOSSO_NUMERO", "1234"},
                                 {"DIGITO_CODIGO_BARRA", "1"}, {"CODIGO_INDICE", "9"}}),
         {"O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!",
          "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!"}},
        {"title number 1234-5/6 is a number",
         Com(Item(1, 10, "01"), {{"TIPO_DOCUMENTO", "01"}, {"NUMERO_TITULO", "1234-5/6"}}), {}},
        {"title number 12A4 is not",
         Com(Item(1, 10, "01"), {{"TIPO_DOCUMENTO", "03"}, {"NUMERO_TITULO", "12A4"}}),
         {"Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
    };
    for (const auto& c : casos) {
        SetUp();
        amb_.itens = {c.item};
        // The result is ignored on purpose, because the case without messages is sent while the
        // others are cancelled. Only the log matters here.
        Executa();
        std::vector<std::string> obtidas;
        for (const auto& l : amb_.log) obtidas.push_back(l.mensagem);
        EXPECT_EQ(obtidas, c.mensagens) << c.nome;
    }
}

TEST_F(Cnab240Test, MissingBankRegisterValuesLogEveryItem) {
    // Blanking one of the two values is enough to raise the message that names both; the density
    // is still filled in.
    amb_.parametro->Define("VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "");
    amb_.itens = {Item(1, 1), Item(2, 2), Item(3, 3), Item(4, 4), Com(Item(5, 5), {{"TIPO", "T"}})};
    amb_.titulosLiquidados = {1002};
    Executa();
    const std::string msg =
        "Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão preenchidos corretamente no "
        "Cadastro do Banco 756";
    // The order of rows is part of the check. The bank register message is repeated for every
    // item, including item 5 of type T, and for title 1002 the row about the settled title comes
    // first and carries 77 instead of the item's supplier 40.
    const std::vector<LogRemessa> esperado = {{msg, 1001, 40}, {"Título já está liquidado!", 1002, 77},
                                              {msg, 1002, 40}, {msg, 1003, 40}, {msg, 1004, 40}, {msg, 1005, 40}};
    EXPECT_EQ(amb_.log, esperado);
    EXPECT_TRUE(ArquivosNaPasta().empty());
}

TEST_F(Cnab240Test, EarlierLogRowsCancelTheRun) {
    amb_.itens = {Item(1, 10)};
    // The item itself is valid, so only the row already present in the log can cancel this run.
    amb_.log = {{"Título já está liquidado!", 9, 9}};
    EXPECT_EQ(Executa().situacao, ResultadoRemessa::Cancelada);
    EXPECT_EQ(amb_.relatoriosMostrados, 1);
    EXPECT_TRUE(ArquivosNaPasta().empty());
}

TEST_F(Cnab240Test, RecordTooLongFailsTheRunWithoutASendableFile) {
    amb_.itens = {Com(Item(1, 10), {{"CODIGO_COMPENSACAO", "0180"}})};
    try {
        Executa();
        FAIL() << "a 241-character segment A was accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Registro Segmento A (lote 1, sequência 1) (linha 3) com 241 posições; o leiaute exige 240. "
                  "Arquivo não gerado.");
    }
    EXPECT_TRUE(ArquivosNaPasta().empty());  // the refused run took its temporary file away
    EXPECT_TRUE(amb_.atualizacoes.empty());
}

TEST_F(Cnab240Test, FailedBatchUpdateLeavesNoSendableFile) {
    amb_.itens = {Item(1, 10)};
    // The update fails once the file's content is ready. If the file stayed, it could be sent to
    // the bank while the batch did not record it, so the exception must leave the folder empty.
    amb_.falhaAtualizacao = true;
    EXPECT_THROW(Executa(), rtl::Exception);
    EXPECT_TRUE(ArquivosNaPasta().empty());  // the refused run took its temporary file away
}

TEST_F(Cnab240Test, ExistingFileIsAnsweredByTheCaller) {
    amb_.itens = {Item(1, 10)};
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // file is complete before the run looks for it.
    std::ofstream((dir_ / "PG050300.REM").string()) << "anterior";
    const std::string outro = (dir_ / "OUTRO.REM").string();
    // The first answer repeats the name already taken, so the same question has to come again; the
    // second gives a free name. The new name must also reach the batch update, as OUTRO.
    amb_.respostas = {{RespostaArquivoExistente::OutroCaminho, (dir_ / "PG050300.REM").string()},
                      {RespostaArquivoExistente::OutroCaminho, outro}};
    const ResultadoRemessa r = Executa();
    EXPECT_EQ(r.caminho, outro);
    EXPECT_EQ(amb_.atualizacoes.at(0).NomeArquivo, "OUTRO");
    EXPECT_EQ(amb_.mensagens.at(0).first, "O arquivo " + (dir_ / "PG050300.REM").string() +
                                              " já existe no diretório! Por favor, digite outro nome!");
    EXPECT_EQ(amb_.mensagens.at(1).first, amb_.mensagens.at(0).first);

    // Cancelling has to leave the earlier file as the only one in the folder.
    SetUp();
    amb_.itens = {Item(1, 10)};
    std::ofstream((dir_ / "PG050300.REM").string()) << "anterior";
    amb_.respostas = {{RespostaArquivoExistente::Cancelar, ""}};
    EXPECT_EQ(Executa().situacao, ResultadoRemessa::Cancelada);
    EXPECT_EQ(ArquivosNaPasta(), std::vector<std::string>{"PG050300.REM"});

    SetUp();
    amb_.itens = {Item(1, 10)};
    std::ofstream((dir_ / "PG050300.REM").string()) << "anterior";
    amb_.respostas = {{RespostaArquivoExistente::Substituir, ""}};
    EXPECT_EQ(Executa().situacao, ResultadoRemessa::Enviada);
    // Six lines are the file header, lote header, segments A and B and the two trailers, so the
    // one-line earlier content was replaced and not appended to.
    EXPECT_EQ(LeLinhasArquivo((dir_ / "PG050300.REM").string()).size(), 6u);
}

TEST_F(Cnab240Test, ANameAnotherBatchHoldsIsNeverGivenNorReplaced) {
    // Batch 900 of another payment date was sent today as PG050300: this
    // batch's counter starts at 0 again, and the run passes that name.
    const std::string deOutro = (dir_ / "PG050300.REM").string();
    const std::string solto = (dir_ / "PG050301.REM").string();
    // SetUp has to come first, as it empties the folder and the environment. With the flag set, a
    // second file stands under the next name; no batch owns it, which is the difference between a
    // name to skip and a file the user may be asked about.
    auto Prepara = [&](bool comArquivoSolto) {
        SetUp();
        std::ofstream(deOutro) << "lote 900";
        if (comArquivoSolto) std::ofstream(solto) << "solto";
        amb_.itens = {Item(1, 10)};
        amb_.donos = {{900, deOutro}};
    };
    auto Conteudo = [](const std::string& caminho) {
        std::ifstream in(caminho);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };

    Prepara(false);
    // The first name belongs to batch 900, so the counter moves on to PG050301 without a question.
    // The single message expected is the one for success.
    ResultadoRemessa r = Executa();
    EXPECT_EQ(r.situacao, ResultadoRemessa::Enviada);
    EXPECT_EQ(r.caminho, solto);
    EXPECT_EQ(amb_.atualizacoes.at(0).NomeArquivo, "PG050301");
    EXPECT_EQ(amb_.mensagens.size(), 1u);
    EXPECT_EQ(Conteudo(deOutro), "lote 900");

    // The other batch's file typed as the name: refused naming its batch, asked again.
    Prepara(true);
    // PG050301 now exists without an owner, so the user is asked and types the file of batch 900.
    // The refusal is the second of three messages, and the request that follows it is answered
    // with a cancel.
    amb_.respostas = {{RespostaArquivoExistente::OutroCaminho, deOutro}, {RespostaArquivoExistente::Cancelar, ""}};
    EXPECT_EQ(Executa().situacao, ResultadoRemessa::Cancelada);
    EXPECT_TRUE(amb_.atualizacoes.empty());
    EXPECT_EQ(Conteudo(deOutro), "lote 900");
    ASSERT_EQ(amb_.mensagens.size(), 3u);
    EXPECT_EQ(amb_.mensagens.at(1).first,
              "O arquivo " + deOutro + " pertence ao pagamento 900 e não pode ser substituído! Por favor, digite outro nome!");

    // "Replace" replaces only a file no batch holds.
    Prepara(true);
    // The answer applies to the name proposed after the skip, PG050301, and not to PG050300. The
    // owned file must keep its content.
    amb_.respostas = {{RespostaArquivoExistente::Substituir, ""}};
    r = Executa();
    EXPECT_EQ(r.situacao, ResultadoRemessa::Enviada);
    EXPECT_EQ(r.caminho, solto);
    EXPECT_EQ(LeLinhasArquivo(solto).size(), 6u);
    EXPECT_EQ(Conteudo(deOutro), "lote 900");
}

TEST_F(Cnab240Test, NoDirectoryConfigured) {
    amb_.itens = {Item(1, 10)};
    // Blanks alone count as no directory at all.
    amb_.parametro->Define("DIRETORIO_ARQUIVO_REMESSA", "   ");
    EXPECT_EQ(Executa().situacao, ResultadoRemessa::Cancelada);
    EXPECT_EQ(amb_.mensagens.back().first, "É necessário parametrizar o diretório do arquivo de remessa!");
}

TEST(Cnab240Valores, DiscountsAndAdditions) {
    const rtl::TDateTime pagamento = rtl::EncodeDate(2025, 3, 10);
    const rtl::TDateTime hoje = rtl::EncodeDate(2025, 3, 5);
    // In every row the nominal value is the amount plus discounts less additions: 200 + 20 = 220
    // for the 10 % discount, and 200 - 7.9 = 192.1 for the late title (1 + 2 + 0.9 + 4). A
    // discount date equal to the payment date still counts, one day earlier does not. The daily
    // discount runs from 5 to 12 March, so 7 x 1.5 = 10.5. A transfer ignores them all.
    const struct {
        const char* nome;
        LinhaDados item;
        double acrescimos, descontos, nominal;
    } casos[] = {
        {"10 % on the payment date",
         Com(Item(1, 200), {{"TIPO_DESCONTO", "P"}, {"DESCONTO", 10}, {"DATA_DESCONTO1", rtl::Variant::FromDate(pagamento)}}),
         0, 20, 220},
        {"10 % one day earlier",
         Com(Item(1, 200), {{"TIPO_DESCONTO", "P"}, {"DESCONTO", 10}, {"DATA_DESCONTO1", rtl::Variant::FromDate(pagamento - 1)}}),
         0, 0, 200},
        {"fixed discount and rebate",
         Com(Item(1, 200), {{"TIPO_DESCONTO", "V"}, {"DESCONTO", 15}, {"ABATIMENTO", 5},
                            {"DATA_DESCONTO1", rtl::Variant::FromDate(pagamento + 3)}}),
         0, 20, 220},
        {"daily discount counts from the run",
         Com(Item(1, 200), {{"DESCONTO_DIARIO", 1.5}, {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(pagamento + 2)}}),
         0, 10.5, 210.5},
        {"late title", Com(Item(1, 200), {{"DESPESAS", 1}, {"TAXA_BOLETO", 2}, {"VALOR_MORA", 0.9}, {"MULTA", 4}}),
         7.9, 0, 192.1},
        {"transfer", Com(Item(1, 200), {{"TIPO", "T"}, {"MULTA", 4}, {"ABATIMENTO", 5}}), 0, 0, 200},
    };
    for (const auto& c : casos) {
        const ValoresItem v = CalculaValoresItem(c.item, pagamento, hoje);
        // The sums are made of decimals that doubles hold inexactly, such as 0.9, so they are
        // compared within a small tolerance.
        EXPECT_NEAR(v.Acrescimos, c.acrescimos, 1e-9) << c.nome;
        EXPECT_NEAR(v.Descontos, c.descontos, 1e-9) << c.nome;
        EXPECT_NEAR(v.Nominal, c.nominal, 1e-9) << c.nome;
    }
}

TEST(Cnab240Valores, BarCodeOfSegmentJ) {
    // The code is bank, 9, check digit, due factor, amount in ten digits and the free field in 25.
    // Given digit and factor are copied. Otherwise the factor comes from the due date, going from
    // 9999 back to 1000 overnight, and a zero document value falls back to the gross amount. For
    // 21/02/2025 the digits, weighted 2 to 9 from the right, add up to 861; 861 mod 11 is 3, and
    // 11 - 3 gives 8.
    const struct {
        const char* nome;
        LinhaDados item;
        const char* codigo;
    } casos[] = {
        {"as read", Com(Item(1, 80, "31"), {{"CODIGO_BANCO_FORNECEDOR", "1"}, {"DIGITO_CODIGO_BARRA", "7"},
                                            {"FATOR_VENCIMENTO", "1000"}, {"VALOR_DOCUMENTO", 80.5},
                                            {"CAMPO_LIVRE", "abcçd"}}),
         "00197100000000080" "50ABCCD                    "},
        {"rebuilt, due 21/02/2025",
         Com(Item(1, 100, "31"), {{"CODIGO_BANCO_FORNECEDOR", "237"}, {"VALOR_DOCUMENTO", 0},
                                  {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(rtl::EncodeDate(2025, 2, 21))},
                                  {"CAMPO_LIVRE", "1234567890123456789012345"}}),
         "2379" "8" "9999" "0000010000" "1234567890123456789012345"},
        {"rebuilt, due 22/02/2025",
         Com(Item(1, 100, "31"), {{"CODIGO_BANCO_FORNECEDOR", "237"}, {"VALOR_DOCUMENTO", 0},
                                  {"DATA_VENCIMENTO_ORIGINAL", rtl::Variant::FromDate(rtl::EncodeDate(2025, 2, 22))},
                                  {"CAMPO_LIVRE", "1234567890123456789012345"}}),
         "2379" "3" "1000" "0000010000" "1234567890123456789012345"},
    };
    for (const auto& c : casos) EXPECT_EQ(CodigoBarrasJ(c.item), c.codigo) << c.nome;
}

// The result is amount over revenue in hundredths of a percent: 450 on 10000 is 4.5 %, so 450. The
// cases 2.5 and 1.5 work as a pair, since rounding halves up would turn the first into 3 and
// cutting the fraction would turn the second into 1.
TEST(Cnab240Valores, SimplesPercentage) {
    EXPECT_EQ(PercentualSimples(450, 10000), 450);
    EXPECT_EQ(PercentualSimples(550, 10000), 550);
    EXPECT_EQ(PercentualSimples(0.25, 1000), 2);    // 2.5 -> 2, halves to even
    EXPECT_EQ(PercentualSimples(0.15, 1000), 2);    // 1.5 -> 2
    EXPECT_EQ(PercentualSimples(0.16, 1000), 2);    // 1.6 -> 2
    EXPECT_EQ(PercentualSimples(4.5, 100), 450);     // 4.5 % gives 0000450
}

TEST(Cnab240Registros, HeaderFields) {
    const rtl::TDateTime agora = rtl::EncodeDate(2025, 3, 5) + rtl::EncodeTime(14, 30, 15);
    // The same positions are read from both headers, because the two do not treat each value
    // alike. The agreement is the case that differs: the file header takes all 12 characters,
    // left-aligned, while the lote header cuts it to 9 and fills a shorter one with zeros, so 1234
    // becomes 000001234.
    const struct {
        const char* nome;
        std::initializer_list<std::pair<std::string, rtl::Variant>> parametros;
        int de, ate;
        const char* arquivo;
        const char* lote;
    } casos[] = {
        {"one-character account digit", {{"DIGITO_CONTA", "7"}}, 71, 72, "7 ", "7 "},
        {"two-character account digit", {{"DIGITO_CONTA", "7x"}}, 71, 72, "7X", "7X"},
        {"company registration type", {{"TIPO_INSCRICAO_EMPRESA", "02"}}, 18, 18, "2", "2"},
        {"agreement of 12 characters", {{"CODIGO_CONVENIO_PAGAMENTO", "ABCDEFGHIJKL"}}, 33, 52,
         "ABCDEFGHIJKL        ", "ABCDEFGHI           "},
        {"agreement of 4 characters", {{"CODIGO_CONVENIO_PAGAMENTO", "1234"}}, 33, 52,
         "1234                ", "000001234           "},
        {"company name: accents off, then upper case", {{"RAZAO_SOCIAL_EMPRESA", "João"}}, 73, 77, "JOAO ", "JOAO "},
        {"bank", {{"CODIGO_BANCO", "1"}}, 1, 3, "001", "001"},
    };
    const LinhaDados lote{{"NUMERO_LOTE", 1}, {"FINALIDADE_DOC", "1"}, {"MODALIDADE_PAGAMENTO", "41"}};
    for (const auto& c : casos) {
        LinhaDados p = Com(Parametro("/x"), c.parametros);
        const std::string ha = HeaderArquivo(p, Pagamento(), agora);
        const std::string hl = HeaderLote(p, lote);
        ASSERT_EQ(ha.size(), 240u) << c.nome;
        ASSERT_EQ(hl.size(), 240u) << c.nome;
        EXPECT_EQ(Campo(ha, c.de, c.ate), c.arquivo) << c.nome;
        EXPECT_EQ(Campo(hl, c.de, c.ate), c.lote) << c.nome;
    }
    const std::string ha = HeaderArquivo(Parametro("/x"), Com(Pagamento(), {{"REMESSA_PIX", 1}}), agora);
    // One comparison covers seven neighbouring fields: a 1, date, time, batch number, layout
    // version, density and the PIX mark. Their widths 1 + 8 + 6 + 6 + 3 + 5 + 20 fill the 49
    // positions, so a field of the wrong width shifts the rest and fails here.
    EXPECT_EQ(Campo(ha, 143, 191), "1" "05032025" "143015" "000033" "089" "01600" "PIX                 ");
    EXPECT_EQ(Campo(HeaderLote(Parametro("/x"), lote), 9, 17), "C0141045 ");
}

TEST(Cnab240Registros, SegmentBPostalCode) {
    // The dash is dropped and a short code is filled with zeros on the left, so an empty one
    // becomes eight zeros and the fields after it keep their place.
    const struct {
        const char* cep;
        const char* campo;
    } casos[] = {{"12345-678", "12345678"}, {"", "00000000"}, {"1234567", "01234567"}};
    const LinhaDados lote{{"NUMERO_LOTE", 1}, {"MODALIDADE_PAGAMENTO", "41"}};
    for (const auto& c : casos) {
        const std::string b = SegmentoB(Parametro("/x"), lote, 2, Com(Item(1, 10), {{"CEP_FORNECEDOR", c.cep}}), {});
        ASSERT_EQ(b.size(), 240u) << c.cep;
        EXPECT_EQ(Campo(b, 118, 125), c.campo) << c.cep;
    }
}

TEST(Cnab240Registros, SegmentAFields) {
    const LinhaDados lote{{"NUMERO_LOTE", 2}, {"MODALIDADE_PAGAMENTO", "41"}};
    // The item number differs from the record sequence on purpose: 3 must appear in positions
    // 9-13, and 7 after the type letter in D7. The payment date comes from the batch, 10 March,
    // not from the item's due date. 1234.5 is written as 123450 cents, and the leading blank of "
    // 4X" is dropped so that both characters fit.
    const std::string a = SegmentoA(Parametro("/x"), lote, 3,
                                    Com(Item(7, 1234.5), {{"TIPO_CONTA_TITULO_PAGAR", "12"}, {"DIGITO_CONTA_CORRENTE", " 4X"}}),
                                    Pagamento());
    ASSERT_EQ(a.size(), 240u);
    EXPECT_EQ(Campo(a, 1, 17), "75600023" "00003A000");
    EXPECT_EQ(Campo(a, 18, 43), "018341003219" "000000055555" "4X");
    EXPECT_EQ(Campo(a, 44, 73), "JOAO FORNECEDOR               ");
    EXPECT_EQ(Campo(a, 74, 104), "D7                  10032025BRL");
    EXPECT_EQ(Campo(a, 120, 134), "000000000123450");
    EXPECT_EQ(Campo(a, 218, 230), "00" "00001" "PP" "   0");
}

}  // namespace

namespace {

// Read in binary mode, so line endings are compared as they were written on every platform.
std::string LeArquivo(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A batch of every kind of detail record, written byte for byte as the bank
// receives it. On a difference the file written is left beside the build for
// review; the expected file is only ever replaced by hand.
TEST_F(Cnab240Test, GoldenFileOfAMixedBatch) {
    amb_.itens = {
        Item(1, 150.25),
        Com(Item(2, 200, "41"), {{"TIPO", "T"}, {"SEQUENCIAL_TITULO_PAGAR", 0}, {"RAZAO_SOCIAL_FAVORECIDO", "Vale do Sertão S.A."}}),
        Com(Item(3, 80, "31"), {{"CAMPO_LIVRE", "1234567890123456789012345"}, {"DIGITO_CODIGO_BARRA", "7"},
                                {"FATOR_VENCIMENTO", "1000"}, {"CODIGO_INDICE", "9"}, {"VALOR_DOCUMENTO", 80},
                                {"VALOR_MORA", 1.5}, {"MULTA", 2}, {"RAZAO_SOCIAL_PAGADOR", "Frigorífico São João"},
                                {"CNPJ_CPF_PAGADOR", "12.345.678/0001-90"}}),
        Com(Item(4, 55.1, "11"), {{"PAGAMENTO_FGTS", 1}, {"CODIGO_BARRA_BOLETO", "85890000000551012345678901234567890123456789"},
                                  {"NUMERO_LACRE_CONECT_SOCIAL", "123456789"}, {"DIGITO_LACRE_CONECT_SOCIAL", "12"}}),
        Com(Item(5, 1234.56, "16"), {{"NOME_CONTRIBUINTE", "Frigorífico São João"}, {"CODIGO_RECEITA_TRIBUTO", "5952"},
                                     {"TIPO_CONTRIBUINTE", "2"}, {"ID_CONTRIBUINTE", "12.345.678/0001-90"},
                                     {"EXERCICIO", "20250228"}, {"NUMERO_REFERENCIA_TRIBUTO", "REF1"}, {"MULTA", 10}}),
        Com(Item(6, 300, "17"), {{"EXERCICIO", "022025"}, {"VALOR_OUTRAS_ENTIDADES", 12.5}}),
        Com(Item(7, 450, "18"), {{"EXERCICIO", "20250228"}, {"VALOR_RECEITA_BRUTA_ACUMULADA", 10000}}),
    };
    const fs::path esperado = fs::path(KORVA_SOURCE_DIR) / "paymentfiles/tests/golden/cnab240_lote_misto.rem";
    // A missing file would read as an empty string and look like a difference in content, so its
    // absence is reported separately.
    ASSERT_TRUE(fs::exists(esperado)) << "missing golden file " << esperado;
    // The items as given, and as the screens' query gives them: only the
    // columns the layout names, a column it reads without naming it raising.
    for (const bool somenteColunasPedidas : {false, true}) {
        SCOPED_TRACE(somenteColunasPedidas ? "only the columns named" : "every column given");
        // The folder is emptied by hand instead of through SetUp, which would also discard the
        // items. Without this the second pass would find the first pass's file under the same name
        // and ask about it.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        // Both passes are compared with the same expected file. A column that the layout reads but
        // does not name thus fails the second pass instead of going unnoticed.
        amb_.somenteColunasPedidas = somenteColunasPedidas;
        const ResultadoRemessa r = Executa();
        ASSERT_EQ(r.situacao, ResultadoRemessa::Enviada);
        const std::string obtido = LeArquivo(r.caminho);
        if (obtido != LeArquivo(esperado)) {
            const fs::path revisar = fs::path(KORVA_BINARY_DIR) / "tmp" / "cnab240_lote_misto.rem";
            fs::copy_file(r.caminho, revisar, fs::copy_options::overwrite_existing);
            FAIL() << "the file differs from " << esperado << "; written file left at " << revisar;
        }
    }
}

}  // namespace

namespace {

// Writes a file whose last record is a lote trailer: the file check refuses it.
class GeradorSemTrailer : public GeradorRemessa {
public:
    void ValidaItem(AmbienteRemessa&, const LinhaDados&, const Log&) override {}
    void Escreve(AmbienteRemessa&, TArquivoRemessa& arquivo, ControleRemessa& controle) override {
        // Seven characters come before the type, which puts it in position 8, and each line is
        // filled to the 240 positions the layout demands. The length check therefore passes, and
        // the missing type 9 record is the thing left to find.
        for (const char* tipo : {"0", "1", "5"}) {
            std::string linha = std::string("3410000") + tipo;
            linha.resize(240, ' ');
            arquivo.Grava(tipo, linha);
        }
        // The counts agree with the three lines written, so they give the check no other reason to
        // refuse.
        controle.QtdeRegistros = controle.QtdeRegistrosControle = 3;
    }
};

TEST_F(Cnab240Test, FailedFileCheckLeavesTheBatchAndNoSendableFile) {
    // The batch is set to the bank the stub generator writes at the start of its records.
    amb_.pagamento.Define("CODIGO_BANCO", 341);
    amb_.itens = {Item(1, 10)};
    GeradorSemTrailer gerador;
    const ResultadoRemessa r = ExecutaRemessa(amb_, LeiauteCNAB240(), gerador);
    EXPECT_EQ(r.situacao, ResultadoRemessa::Recusada);
    // A failed check is returned as a result and not thrown, unlike a record of the wrong length.
    // Both sentences form one entry, joined by a carriage return, and that entry is shown to the
    // user whole.
    EXPECT_EQ(r.conferencia,
              std::vector<std::string>{"Problemas com o registro Trailler(linha 3)! Tente gerá-lo novamente!\r"
                                       "A linha 3 traz \"5\" na posição 8; o trailer de arquivo é do tipo 9."});
    EXPECT_EQ(amb_.mensagens.back().first, r.conferencia[0]);
    EXPECT_TRUE(amb_.atualizacoes.empty());
    EXPECT_TRUE(ArquivosNaPasta().empty());  // the refused run took its temporary file away
}

}  // namespace

namespace {

// A lote's record sequence has five digits: a lote past 99,999 records is refused with a clear message.
TEST_F(Cnab240Test, ALotePastTheRecordSequenceIsRefusedBeforeWriting) {
    // Visiting the same row 100,000 times gives a lote past the limit without building that many
    // rows in memory.
    struct MuitosItens : AmbienteFalso {
        void ParaCadaItem(const VisitaItem& visita) override {
            for (int i = 0; i < 100000; ++i) visita(itens[0]);
        }
    } muitos;
    // This is a separate environment that SetUp never touched. It needs the fixture's parameter
    // row so that the run uses the folder checked at the end.
    muitos.parametro = amb_.parametro;
    muitos.pagamento = amb_.pagamento;
    muitos.itens = {Item(1, 10)};
    GeradorCNAB240 gerador;
    try {
        ExecutaRemessa(muitos, LeiauteCNAB240(), gerador);
        FAIL() << "a lote of 100,000 items was written";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "O lote 1 do pagamento passa de 99.999 registros, o máximo do leiaute CNAB 240: divida o "
                               "pagamento em pagamentos menores. Arquivo não gerado.");
    }
    EXPECT_TRUE(muitos.atualizacoes.empty());
    // Refused before its first record, and its temporary file taken away.
    EXPECT_TRUE(ArquivosNaPasta().empty());

    // The file trailer counts six digits: lotes within their limit can still pass the file's.
    const std::string lote = "O lote 2 do pagamento passa de 99.999 registros, o máximo do leiaute CNAB 240: divida o "
                             "pagamento em pagamentos menores. Arquivo não gerado.";
    const std::string arquivo = "O pagamento passa de 999.999 registros, o máximo de um arquivo no leiaute CNAB 240: "
                                "divida o pagamento em pagamentos menores. Arquivo não gerado.";
    // The last two cases sit on either side of the file limit. Ten full lotes hold 999,990
    // records; 7 more make 999,997 and pass, 8 more make 999,998 and are refused, which keeps two
    // of the 999,999 free. In the second case the message must name lote 2, the one that is too
    // long, and not the first.
    const struct {
        const char* nome;
        std::vector<ItensDoLote> lotes;
        std::string erro;  // "" when accepted
    } casos[] = {
        {"one full lote", {{"1", 99999}}, ""},
        {"a lote past its sequence", {{"1", 5}, {"2", 100000}}, lote},
        {"ten full lotes and the file's last records", {{"1", 99999}, {"2", 99999}, {"3", 99999}, {"4", 99999},
                                                        {"5", 99999}, {"6", 99999}, {"7", 99999}, {"8", 99999},
                                                        {"9", 99999}, {"10", 99999}, {"11", 7}}, ""},
        {"one record past the file's count", {{"1", 99999}, {"2", 99999}, {"3", 99999}, {"4", 99999},
                                              {"5", 99999}, {"6", 99999}, {"7", 99999}, {"8", 99999},
                                              {"9", 99999}, {"10", 99999}, {"11", 8}}, arquivo},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            RecusaLotesGrandesDemais(c.lotes);
            // Reached only when nothing was thrown, so a case that should be refused fails here,
            // and an accepted case that throws fails in the handler.
            EXPECT_EQ(c.erro, "");
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.erro);
        }
    }

    // Segments of their own can pass the sequence too: the numbering stops there.
    DetalhesLote detalhes("7", [](const char*, const std::string&, int64_t) {});
    // The last number that fits in five digits is still handed out; the next request throws
    // instead of widening the field. The assertion ends the test at the first wrong number, where
    // an expectation could report thousands.
    for (int64_t i = 1; i <= 99999; ++i) ASSERT_EQ(detalhes.Proxima(), i);
    EXPECT_THROW(detalhes.Proxima(), rtl::Exception);
}

}  // namespace

namespace {

// The generic layout under the batch cases every layout runs.
class Cnab240Lotes : public RemessaFalsaTeste<GeradorCNAB240> {
protected:
    // These three overrides supply all that differs per bank. The shared cases build their own
    // environment from them, so nothing of Cnab240Test is used here.
    LinhaDados ParametroBanco(const std::string& diretorio) const override { return Parametro(diretorio); }
    LinhaDados PagamentoBanco() const override { return Pagamento(); }
    const LeiauteRemessa& Leiaute() const override { return LeiauteCNAB240(); }
};

TEST_F(Cnab240Lotes, BatchCasesEveryLayoutSendsAlike) {
    // The lambda is needed because the shared cases call a maker with two arguments, and the
    // default modality of Item is lost when the function is passed by itself. The "41" must stay
    // equal to that default.
    EsperaCasosDeLote([](int n, double v) { return Item(n, v); }, "41");
}

}  // namespace
