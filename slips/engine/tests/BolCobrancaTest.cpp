/*
 * Checks the collection engine from both sides: sets of titles become CNAB 240 or 400 remittances,
 * returns become titles again, and a set becomes a text report. Tests on the fixture get a
 * temporary folder of their own; the plain tests work in memory, and those on returns hand lines
 * straight to a bank's rule. Results are held against golden files, fixed columns or rows of a
 * case table, where refusals are compared by message and MessageOf gives "no error" when nothing
 * is thrown. Return lines are either built by hand or derived from a remittance just written.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolCobranca.h"
#include "slips/engine/BolRegraBanco.h"
#include "slips/engine/tests/MessageOf.h"

namespace fs = std::filesystem;

namespace {

using slipstest::MessageOf;

// FromRaw counts ten-thousandths, hence the factor 100: Reais(12345) is raw 1234500, or 123.45.
rtl::Currency Reais(int64_t centavos) { return rtl::Currency::FromRaw(centavos * 100); }

// Binary mode keeps the CR LF pairs for the callers that check them. A file that cannot be opened
// reads as an empty string, so a caller that must tell missing from empty has to test for
// existence first, as CompararGolden does.
std::string LerBytes(const fs::path& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any former content. The stream closes when the function returns, so the bytes can be
// read back right after the call.
void GravarBytes(const fs::path& caminho, const std::string& bytes) {
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lines of a file written in Windows-1252 with CR LF, back as UTF-8.
std::vector<std::string> Linhas(const fs::path& caminho) {
    // Column checks on these lines count UTF-8 bytes. An accented letter takes two, so a line that
    // still held one would be wider than its 240 or 400 columns and fail the width tests.
    rtl::TStringList lista;
    lista.SetText(rtl::FromCp1252(LerBytes(caminho)));
    return lista.Lines();
}

void GravarLinhas(const fs::path& caminho, const std::vector<std::string>& linhas) {
    std::string texto;
    // The last line gets its CR LF too, as in the remittances the engine writes.
    for (const std::string& linha : linhas) texto += linha + "\r\n";
    GravarBytes(caminho, rtl::ToCp1252(texto));
}

// The expected file checked in beside the tests. Setting
// KORVA_REGENERATE_GOLDEN rewrites it from the actual output (and fails, so
// that the diff gets reviewed); a missing file is a failure.
void CompararGolden(const std::string& nome, const std::string& atual) {
    const fs::path caminho = fs::path(KORVA_SOURCE_DIR) / "slips/engine/tests/golden" / nome;
    // A FAIL or ASSERT in here leaves only this function, not the test that called it. A loop over
    // several golden files therefore carries on after a mismatch, and one run with the variable
    // set rewrites them all.
    if (std::getenv("KORVA_REGENERATE_GOLDEN")) {
        GravarBytes(caminho, atual);
        FAIL() << "golden file rewritten, review its diff: " << caminho;
    }
    ASSERT_TRUE(fs::exists(caminho)) << "golden file missing: " << caminho;
    const std::string esperado = LerBytes(caminho);
    // The bytes decide; splitting into lines only serves the message. When the common lines all
    // agree, the difference lies in the number of lines or in the line ends, which the last FAIL
    // reports.
    if (esperado == atual) return;
    rtl::TStringList a, e;
    a.SetText(atual);
    e.SetText(esperado);
    for (int i = 0; i < std::min(a.Count(), e.Count()); ++i)
        ASSERT_EQ(a[i], e[i]) << nome << ", line " << i + 1;
    FAIL() << nome << ": " << a.Count() << " lines, expected " << e.Count() << " (or line ends differ)";
}

rtl::TDateTime Dia(int ano, int mes, int dia) { return rtl::EncodeDate(ano, mes, dia); }

// The titles of one batch: three slips with different payers, commands,
// species and charges.
void PreencherTitulo(TBolTitulo& t, const std::string& banco, int i) {
    // i must be 0, 1 or 2: it indexes arrays of three before the switch is reached, so the default
    // branch is no protection against other values. The three titles are a registration with many
    // optional fields, a bare write-off and a due-date change with very long day counts.
    t.Cedente.TipoInscricao = tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000199";
    t.Cedente.Nome = "Frigorífico São João Ltda";
    t.Cedente.CodigoCedente = "123456";
    t.Cedente.DigitoCodigoCedente = "7";
    TBolContaBancaria& conta = t.Cedente.ContaBancaria;
    // The set finds its rule through the bank code of its titles, which is why an empty code here
    // ends in the message about bank 000.
    conta.Banco.SetCodigo(banco);
    conta.CodigoAgencia = "0123";
    conta.DigitoAgencia = "4";
    conta.NumeroConta = "45678";
    conta.DigitoConta = "9";

    const char* nossos[] = {"12345678", "23456789", "34567890"};
    const char* seus[] = {"NF-1001/1", "NF-1002/1", "NF-1003/2"};
    // In cents: 1,234.56, 99.90 and 100,000.05, so amounts of different lengths pass through the
    // fixed-width fields.
    const int64_t valores[] = {123456, 9990, 10000005};
    t.NossoNumero = nossos[i];
    t.SeuNumero = seus[i];
    // Drops the "NF-" prefix: "NF-1003/2" gives "1003/2".
    t.NumeroDocumento = std::string(seus[i]).substr(3);
    t.Carteira = banco == "104" ? "14" : "109";
    t.DataDocumento = Dia(2024, 5, 10);
    // Dates count in days, so the three titles fall due on 10, 11 and 12 June.
    t.DataVencimento = Dia(2024, 6, 10) + i;
    t.ValorDocumento = Reais(valores[i]);
    t.Sacado.Endereco.Rua = "Rua das Flores";
    t.Sacado.Endereco.Numero = "123";
    t.Sacado.Endereco.Bairro = "Centro";
    t.Sacado.Endereco.Cidade = "Chapecó";
    t.Sacado.Endereco.SetEstado("SC");
    t.Sacado.Endereco.SetCEP("89801");
    switch (i) {
    case 0:
        t.TipoOcorrencia = toRemessaRegistrar;
        t.EspecieDocumento = edDuplicataMercantil;
        t.AceiteDocumento = adSim;
        t.EmissaoBoleto = ebBancoEmite;
        t.ValorMoraJuros = Reais(41);
        t.DataMoraJuros = Dia(2024, 6, 11);
        t.ValorDesconto = Reais(1000);
        t.DataDesconto = Dia(2024, 6, 5);
        // Five and thirty days after the due date. CNAB 240 writes these two as day counts from
        // the due date, not as dates.
        t.DataProtesto = t.DataVencimento + 5;
        t.DataBaixa = t.DataVencimento + 30;
        t.Instrucoes.Add("Não receber após o vencimento");
        t.Instrucoes.Add("Multa de 2%");
        t.Sacado.TipoInscricao = tiPessoaFisica;
        t.Sacado.NumeroCPFCGC = "12345678901";
        // The accents of this payer and the next must not reach the written lines: the return test
        // reads the names back as JOSE DA SILVA ARAUJO and ACOUGUE IRMAOS MULLER S/A.
        t.Sacado.Nome = "José da Silva Araújo";
        t.Sacado.Endereco.Complemento = "Apto 4";
        break;
    case 1:
        t.TipoOcorrencia = toRemessaBaixar;
        t.EspecieDocumento = edRecibo;
        t.Sacado.TipoInscricao = tiPessoaJuridica;
        t.Sacado.NumeroCPFCGC = "98765432000110";
        t.Sacado.Nome = "Açougue Irmãos Müller S/A";
        break;
    default:
        t.TipoOcorrencia = toRemessaAlterarVencimento;
        t.EspecieDocumento = edWarrant;
        t.ValorAbatimento = Reais(550);
        t.ValorIOF = Reais(123);
        // 120 and 1005 days exceed the two and three digits that CNAB 240 has for these counts, so
        // 20 and 005 are what gets written there.
        t.DataProtesto = t.DataVencimento + 120;
        t.DataBaixa = t.DataVencimento + 1005;
        t.Sacado.TipoInscricao = tiOutro;
        // An inscription with letters and a dash, for a payer marked as neither person nor
        // company.
        t.Sacado.NumeroCPFCGC = "ABC-77";
        t.Sacado.Nome = "Cooperativa Oeste";
        break;
    }
}

// Gives each test a folder named after the process and the test, so tests running at the same time
// in separate processes do not share files. SetUp empties it first, since a process number can
// come round again after a run that never reached TearDown. TearDown removes it with its contents.
class BolCobrancaTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        pasta_ = fs::temp_directory_path() /
                 ("bolcobranca-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    // A set of n fixture titles of the bank, ready for a remittance.
    void Preparar(TBolCobranca& c, const std::string& banco, int n, const std::string& arquivo = "cobranca.rem") {
        // Layout and movement stay as the set has them, so tests that need CNAB 240 or a test
        // movement set those themselves. The path may name a folder that does not exist, as
        // nothing is created here. n goes from 0 to 3, the range PreencherTitulo can fill.
        c.NomeArquivo = (pasta_ / arquivo).string();
        c.NumeroArquivo = 42;
        // Date and time are fixed so that the golden files do not change from run to run.
        c.DataArquivo = Dia(2024, 5, 10) + rtl::EncodeTime(14, 30, 5);
        for (int i = 0; i < n; ++i) {
            TBolTitulo t;
            PreencherTitulo(t, banco, i);
            c.Titulos.Add(t);
        }
    }

    // The files left in the folder.
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& entrada : fs::directory_iterator(pasta_)) nomes.push_back(entrada.path().filename());
        // Directory order is unspecified, so the names are sorted before a test compares them with
        // a fixed list.
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    fs::path pasta_;
};

// ---------------------------------------------------------------------------
// Remittances.

TEST_F(BolCobrancaTest, RemittancesMatchTheirGoldenFiles) {
    struct Case { const char* golden; const char* banco; TLayoutArquivo layout; TTipoMovimento movimento; };
    // Bank 104 has a row for each layout because its rule writes both. Only its CNAB 240 row is a
    // test movement.
    const Case cases[] = {
        {"remessa341.rem", "341", laCNAB400, tmRemessa},
        {"remessa653.rem", "653", laCNAB400, tmRemessa},
        {"remessa104_240.rem", "104", laCNAB240, tmRemessaTeste},
        {"remessa104_400.rem", "104", laCNAB400, tmRemessa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        TBolCobranca cobranca;
        Preparar(cobranca, c.banco, 3, c.golden);
        cobranca.LayoutArquivo = c.layout;
        cobranca.TipoMovimento = c.movimento;
        ASSERT_TRUE(cobranca.GerarRemessa());
        // Compared as bytes, so encoding and line ends count as much as the text.
        CompararGolden(c.golden, LerBytes(cobranca.NomeArquivo));
    }
}

TEST_F(BolCobrancaTest, Cnab400RemittanceLinesAndHeader) {
    // banco77a94 is what columns 77 to 94 of the header must hold: the three-digit code and 15
    // characters of bank name, which for 653 include a trailing blank.
    struct Case { const char* banco; int titulos; const char* banco77a94; };
    const Case cases[] = {
        {"341", 1, "341BANCO ITAU S.A."},
        {"341", 3, "341BANCO ITAU S.A."},
        {"653", 2, "653BANCO INDUSVAL "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banco) + " x" + std::to_string(c.titulos));
        TBolCobranca cobranca;
        // No layout is set afterwards, so this test also fixes CNAB 400 as the one a new set
        // starts with.
        Preparar(cobranca, c.banco, c.titulos);
        ASSERT_TRUE(cobranca.GerarRemessa());
        EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);
        const std::vector<std::string> linhas = Linhas(cobranca.NomeArquivo);
        // One line per title between a header and a trailer: three titles make five lines.
        ASSERT_EQ(static_cast<int>(linhas.size()), c.titulos + 2);
        for (size_t i = 0; i < linhas.size(); ++i) {
            ASSERT_EQ(linhas[i].size(), 400u) << "line " << i + 1;
            // Columns 395 to 400 number the lines from 1 in six digits: i = 0 gives 000001, and
            // from i = 9 on there is one zero less, as in 000010.
            EXPECT_EQ(linhas[i].substr(394), (i < 9 ? "00000" : "0000") + std::to_string(i + 1));
        }
        EXPECT_EQ(linhas[0].substr(0, 19), "01REMESSA01COBRANCA");
        // Branch 0123, two zeros, account 45678 and its check digit 9.
        EXPECT_EQ(linhas[0].substr(26, 12), "012300456789");
        EXPECT_EQ(linhas[0].substr(76, 18), c.banco77a94);
        EXPECT_EQ(linhas[1].substr(0, 1), "1");
        EXPECT_EQ(linhas.back().substr(0, 1), "9");
    }
}

TEST_F(BolCobrancaTest, Cnab240RemittanceCountsAndTestMovement) {
    // lote and arquivo are the record counts in the two trailers. A title takes a P and a Q line,
    // so one title makes 2 + 2 = 4 records in the batch, its own header and trailer included, and
    // 6 in the file with the outer pair. teste is the 20-column mark in the file header.
    struct Case { int titulos; TTipoMovimento movimento; const char* lote; const char* arquivo; const char* teste; };
    const Case cases[] = {
        {1, tmRemessa, "000004", "000006", "                    "},
        {3, tmRemessaTeste, "000008", "000010", "REMESSA-TESTE       "},
        {2, tmRetornoTeste, "000006", "000008", "                    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titulos);
        TBolCobranca cobranca;
        Preparar(cobranca, "104", c.titulos);
        cobranca.LayoutArquivo = laCNAB240;
        cobranca.TipoMovimento = c.movimento;
        ASSERT_TRUE(cobranca.GerarRemessa());
        const std::vector<std::string> linhas = Linhas(cobranca.NomeArquivo);
        ASSERT_EQ(static_cast<int>(linhas.size()), 2 * c.titulos + 4);
        for (const std::string& linha : linhas) EXPECT_EQ(linha.size(), 240u);
        EXPECT_EQ(linhas[0].substr(191, 20), c.teste);
        // Bank 104, batch 0001, record type 5. The file trailer checked below has batch 9999 and
        // type 9.
        EXPECT_EQ(linhas[linhas.size() - 2].substr(0, 8), "10400015");
        EXPECT_EQ(linhas[linhas.size() - 2].substr(17, 6), c.lote);
        EXPECT_EQ(linhas.back().substr(0, 8), "10499999");
        // One batch, followed by the number of records in the whole file.
        EXPECT_EQ(linhas.back().substr(17, 12), std::string("000001") + c.arquivo);
        EXPECT_EQ(linhas[2].substr(13, 1), "P");
        EXPECT_EQ(linhas[3].substr(13, 1), "Q");
        // Of the movements tried here only tmRemessaTeste survives. tmRetornoTeste in the last row
        // becomes tmRemessa, and its header carries no test mark.
        EXPECT_EQ(cobranca.TipoMovimento, c.movimento == tmRemessaTeste ? tmRemessaTeste : tmRemessa);
    }
}

TEST_F(BolCobrancaTest, Cnab240ProtestAndWriteOffDays) {
    // Due on 10 March; offsets in days of the protest and write-off dates.
    struct Case { const char* nome; double protesto; double baixa; const char* campos221a227; };
    // The seven columns are a code and two digits for the protest, then a code and three digits
    // for the write-off. 5 and 30 days give 1 05 1 030. Dates that are absent or before the due
    // date give 3 00 2 000. 120 and 1005 days give 1 20 1 005.
    const Case cases[] = {
        {"5 and 30 days", 5, 30, "1051030"},
        {"no dates", 0, 0, "3002000"},
        {"dates before the due date", -2, -1, "3002000"},
        {"counts past the field keep their last digits", 120, 1005, "1201005"},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        Preparar(cobranca, "104", 1);
        cobranca.LayoutArquivo = laCNAB240;
        TBolTitulo& t = cobranca.Titulos[0];
        t.DataVencimento = Dia(2024, 3, 10);
        // An offset of 0 means no date at all, so this table cannot express a protest or write-off
        // on the due date itself.
        t.DataProtesto = c.protesto == 0 ? 0 : t.DataVencimento + c.protesto;
        t.DataBaixa = c.baixa == 0 ? 0 : t.DataVencimento + c.baixa;
        rtl::TStringList remessa;
        // Calls the rule directly, so the lines arrive in memory without a file. Index 2 is the
        // first P line, after the file and batch headers.
        ASSERT_TRUE(RegraBanco("104")->GerarRemessa(cobranca, remessa)) << c.nome;
        EXPECT_EQ(remessa[2].substr(220, 7), c.campos221a227) << c.nome;
    }
}

TEST_F(BolCobrancaTest, TitleOfAnotherBankIsRefusedBeforeAnyLine) {
    // The CNAB 240 layout has a message of its own that names the title's Nosso Número. Its row
    // uses an empty bank code where the others use the code of another bank.
    struct Case { const char* banco; TLayoutArquivo layout; const char* outro; const char* mensagem; };
    const Case cases[] = {
        {"341", laCNAB400, "237", "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
        {"653", laCNAB400, "341", "Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter"},
        {"104", laCNAB400, "001", "Titulo não pertence ao banco 104 - Caixa Econ. Federal"},
        {"104", laCNAB240, "",
         "O título (Nosso Número: 34567890) não pertence ao banco 104 (Caixa Econ. Federal)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banco) + " with " + c.outro);
        TBolCobranca cobranca;
        Preparar(cobranca, c.banco, 3);
        cobranca.LayoutArquivo = c.layout;
        // The last of three titles is the wrong one. A rule that checked each title only when
        // writing it would already have added lines for the first two.
        cobranca.Titulos[2].Cedente.ContaBancaria.Banco.SetCodigo(c.outro);

        // The rule itself leaves no line behind.
        rtl::TStringList remessa;
        // An old line in the list shows that the list is emptied even when the call fails.
        remessa.Add("linha anterior");
        EXPECT_EQ(MessageOf([&] { RegraBanco(c.banco)->GerarRemessa(cobranca, remessa); }), c.mensagem);
        EXPECT_EQ(remessa.Count(), 0);

        // The set leaves an existing file as it was and no temporary file.
        GravarBytes(cobranca.NomeArquivo, "anterior");
        EXPECT_EQ(MessageOf([&] { cobranca.GerarRemessa(); }), c.mensagem);
        EXPECT_EQ(LerBytes(cobranca.NomeArquivo), "anterior");
        EXPECT_EQ(Arquivos(), std::vector<std::string>{"cobranca.rem"});
    }
}

TEST_F(BolCobrancaTest, CommandWithoutCodeIsRefused) {
    struct Case { const char* banco; TLayoutArquivo layout; TTipoOcorrencia ocorrencia; const char* mensagem; };
    const Case cases[] = {
        {"341", laCNAB400, toRemessaConcederDesconto,
         "Ocorrência inválida em remessa - Nosso número: 23456789 / Seu número: NF-1002/1"},
        {"104", laCNAB240, toRemessaAlterarNumeroControle,
         "Ocorrência inválida em remessa - Nosso número: 23456789 / Seu número: NF-1002/1"},
        {"104", laCNAB400, toRemessaAlterarNumeroControle, "no error"},  // this layout always registers
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        Preparar(cobranca, c.banco, 2);
        cobranca.LayoutArquivo = c.layout;
        // The second title carries the command, so the message has to name 23456789 and NF-1002/1,
        // not the first title's numbers.
        cobranca.Titulos[1].TipoOcorrencia = c.ocorrencia;
        EXPECT_EQ(MessageOf([&] { cobranca.GerarRemessa(); }), c.mensagem) << c.banco << " " << c.layout;
        // A refused remittance leaves no file behind; the accepted row must have produced one.
        EXPECT_EQ(fs::exists(cobranca.NomeArquivo), std::string(c.mensagem) == "no error") << c.banco;
    }
}

TEST_F(BolCobrancaTest, RemittanceOfTheSet) {
    // resultado is an error message or "false", the two ways in which the set turns a remittance
    // down. Bank codes are reported with three digits: "1" as 001 and an empty code as 000.
    struct Case { const char* nome; const char* banco; int titulos; TLayoutArquivo layout; const char* resultado; };
    const Case cases[] = {
        {"no titles", "341", 0, laCNAB400,
         "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"},
        {"no bank code", "", 1, laCNAB400,
         "Processamento de arquivos remessa / retorno para o banco 000 não está disponível"},
        {"bank without rules", "999", 1, laCNAB400,
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
        {"bank 1 is 001", "1", 1, laCNAB400,
         "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA"},
        {"bank without files", "237", 1, laCNAB400, "false"},
        {"104 in another layout", "104", 1, laOutro, "false"},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        Preparar(cobranca, c.banco, c.titulos);
        cobranca.LayoutArquivo = c.layout;
        GravarBytes(cobranca.NomeArquivo, "anterior");
        std::string resultado = MessageOf([&] {
            // A plain false is thrown as an exception with that text, so both kinds of refusal
            // arrive as one string. A remittance that succeeded would show up as "no error" and
            // fail the row.
            if (!cobranca.GerarRemessa()) throw rtl::Exception("false");
        });
        EXPECT_EQ(resultado, c.resultado) << c.nome;
        // Neither kind of refusal may touch the file that was already there.
        EXPECT_EQ(LerBytes(cobranca.NomeArquivo), "anterior") << c.nome;
    }
}

TEST_F(BolCobrancaTest, RemittanceIntoMissingFolderIsAnError) {
    TBolCobranca cobranca;
    // The folder falta is never made, so the file cannot be created.
    Preparar(cobranca, "341", 1, "falta/cobranca.rem");
    // rfind from position 0 tests for a prefix, which leaves open whatever follows the path in the
    // message.
    EXPECT_EQ(MessageOf([&] { cobranca.GerarRemessa(); }).rfind("Não foi possível criar o arquivo " +
                                                                 cobranca.NomeArquivo, 0),
              0u);
    EXPECT_TRUE(Arquivos().empty());
}

TEST_F(BolCobrancaTest, RemittanceFileIsWindows1252WithCrLf) {
    TBolCobranca cobranca;
    Preparar(cobranca, "341", 1);
    cobranca.TipoMovimento = tmOutro;
    GravarBytes(cobranca.NomeArquivo, "an older and longer remittance that must be replaced whole");
    ASSERT_TRUE(cobranca.GerarRemessa());
    EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);
    const std::string bytes = LerBytes(cobranca.NomeArquivo);
    // Header, one title and trailer, each 400 characters plus CR LF, make 1206 bytes. The line
    // ends then sit at 400, 802 and 1204.
    ASSERT_EQ(bytes.size(), 3u * 402u);
    for (size_t fim = 400; fim < bytes.size(); fim += 402) EXPECT_EQ(bytes.substr(fim, 2), "\r\n");
    // The finished file is alone in the folder, with nothing temporary left beside it.
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"cobranca.rem"});
}

// ---------------------------------------------------------------------------
// Returns.

// A text line of the given width, filled with `fundo`, with the given fields
// copied from a remittance line (positions 1-based) and literal texts set.
struct Copia { int origem, tamanho, destino; };
struct Texto { int posicao; const char* texto; };
// Copies are made first and texts last, so a text wins where both touch the same columns; the
// headers, copied whole and then marked, depend on that. Each part replaces as many characters as
// it brings, which keeps the width as long as it ends within the line. The entry {48, 10, 47}
// moves columns 48 to 57 of the remittance to columns 47 to 56.
std::string Montar(const std::string& origem, size_t largura, char fundo, std::initializer_list<Copia> copias,
                   std::initializer_list<Texto> textos) {
    std::string linha(largura, fundo);
    for (const Copia& c : copias)
        linha.replace(static_cast<size_t>(c.destino - 1), static_cast<size_t>(c.tamanho),
                      origem.substr(static_cast<size_t>(c.origem - 1), static_cast<size_t>(c.tamanho)));
    for (const Texto& t : textos) linha.replace(static_cast<size_t>(t.posicao - 1), std::strlen(t.texto), t.texto);
    return linha;
}

// The bank's answer to a remittance: every title settled and credited on 12 June 2024.
std::vector<std::string> RetornoDe(const std::vector<std::string>& remessa, const std::string& banco,
                                   TLayoutArquivo layout) {
    // Needs a complete remittance, because headers and trailers are found by position: two lines
    // at each end in CNAB 240, one at each end in CNAB 400.
    std::vector<std::string> retorno;
    if (layout == laCNAB240) {
        retorno.push_back(Montar(remessa[0], 240, ' ', {{1, 240, 1}}, {{143, "2"}}));
        retorno.push_back(Montar(remessa[1], 240, ' ', {{1, 240, 1}}, {{9, "T"}}));
        // Each P and Q pair becomes a T and U pair. Three titles make ten lines, so i takes 2, 4
        // and 6 and stops before the two trailers.
        for (size_t i = 2; i + 2 < remessa.size(); i += 2) {
            const std::string& p = remessa[i];
            const std::string& q = remessa[i + 1];
            // The same values sit at different columns in the two segments: the due date moves
            // from 78 to 74 and the amount from 86 to 82.
            std::string t = Montar(p, 240, '0', {{1, 13, 1}, {48, 10, 47}, {63, 11, 59}, {78, 8, 74}, {86, 15, 82}},
                                   {{14, "T"}, {15, " "}, {16, "06"}});
            t.replace(132, 56, q.substr(17, 56));  // payer inscription, number and name
            retorno.push_back(t);
            // The amounts of the U stay zero; what it adds is the credit date at column 146.
            retorno.push_back(Montar(q, 240, '0', {{1, 13, 1}}, {{14, "U"}, {15, " "}, {16, "06"}, {146, "12062024"}}));
        }
        // The trailers go over unchanged, since every line was replaced by exactly one and the
        // record counts still hold.
        retorno.push_back(remessa[remessa.size() - 2]);
        retorno.push_back(remessa.back());
        return retorno;
    }
    // The file number is written at column 109, so that reading this header gives back the 42 set
    // by Preparar.
    retorno.push_back(Montar(remessa[0], 400, ' ', {{1, 400, 1}}, {{1, "02RETORNO"}, {109, "00042"}}));
    for (size_t i = 1; i + 1 < remessa.size(); ++i) {
        // Bank 104 places some return fields differently: its credit date goes to column 294, that
        // of the other banks to 296. The amount at 153 and the payer's name at 325 are common to
        // both.
        if (banco == "104")
            retorno.push_back(Montar(remessa[i], 400, '0', {{1, 72, 1}, {107, 2, 107}, {127, 13, 153}, {235, 30, 325}},
                                     {{80, "021"}, {294, "120624"}}));
        else
            retorno.push_back(Montar(remessa[i], 400, '0',
                                     {{1, 62, 1}, {63, 8, 63}, {84, 3, 83}, {127, 13, 153}, {148, 2, 174},
                                      {193, 13, 215}, {206, 13, 228}, {180, 13, 241}, {161, 13, 267}, {235, 30, 325}},
                                     {{109, "06"}, {296, "120624"}}));
    }
    retorno.push_back(remessa.back());
    return retorno;
}

TEST_F(BolCobrancaTest, RemittanceReadsBackAsReturn) {
    // nossos are the numbers as read back, as wide as the bank's field: eight digits for 341 and
    // 653, ten for 104, where 12345678 returns as 0012345678.
    struct Case {
        const char* banco;
        TLayoutArquivo layout;
        std::vector<std::string> nossos;
        TTipoOcorrencia ocorrencia;
    };
    const Case cases[] = {
        {"341", laCNAB400, {"12345678", "23456789", "34567890"}, toRetornoLiquidado},
        {"653", laCNAB400, {"12345678", "23456789", "34567890"}, toRetornoLiquidado},
        {"104", laCNAB400, {"0012345678", "0023456789", "0034567890"}, toRetornoLiquidado},
        {"104", laCNAB240, {"0012345678", "0023456789", "0034567890"}, toRetornoLiquidado},
    };
    const rtl::Currency valores[] = {Reais(123456), Reais(9990), Reais(10000005)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.banco) + (c.layout == laCNAB240 ? " CNAB240" : " CNAB400"));
        TBolCobranca remessa;
        Preparar(remessa, c.banco, 3);
        remessa.LayoutArquivo = c.layout;
        ASSERT_TRUE(remessa.GerarRemessa());

        // A fresh set, so nothing checked below can be left over from the one that wrote the
        // remittance.
        TBolCobranca retorno;
        retorno.NomeArquivo = (pasta_ / "retorno.ret").string();
        // Starts from the wrong layout on purpose: LerRetorno has to find the right one from the
        // file.
        retorno.LayoutArquivo = c.layout == laCNAB240 ? laCNAB400 : laCNAB240;
        GravarLinhas(retorno.NomeArquivo, RetornoDe(Linhas(remessa.NomeArquivo), c.banco, c.layout));
        ASSERT_TRUE(retorno.LerRetorno());

        EXPECT_EQ(retorno.LayoutArquivo, c.layout);
        EXPECT_EQ(retorno.TipoMovimento, tmRetorno);
        EXPECT_EQ(retorno.NumeroArquivo, 42);
        // The remittance was dated 14:30:05 on that day; only the date comes back.
        EXPECT_EQ(retorno.DataArquivo, Dia(2024, 5, 10));
        ASSERT_EQ(retorno.Titulos.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TBolTitulo& t = retorno.Titulos[i];
            EXPECT_EQ(t.NossoNumero, c.nossos[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(t.ValorDocumento, valores[i]) << i;
            // Settled for all three, although the commands sent were a registration, a write-off
            // and a due-date change: the type comes from the return line.
            EXPECT_EQ(t.TipoOcorrencia, c.ocorrencia) << i;
            EXPECT_EQ(t.DataCredito, Dia(2024, 6, 12)) << i;
            EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo(), c.banco) << i;
        }
        EXPECT_EQ(rtl::Trim(retorno.Titulos[0].Sacado.Nome), "JOSE DA SILVA ARAUJO");
        EXPECT_EQ(rtl::Trim(retorno.Titulos[1].Sacado.Nome), "ACOUGUE IRMAOS MULLER S/A");
    }
}

// A CNAB 400 return of bank 341 with one title line per row of fields.
rtl::TStringList Retorno341(std::initializer_list<std::string> titulos) {
    rtl::TStringList linhas;
    // Offsets are 0-based here, one less than the column, so 76 is column 77 with the bank code.
    // 311269 is the file date, 31 December 2069, and 00007 the file number.
    std::string header(400, ' ');
    header.replace(0, 19, "02RETORNO01COBRANCA");
    header.replace(46, 30, "FRIGORIFICO SAO JOAO LTDA     ");
    header.replace(76, 3, "341");
    header.replace(94, 6, "311269");
    header.replace(108, 5, "00007");
    linhas.Add(header);
    for (const std::string& t : titulos) linhas.Add(t);
    linhas.Add("9" + std::string(399, ' '));
    return linhas;
}

// A title line of that return: occurrence, species, amount and credit date.
std::string Titulo341(const char* ocorrencia, const char* especie, const char* valor, const char* credito) {
    // Each text must be exactly as long as the part it replaces, such as 13 characters for the
    // amount and 6 for the date. A shorter one would pull all later fields to the left. Columns
    // not set stay zero.
    std::string linha(400, '0');
    linha.replace(0, 1, "1");
    linha.replace(62, 8, "00001234");
    linha.replace(108, 2, ocorrencia);
    linha.replace(152, 13, valor);
    linha.replace(173, 2, especie);
    linha.replace(295, 6, credito);
    return linha;
}

TEST(BolRetorno341Test, FieldsOfTitleLines) {
    struct Case {
        const char* nome;
        const char* ocorrencia;
        const char* especie;
        const char* credito;
        TTipoOcorrencia tipo;
        TEspecieDocumento especieLida;
        rtl::TDateTime data;
    };
    // The rows fix how doubtful values are read. Two-digit years turn at 70: 70 is 1970 and 69 is
    // 2069. A blank or unknown species becomes edOutros, a date of zeros or blanks becomes 0, and
    // an unknown occurrence becomes toRetornoOutrasOcorrencias. Codes 28 and 56 lead to the same
    // type.
    const Case cases[] = {
        {"year 70 is 1970", "06", "01", "010170", toRetornoLiquidado, edDuplicataMercantil, rtl::EncodeDate(1970, 1, 1)},
        {"year 69 is 2069", "02", "05", "311269", toRetornoRegistroConfirmado, edRecibo, rtl::EncodeDate(2069, 12, 31)},
        {"blank species", "09", "  ", "150324", toRetornoBaixado, edOutros, rtl::EncodeDate(2024, 3, 15)},
        {"unknown species", "32", "77", "150324", toRetornoProtestado, edOutros, rtl::EncodeDate(2024, 3, 15)},
        {"no credit yet", "03", "13", "000000", toRetornoRegistroRecusado, edNotaDebito, 0},
        {"blank credit date", "28", "08", "      ", toRetornoDebitoTarifas, edDuplicataServico, 0},
        {"tariff 56", "56", "09", "000000", toRetornoDebitoTarifas, edLetraCambio, 0},
        {"unknown occurrence", "99", "04", "000000", toRetornoOutrasOcorrencias, edMensalidadeEscolar, 0},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        rtl::TStringList linhas = Retorno341({Titulo341(c.ocorrencia, c.especie, "0000000012345", c.credito)});
        ASSERT_TRUE(RegraBanco("341")->LerRetorno(cobranca, linhas)) << c.nome;
        ASSERT_EQ(cobranca.Titulos.Count(), 1) << c.nome;
        const TBolTitulo& t = cobranca.Titulos[0];
        EXPECT_EQ(t.TipoOcorrencia, c.tipo) << c.nome;
        EXPECT_EQ(t.EspecieDocumento, c.especieLida) << c.nome;
        EXPECT_EQ(t.DataCredito, c.data) << c.nome;
        // The 13 digits count cents, so 0000000012345 is 123.45.
        EXPECT_EQ(t.ValorDocumento, Reais(12345)) << c.nome;
        // Leading zeros are kept because this is text, unlike the file number, where 00007 is read
        // as 7.
        EXPECT_EQ(t.NossoNumero, "00001234") << c.nome;
        // Comes from the file header, without the blanks that fill the field there.
        EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO SAO JOAO LTDA") << c.nome;
        EXPECT_EQ(cobranca.DataArquivo, rtl::EncodeDate(2069, 12, 31)) << c.nome;
        EXPECT_EQ(cobranca.NumeroArquivo, 7) << c.nome;
    }
}

TEST(BolRetorno341Test, BadLines) {
    const TBolRegraBanco& banco = *RegraBanco("341");
    // titulos is the number of titles in the set after the call, whether it failed or not.
    struct Case { const char* nome; rtl::TStringList linhas; int titulos; const char* mensagem; };
    // Both refused headers start from a valid return without titles and differ from it in one
    // field: the bank code, or the opening words.
    rtl::TStringList header653 = Retorno341({});
    header653[0].replace(76, 3, "653");
    rtl::TStringList remessa = Retorno341({});
    remessa[0].replace(0, 19, "01REMESSA01COBRANCA");
    // An error in a title line ends the reading but keeps the titles before it: with the bad
    // amount in the second of three lines, one title remains and the third is not read. A line of
    // another record type is skipped without an error.
    const Case cases[] = {
        {"empty", rtl::TStringList(), 0, "O retorno está vazio. Não há dados para processar"},
        {"a remittance", remessa, 0, "x.ret não é um arquivo de retorno de cobrança"},
        {"another bank", header653, 0, "Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A."},
        {"lines that are not titles are passed over",
         Retorno341({"2" + std::string(399, ' '), Titulo341("06", "01", "0000000000100", "000000")}), 1, "no error"},
        {"an amount that is not a number ends the reading",
         Retorno341({Titulo341("06", "01", "0000000000100", "000000"),
                     Titulo341("06", "01", "00000000001X0", "000000"),
                     Titulo341("06", "01", "0000000000100", "000000")}),
         1, "'00000000001X0' não é um valor inteiro válido"},
        {"an impossible date ends the reading", Retorno341({Titulo341("06", "01", "0000000000100", "310299")}), 0,
         "invalid"},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        cobranca.NomeArquivo = "x.ret";
        TBolTitulo anterior;
        // Every expected count leaves this older title out, so the set must be emptied even when
        // the return is refused.
        cobranca.Titulos.Add(anterior);
        rtl::TStringList linhas = c.linhas;
        const std::string mensagem = MessageOf([&] { banco.LerRetorno(cobranca, linhas); });
        // The wording for 31 February is left open; that row only asks for some error.
        if (std::string(c.mensagem) == "invalid")
            EXPECT_NE(mensagem, "no error") << c.nome;
        else
            EXPECT_EQ(mensagem, c.mensagem) << c.nome;
        EXPECT_EQ(cobranca.Titulos.Count(), c.titulos) << c.nome;
    }
}

// A CNAB 240 return of bank 104 from its segment lines (T, U or others).
rtl::TStringList Retorno104(std::initializer_list<std::string> detalhes) {
    rtl::TStringList linhas;
    // The first eight characters of a line are bank, batch and record type: 0000 and 0 for the
    // file header, 0001 and 1 for the batch header, 0001 and 5 for its trailer, 9999 and 9 for the
    // last line.
    std::string header(240, ' ');
    header.replace(0, 8, "10400000");
    header.replace(72, 30, "FRIGORIFICO SAO JOAO          ");
    header.replace(142, 1, "2");
    linhas.Add(header);
    std::string lote(240, ' ');
    lote.replace(0, 11, "10400011T01");
    // Eight digits of file number and eight of date: number 9, 10 May 2024.
    lote.replace(183, 16, "0000000910052024");
    linhas.Add(lote);
    for (const std::string& d : detalhes) linhas.Add(d);
    linhas.Add("10400015" + std::string(232, ' '));
    linhas.Add("10499999" + std::string(232, ' '));
    return linhas;
}

// Carries batch 0001 and record number 00001 wherever it stands in the return, so tests built from
// it do not rely on either. nossoNumero needs ten characters and ocorrencia two, or the later
// columns shift. The 40 columns of the payer's name are blank, not zero.
std::string SegmentoT(const char* nossoNumero, const char* ocorrencia) {
    std::string linha(240, '0');
    linha.replace(0, 15, "1040001300001T ");
    linha.replace(15, 2, ocorrencia);
    linha.replace(46, 10, nossoNumero);
    linha.replace(148, 40, std::string(40, ' '));
    return linha;
}

// The U that completes a T. juros is 15 digits of cents, so 000000000000150 is 1.50. credito is
// day, month and four-digit year, or eight zeros.
std::string SegmentoU(const char* juros, const char* credito) {
    std::string linha(240, '0');
    linha.replace(0, 17, "1040001300002U 06");
    linha.replace(17, 15, juros);
    linha.replace(145, 8, credito);
    return linha;
}

TEST(BolRetorno104Test, SegmentsOfCnab240) {
    struct Case {
        const char* nome;
        rtl::TStringList linhas;
        std::vector<std::string> nossos;
        std::vector<int64_t> juros;  // cents of each title read
    };
    // A T without its U still counts as a title, with zero interest and not the 1.50 read before
    // it. A U with no T before it in its batch is dropped, so the 999 turns up nowhere. Batch
    // trailers and headers in the middle do not stop the reading, and a return without titles is
    // still a success.
    const Case cases[] = {
        {"T and U", Retorno104({SegmentoT("0000000001", "06"), SegmentoU("000000000000150", "12062024")}),
         {"0000000001"}, {150}},
        {"a T without its U keeps no values of the title before",
         Retorno104({SegmentoT("0000000001", "06"), SegmentoU("000000000000150", "12062024"),
                     SegmentoT("0000000002", "02"), SegmentoT("0000000003", "06"),
                     SegmentoU("000000000000275", "12062024")}),
         {"0000000001", "0000000002", "0000000003"}, {150, 0, 275}},
        {"a second batch and a U without its T are passed over",
         Retorno104({SegmentoT("0000000001", "06"), SegmentoU("000000000000150", "12062024"),
                     "10400015" + std::string(232, ' '), "10400021T01" + std::string(229, ' '),
                     SegmentoU("000000000000999", "12062024"), SegmentoT("0000000002", "09"),
                     SegmentoU("000000000000001", "00000000")}),
         {"0000000001", "0000000002"}, {150, 1}},
        {"no titles", Retorno104({}), {}, {}},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        rtl::TStringList linhas = c.linhas;
        ASSERT_TRUE(RegraBanco("104")->LerRetorno(cobranca, linhas)) << c.nome;
        // The test gives the set no layout of its own; this one follows from the 240-column lines.
        EXPECT_EQ(cobranca.LayoutArquivo, laCNAB240) << c.nome;
        // Number and date are taken from the batch header: the file header built by Retorno104 has
        // neither.
        EXPECT_EQ(cobranca.NumeroArquivo, 9) << c.nome;
        EXPECT_EQ(cobranca.DataArquivo, rtl::EncodeDate(2024, 5, 10)) << c.nome;
        ASSERT_EQ(cobranca.Titulos.Count(), static_cast<int>(c.nossos.size())) << c.nome;
        for (int i = 0; i < cobranca.Titulos.Count(); ++i) {
            const TBolTitulo& t = cobranca.Titulos[i];
            EXPECT_EQ(t.NossoNumero, c.nossos[static_cast<size_t>(i)]) << c.nome << " " << i;
            EXPECT_EQ(t.ValorMoraJuros, Reais(c.juros[static_cast<size_t>(i)])) << c.nome << " " << i;
            EXPECT_EQ(t.Cedente.Nome, "FRIGORIFICO SAO JOAO") << c.nome;
        }
    }
}

TEST(BolRetorno104Test, RefusedReturns) {
    // Takes the list by value and returns the changed copy, so each row starts from an intact
    // return. linha is 0-based and posicao 1-based: (0, 143) is the mark that tells a return from
    // a remittance.
    auto com = [](rtl::TStringList linhas, int linha, int posicao, const char* texto) {
        linhas[linha].replace(static_cast<size_t>(posicao - 1), std::strlen(texto), texto);
        return linhas;
    };
    rtl::TStringList soHeader;
    soHeader.Add(Retorno104({})[0]);
    // 300 characters fit neither layout.
    rtl::TStringList curta;
    curta.Add(std::string(300, ' '));
    struct Case { const char* nome; rtl::TStringList linhas; TLayoutArquivo layout; const char* mensagem; };
    // The altered CNAB 240 rows change one field each, so the message shows which check refused
    // them: column 143 for the direction, 1 to 3 for the bank, 8 for the record type, and 9 of the
    // batch header for the kind of batch. A missing batch header gets the same message as a wrong
    // one.
    const Case cases[] = {
        {"empty", rtl::TStringList(), laCNAB400, "O retorno está vazio. Não há dados para processar"},
        {"other length", curta, laOutro, "Tamanho de registro inválido: 300"},
        {"a remittance", com(Retorno104({}), 0, 143, "1"), laCNAB240,
         "x.ret não é um arquivo de retorno de cobrança com layout CNAB240"},
        {"another bank", com(Retorno104({}), 0, 1, "341"), laCNAB240,
         "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"},
        {"not a header", com(Retorno104({}), 0, 8, "1"), laCNAB240,
         "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"},
        {"not a collection batch", com(Retorno104({}), 1, 9, "R"), laCNAB240,
         "Este não é um lote de retorno de cobrança"},
        {"the header alone", soHeader, laCNAB240, "Este não é um lote de retorno de cobrança"},
        {"a CNAB 400 remittance", com(Retorno341({}), 0, 1, "01REMESSA"), laCNAB400,
         "x.ret não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"a CNAB 400 return of 341", Retorno341({}), laCNAB400,
         "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        cobranca.NomeArquivo = "x.ret";
        rtl::TStringList linhas = c.linhas;
        EXPECT_EQ(MessageOf([&] { RegraBanco("104")->LerRetorno(cobranca, linhas); }), c.mensagem) << c.nome;
        // The layout is settled before the content is judged: a refused return of 240 columns
        // leaves laCNAB240, and a width of 300 leaves laOutro.
        EXPECT_EQ(cobranca.LayoutArquivo, c.layout) << c.nome;
    }
}

TEST_F(BolCobrancaTest, ReturnOfTheSet) {
    std::string header341 = Retorno341({})[0];
    std::string remessa240 = Retorno104({})[0];
    remessa240[142] = '1';
    // layout is what the set must hold after the reading; it is checked only where the result is
    // not "false".
    struct Case {
        const char* nome;
        std::vector<std::string> linhas;
        TLayoutArquivo layout;
        const char* resultado;
    };
    const std::string nome = "retorno.ret";
    // Two lines are too few and give false without an error. Bank 237 has rules but no files: its
    // return is accepted with no titles, although it answers false to a remittance. The header
    // starting with XX still names bank 341 and is refused all the same, so the opening words
    // count as well as the bank.
    const Case cases[] = {
        {"two lines", {header341, "9"}, laCNAB400, "false"},
        {"a 400 remittance", {"01REMESSA01COBRANCA" + std::string(381, ' '), "1", "9"}, laCNAB400,
         " não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"a 400 line of another file with a known bank", {"XX" + header341.substr(2), "1", "9"}, laCNAB400,
         " não é um arquivo de retorno de cobrança com layout CNAB400"},
        {"a 240 remittance", {remessa240, "1", "9"}, laCNAB240,
         " não é um arquivo de retorno de cobrança com layout CNAB240"},
        {"another length", {"abc", "1", "9"}, laOutro,
         " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"},
        {"bank without rules", {header341.substr(0, 76) + "999" + header341.substr(79), "1", "9"}, laCNAB400,
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
        {"bank without files", {header341.substr(0, 76) + "237" + header341.substr(79), "1", "9"}, laCNAB400,
         "true"},
        {"a 341 return", {header341, "2", "9"}, laCNAB400, "true"},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        cobranca.NomeArquivo = (pasta_ / nome).string();
        cobranca.LayoutArquivo = c.layout == laCNAB240 ? laCNAB400 : laCNAB240;
        cobranca.TipoMovimento = tmRemessa;
        TBolTitulo anterior;
        // Must be gone in every row, also where the answer is false or an error.
        cobranca.Titulos.Add(anterior);
        GravarLinhas(cobranca.NomeArquivo, c.linhas);
        std::string resultado;
        // resultado stays empty when LerRetorno throws, so the answer and the message are compared
        // in separate branches.
        const std::string mensagem = MessageOf([&] { resultado = cobranca.LerRetorno() ? "true" : "false"; });
        // Messages may hold the full path, which changes with the process, so it is cut out before
        // the comparison.
        if (mensagem == "no error")
            EXPECT_EQ(resultado, c.resultado) << c.nome;
        else
            EXPECT_EQ(rtl::StringReplace(mensagem, cobranca.NomeArquivo, ""), c.resultado) << c.nome;
        EXPECT_EQ(cobranca.Titulos.Count(), 0) << c.nome;
        if (std::string(c.resultado) != "false") {
            EXPECT_EQ(cobranca.LayoutArquivo, c.layout) << c.nome;
        }
    }

    // A missing file is an error with a message of its own, not an empty return or a plain false.
    TBolCobranca ausente;
    ausente.NomeArquivo = (pasta_ / "nao-existe.ret").string();
    EXPECT_EQ(MessageOf([&] { ausente.LerRetorno(); }), "O arquivo " + ausente.NomeArquivo + " não foi localizado");
}

// ---------------------------------------------------------------------------
// Report.

TEST_F(BolCobrancaTest, ReportMatchesItsGoldenFile) {
    TBolCobranca cobranca;
    Preparar(cobranca, "341", 3);
    // A fixed path in place of the temporary one, whose name changes with the process. Only the
    // report is made, so no file is written there.
    cobranca.NomeArquivo = "/remessas/cobranca.rem";
    cobranca.TipoMovimento = tmRemessaTeste;
    cobranca.Titulos[0].Cedente.ContaBancaria.ImprimirDigitoBoleto = 1;
    cobranca.Titulos[0].DataCredito = Dia(2024, 6, 12);
    cobranca.Titulos[0].ValorDespesaCobranca = Reais(250);
    cobranca.Titulos[0].ValorOutrosCreditos = Reais(100);
    cobranca.Titulos[0].ValorOutrasDespesas = Reais(10);
    cobranca.Titulos[0].ValorIOF = Reais(999);
    cobranca.Titulos[1].ValorMoraJuros = Reais(75);
    cobranca.Titulos[1].ValorDesconto = Reais(300);
    // Blanks only, which is not the same input as the empty text of the other titles.
    cobranca.Titulos[1].MotivoRejeicaoComando = "   ";
    cobranca.Titulos[2].TipoOcorrencia = toRetornoLiquidadoEmCartorio;
    // The third title loses each part of its address. The fixture gave it no complement, so
    // nothing of the address is left.
    cobranca.Titulos[2].Sacado.Endereco.Rua = "";
    cobranca.Titulos[2].Sacado.Endereco.Numero = "";
    cobranca.Titulos[2].Sacado.Endereco.Bairro = "";
    cobranca.Titulos[2].Sacado.Endereco.Cidade = "";
    cobranca.Titulos[2].Sacado.Endereco.SetEstado("");
    cobranca.Titulos[2].Sacado.Endereco.SetCEP("");
    const std::unique_ptr<rtl::TStringList> relatorio = cobranca.GerarRelatorio();

    std::string texto;
    // Joined with a bare LF, unlike the remittance golden files, whose lines end in CR LF.
    for (const std::string& linha : relatorio->Lines()) texto += linha + "\n";
    CompararGolden("relatorio.txt", texto);

    // Every labelled value starts in column 20.
    for (const std::string& linha : relatorio->Lines()) {
        // Pos counts from 1 and gives 0 when nothing is found. A colon at 18 and a blank at 19 put
        // the value in column 20. A first colon at 20 or later is not taken for the end of a
        // label, and the line is passed over.
        const int doisPontos = rtl::Pos(": ", linha);
        if (doisPontos > 0 && doisPontos < 20) {
            EXPECT_EQ(doisPontos, 18) << linha;
        }
    }
}

TEST(BolRelatorioTest, DiscountAndInterestLines) {
    // juros chooses which pair of fields a row fills, interest or discount. linhas are the report
    // lines expected for it, in order.
    struct Case { const char* nome; int64_t valor; rtl::TDateTime data; bool juros; std::vector<std::string> linhas; };
    // Without a date a single line gives the amount; with one there are two lines, and the amount
    // is labelled as per day. An amount of zero gives no line even when a date is set. 1234567
    // cents print as 12.345,67.
    const Case cases[] = {
        {"discount without date", 300, 0, false, {"Valor desconto   : 3,00"}},
        {"discount with date", 300, rtl::EncodeDate(2024, 6, 1), false,
         {"Desconto até     : 01/06/2024", "Vr. desconto/dia : 3,00"}},
        {"interest without date", 1234567, 0, true, {"Valor mora/juros : 12.345,67"}},
        {"interest with date", 5, rtl::EncodeDate(2024, 6, 11), true,
         {"Juros a partir de: 11/06/2024", "Valor juros/dia  : 0,05"}},
        {"no discount", 0, rtl::EncodeDate(2024, 6, 1), false, {}},
    };
    for (const Case& c : cases) {
        TBolCobranca cobranca;
        TBolTitulo t;
        (c.juros ? t.ValorMoraJuros : t.ValorDesconto) = Reais(c.valor);
        (c.juros ? t.DataMoraJuros : t.DataDesconto) = c.data;
        cobranca.Titulos.Add(t);
        const std::unique_ptr<rtl::TStringList> relatorio = cobranca.GerarRelatorio();
        // Refers into the list that relatorio owns, so it is valid only while relatorio lives.
        const std::vector<std::string>& linhas = relatorio->Lines();
        // The title has no document amount, which makes this exact text a fixed point to count
        // lines from.
        const auto valor = std::find(linhas.begin(), linhas.end(), "Valor documento  : 0,00");
        ASSERT_NE(valor, linhas.end()) << c.nome;
        // Takes as many lines after that point as the row expects. CEDENTE must come right behind
        // them, which shows that there is no extra line; for the row without lines it has to
        // follow the document amount directly.
        EXPECT_EQ(std::vector<std::string>(valor + 1, valor + 1 + static_cast<long>(c.linhas.size())), c.linhas)
            << c.nome;
        EXPECT_EQ(*(valor + 1 + static_cast<long>(c.linhas.size())), "CEDENTE") << c.nome;
    }
}

}  // namespace
