// Pre-printed slips on dot-matrix pages over the host's slip dataset of the
// demo titles: numbering and printed state, the run as one transaction, the
// fee line, right-aligned values and the invoice block of cooperatives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/host/TF_Nota_Faturada.h"
#include "platform/print/RDprint.h"
#include "slips/BoletoMatricial.h"
#include "slips/U_Impressao_Boleto_Resquino.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Bradesco.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Credinosp.h"
#include "slips/U_Imprime_Boletos_Nota_Saida_Real.h"

namespace {

using Rotina = void (*)(db::TDataSet&, print::TRDprint&);

// The rows of a page, counted from 1.
std::string Linha(const std::string& pagina, int linha) {
    // Reads row after row and keeps the last one read. Rows are asked for from 1 upwards; for 0
    // the loop never runs and the text stays empty.
    std::stringstream in(pagina);
    std::string texto;
    for (int i = 0; i < linha && std::getline(in, texto);) ++i;
    return texto;
}

// Runs a print routine over chosen titles, then compares the preview pages by row and the titles
// by their stored state.
class BoletoMatricialTest : public ::testing::Test {
protected:
    void Exec(const std::string& sql) { banco_.Host().Execute(sql); }
    // A null comes back as "-", so a missing value can be compared as plain text.
    std::string Valor(const std::string& sql) {
        const rtl::Variant v = banco_.Valor(sql);
        return v.IsNull() ? std::string("-") : v.AsString();
    }
    // State and bank number in one text: "I 500" for a title printed as slip 500, "- -" for one
    // that has neither.
    std::string Situacao(int titulo) {
        return Valor("SELECT NVL(SITUACAO, '-') || ' ' || NVL(NUMERO_TITULO_BANCO, '-') FROM KORVA_FIN.TITULO_RECEBER "
                     "WHERE SEQUENCIAL_TITULO_RECEBER = " + std::to_string(titulo));
    }
    // The pages of a run in the preview.
    std::vector<std::string> Imprime(Rotina rotina, const std::vector<int64_t>& titulos, int64_t primeiro = 1) {
        // The dataset carries the first slip number, from which the routine counts on for each
        // title.
        auto dados = hostscreens::ConsultaTitulosBoleto(titulos, primeiro);
        print::TRDprint rd;
        std::vector<std::string> paginas;
        // The pages are copied out while the preview is called, because rd ends with this method.
        // If no preview comes, the result is empty.
        rd.OnPreview = [&](print::TRDprint& r) { paginas = r.TextoPaginas(); };
        rotina(*dados, rd);
        return paginas;
    }

    testes::BancoTeste banco_{"JOAO", true};
};

// Numbers run on in title order from 500, so the third title gets 502, both on its page and in its
// row.
TEST_F(BoletoMatricialTest, ThreeTitlesAreNumberedFromTheFirstSlipOnePageEach) {
    const auto paginas = Imprime(ImprimeBoletosNotaSaidaBancoDoBrasil, {34501, 34502, 34503}, 500);
    ASSERT_EQ(paginas.size(), 3u);
    EXPECT_EQ(Situacao(34501), "I 500");
    EXPECT_EQ(Situacao(34502), "I 501");
    EXPECT_EQ(Situacao(34503), "I 502");
    EXPECT_EQ(Linha(paginas[0], 8), " 500");
    EXPECT_EQ(Linha(paginas[2], 8), " 502");
    // 1.234,50 ends before column 81
    EXPECT_EQ(Linha(paginas[0], 6), std::string(72, ' ') + "1.234,50");
    // Skipping 74 characters leaves columns 75 to 80, exactly the six characters of "3451/7".
    EXPECT_EQ(Linha(paginas[0], 17).substr(74), "3451/7") << "client and agent end before column 81";
    EXPECT_EQ(Linha(paginas[1], 17).substr(74), "3452/0");
}

TEST_F(BoletoMatricialTest, AnEmptyDatasetPrintsAnEmptyDocumentAndAFailedPrintChangesNoTitle) {
    auto dados = hostscreens::ConsultaTitulosBoleto({34501}, 1);
    // Emptying list 3 after the dataset was made leaves the routine without a title to print.
    LimpaClausulaIn(3);
    print::TRDprint vazio;
    // Starts at -1 so that a preview that never came can't pass for a document without pages.
    int paginas = -1;
    vazio.OnPreview = [&](print::TRDprint& r) { paginas = static_cast<int>(r.TextoPaginas().size()); };
    ImprimeBoletosNotaSaidaBradesco(*dados, vazio);
    EXPECT_EQ(paginas, 1) << "one empty page: the document opened and closed";
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE SITUACAO IS NOT NULL"), "0");

    auto titulos = hostscreens::ConsultaTitulosBoleto({34501, 34502}, 700);
    print::TRDprint semPorta;
    // Without the preview the run goes to the port, and that is where it has to fail.
    semPorta.OpcoesPreview.Preview = false;
    semPorta.PortaComunicacao = (std::filesystem::temp_directory_path() / "korva-sem-porta-xyz").string();
    EXPECT_THROW(ImprimeBoletosNotaSaidaBradesco(*titulos, semPorta), std::exception);
    // Both titles are checked, since the numbers and states of a run are kept together or not at
    // all.
    EXPECT_EQ(Situacao(34501), "- -");
    EXPECT_EQ(Situacao(34502), "- -");
    EXPECT_FALSE(std::filesystem::exists(semPorta.PortaComunicacao));
}

TEST_F(BoletoMatricialTest, BradescoChargesTheAdditionalFeeOnlyBelowTheMinimum) {
    struct Caso {
        int64_t titulo;
        const char* linha13;
    } casos[] = {{34502, "Taxa Adicional: 3,50"}, {34503, ""}};
    // Row 14 is the same in both cases: a title without the fee leaves row 13 blank and the text
    // below doesn't move up.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        const auto paginas = Imprime(ImprimeBoletosNotaSaidaBradesco, {c.titulo});
        ASSERT_EQ(paginas.size(), 1u);
        EXPECT_EQ(Linha(paginas[0], 13), c.linha13);
        EXPECT_EQ(Linha(paginas[0], 14), "NAO RECEBER APOS 30 DIAS DO VENCIMENTO");
    }
}

TEST_F(BoletoMatricialTest, CooperativesPrintTheInvoiceTextsOnTwoRows) {
    // The two invoices are joined by a slash. The first 55 characters end in "ITEM/", so the
    // second row starts at "004502".
    const std::string nota = "Nota Fiscal: 004501 SERIE 1 EMITIDA EM 14/12/2026 ITEM/004502 SERIE 1 EMITIDA EM 14/12/2026 ITEM";
    struct Caso {
        Rotina rotina;
        int cooperativa;
        int linha;
        std::string primeira, segunda;
    } casos[] = {
        {ImprimeBoletosNotaSaidaCredinosp, 0, 15, "", ""},
        {ImprimeBoletosNotaSaidaReal, 0, 12, "", ""},
        {ImprimeBoletosNotaSaidaCredinosp, 1, 15, nota.substr(0, 55), nota.substr(55)},
        {ImprimeBoletosNotaSaidaReal, 1, 12, nota.substr(0, 55), nota.substr(55)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.linha) + " cooperativa " + std::to_string(c.cooperativa));
        // Each case writes its own setting before it prints, so none depends on the order of the
        // table. With 0 both rows stay blank.
        Exec("UPDATE KORVA.CONFIG_KORVA SET CODIGO_COOPERATIVA = " + std::to_string(c.cooperativa));
        const auto paginas = Imprime(c.rotina, {34501});
        ASSERT_EQ(paginas.size(), 1u);
        EXPECT_EQ(Linha(paginas[0], c.linha), c.primeira);
        EXPECT_EQ(Linha(paginas[0], c.linha + 1), c.segunda);
    }
}

// Sets up the printer itself, since Imprime gives no way to choose a page size beforehand.
TEST_F(BoletoMatricialTest, TheClientPlantKeepsTheComponentsPageAndPrintsTheInterestOfTheValue) {
    auto dados = hostscreens::ConsultaTitulosBoleto({34501}, 1);
    print::TRDprint rd;
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLinhas = 20;
    std::vector<std::string> paginas;
    rd.OnPreview = [&](print::TRDprint& r) { paginas = r.TextoPaginas(); };
    ImprimeBoletoResquino(*dados, rd);
    // The routine must leave the 80 columns set by the caller as they were.
    EXPECT_EQ(rd.TamanhoQteColunas, 80);
    ASSERT_EQ(paginas.size(), 1u);
    // the species' 0.033 % a day of 1.234,50
    EXPECT_EQ(Linha(paginas[0], 9), std::string(35, ' ') + "R$ 0,41");
    // 63 blanks and the eight characters of the value end this row at column 71.
    EXPECT_EQ(Linha(paginas[0], 7), std::string(63, ' ') + "1.234,50");
    EXPECT_EQ(Linha(paginas[0], 18), "        75800000 - Jatai");
}

}  // namespace
