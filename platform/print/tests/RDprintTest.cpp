/*
 * Checks the text-mode printer component by printing at row and column positions and reading the
 * result back in several forms: plain text per page, ESC/P or PCL bytes, a page document, a PDF,
 * the error list and the call log. Each job runs from Abrir through Imp, ImpF and Novapagina to
 * Fechar, and the outputs are read while it is still open. Several components can write into one
 * job, each keeping its own column limit and its own errors. Fechar ends the job either in a
 * preview or by sending the stream to a port.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/print/RDprint.h"
#include "platform/print/tests/TestFiles.h"

namespace print {
namespace {

using print::testing::RunCommand;
using print::testing::TempDir;

// The certificate job: 136 columns, 44 rows, 17 characters per inch.
void SetUpCertificate(TRDprint& rd) {
    // Column and row counts set the limits that the position tests run into; 17 characters per
    // inch and six lines per inch are what the expected millimetres and printer codes are worked
    // out from.
    rd.TamanhoQteColunas = 136;
    rd.TamanhoQteLinhas = 44;
    rd.FonteTamanhoPadrao = S17cpp;
    rd.TamanhoQteLPP = Seis;
}

// Splits a page's text into rows, so row n of the printer is index n - 1. A newline at the end
// adds no extra row, and an empty page text would give no rows at all.
std::vector<std::string> Rows(const std::string& page) {
    std::vector<std::string> rows;
    std::istringstream in(page);
    std::string line;
    while (std::getline(in, line)) rows.push_back(line);
    return rows;
}

// Reads the file byte for byte; binary mode keeps the control codes and line ends as written. A
// file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TRDprint, TextLandsAtRowAndColumn) {
    TRDprint rd;
    SetUpCertificate(rd);
    rd.Abrir();
    // The last row is printed first on purpose: positions are absolute, so the order of the calls
    // does not matter within a page.
    rd.Imp(44, 130, "X");
    rd.ImpF(1, 1, "CERTIFICADO", comp17);
    rd.ImpF(10, 25, "1.234,500", {comp17, negrito});
    std::vector<std::string> rows = Rows(rd.TextoPaginas()[0]);
    ASSERT_EQ(rows.size(), 44u);
    // Columns count from 1, so column 130 has 129 blanks before it. The exact comparisons also
    // show that rows carry no trailing blanks.
    EXPECT_EQ(rows[43], std::string(129, ' ') + "X");
    EXPECT_EQ(rows[0], "CERTIFICADO");
    EXPECT_EQ(rows[9], std::string(24, ' ') + "1.234,500");
    EXPECT_TRUE(rd.Erros().empty());
    // With the preview on, closing does not send the stream to a port.
    rd.OpcoesPreview.Preview = true;
    rd.Fechar();
}

TEST(TRDprint, PositionsOffThePageAreReported) {
    // One refused or cut text per case. errorCol is the first column that could not be printed,
    // which is the call's own column unless part of the text did fit.
    struct Case {
        const char* name;
        int row, col;
        const char* text;
        const char* printedRow1;  // what row 1 shows afterwards
        int errorCol;
        const char* leftOut;
    };
    // In the first case the limit is 136 columns: A, B and C take 134 to 136, and the error names
    // column 137 with the remaining "DE". In the others nothing fits, so the whole text is left
    // out.
    const Case cases[] = {
        {"past the last column", 1, 134, "ABCDE", "ABC", 137, "DE"},
        {"column beyond the count", 1, 137, "X", "", 137, "X"},
        {"column 0", 1, 0, "X", "", 0, "X"},
        {"row 0", 0, 5, "X", "", 5, "X"},
        {"column 1000", 1, 1000, "X", "", 1000, "X"},
    };
    for (const Case& c : cases) {
        TRDprint rd;
        SetUpCertificate(rd);
        std::vector<TRDprintErro> seen;
        rd.OnErro = [&](const TRDprintErro& e) { seen.push_back(e); };
        rd.Abrir();
        rd.Imp(c.row, c.col, c.text);
        std::string row1 = Rows(rd.TextoPaginas()[0])[0];
        // Drops the 133 columns before the text. A row with no text there is shorter than that,
        // and substr would throw on a start past its end, so such a row is compared as it is.
        EXPECT_EQ(row1.size() > 133 ? row1.substr(133) : row1, c.printedRow1) << c.name;
        ASSERT_EQ(rd.Erros().size(), 1u) << c.name;
        // The same error must reach both the stored list and the OnErro handler, once each.
        ASSERT_EQ(seen.size(), 1u) << c.name;
        EXPECT_EQ(rd.Erros()[0].Coluna, c.errorCol) << c.name;
        EXPECT_EQ(rd.Erros()[0].Texto, c.leftOut) << c.name;
        EXPECT_EQ(rd.Erros()[0].Pagina, 1) << c.name;
        rd.Fechar();
    }
}

// A row past the end is treated differently from a column past the end: the text is kept, the page
// grows to hold it, and an error is still recorded.
TEST(TRDprint, RowsBelowThePageArePrintedAndReported) {
    TRDprint rd;
    SetUpCertificate(rd);
    rd.Abrir();
    rd.Imp(50, 3, "ANO");
    std::vector<std::string> rows = Rows(rd.TextoPaginas()[0]);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[49], "  ANO");
    ASSERT_EQ(rd.Erros().size(), 1u);
    EXPECT_EQ(rd.Erros()[0].Linha, 50);
    // The page height follows the rows really used: 50 rows at six per inch are 50 * 25.4 / 6 =
    // 211.67 mm, not the 186.27 mm of the 44 rows set.
    EXPECT_NEAR(rd.Documento().Pages[0].Height, 50 * 25.4 / 6, 1e-6);
    rd.Fechar();
}

TEST(TRDprint, BlanksDoNotEraseAndEmptyTextPrintsNothing) {
    TRDprint rd;
    rd.Abrir();
    rd.Imp(2, 1, "ABC");
    // Only the X overwrites; the blanks around it leave the A and the C of the earlier text, as
    // overstriking on paper would.
    rd.Imp(2, 1, " X ");
    rd.Imp(2, 10, "");
    EXPECT_EQ(Rows(rd.TextoPaginas()[0])[1], "AXC");
    EXPECT_TRUE(rd.Erros().empty());
    rd.Fechar();
}

TEST(TRDprint, AccentsRemovedOrKept) {
    struct Case {
        TAcentuacao mode;
        const char* text;
        const char* row;
        // In the accented case the bytes are code page 850, where 0x87 is ç and 0xC6 is ã, while
        // the page text stays UTF-8.
        std::string escp;  // bytes of the text in the ESC/P stream
    };
    const Case cases[] = {
        {TAcentuacao::SemAcento, "Ação Nº 5", "Acao No 5", "Acao No 5"},
        {TAcentuacao::Transliterate, "Ação", "Ação", "A\x87\xC6o"},
    };
    for (const Case& c : cases) {
        TRDprint rd;
        rd.Acentuacao = c.mode;
        rd.Abrir();
        rd.Imp(1, 1, c.text);
        EXPECT_EQ(Rows(rd.TextoPaginas()[0])[0], c.row) << c.text;
        // The text is only searched for, since the stream also carries set-up codes around it.
        EXPECT_NE(rd.EscP().find(c.escp), std::string::npos) << c.text;
        rd.Fechar();
    }
    EXPECT_EQ(SemAcentos("São Tomé, Açores"), "Sao Tome, Acores");
}

// Each style is printed on a row of its own, so every code sequence can be found next to its text.
// The styles must be switched off again after the text, or they would run on into the next row.
TEST(TRDprint, EscPCodes) {
    TRDprint rd;
    SetUpCertificate(rd);
    rd.Abrir();
    rd.ImpF(1, 1, "NEG", negrito);
    rd.ImpF(2, 11, "IT", italico);
    rd.ImpF(3, 1, "SUB", sublinhado);
    rd.ImpF(4, 1, "EXP", expandido);
    rd.ImpF(5, 1, "DEZ", normal);
    rd.Imp(6, 1, "PAD");
    std::string e = rd.EscP();
    struct Case {
        const char* name;
        // Sequences ending in a zero byte are built with an explicit length, because a plain C
        // string would stop at that zero. The literals are split after \x1B where the next
        // character is a hex digit, as in "\x1B" "E", since the escape would otherwise swallow it.
        std::string bytes;
    };
    // The page length byte 0x2C is 44 rows. Column 11 starts after ten characters: 10 / 17.14 inch
    // * 60 = 35 units, sent as 0x23 with a zero high byte.
    const Case cases[] = {
        {"reset, 1/6 inch lines, 44-line page", std::string("\x1B@\x1B" "2\x1B" "C\x2C", 7)},
        {"bold on, text, bold off", std::string("\x1B" "ENEG\x1B" "F")},
        {"italic on, text, italic off", std::string("\x1B" "4IT\x1B" "5")},
        {"column 11 at 17 cpi is 35/60 inch", std::string("\x1B$\x23\x00", 4)},
        {"underline", std::string("\x1B-\x01SUB\x1B-\x00", 9)},
        {"double width", std::string("\x1BW\x01" "EXP\x1BW\x00", 9)},
        {"10 cpi", std::string("\x1BP\x12" "DEZ")},
        {"default pitch 17 cpi", std::string("\x1BP\x0F" "PAD")},
        {"page ends with a form feed", std::string("\r\n\f")},
    };
    for (const Case& c : cases) EXPECT_NE(e.find(c.bytes), std::string::npos) << c.name;
    rd.Fechar();
}

TEST(TRDprint, PclForTheHpModel) {
    TRDprint rd;
    rd.Impressora = TModeloImpressora::HP;
    rd.TamanhoQteColunas = 92;
    rd.TamanhoQteLinhas = 50;
    rd.FonteTamanhoPadrao = S10cpp;
    rd.Acentuacao = TAcentuacao::Transliterate;
    rd.Abrir();
    rd.ImpF(1, 11, "NEG", negrito);
    rd.ImpF(2, 1, "Ação", comp17);
    std::string pcl = rd.Fluxo();
    // Fluxo picks the language from the printer model, so for HP it must be the very stream that
    // Pcl returns.
    EXPECT_EQ(pcl, rd.Pcl());
    // rfind with position 0 matches only at the start, so the set-up codes have to come before
    // anything else.
    EXPECT_EQ(pcl.rfind("\x1B" "E\x1B(12U\x1B&l0E\x1B&l6D", 0), 0u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // PCL positions are in decipoints, 720 to the inch: ten characters at 10 per inch are one
    // inch, hence 720 for column 11.
    const Case cases[] = {
        {"column 11 at 10 cpi is 720 decipoints", "\x1B&a720H"},
        {"bold on, text, bold off", "\x1B(s10.00H\x1B(s3BNEG\x1B(s0B"},
        {"17 cpi in PC-850", "\x1B(s17.14HA\x87\xC6o"},
        {"page ends with a form feed", "\r\n\f"},
    };
    for (const Case& c : cases) EXPECT_NE(pcl.find(c.bytes), std::string::npos) << c.name;
    rd.Fechar();
}

// rd2 has no Abrir of its own and writes into the job rd1 opened. Pages belong to the job, while
// the column limit, the errors and the handlers belong to the component that makes the call.
TEST(TRDprint, NewPagesAndTheSharedJob) {
    TRDprint rd1, rd2;
    SetUpCertificate(rd1);
    rd2.TamanhoQteColunas = 92;
    rd2.TamanhoQteLinhas = 50;
    std::vector<int> newPages;
    rd2.OnNewPage = [&](TRDprint&, int page) { newPages.push_back(page); };
    // Before a job is open there is nothing to write into, so printing throws instead of being
    // recorded in Erros.
    EXPECT_THROW(rd2.Imp(1, 1, "sem trabalho"), EPrintError);
    rd1.Abrir();
    rd1.Imp(1, 1, "PAGINA 1");
    rd2.Imp(2, 1, "DO RDPRINT2");   // lands in rd1's job
    rd2.Imp(3, 100, "CORTADO");     // beyond rd2's 92 columns
    rd1.Imp(3, 100, "ACEITO");
    rd2.Novapagina();
    rd1.Imp(1, 1, "PAGINA 2");
    // The handler of the component that turned the page gets the number of the new page, counted
    // from 1.
    EXPECT_EQ(newPages, std::vector<int>{2});
    EXPECT_EQ(rd1.QuantidadePaginas(), 2);
    std::vector<std::string> pages = rd1.TextoPaginas();
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> first = Rows(pages[0]);
    EXPECT_EQ(first[1], "DO RDPRINT2");
    // The same row and column is refused for rd2 at 92 columns and accepted for rd1 at 136; the
    // refused text leaves nothing behind in the row.
    EXPECT_EQ(first[2], std::string(99, ' ') + "ACEITO");
    EXPECT_EQ(Rows(pages[1])[0], "PAGINA 2");
    ASSERT_EQ(rd2.Erros().size(), 1u);
    EXPECT_EQ(rd2.Erros()[0].Texto, "CORTADO");
    rd1.Fechar();
    EXPECT_FALSE(rd1.Aberto());
    // Closing the job takes the component back to the state in which printing throws.
    EXPECT_THROW(rd1.Imp(1, 1, "fechado"), EPrintError);
}

// The log belongs to the job, so calls from both components appear in it in call order, each with
// its component's name. Abrir makes no entry, and a call that printed nothing is kept as well.
TEST(TRDprint, CallLogKeepsEveryCallAndWhatBecameOfIt) {
    TRDprint rd1, rd2;
    rd1.Name = "RDprint1";
    rd2.Name = "RDprint2";
    SetUpCertificate(rd1);
    rd2.TamanhoQteColunas = 92;
    // Ties rd2 to rd1 explicitly; without the tie, the job that outro opens later could be the one
    // rd2 writes into.
    rd2.CompartilhaTrabalhoCom(rd1);
    rd1.Abrir();
    rd1.ImpF(12, 20, "ITEM", comp17);
    rd1.ImpF(12, 0, "COLUNA ZERO", comp17);
    // Seven letters from column 90 would reach column 96. With a limit of 92 only three fit, so
    // the result is "cortado" and not "recusado".
    rd2.ImpF(13, 90, "CORTADO", TFonte{normal, negrito});
    rd1.Novapagina();
    rd1.Imp(1, 1, "");
    // Another component's job elsewhere does not take the shared one.
    TRDprint outro;
    outro.Abrir();
    rd2.Imp(2, 5, "NA PAGINA 2");
    struct Linha {
        std::string operacao;
        int pagina, linha, coluna;
        uint32_t fonte;
        std::string componente, texto, resultado;
    };
    // Novapagina is logged with the page it opens and zeros for row and column. The font is stored
    // as a number: 64 for comp17, 17 for normal with negrito, and 0 for calls that name no font.
    // An empty result means nothing was left out.
    const std::vector<Linha> esperado = {
        {"ImpF", 1, 12, 20, 64, "RDprint1", "ITEM", ""},
        {"ImpF", 1, 12, 0, 64, "RDprint1", "COLUNA ZERO", "recusado"},
        {"ImpF", 1, 13, 90, 17, "RDprint2", "CORTADO", "cortado"},
        {"Novapagina", 2, 0, 0, 0, "RDprint1", "", ""},
        {"Imp", 2, 1, 1, 0, "RDprint1", "", ""},
        {"Imp", 2, 2, 5, 0, "RDprint2", "NA PAGINA 2", ""},
    };
    const auto& log = rd1.Chamadas();
    // Stops the test on a different length, because the loop indexes the expected list by the
    // log's positions.
    ASSERT_EQ(log.size(), esperado.size());
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        const Linha& e = esperado[i];
        EXPECT_EQ(log[i].Operacao, e.operacao);
        EXPECT_EQ(log[i].Pagina, e.pagina);
        EXPECT_EQ(log[i].Linha, e.linha);
        EXPECT_EQ(log[i].Coluna, e.coluna);
        EXPECT_EQ(log[i].Fonte, e.fonte);
        EXPECT_EQ(log[i].Componente, e.componente);
        EXPECT_EQ(log[i].Texto, e.texto);
        EXPECT_EQ(log[i].Resultado, e.resultado);
    }
    // The text is in rd1's second page although outro had opened its own job before the call.
    EXPECT_EQ(Rows(rd1.TextoPaginas()[1])[1], "    NA PAGINA 2");
    outro.Fechar();
    rd1.Fechar();
}

// Covers how a job ends: the stream goes to an existing port, once per copy, an absent port is an
// error, and with a preview the handler runs.
TEST(TRDprint, WithoutPreviewFecharSendsTheStreamToThePort) {
    TempDir dir;
    TRDprint rd;
    rd.OpcoesPreview.Preview = false;
    rd.PortaComunicacao = dir.File("porta.prn");
    // The temporary stream is closed at the end of this statement, so the byte is in the file
    // before the job writes. It also shows whether the port is appended to or truncated.
    std::ofstream(dir.File("porta.prn")).put('>');  // a port exists before it is written to
    rd.NumeroDeCopias = 2;
    rd.Abrir();
    rd.ImpF(1, 1, "DUPLICATA", negrito);
    // Taken before Fechar so it can be compared with what arrives; two copies are the whole stream
    // twice, after the '>' already there.
    std::string one = rd.EscP();
    rd.Fechar();
    EXPECT_EQ(ReadFile(dir.File("porta.prn")), ">" + one + one);

    TRDprint absent;
    absent.OpcoesPreview.Preview = false;
    absent.PortaComunicacao = dir.File("nao-existe.prn");
    absent.Abrir();
    absent.Imp(1, 1, "X");
    // The failure comes from closing, not from opening or printing, since the port is first needed
    // when the stream is sent.
    EXPECT_THROW(absent.Fechar(), EPrintError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("nao-existe.prn"))) << "a port is never created";

    TRDprint missing;
    missing.OpcoesPreview.Preview = false;
    // Resolves to /dev/lp8, so the test relies on a machine without that device.
    missing.PortaComunicacao = "LPT9";
    missing.Abrir();
    missing.Imp(1, 1, "X");
    EXPECT_THROW(missing.Fechar(), EPrintError) << "no /dev/lp8 here";
    EXPECT_FALSE(std::filesystem::exists("/dev/lp8"));

    bool previewed = false;
    TRDprint shown;
    // The handler sees the finished job while its pages can still be counted. Nothing was printed,
    // yet an opened job already has one page.
    shown.OnPreview = [&](TRDprint& r) { previewed = r.QuantidadePaginas() == 1; };
    shown.Abrir();
    shown.Fechar();
    EXPECT_TRUE(previewed);
}

// Port numbers count from 1 and device numbers from 0, so LPT1 is lp0. Letter case does not
// matter, a path passes through unchanged, and so does LPT10.
TEST(TRDprint, PortNames) {
    struct Case {
        const char* port;
        const char* path;
    };
    const Case cases[] = {
        {"LPT1", "/dev/lp0"}, {"lpt2", "/dev/lp1"}, {"COM1", "/dev/ttyS0"}, {"/dev/usb/lp0", "/dev/usb/lp0"}, {"LPT10", "LPT10"},
    };
    for (const Case& c : cases) EXPECT_EQ(TRDprint::CaminhoPorta(c.port), c.path) << c.port;
}

TEST(TRDprint, PdfPreviewInMonospacedFont) {
    TempDir dir;
    TRDprint rd;
    SetUpCertificate(rd);
    rd.Abrir();
    rd.ImpF(5, 10, "CERTIFICADO SANITARIO", comp17);
    rd.ImpF(44, 120, "FIM", normal);
    rd.Novapagina();
    rd.ImpF(1, 1, "CONTINUA...", comp17);
    TDocument doc = rd.Documento();
    ASSERT_EQ(doc.Pages.size(), 2u);
    // The page is as large as its grid: 136 columns at 17.14 per inch are 201.54 mm, and 44 rows
    // at six per inch are 186.27 mm.
    EXPECT_NEAR(doc.Pages[0].Width, 136 * 25.4 / 17.14, 1e-6);
    EXPECT_NEAR(doc.Pages[0].Height, 44 * 25.4 / 6, 1e-6);
    const auto& t = std::get<TTextOp>(doc.Pages[0].Ops[0]);
    // Offsets are one less than the position: column 10 starts after nine characters, at 13.34 mm,
    // and row 5 after four rows, at 16.93 mm.
    EXPECT_NEAR(t.Left, 9 * 25.4 / 17.14, 1e-6);
    EXPECT_NEAR(t.Top, 4 * 25.4 / 6, 1e-6);
    EXPECT_EQ(t.Font.Name, "Liberation Mono");
    rd.GravarPdf(dir.File("preview.pdf"));
    rd.Fechar();
    // Needs the pdftotext and pdffonts commands on the machine, as the file is checked by a reader
    // independent of the code that wrote it.
    std::string text = RunCommand("pdftotext " + dir.File("preview.pdf") + " -");
    EXPECT_NE(text.find("CERTIFICADO SANITARIO"), std::string::npos) << text;
    EXPECT_NE(text.find("CONTINUA..."), std::string::npos) << text;
    std::string fonts = RunCommand("pdffonts " + dir.File("preview.pdf"));
    // The font is searched for inside the listing because PDF font names have no blanks and may
    // carry a subset prefix.
    EXPECT_NE(fonts.find("LiberationMono"), std::string::npos) << fonts;
}

}  // namespace
}  // namespace print
