/*
 * Small documents are built in memory, sent through the output paths (PDF, page images, printing,
 * merging, XLSX, preview) and checked from outside with command-line readers, raw bytes or pixels.
 * Text pages come from one helper whose two lines, regular and bold, are what the font and text
 * counts rest on. Files live in a temporary directory per test, and counting its entries shows
 * whether a failure left something behind. Printing tests replace PATH for the process, so tools
 * found by name must run before that.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/print/Barcode.h"
#include "platform/print/Preview.h"
#include "platform/print/QpdfMerge.h"
#include "platform/print/Render.h"
#include "platform/print/Xlsx.h"
#include "platform/print/tests/BarcodeReader.h"
#include "platform/print/tests/TestFiles.h"

namespace print {
namespace {

using print::testing::RunCommand;
using print::testing::TempDir;

// Gives two lines, the second bold and with "Negrito " before the same text. A page thus uses two
// font faces, and its text appears twice but the bold form once.
TPage TextPage(const std::string& text) {
    TPage p;
    TTextOp t;
    t.Left = 20;
    t.Top = 20;
    t.Text = text;
    p.Ops.emplace_back(t);
    TTextOp b = t;
    b.Top = 30;
    b.Font.Bold = true;
    b.Text = "Negrito " + text;
    p.Ops.emplace_back(b);
    return p;
}

TDocument ThreePages() {
    TDocument d;
    d.Pages = {TextPage("Primeira página"), TextPage("Segunda página"), TextPage("Terceira página")};
    return d;
}

int PdfPages(const std::string& path) {
    std::string info = RunCommand("pdfinfo " + path);
    size_t at = info.find("Pages:");
    // Six characters skip "Pages:"; stoi then passes over the blanks and stops at the line end.
    // The answer -1 stands for output without that line and matches no expected count.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Restores PATH when the test ends.
class PathGuard {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    explicit PathGuard(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathGuard() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(Output, PdfEmbedsEachFontOnce) {
    TempDir dir;
    std::string pdf = dir.File("tres.pdf");
    SavePdf(ThreePages(), pdf);
    EXPECT_EQ(PdfPages(pdf), 3);
    std::string fonts = RunCommand("pdffonts " + pdf);
    // header, rule, regular and bold faces: each listed once and embedded
    int lines = 0;
    size_t pos = 0;
    while ((pos = fonts.find('\n', pos)) != std::string::npos) ++lines, ++pos;
    // Two header lines and two faces make 4, although three pages use both faces.
    EXPECT_EQ(lines, 4) << fonts;
    // The yes and no columns are three characters wide with a blank between them, so a "no" is
    // followed by two blanks.
    EXPECT_EQ(fonts.find(" no  "), std::string::npos) << fonts;
    std::string text = RunCommand("pdftotext " + pdf + " -");
    EXPECT_NE(text.find("Segunda página"), std::string::npos) << text;
}

TEST(Output, TextMeasuresAreNotSnappedToMillimetres) {
    struct Case {
        const char* text;
        double mm;  // advance of Liberation Sans at 10 pt
    };
    // Whole millimetres would turn 0.7838 into 1 and 3.1351 into 3, far outside the tolerance.
    // Four times the advance of one i gives the width of "iiii", so the error does not grow with
    // the length.
    const Case cases[] = {{"i", 0.7838}, {"M", 2.9387}, {"iiii", 3.1351}};
    TFont font;
    for (const Case& c : cases) EXPECT_NEAR(TextWidth(c.text, font), c.mm, 0.002) << c.text;
}

TEST(Output, SharedFormStoredOnce) {
    // The three pages share this one object through the pointer, which is what lets the writer
    // store it once.
    auto form = std::make_shared<TPage>(TextPage("Ficha de Compensação"));
    TRectOp frame;
    frame.Left = 10;
    frame.Top = 10;
    frame.Width = 150;
    frame.Height = 40;
    form->Ops.emplace_back(frame);
    TDocument doc;
    for (const char* value : {"R$ 10,00", "R$ 20,00", "R$ 30,00"}) {
        TPage page = TextPage(value);
        page.Ops.emplace_back(TFormOp{form, 0, 100});
        doc.Pages.push_back(std::move(page));
    }
    // The text of a form follows the page's own text, in the order of the operations.
    EXPECT_EQ(PageText(doc.Pages[1]), "R$ 20,00\nNegrito R$ 20,00\nFicha de Compensação\nNegrito Ficha de Compensação\n");
    TempDir dir;
    std::string pdf = dir.File("fichas.pdf");
    SavePdf(doc, pdf);
    // Page 3 is read alone, so the form is shown to appear there and not just on the page where it
    // was first used.
    std::string text = RunCommand("pdftotext -f 3 -l 3 " + pdf + " -");
    EXPECT_NE(text.find("R$ 30,00"), std::string::npos) << text;
    EXPECT_NE(text.find("Ficha de Compensação"), std::string::npos) << text;
    std::ifstream in(pdf, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    size_t forms = 0;
    // Counts the form objects in the raw bytes; moving at by one lets the next search pass the
    // match.
    for (size_t at = 0; (at = bytes.find("/Subtype /Form", at)) != std::string::npos; ++at) ++forms;
    EXPECT_EQ(forms, 1u);
    TRaster r = RenderPage(doc.Pages[0], 1.0);
    uint32_t px;  // the frame's left edge, drawn from the form: 10 mm, 110 to 150 mm down
    // At scale 1.0 a page has 96 pixels per 25.4 mm. The frame starts at 10 mm inside a form
    // placed 100 mm down, so 130 mm is halfway along its edge: row 491, column 37, four bytes to a
    // pixel.
    std::memcpy(&px, &r.Pixels[static_cast<size_t>(130 * 96 / 25.4) * r.Stride + static_cast<size_t>(10 * 96 / 25.4) * 4], 4);
    EXPECT_LT(px & 0xFF, 200u);
}

// A picture, a form and the bar groups of a bar code placed several times on
// one page: every resource is named once per page (readers warn of a
// duplicated key otherwise), the picture is stored once, and the bars still
// read back as the digits on every page.
TEST(Output, RepeatedPlacementsNameEachResourceOnce) {
    TRaster dot;
    dot.Width = dot.Height = 4;
    dot.Stride = 16;
    // Sixteen pixels of four bytes match the stride of 16 over four rows.
    for (int i = 0; i < 16; ++i) dot.Pixels.insert(dot.Pixels.end(), {0x80, 0x80, 0x80, 0xFF});  // opaque grey
    const std::vector<uint8_t> picture = RasterToPng(dot);
    auto form = std::make_shared<TPage>(TextPage("Recibo do Pagador"));
    // repeated digit pairs: the same bar groups recur within the code
    const std::string digits = "00000000001111111111000000000011111111110000";
    TDocument doc;
    for (const char* value : {"R$ 10,00", "R$ 20,00"}) {
        TPage page = TextPage(value);
        // Three placements on each of two pages make six uses of the same bytes, against one
        // stored image.
        for (double left : {10.0, 60.0, 110.0}) page.Ops.emplace_back(TImageOp{left, 40, 20, 10, picture});
        page.Ops.emplace_back(TFormOp{form, 0, 60});
        page.Ops.emplace_back(TFormOp{form, 0, 120});
        DrawInterleaved2of5(page, 10, 200, digits);
        doc.Pages.push_back(std::move(page));
    }
    TempDir dir;
    const std::string pdf = dir.File("repetidos.pdf");
    SavePdf(doc, pdf);
    // An empty answer means the check had no complaint, including about duplicated keys.
    EXPECT_EQ(CheckPdf(pdf), "");
    std::ifstream in(pdf, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    size_t images = 0;
    for (size_t at = 0; (at = bytes.find("/Subtype /Image", at)) != std::string::npos; ++at) ++images;
    EXPECT_EQ(images, 1u);
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(print::testing::DecodePdfBars(pdf, page, 5, 206.5, 113, kSlipNarrowModule), digits);
        const std::string text = RunCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                            " " + pdf + " -");
        size_t receipts = 0;
        for (size_t at = 0; (at = text.find("Negrito Recibo do Pagador", at)) != std::string::npos; ++at) ++receipts;
        // The bold line occurs once in the form, so two hits are the two placements.
        EXPECT_EQ(receipts, 2u) << text;
    }
}

TEST(Output, PageRangeAndFailuresLeaveNoFile) {
    TempDir dir;
    // The two numbers act as a start and a count, not as first and last page: 1, 2 gives two
    // pages, while 2, 3 asks for three pages from a document that has too few left, and throws.
    SavePdf(ThreePages(), dir.File("dois.pdf"), 1, 2);
    EXPECT_EQ(PdfPages(dir.File("dois.pdf")), 2);
    EXPECT_THROW(SavePdf(ThreePages(), dir.File("x.pdf"), 2, 3), EPrintError);
    EXPECT_THROW(SavePdf(TDocument{}, dir.File("vazio.pdf")), EPrintError);
    EXPECT_THROW(SavePdf(ThreePages(), dir.File("nao/existe.pdf")), EPrintError);
    TDocument bad;
    bad.Pages.resize(1);
    TImageOp img;
    img.Width = img.Height = 10;
    // Three bytes are no picture in a known format, so the failure comes while the page is being
    // written and not from the arguments.
    img.Picture = {1, 2, 3};
    bad.Pages[0].Ops.emplace_back(img);
    EXPECT_THROW(SavePdf(bad, dir.File("ruim.pdf")), EPrintError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
        << "only dois.pdf: no partial or temporary file stays behind";
}

// A PDF made in memory is the file SavePdf writes; it touches no disk.
TEST(Output, PdfInMemory) {
    const std::string bytes = PdfBytes(ThreePages());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    TempDir dir;
    const std::string pdf = dir.File("memoria.pdf");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // pdfinfo opens it.
    std::ofstream(pdf, std::ios::binary) << bytes;
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_NE(RunCommand("pdftotext " + pdf + " -").find("Terceira página"), std::string::npos);
    EXPECT_THROW(PdfBytes(TDocument{}), EPrintError);
}

// A bitmap file of 2 x 2 pixels, 24 bits, bottom row first: red, green /
// blue, white.
std::vector<uint8_t> Bitmap2x2() {
    // The headers take 14 + 40 = 54 bytes, where the pixels start; two rows of 8 bytes bring the
    // total to 70.
    std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                              40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                              16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Pixels are stored blue, green, red. Two of them take 6 bytes, and rows are padded to a
    // multiple of 4, hence 8.
    const uint8_t rows[] = {0, 0, 255, 0, 255, 0, 0, 0,          // bottom: red, green, padding
                            255, 0, 0, 255, 255, 255, 0, 0};     // top: blue, white, padding
    b.insert(b.end(), std::begin(rows), std::end(rows));
    return b;
}

TEST(Output, BitmapPictures) {
    TPage page{20, 20, {}};
    TImageOp img;
    img.Width = img.Height = 2 * 25.4 / 96;  // one pixel of the page image per bitmap pixel
    img.Picture = Bitmap2x2();
    page.Ops.emplace_back(img);
    TRaster r = RenderPage(page, 1.0);
    auto rgb = [&](int x, int y) {
        uint32_t px;
        // Copying through memcpy avoids reading bytes through a pointer of another type. The mask
        // then drops the alpha byte and leaves red, green, blue.
        std::memcpy(&px, &r.Pixels[static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4], 4);
        return px & 0xFFFFFF;
    };
    struct Case {
        const char* name;
        int x, y;
        uint32_t colour;
    };
    // The file holds its bottom row first, so blue and white, stored last, must come out on top.
    const Case cases[] = {{"top left blue", 0, 0, 0x0000FF}, {"top right white", 1, 0, 0xFFFFFF},
                          {"bottom left red", 0, 1, 0xFF0000}, {"bottom right green", 1, 1, 0x00FF00}};
    for (const Case& c : cases) EXPECT_EQ(rgb(c.x, c.y), c.colour) << c.name;
    std::vector<uint8_t> truncated = Bitmap2x2();
    // Leaves 6 of the 16 pixel bytes, while the header still promises 2 x 2 pixels; drawing must
    // throw and not read past the end.
    truncated.resize(60);
    page.Ops[0] = TImageOp{0, 0, 20, 20, truncated};
    EXPECT_THROW(RenderPage(page, 1.0), EPrintError);
}

TEST(Output, PngPages) {
    TPage a4 = TextPage("PNG");
    TRaster r = RenderPage(a4, 1.0);
    // 210 mm is 793.7 pixels and 297 mm is 1122.5, both rounded to the nearest whole, the half
    // upwards.
    EXPECT_EQ(r.Width, 794);
    EXPECT_EQ(r.Height, 1123);
    std::vector<uint8_t> png = RenderPagePng(a4, 0.5);
    ASSERT_GT(png.size(), 8u);
    // The PNG signature has its letters in bytes 1 to 3, after one leading byte.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_THROW(RenderPage(a4, 0), EPrintError);
}

TEST(Output, MonochromeAndStretchedRegions) {
    TPage page{20, 20, {}};
    TRectOp grey;
    grey.Left = 0;
    grey.Top = 0;
    grey.Width = 10;
    grey.Height = 20;
    grey.Filled = true;
    grey.FillColor = TColor{100, 100, 100};
    // No outline, so the grey area ends at 10 mm, which is 37.8 pixels: column 5 is inside it and
    // column 70 outside.
    grey.PenWidth = 0;
    page.Ops.emplace_back(grey);
    TRaster mono = Monochrome(RenderPage(page, 1.0));
    auto pixel = [](const TRaster& r, int x, int y) {
        uint32_t px;
        std::memcpy(&px, &r.Pixels[static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4], 4);
        return px;
    };
    EXPECT_EQ(pixel(mono, 5, 5), 0xFF000000u) << "dark grey turns black";
    EXPECT_EQ(pixel(mono, 70, 5), 0xFFFFFFFFu) << "white stays white";
    // The region is given by its edges, left 38 to right 76, and then by the target size. Column
    // 38 is the first one wholly beyond the grey, so no black gets into the result.
    TRaster right = StretchRegion(mono, 38, 0, 76, 76, 10, 20);
    EXPECT_EQ(right.Width, 10);
    EXPECT_EQ(right.Height, 20);
    EXPECT_EQ(pixel(right, 0, 0), 0xFFFFFFFFu);
    // Enlarged across and reduced down, the region is still black in its last pixel, at 59, 4.
    TRaster left = StretchRegion(mono, 0, 0, 30, 76, 60, 5);
    EXPECT_EQ(pixel(left, 59, 4), 0xFF000000u);
    // Equal left and right edges make an empty region, which is refused.
    EXPECT_THROW(StretchRegion(mono, 50, 0, 50, 10, 5, 5), EPrintError);
    EXPECT_EQ(RasterToPng(right).at(1), 'P');
}

TEST(Output, PrintWithoutLpIsAClearError) {
    TempDir dir;
    SavePdf(ThreePages(), dir.File("a.pdf"));
    // The directory holds just the PDF, so the search for lp finds nothing. The error must name
    // the command.
    PathGuard path(dir.Path());
    try {
        PrintFile(dir.File("a.pdf"));
        FAIL() << "no error";
    } catch (const EPrintError& e) {
        EXPECT_NE(std::string(e.what()).find("lp"), std::string::npos) << e.what();
    }
}

TEST(Output, PrintPassesTheFileNameAsOneArgument) {
    TempDir dir;
    std::string log = dir.File("args.log");
    std::string lp = dir.File("lp");
    {
        std::ofstream script(lp);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << log << "'; done\n";
    }
    chmod(lp.c_str(), 0755);
    // Blanks, a semicolon and a command substitution in the name would be split or run if the
    // command line passed through a shell.
    std::string odd = dir.File("-rel; rm -rf x $(id).pdf");
    SavePdf(ThreePages(), odd);
    // The directory comes first, so the script is found before an installed lp; the system
    // directories stay for what the script needs.
    PathGuard path(dir.Path() + ":/usr/bin:/bin");
    PrintFile(odd, "Laser 1", 2);
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // The printer name with its blank is one argument too, and "--" ends the options before the
    // file name. The log is read at once, so PrintFile must have waited for lp to end.
    EXPECT_EQ(args, (std::vector<std::string>{"-d", "Laser 1", "-n", "2", "--", odd}));

    // The script appends, so the lines of the first call have to go before the second.
    std::filesystem::remove(log);
    PrintFileRaw(odd);
    std::ifstream raw(log);
    args.clear();
    for (std::string line; std::getline(raw, line);) args.push_back(line);
    EXPECT_EQ(args, (std::vector<std::string>{"-o", "raw", "--", odd}));
}

TEST(Output, MergeJoinsPagesInOrder) {
    TempDir dir;
    TDocument one;
    one.Pages = {TextPage("Boleto 1")};
    SavePdf(ThreePages(), dir.File("a.pdf"));
    SavePdf(one, dir.File("b.pdf"));
    MergePdf({dir.File("a.pdf"), dir.File("b.pdf")}, dir.File("junto.pdf"));
    // Three pages and one page make 4.
    EXPECT_EQ(PdfPages(dir.File("junto.pdf")), 4);
    std::string text = RunCommand("pdftotext " + dir.File("junto.pdf") + " -");
    EXPECT_LT(text.find("Terceira"), text.find("Boleto 1"));
    EXPECT_THROW(MergePdf({dir.File("a.pdf"), dir.File("falta.pdf")}, dir.File("erro.pdf")), EPrintError);
    // The missing input comes second, after a good one, and still no partial output remains.
    EXPECT_FALSE(std::filesystem::exists(dir.File("erro.pdf")));
    EXPECT_THROW(MergePdf({}, dir.File("erro.pdf")), EPrintError);
}

TEST(Output, XlsxTypedCells) {
    TempDir dir;
    TMemoryPipeline rows({"NUMERO", "VALOR", "VENCIMENTO", "CLIENTE"});
    rows.SetDisplayLabel("VALOR", "Valor");
    rows.AddRow({rtl::Variant(42), rtl::Variant(12.5), rtl::Variant::FromDate(rtl::EncodeDate(2026, 3, 9)),
                 rtl::Variant("ACME & Cia")});
    // Serial 46090 is 9 March 2026, the date of the row above, and the half is noon. "12,5" looks
    // like a number but was given as text and must stay so.
    rows.AddRow({rtl::Variant(43), rtl::Variant::Null(), rtl::Variant::FromDate(46090.5), rtl::Variant("12,5")});
    std::string path = dir.File("titulos.xlsx");
    ExportPipelineToXlsx(rows, path);
    std::string sheet = RunCommand("unzip -p " + path + " xl/worksheets/sheet1.xml");
    std::string book = RunCommand("unzip -p " + path + " xl/workbook.xml");
    std::string styles = RunCommand("unzip -p " + path + " xl/styles.xml");
    std::string strings = RunCommand("unzip -p " + path + " xl/sharedStrings.xml");
    struct Case {
        const char* name;
        const std::string& part;
        const char* snippet;
    };
    // Row 1 of the sheet holds the labels, so the first record is in row 2 and the second in row
    // 3. Texts are kept in the shared strings part, and the cell just refers to them.
    const Case cases[] = {
        {"sheet name", book, "name=\"Relatório\""},
        {"integer", sheet, "<c r=\"A2\"><v>42</v></c>"},
        {"number", sheet, "<c r=\"B2\"><v>12.5</v></c>"},
        {"date as serial with a format", sheet, "<v>46090</v>"},
        {"date and time", sheet, "<v>46090.5</v>"},
        {"text stays text", sheet, "<c r=\"D3\" t=\"s\">"},
        {"label", strings, "<t>Valor</t>"},
        {"escaped text", strings, "ACME &amp; Cia"},
        {"date format", styles, "dd/mm/yyyy"},
    };
    for (const Case& c : cases) EXPECT_NE(c.part.find(c.snippet), std::string::npos) << c.name;
    // A null writes no cell at all, in contrast to an empty text or a zero.
    EXPECT_EQ(sheet.find("r=\"B3\""), std::string::npos) << "null stays blank";
    EXPECT_THROW(ExportPipelineToXlsx(rows, dir.File("nao/existe.xlsx")), EPrintError);
    // the workbook was written beside its name and put under it: nothing else stays
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(Output, XlsxNotClosedLeavesNothing) {
    TempDir dir;
    {
        // The writer goes out of scope without being closed, and the workbook must then not appear
        // under its name nor leave a temporary file.
        TXlsxWriter xls(dir.File("parcial.xlsx"));
        xls.WriteText(0, 0, "x");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
}

TEST(Preview, NavigationSearchAndRanges) {
    TPreviewModel preview(ThreePages());
    EXPECT_EQ(preview.PageCount(), 3);
    struct Find {
        const char* text;
        int from;
        int page;
    };
    // The search includes the starting page, ignores case even for accented letters, and does not
    // wrap: "Primeira" from page 2 gives 0, the answer for no match.
    const Find finds[] = {{"segunda", 1, 2}, {"PÁGINA", 2, 2}, {"Primeira", 2, 0}, {"nada", 1, 0}};
    for (const Find& f : finds) EXPECT_EQ(preview.FindPage(f.text, f.from), f.page) << f.text;
    const int clamps[][2] = {{0, 1}, {2, 2}, {9, 3}};
    for (const auto& c : clamps) EXPECT_EQ(preview.ClampPage(c[0]), c[1]) << c[0];
    EXPECT_NEAR(preview.ZoomPageWidth(1, 794), 1.0, 0.001);
    // The smaller ratio wins: the width would allow 1.0, but 561 of 1122.5 pixels in height gives
    // 0.5.
    EXPECT_NEAR(preview.ZoomWholePage(1, 794, 561), 0.5, 0.001);
    TRaster img = preview.PageImage(2, 0.25);
    // A quarter of 793.7 is 198.4; taking a quarter of the already rounded 794 would give 198.5.
    EXPECT_EQ(img.Width, 198);
    EXPECT_THROW(preview.PageImage(4, 1), EPrintError);
    TempDir dir;
    // Here the numbers are first and last page, both included, unlike the start and count of
    // SavePdf.
    preview.SaveRange(dir.File("faixa.pdf"), 2, 3);
    EXPECT_EQ(PdfPages(dir.File("faixa.pdf")), 2);
    EXPECT_THROW(preview.SaveRange(dir.File("x.pdf"), 3, 4), EPrintError);
    // Set after the last use of pdfinfo, which is itself found through PATH. With no lp to be
    // found, printing throws.
    PathGuard path(dir.Path());
    EXPECT_THROW(preview.PrintRange(1, 1), EPrintError);
}

}  // namespace
}  // namespace print
