/*
 * Builds reports in code from bands, groups and components, feeds them rows from in-memory
 * pipelines and checks the drawing operations that Generate returns page by page. The larger sales
 * fixture covers page breaks, group totals and page numbers, while small reports cover one layout
 * rule each: paper sizes, stretching, sub-reports, pictures, sub-details and clipping. Components
 * are added to bands first and hold only field names, which are looked up while generating. Two
 * tests carry the result on to a PDF, and one of them reads its text and page count back with
 * command-line tools.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/print/Render.h"
#include "platform/print/Report.h"
#include "platform/print/tests/TestFiles.h"

namespace print {
namespace {

using print::testing::RunCommand;
using print::testing::TempDir;

// 250 sales: region NORTE rows 1..100, SUL rows 101..250; ten clients of 25
// rows each (C01..C04 in NORTE); VALOR is the row number.
TMemoryPipeline SalesRows() {
    // Rows are added already sorted by region and client, so each group is one unbroken run of
    // rows.
    TMemoryPipeline p({"REGIAO", "CLIENTE", "VALOR"});
    for (int i = 0; i < 250; ++i) {
        char client[8];
        // Integer division puts 25 rows under each client: rows 0 to 24 give C01 and rows 225 to
        // 249 give C10.
        std::snprintf(client, sizeof client, "C%02d", i / 25 + 1);
        p.AddRow({rtl::Variant(i < 100 ? "NORTE" : "SUL"), rtl::Variant(client), rtl::Variant(double(i + 1))});
    }
    return p;
}

// Adds a calculated field over VALOR to the band. No calculation type is set, so the tests rely on
// the default being a sum. The band owns the component, and the returned reference is good as long
// as the band keeps it.
TDBCalc& AddSum(TBand& band, const std::string& name, double left) {
    auto& sum = band.Add<TDBCalc>(name);
    sum.DataField = "VALOR";
    sum.DisplayFormat = "#,0.00";
    sum.Left = left;
    sum.Width = 40;
    return sum;
}

// The two-group sales report: region, then client.
struct SalesReport {
    // Declared before report, so it is built first and destroyed last; report keeps a pointer to
    // it. The handler set in the constructor also captures this, so a SalesReport must stay where
    // it was built and not be copied or moved.
    TMemoryPipeline rows = SalesRows();
    TReport report;
    TDBCalc* regionSum;
    TDBCalc* clientSum;
    TDBCalc* totalSum;

    SalesReport() {
        report.DataPipeline = &rows;
        // A fixed date and time make the page footer's text predictable.
        report.PrintDateTime = rtl::EncodeDate(2026, 3, 9) + rtl::EncodeTime(14, 30, 0);
        report.PageHeader.Height = 12;
        report.PageHeader.Add<TLabel>("lbTitulo").Caption = "Relatório de Vendas";
        auto& page = report.PageHeader.Add<TSystemVariable>("svPagina");
        page.VarType = TSystemVariableType::PageNofM;
        page.Left = 150;
        report.Title.Height = 10;
        report.Title.Add<TLabel>("lbSubtitulo").Caption = "Vendas por região";

        // Groups are added from the outside in: region is the outer one, and a client's run of
        // rows lies within it.
        TGroup& region = report.AddGroup("REGIAO");
        region.Header.Height = 8;
        region.Header.Add<TDBText>("dbRegiao").DataField = "REGIAO";
        region.Footer.Height = 8;
        auto& regionLabel = region.Footer.Add<TLabel>("lbTotalRegiao");
        // Runs just before the footer prints, when FieldValue still has to give the region being
        // closed, not the one of the next row. The captured label is the component owned by the
        // band, so it outlives this constructor.
        region.Footer.BeforePrint = [this, &regionLabel](TBand&) {
            regionLabel.Caption = "Total " + report.FieldValue("REGIAO").AsString();
        };
        regionSum = &AddSum(region.Footer, "calcRegiao", 100);

        TGroup& client = report.AddGroup("CLIENTE");
        client.Header.Height = 6;
        client.Header.Add<TDBText>("dbCliente").DataField = "CLIENTE";
        client.Footer.Height = 6;
        clientSum = &AddSum(client.Footer, "calcCliente", 100);

        report.Detail.Height = 5;
        report.Detail.Add<TDBText>("dbCliente2").DataField = "CLIENTE";
        auto& value = report.Detail.Add<TDBText>("dbValor");
        value.DataField = "VALOR";
        value.DisplayFormat = "#,0.00";
        value.Left = 100;
        value.Width = 40;
        value.Alignment = TAlignment::Right;

        report.Summary.Height = 10;
        totalSum = &AddSum(report.Summary, "calcTotal", 100);
        report.PageFooter.Height = 10;
        report.PageFooter.Add<TSystemVariable>("svData").VarType = TSystemVariableType::DateTime;
    }
};

// Collects the text operations of all pages in drawing order, one entry each, leaving out lines,
// shapes and pictures.
std::vector<std::string> Texts(const TDocument& doc) {
    std::vector<std::string> out;
    for (const TPage& p : doc.Pages)
        for (const TDrawOp& op : p.Ops)
            if (const auto* t = std::get_if<TTextOp>(&op)) out.push_back(t->Text);
    return out;
}

// Matches a whole text, not a part, so "325,00" is not satisfied by "26.325,00".
bool Contains(const std::vector<std::string>& texts, const std::string& wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

TEST(TReport, TwoGroupReportPagesAndSums) {
    SalesReport s;
    TDocument doc = s.report.Generate();
    EXPECT_EQ(doc.Pages.size(), 6u);
    std::vector<std::string> texts = Texts(doc);
    // The sums follow from VALOR being the row number: rows 1 to 100 give 5.050, 101 to 250 give
    // 26.325, and together 31.375. Client C01 has 1 to 25, which is 325, and C10 has 226 to 250,
    // which is 5.950. "Página 1 de 6" needs the page total on the first page, so it can be filled
    // in only once all pages are laid out.
    const char* expected[] = {"Total NORTE", "5.050,00", "Total SUL", "26.325,00", "325,00",
                              "5.950,00", "31.375,00", "Página 1 de 6", "Página 6 de 6",
                              "09/03/2026 14:30:00", "Vendas por região"};
    for (const char* e : expected) EXPECT_TRUE(Contains(texts, e)) << e;
    // group footers: 2 regions and 10 clients, each with its own sum
    int regionTotals = 0;
    // rfind at position 0 tests for a prefix, so each text starting with "Total " adds one.
    for (const std::string& t : texts) regionTotals += t.rfind("Total ", 0) == 0;
    EXPECT_EQ(regionTotals, 2);
    for (const TPage& p : doc.Pages) EXPECT_DOUBLE_EQ(p.Height, 297.0);
}

// Reads the saved file back with pdftotext and pdfinfo, which must be installed, so accents and
// page count are checked as another program sees them.
TEST(TReport, PdfTextReadsBack) {
    SalesReport s;
    TDocument doc = s.report.Generate();
    TempDir dir;
    std::string pdf = dir.File("vendas.pdf");
    SavePdf(doc, pdf);
    std::string text = RunCommand("pdftotext -layout " + pdf + " -");
    const char* expected[] = {"Relatório de Vendas", "Página 3 de 6", "Total NORTE", "5.050,00", "26.325,00",
                              "31.375,00", "Vendas por região"};
    for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e;
    std::string info = RunCommand("pdfinfo " + pdf);
    size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // stoi skips the blanks between the label, six characters long, and the number.
    EXPECT_EQ(std::stoi(info.substr(at + 6)), 6) << info;
}

// Landscape swaps the two sides for every paper. A custom size is taken as given even when it is
// wider than long: portrait stays 210.1 by 137.6, and landscape turns it to 137.6 by 210.1.
TEST(TReport, PageSetupSizes) {
    struct Case {
        TPaperSize paper;
        TOrientation orientation;
        double width, height;
    };
    const Case cases[] = {
        {TPaperSize::A4, TOrientation::Portrait, 210, 297},
        {TPaperSize::A4, TOrientation::Landscape, 297, 210},
        {TPaperSize::Letter, TOrientation::Portrait, 215.9, 279.4},
        {TPaperSize::Letter, TOrientation::Landscape, 279.4, 215.9},
        {TPaperSize::Custom, TOrientation::Portrait, 210.1, 137.6},
        {TPaperSize::Custom, TOrientation::Landscape, 137.6, 210.1},
    };
    for (const Case& c : cases) {
        TReport r;
        r.PageSetup.PaperSize = c.paper;
        r.PageSetup.PaperWidth = 210.1;  // read only by the custom paper
        r.PageSetup.PaperLength = 137.6;
        r.PageSetup.Orientation = c.orientation;
        r.Detail.Height = 5;
        TDocument doc = r.Generate();
        // With no pipeline set, the detail still prints and the report has one page.
        ASSERT_EQ(doc.Pages.size(), 1u);
        EXPECT_DOUBLE_EQ(doc.Pages[0].Width, c.width);
        EXPECT_DOUBLE_EQ(doc.Pages[0].Height, c.height);
    }
}

TEST(TReport, CustomPaperNeedsItsSize) {
    TReport r;
    r.PageSetup.PaperSize = TPaperSize::Custom;
    r.Detail.Height = 5;
    // Choosing the custom paper alone is accepted; the absent size is noticed only when the report
    // is generated.
    EXPECT_THROW(r.Generate(), EPrintError);
}

// With no rows, no group opens, so the region header and footer are left out while title, summary
// and page bands still print. The pipeline has only VALOR, and the unused group fields raise no
// error.
TEST(TReport, EmptyPipelinePrintsSummaryOnly) {
    TMemoryPipeline empty({"VALOR"});
    SalesReport s;
    s.report.DataPipeline = &empty;
    TDocument doc = s.report.Generate();
    ASSERT_EQ(doc.Pages.size(), 1u);
    std::vector<std::string> texts = Texts(doc);
    // The total over no rows is zero in the usual format, not a blank.
    EXPECT_TRUE(Contains(texts, "0,00"));
    EXPECT_FALSE(Contains(texts, "Total NORTE"));
    EXPECT_TRUE(Contains(texts, "Página 1 de 1"));
}

// The memo is 5 mm high but its text needs several lines. It has to grow, take its band with it
// and push the summary down.
TEST(TReport, MemoWrapsAndStretchesItsBand) {
    TReport r;
    TMemo& memo = r.Detail.Add<TMemo>("memo");
    memo.Width = 40;
    memo.Height = 5;
    memo.Text = "Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, "
                "nada mais tendo a receber.\nSegunda linha";
    auto& below = r.Summary.Add<TLabel>("fim");
    below.Caption = "fim";
    TDocument doc = r.Generate();
    std::vector<std::string> lines;
    double fimTop = 0, lastMemoTop = 0;
    for (const TDrawOp& op : doc.Pages[0].Ops) {
        // Throws if the page holds anything but text, which is fine as the report has only a memo
        // and a label.
        const auto& t = std::get<TTextOp>(op);
        if (t.Text == "fim") {
            fimTop = t.Top;
        } else {
            lines.push_back(t.Text);
            lastMemoTop = t.Top;
            // Every wrapped line has to fit the memo's 40 mm, measured in the memo's own font.
            EXPECT_LE(TextWidth(t.Text, memo.Font), 40.0) << t.Text;
        }
    }
    ASSERT_GE(lines.size(), 4u);
    // The line break in the text is kept, so the second sentence starts a line of its own.
    EXPECT_EQ(lines.back(), "Segunda linha");
    EXPECT_EQ(lines.front().rfind("Por ser", 0), 0u);
    EXPECT_GT(fimTop, lastMemoTop) << "the summary follows the stretched memo";
}

// A word wider than the limit is split, as there is no blank to break at.
TEST(TReport, WrapTextBreaksLongWords) {
    TFont font;
    std::vector<std::string> lines = WrapText("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA curto", font, 20);
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& l : lines) EXPECT_LE(TextWidth(l, font), 20.0) << l;
    // Empty text gives one empty line, not an empty list, and an empty line between two others is
    // kept.
    EXPECT_EQ(WrapText("", font, 20), std::vector<std::string>{""});
    EXPECT_EQ(WrapText("a\n\nb", font, 20), (std::vector<std::string>{"a", "", "b"}));
}

// A sub-report runs over its own pipeline at its place in the band, and what follows the band has
// to wait until its rows and summary are printed.
TEST(TReport, SubReportRowsFollowTheBand) {
    TMemoryPipeline titles({"NUMERO_TITULO", "VALOR"});
    titles.AddRow({rtl::Variant("T-1"), rtl::Variant(10.5)});
    titles.AddRow({rtl::Variant("T-2"), rtl::Variant(20.25)});
    TReport r;
    r.Detail.Height = 10;
    r.Detail.Add<TLabel>("cab").Caption = "Nota Promissória";
    TSubReport& sub = r.Detail.Add<TSubReport>("sub");
    // The inner report has its own pipeline, bands and sums, set up in the same way as the outer
    // one.
    sub.Report().DataPipeline = &titles;
    sub.Report().Detail.Height = 5;
    sub.Report().Detail.Add<TDBText>("num").DataField = "NUMERO_TITULO";
    auto& val = sub.Report().Detail.Add<TDBText>("val");
    val.DataField = "VALOR";
    val.DisplayFormat = "#,0.00";
    val.Left = 50;
    sub.Report().Summary.Height = 5;
    // Adds the inner rows only: 10.5 + 20.25 gives the 30,75 expected below.
    AddSum(sub.Report().Summary, "soma", 50);
    r.Summary.Add<TLabel>("fim").Caption = "fim";
    // a page total over the main rows; the sub-report's rows have no such field
    TMemoryPipeline notes({"NOTA"});
    notes.AddRow({rtl::Variant(1)});
    r.DataPipeline = &notes;
    r.PageFooter.Height = 5;
    auto& pageTotal = r.PageFooter.Add<TDBCalc>("totalPagina");
    pageTotal.DataField = "NOTA";
    // Counts main rows, so the page total is 1 although the sub-report printed two rows on the
    // same page.
    pageTotal.CalcType = TCalcType::Count;
    TDocument doc = r.Generate();
    std::vector<std::string> texts = Texts(doc);
    // The full list fixes the order too: the band's own label, the inner rows, the inner sum, the
    // summary and at last the page footer.
    EXPECT_EQ(texts, (std::vector<std::string>{"Nota Promissória", "T-1", "10,50", "T-2", "20,25", "30,75", "fim", "1"}));
}

// Columns are laid out from the pipeline's field list, with a header label and a detail field
// sharing one left edge.
TEST(TReport, ColumnsCreatedAtRunTime) {
    TMemoryPipeline rows({"CODIGO", "NOME", "EMISSAO"});
    rows.SetDisplayLabel("NOME", "Nome");
    rows.AddRow({rtl::Variant(7), rtl::Variant("ACME"), rtl::Variant::FromDate(rtl::EncodeDate(2026, 1, 31))});
    TReport r;
    r.DataPipeline = &rows;
    r.ColumnHeader.Height = 6;
    r.Detail.Height = 5;
    for (const std::string& f : rows.FieldNames()) {
        // Has to be read before this column's field is added, since it is the edge of the columns
        // so far. The first column starts at 1, and each later one 10 mm after the last: 1, 36 and
        // 71, which ends the row at 96.
        double left = r.Detail.RightmostEdge() + (r.Detail.Components().empty() ? 1 : 10);
        auto& label = r.ColumnHeader.Add<TLabel>("lb" + f);
        label.Caption = rows.DisplayLabel(f);
        label.Font.Bold = true;
        label.Left = left;
        label.Width = 25;
        auto& text = r.Detail.Add<TDBText>("db" + f);
        text.DataField = f;
        text.Left = left;
        text.Width = 25;
    }
    EXPECT_DOUBLE_EQ(r.Detail.RightmostEdge(), 1 + 25 + 10 + 25 + 10 + 25);
    std::vector<std::string> texts = Texts(r.Generate());
    // Only NOME was given a display label, so the other headings fall back to the field name. The
    // date prints as day, month, year with no format set.
    EXPECT_EQ(texts, (std::vector<std::string>{"CODIGO", "Nome", "EMISSAO", "7", "ACME", "31/01/2026"}));
}

TEST(TReport, ImageFromBlobAndShapes) {
    TPage tiny{5, 5, {}};
    // Renders a blank 5 mm page to get valid PNG bytes without keeping a picture file.
    std::vector<uint8_t> png = RenderPagePng(tiny, 1.0);
    TMemoryPipeline rows({"LOGO"});
    rows.AddRow({rtl::Variant::FromBlob(png)});
    rows.AddRow({rtl::Variant::Null()});
    TReport r;
    r.DataPipeline = &rows;
    r.Detail.Height = 20;
    auto& img = r.Detail.Add<TImage>("logo");
    img.DataField = "LOGO";
    img.Width = img.Height = 15;
    r.Detail.Add<TShape>("moldura").Shape = TShapeType::RoundRect;
    r.Detail.Add<TLine>("linha").Width = 100;
    TDocument doc = r.Generate();
    int images = 0, rects = 0, lines = 0;
    for (const TDrawOp& op : doc.Pages[0].Ops) {
        images += std::holds_alternative<TImageOp>(op);
        rects += std::holds_alternative<TRectOp>(op);
        lines += std::holds_alternative<TLineOp>(op);
    }
    EXPECT_EQ(images, 1) << "the null blob draws nothing";
    // One shape for each of the two rows. A frame drawn for the null picture would make it three.
    EXPECT_EQ(rects, 2);
    EXPECT_EQ(lines, 2);
    TempDir dir;
    EXPECT_NO_THROW(SavePdf(doc, dir.File("imagem.pdf")));
}

TEST(TReport, GroupOnNewPageAndHandlersHideBands) {
    SalesReport s;
    s.report.Groups()[0]->NewPage = true;
    // Hiding a band from its own BeforePrint has to take effect for that very printing. Only the
    // client footers are touched, so the region totals remain.
    s.report.Groups()[1]->Footer.BeforePrint = [](TBand& b) { b.Visible = false; };
    TDocument doc = s.report.Generate();
    // SUL starts a new page
    bool sulOnTop = false;
    for (const TPage& p : doc.Pages) {
        for (const TDrawOp& op : p.Ops) {
            const auto* t = std::get_if<TTextOp>(&op);
            // Compares the whole text, so it finds the region's header and not "Total SUL" in the
            // footer.
            if (t && t->Text == "SUL") {
                // Near the top means directly below the page header. If the first match on a page
                // is lower, the search goes on with the next page.
                sulOnTop = t->Top < 25;
                break;
            }
        }
        // The break above leaves only the inner loop; this one ends the search over the pages.
        if (sulOnTop) break;
    }
    EXPECT_TRUE(sulOnTop);
    std::vector<std::string> texts = Texts(doc);
    // 325,00 is the sum of client C01 and cannot come from a detail row, whose values stop at 250.
    EXPECT_FALSE(Contains(texts, "325,00")) << "client footers hidden";
    EXPECT_TRUE(Contains(texts, "5.050,00"));
}

TEST(TReport, UnknownFieldIsAnError) {
    TMemoryPipeline rows({"A"});
    rows.AddRow({rtl::Variant(1)});
    TReport r;
    r.DataPipeline = &rows;
    r.Detail.Add<TDBText>("x").DataField = "B";
    // The field name is not checked when it is assigned; the report fails when the value is looked
    // up. AddRow, in contrast, refuses at once a row with more values than fields.
    EXPECT_THROW(r.Generate(), EPrintError);
    EXPECT_THROW(rows.AddRow({rtl::Variant(1), rtl::Variant(2)}), EPrintError);
}

}  // namespace
}  // namespace print

namespace print {
namespace {

// The slip's sections: a title, two sub-details and a summary, each band's
// page and top recorded, the summary moving to a second page when the four
// do not fit.
TEST(TReport, SubDetailBandsPrintInOrderBetweenTitleAndSummary) {
    // Pages are counted from 0 in paginaResumo, and topoResumo is in millimetres from the top of
    // the page, including the 5 mm margin.
    struct Caso {
        bool titulo, segundo;
        int paginas, paginaResumo;
        double topoResumo;
    } casos[] = {{false, false, 1, 0, 5 + 97}, {true, true, 2, 1, 5}, {true, false, 1, 0, 5 + 50 + 97}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.titulo) + std::to_string(c.segundo));
        TReport r;
        r.PageSetup.MarginTop = 5;
        r.PageSetup.MarginBottom = 0;
        r.Title.Height = 50;
        r.Title.Visible = c.titulo;
        r.Title.Add<TLabel>("a").Caption = "Entrega";
        TBand& s1 = r.AddSubDetail("Sub1", 97);
        s1.Add<TLabel>("b").Caption = "Recibo";
        TBand& s2 = r.AddSubDetail("Sub2", 90);
        s2.Add<TLabel>("c").Caption = "Registro";
        // A hidden sub-detail takes no height, so the bands after it move up.
        s2.Visible = c.segundo;
        r.Summary.Height = 100;
        r.Summary.Add<TLabel>("d").Caption = "Compensacao";
        // The search by name reaches into sub-detail bands, even one that is hidden in this case.
        EXPECT_EQ(r.FindComponent("c"), s2.Components()[0].get());
        TDocument doc = r.Generate();
        ASSERT_EQ(static_cast<int>(doc.Pages.size()), c.paginas);
        EXPECT_EQ(r.Summary.PrintedPage, c.paginaResumo);
        EXPECT_NEAR(r.Summary.PrintedTop, c.topoResumo, 1e-9);
        // A band that did not print reports page -1, which cannot be confused with the first page,
        // 0.
        EXPECT_EQ(s2.PrintedPage, c.segundo ? 0 : -1);
        std::string texto;
        for (const TPage& p : doc.Pages) texto += PageText(p);
        const std::string esperado = std::string(c.titulo ? "Entrega\n" : "") + "Recibo\n" +
                                     (c.segundo ? "Registro\n" : "") + "Compensacao\n";
        // The text of both pages joined together shows that the order holds across the page break.
        EXPECT_EQ(texto, esperado);
    }
}

TEST(TReport, FixedSizeBarsAndDrawingOrder) {
    TReport r;
    auto& fundo = r.Detail.Add<TLabel>("fundo");
    fundo.Caption = "por baixo";
    auto& barras = r.Detail.Add<TBarcode2of5>("barras");
    barras.Width = 200;  // the box never stretches the bars
    barras.Height = 40;
    barras.Digits = "23791971200001234561234190000000000276543210";
    // Drawing order is the order of the component list: the last is drawn on top. Bringing to
    // front therefore moves a component to the end, and sending to back moves it to the beginning.
    r.Detail.BringToFront(fundo);
    EXPECT_EQ(r.Detail.Components().back().get(), &fundo);
    r.Detail.SendToBack(fundo);
    EXPECT_EQ(r.Detail.Components().front().get(), &fundo);
    TDocument doc = r.Generate();
    // The label was sent to the back, so the bars are the last operation drawn. The pointer leads
    // into doc and must not be used after doc is assigned again below.
    const auto* op = std::get_if<TBarcodeOp>(&doc.Pages[0].Ops.back());
    ASSERT_NE(op, nullptr);
    // The 44 digits come out 103 mm wide and 13 mm high, whatever the 200 by 40 box says.
    EXPECT_NEAR(Interleaved2of5Width(barras.Digits, op->Narrow, op->Ratio), 103.0, 1e-9);
    EXPECT_NEAR(op->Height, 13.0, 1e-9);
    // Digits that cannot be encoded do not stop the report: the word "Erro" is printed where the
    // bars would be.
    barras.Digits = "2379x";
    doc = r.Generate();
    EXPECT_EQ(PageText(doc.Pages[0]), "por baixo\nErro\n");
}

// A list's field cut at its box's edge keeps to its column; an unclipped
// field and a caption print whole however narrow their box.
TEST(TReport, AClippedFieldIsCutAtItsBoxAndTheOthersPrintWhole) {
    // Far wider than the 30 mm box at size 7, so each case really meets the edge.
    const std::string nome = "Embalagens Cerrado Indústria e Comércio Ltda";
    TMemoryPipeline rows({"NOME"});
    rows.AddRow({rtl::Variant(nome)});
    struct Caso {
        bool clip;
        bool label;
    } casos[] = {{true, false}, {false, false}, {false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.label ? "caption" : "field") + (c.clip ? " clipped" : ""));
        TReport report;
        report.DataPipeline = &rows;
        report.Detail.Height = 5;
        // Width and font belong to the common base, so both kinds of component get the same box
        // through one pointer. The band owns the component.
        TReportComponent* comp = nullptr;
        if (c.label) {
            auto& l = report.Detail.Add<TLabel>("lbNome");
            l.Caption = nome;
            comp = &l;
        } else {
            auto& f = report.Detail.Add<TDBText>("dbNome");
            f.DataField = "NOME";
            f.Clip = c.clip;
            comp = &f;
        }
        comp->Width = 30;
        comp->Font.Size = 7;
        const std::vector<std::string> texts = Texts(report.Generate());
        ASSERT_EQ(texts.size(), 1u);
        if (c.clip) {
            // What is left must be the beginning of the name, shorter than the whole and no wider
            // than the box, with nothing such as dots added at the cut.
            EXPECT_TRUE(nome.starts_with(texts[0])) << texts[0];
            EXPECT_LT(texts[0].size(), nome.size());
            EXPECT_LE(TextWidth(texts[0], comp->Font), 30.0);
        } else {
            EXPECT_EQ(texts[0], nome);
        }
    }
}

}  // namespace
}  // namespace print
