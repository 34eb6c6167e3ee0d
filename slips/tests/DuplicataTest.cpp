// Duplicates of the demo invoices: the text file of 36 lines each sent raw
// to the printer port, the titles marked once it was sent; the documents of
// one title each with the producer's data, the agreement, the special
// conditions and the print set-up; the CNPJ and CPF masks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/testing/BancoTeste.h"
#include "platform/host/TF_Nota_Faturada.h"
#include "platform/print/RDprint.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ScriptedInteraction.h"
#include "slips/U_Impressao_Duplicata_Morvenel.h"
#include "slips/U_Impressao_Duplicata_Yostrela.h"

namespace {

// Opened in binary so that carriage returns and control bytes reach the comparisons unchanged. A
// file that cannot be opened gives an empty string, the same as an empty file.
std::string Le(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A last piece is added only when characters remain after the final separator, so "a\r\nb\r\n"
// gives two rows and "a\n\nb" gives three, the middle one empty. An empty text gives no rows.
std::vector<std::string> Linhas(const std::string& texto, const std::string& fim) {
    std::vector<std::string> linhas;
    size_t inicio = 0;
    for (size_t p; (p = texto.find(fim, inicio)) != std::string::npos; inicio = p + fim.size())
        linhas.push_back(texto.substr(inicio, p - inicio));
    if (inicio < texto.size()) linhas.push_back(texto.substr(inicio));
    return linhas;
}

// The rows of a page, counted from 1.
std::string Linha(const std::string& pagina, int linha) {
    const auto linhas = Linhas(pagina, "\n");
    // A row past the end of the page reads as empty instead of failing. The row must be at least
    // 1, since 0 would turn into a huge index.
    return linha <= static_cast<int>(linhas.size()) ? linhas[static_cast<size_t>(linha - 1)] : std::string();
}

class DuplicataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from sharing
        // one port file.
        porta_ = (std::filesystem::temp_directory_path() / ("korva-prn-" + std::to_string(::getpid()))).string();
        // The port has to exist before a print: a missing one makes the raw print throw, as a test
        // below shows.
        std::ofstream(porta_).close();
        ::setenv("KORVA_PRN", porta_.c_str(), 1);
        tela_ = std::make_unique<hostscreens::TF_Nota_Faturada>();
    }
    void TearDown() override {
        ::unsetenv("KORVA_PRN");
        std::filesystem::remove(porta_);
    }
    // NVL turns a null mark into '-', so it shows up in a failed comparison. The tests see 'G' on
    // a title not yet printed and 'I' once it was.
    std::string Situacao(int titulo) {
        return banco_.Valor("SELECT NVL(SITUACAO_DUPLICATA, '-') FROM KORVA_FIN.TITULO_RECEBER WHERE "
                            "SEQUENCIAL_TITULO_RECEBER = " + std::to_string(titulo))
            .AsString();
    }
    // The Yostrela documents of the invoices, each job's pages.
    std::vector<std::string> Documentos(const std::vector<int64_t>& notas) {
        hostscreens::PreparaNotaFaturada(*tela_, notas);
        std::vector<std::string> paginas;
        // The handler holds the local vector by reference, so it serves only the print made in
        // this call; the next call installs its own.
        tela_->RDprint_Duplicata->OnPreview = [&](print::TRDprint& r) {
            for (const auto& p : r.TextoPaginas()) paginas.push_back(p);
        };
        ImprimeDuplicataYostrela(*tela_);
        return paginas;
    }

    // The order of the members matters: scope_ refers to script_, and the screen is destroyed
    // before the database declared ahead of it.
    testes::BancoTeste banco_{"JOAO", true};
    std::string porta_;
    std::unique_ptr<hostscreens::TF_Nota_Faturada> tela_;
    ui::TScriptedInteraction script_;
    ui::TInteractionScope scope_{script_};
};

TEST_F(DuplicataTest, TheTextFileHoldsThirtySixLinesADuplicateAndGoesRawToThePort) {
    hostscreens::PreparaNotaFaturada(*tela_, {34512});
    ImprimeDuplicataMorvenel(*tela_);
    const std::string arquivo = Le(tela_->ArquivoDuplicata);
    EXPECT_EQ(Le(porta_), arquivo) << "the port got the file's bytes";
    const auto l = Linhas(rtl::FromCp1252(arquivo), "\r\n");
    // Two duplicates of 36 lines and the closing line make 73. The second duplicate therefore
    // starts at index 36 and the closing line sits at index 72.
    ASSERT_EQ(l.size(), 73u);
    EXPECT_EQ(l[0], "\x1B\x0F");
    EXPECT_EQ(l[36], "\x1B\x0F");
    EXPECT_EQ(l[72], "\x1B\x12");
    EXPECT_EQ(l[5], std::string(90, ' ') + "15/12/2026");
    // Counted from 1, the four values start at columns 39, 62, 91 and 106; the runs of spaces are
    // the gaps left after each value's own width.
    EXPECT_EQ(l[9], std::string(38, ' ') + "004512" + std::string(17, ' ') + "1.987.654,32" + std::string(17, ' ') +
                        "4512/1" + std::string(9, ' ') + "14/01/2027");
    EXPECT_EQ(l[16], std::string(47, ' ') + "Açougue Três Irmãos Ltda");
    EXPECT_EQ(l[18], std::string(47, ' ') + "Araguaína" + std::string(54, ' ') + "TO");
    EXPECT_EQ(l[19], std::string(47, ' ') + "Araguaína - TO" + std::string(43, ' ') + "77803000");
    EXPECT_EQ(l[21], std::string(47, ' ') + "23456789000195" + std::string(43, ' ') + "293456781");
    // The words run on past 90 characters, cut where they fall, nothing repeated.
    const std::string extenso = rtl::UpperCase(tela_->Extenso1->Texto(800.00));
    // Index 60 is row 24 of the second duplicate, whose amount of 800.00 fits on a single row.
    EXPECT_EQ(l[36 + 24], std::string(47, ' ') + extenso);
    const std::string grande = rtl::UpperCase(tela_->Extenso1->Texto(1987654.32));
    // Without more than 90 characters the cut between rows 24 and 25 would not be exercised, so
    // the test stops here if the wording ever gets shorter.
    ASSERT_GT(rtl::Length(grande), 90);
    EXPECT_EQ(l[24], std::string(47, ' ') + rtl::Copy(grande, 1, 90));
    EXPECT_EQ(l[25], std::string(47, ' ') + rtl::Copy(grande, 91, 90));
    // The third row of the words still carries its 47-space margin when there is no text left for
    // it.
    EXPECT_EQ(l[26], std::string(47, ' '));
    EXPECT_EQ(Situacao(34512), "I");
    EXPECT_EQ(Situacao(34513), "I") << "already printed: unchanged";
}

TEST_F(DuplicataTest, AnInvoiceWithoutDuplicatesOnALoadWithoutTitlesSendsTheClosingLineOnly) {
    hostscreens::PreparaNotaFaturada(*tela_, {34514});
    ImprimeDuplicataMorvenel(*tela_);
    // The file is written and sent even when there is nothing to print, so the port still receives
    // the closing control bytes.
    EXPECT_EQ(Le(tela_->ArquivoDuplicata), "\x1B\x12\r\n");
    EXPECT_EQ(Le(porta_), "\x1B\x12\r\n");
}

TEST_F(DuplicataTest, APortThatIsNotThereLeavesEveryDuplicateUnprinted) {
    ::setenv("KORVA_PRN", (porta_ + "-nao-existe").c_str(), 1);
    hostscreens::PreparaNotaFaturada(*tela_, {34511, 34512});
    // Both titles stay at 'G' after the failure, which holds the marking to a point after the send
    // has succeeded.
    EXPECT_THROW(ImprimeDuplicataMorvenel(*tela_), std::exception);
    EXPECT_EQ(Situacao(34511), "G");
    EXPECT_EQ(Situacao(34512), "G");
    // The print must not create the missing port as an ordinary file, or the failure would pass
    // for a successful print.
    EXPECT_FALSE(std::filesystem::exists(porta_ + "-nao-existe"));
}

TEST_F(DuplicataTest, OneDocumentPerTitleWithTheProducerAndTheAgreement) {
    script_.Input("Condições Especiais", "");
    const auto paginas = Documentos({34521, 34522});
    ASSERT_EQ(paginas.size(), 2u);
    // The page index counts from 0, while row and column count from 1, as Linha and rtl::Copy
    // expect.
    struct Celula {
        size_t pagina;
        int linha, coluna;
        std::string texto;
    } celulas[] = {
        {0, 7, 56, "14 DE DEZEMBRO DE 2026"},
        {0, 11, 38, "R$   1.500,00"},
        {0, 11, 62, "C/Apresen."},
        {0, 15, 39, "Supermercado Serra Azul Ltda"},
        // no producer: the client's address, city, CEP, state and registration
        {0, 16, 39, "Rua Goias 310"},
        {0, 17, 39, "Jatai"},
        {0, 17, 66, "75800000"},
        {0, 17, 77, "GO"},
        {0, 19, 39, "Centro"},
        {0, 20, 39, "12.345.678/0001-95"},
        {0, 20, 66, "104567890"},
        {0, 31, 29, "14"},
        {0, 32, 29, "Cobrança pré-impressa"},
        {0, 33, 29, "REPRESENTANTE.: 7 - Maria Aparecida Lima"},
        {1, 11, 62, "13/01/2027"},
        {1, 13, 36, "R$ 50,00 REF. ACORDO COMERCIAL"},
        {1, 16, 39, "Rodovia TO-126, km 18"},
        {1, 17, 39, "Nazare"},
        {1, 17, 66, "77960000"},
        {1, 17, 77, "TO"},
        {1, 20, 39, "123.456.789-09"},
        {1, 20, 66, "PR-2934567"},
    };
    for (const Celula& c : celulas) {
        SCOPED_TRACE(std::to_string(c.pagina) + ":" + std::to_string(c.linha) + ":" + std::to_string(c.coluna));
        const std::string linha = Linha(paginas[c.pagina], c.linha);
        // Only the cell's own width is compared, so neighbouring cells in the row do not matter.
        // The expected text goes through SemAcentos first, as the table is written with accents.
        EXPECT_EQ(rtl::Copy(linha, c.coluna, rtl::Length(c.texto)), print::SemAcentos(c.texto)) << linha;
    }
    EXPECT_EQ(Linha(paginas[0], 14), "") << "a blank answer leaves no special conditions";
    // The words are followed by a space and asterisks, then cut into slices of 43: characters 1 to
    // 43 go on row 22 and 44 to 86 on row 23, both from column 38.
    const std::string linhas = rtl::UpperCase(tela_->Extenso1->Texto(1500) + " " + std::string(135, '*'));
    EXPECT_EQ(Linha(paginas[0], 22).substr(37), rtl::Copy(linhas, 1, 43));
    EXPECT_EQ(Linha(paginas[0], 23).substr(37), rtl::Copy(linhas, 44, 43));
    EXPECT_EQ(Situacao(34521), "I");
    EXPECT_EQ(Situacao(34522), "I");
}

TEST_F(DuplicataTest, TheConditionsAreAskedOnceAndTheTitleMarkedOnlyWhenTheSetUpIsConfirmed) {
    // A single answer is scripted for two prints, so a second question would find none. Its
    // percent signs must come through as plain text, not as format codes.
    script_.Input("Condições Especiais", "2% %S %d");
    // With the set-up not confirmed the pages are still produced, but the title keeps its 'G'.
    tela_->RDprint_Duplicata->SetupConfirmado = false;
    auto paginas = Documentos({34523});
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_EQ(tela_->CondicoesEspeciais, "APOS VCTO COBRAR COMIS.DE PERMANEN.DE 2% %S %d AO MES");
    EXPECT_EQ(Linha(paginas[0], 14).substr(37), "APOS VCTO COBRAR COMIS.DE PERMANEN.DE 2% %S %d AO MES");
    // the observation row, under the discount and its date
    EXPECT_EQ(Linha(paginas[0], 13), " 14 4523    1       780,00" + std::string(11, ' ') + "15,60" + std::string(17, ' ') +
                                         "15/01/2027");
    EXPECT_EQ(Situacao(34523), "G");

    tela_->RDprint_Duplicata->SetupConfirmado = true;
    paginas = Documentos({34523});  // not asked again
    EXPECT_EQ(Situacao(34523), "I");
    script_.Verify();
}

// Digits are padded with zeros on the left, so "123" becomes 000.000.001-23. Too many are cut on
// the right: the CPF of a 14-digit text uses its first 11. No digits at all gives an empty text,
// not a mask of zeros.
TEST(Mascaras, CnpjAndCpfFromTheirDigits) {
    struct Caso {
        const char* texto;
        const char* cnpj;
        const char* cpf;
    } casos[] = {
        {"12.345.678/0001-95", "12.345.678/0001-95", "123.456.780-00"},
        {"123", "00.000.000/0001-23", "000.000.001-23"},
        {"1234567890", "00.001.234/5678-90", "012.345.678-90"},
        {"", "", ""},
        {"sem digitos", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(MascaraCNPJ(c.texto), c.cnpj);
        EXPECT_EQ(MascaraCPF(c.texto), c.cpf);
    }
}

TEST(CondicoesEspeciais, TheAnswerIsPlainText) {
    EXPECT_EQ(TextoCondicoesEspeciais("5,00%"), "APOS VCTO COBRAR COMIS.DE PERMANEN.DE 5,00% AO MES");
    // Spaces alone count as no answer, so the sentence is dropped whole instead of being printed
    // with a gap.
    EXPECT_EQ(TextoCondicoesEspeciais("   "), "");
    EXPECT_EQ(TextoCondicoesEspeciais("%s%n%S"), "APOS VCTO COBRAR COMIS.DE PERMANEN.DE %s%n%S AO MES");
}

}  // namespace
