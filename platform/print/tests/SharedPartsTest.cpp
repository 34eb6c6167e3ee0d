/*
 * Builds small documents in memory, passes their pages to WithSharedParts and checks which draw
 * operations end up in one form placed at the start of the pages and which stay where they were.
 * Pages are filled by the small helpers, passed on as pointers into the document, and compared
 * afterwards as short strings that list the kinds of operation in drawing order. The first test
 * also saves its document and looks for the same sharing in the PDF's text and raw bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/print/QpdfMerge.h"
#include "platform/print/Render.h"
#include "platform/print/SharedParts.h"
#include "platform/print/tests/TestFiles.h"

namespace print {
namespace {

using print::testing::RunCommand;
using print::testing::TempDir;

TTextOp Text(double x, double y, const std::string& text, bool bold = false) {
    TTextOp t;
    t.Left = x;
    t.Top = y;
    t.Text = text;
    t.Font.Size = 8;
    t.Font.Bold = bold;
    return t;
}

TLineOp Rule(double y) {
    TLineOp l;
    l.X1 = 10;
    l.X2 = 200;
    l.Y1 = l.Y2 = y;
    return l;
}

TRectOp Filled(double x, double y, double w, double h) {
    TRectOp r;
    r.Left = x;
    r.Top = y;
    r.Width = w;
    r.Height = h;
    r.Filled = true;
    r.FillColor = clSilver;
    return r;
}

// The fixed part of a slip: captions under their rules.
void Captions(TPage& page) {
    // Rules land at y 20, 30, 40, 50 and 60, each with its caption 1 below, so a page starts with
    // ten operations identical to those of the other pages.
    double y = 20;
    for (const char* caption : {"Vencimento", "Beneficiário", "Nosso Número", "Valor do Documento", "Pagador"}) {
        page.Ops.emplace_back(Rule(y));
        page.Ops.emplace_back(Text(12, y + 1, caption));
        y += 10;
    }
}

// The pointers lead into doc.Pages, so the document must outlive them and its page list must not
// grow while they are in use.
std::vector<const TPage*> Pointers(const TDocument& doc) {
    std::vector<const TPage*> pages;
    for (const TPage& p : doc.Pages) pages.push_back(&p);
    return pages;
}

// Only a text's content is written out; other operations give just their kind, so a difference in
// position, size or colour does not show in this string.
std::string Ops(const TPage& page) {
    std::string out;
    for (const TDrawOp& op : page.Ops) {
        if (const auto* t = std::get_if<TTextOp>(&op)) out += "text " + t->Text + ";";
        else if (std::holds_alternative<TLineOp>(op)) out += "line;";
        else if (std::holds_alternative<TRectOp>(op)) out += "rect;";
        else if (std::holds_alternative<TFormOp>(op)) out += "form;";
        else out += "other;";
    }
    return out;
}

TEST(SharedParts, RepeatedCaptionsGoIntoOneFormThatEveryPageReads) {
    TDocument doc;
    for (const char* value : {"R$ 10,00", "R$ 20,00", "R$ 30,00"}) {
        TPage page;
        Captions(page);
        // The value differs on each page and stands at the height of the fourth caption (50 + 1),
        // so it is the one operation that cannot be shared.
        page.Ops.emplace_back(Text(150, 51, value, true));
        doc.Pages.push_back(std::move(page));
    }
    const std::vector<TPage> pages = WithSharedParts(Pointers(doc));
    ASSERT_EQ(pages.size(), 3u);
    const TPage* form = nullptr;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // Eleven operations become two: the form in place of the ten of the captions, then the
        // page's own value.
        ASSERT_EQ(pages[i].Ops.size(), 2u);
        const auto& placed = std::get<TFormOp>(pages[i].Ops[0]);
        if (i == 0) form = placed.Form.get();
        // Compares addresses, not content: equal copies of the form, one for each page, would fail
        // here.
        EXPECT_EQ(placed.Form.get(), form);
        EXPECT_EQ(placed.Left, 0);
        EXPECT_EQ(placed.Top, 0);
        EXPECT_EQ(PageText(pages[i]), PageText(doc.Pages[i]));
    }
    EXPECT_EQ(Ops(*form),
              "line;text Vencimento;line;text Beneficiário;line;text Nosso Número;line;text Valor do Documento;"
              "line;text Pagador;");
    EXPECT_EQ(Ops(pages[2]), "form;text R$ 30,00;");

    TempDir dir;
    const std::string pdf = dir.File("fichas.pdf");
    // The document saved is the original one, without any form in it, so the single form counted
    // below has to come from the saving itself.
    SavePdf(doc, pdf);
    for (const char* page : {"1", "3"}) {
        const std::string text = RunCommand(std::string("pdftotext -layout -f ") + page + " -l " + page + " " + pdf + " -");
        EXPECT_NE(text.find("Valor do Documento"), std::string::npos) << text;
        EXPECT_NE(text.find(page[0] == '1' ? "R$ 10,00" : "R$ 30,00"), std::string::npos) << text;
    }
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    size_t forms = 0;
    // Counts the marker in the raw file, so it depends on this exact spacing and on the dictionary
    // being written uncompressed. Stepping one byte past each hit keeps the search from finding it
    // again.
    for (size_t at = 0; (at = bytes.find("/Subtype /Form", at)) != std::string::npos; ++at) ++forms;
    EXPECT_EQ(forms, 1u);
    EXPECT_EQ(CheckPdf(pdf), "");
}

// What each page shows stays as it was: an operation stays on the page where
// drawing it first would put it under, or over, something it was not.
TEST(SharedParts, NothingMovesUnderOrOverWhatItWasNot) {
    // Each case draws captions, then the page's own operations, then the repeated one. A form is
    // drawn first, so moving the repeated one changes what it covers: the box spans x 150 to 190
    // and y 68 to 78, and a text at 152, 70 would vanish under it, while one at 12, 90 is not
    // touched. Text over text may move, since neither hides the other.
    struct Caso {
        const char* name;
        std::vector<TDrawOp> own;     // before the repeated operation, different on each page
        TDrawOp repeated;
        const char* page;             // the first page as drawn (its own text ends in 0)
    } casos[] = {
        {"ink over a box of its own page stays", {Filled(150, 68, 40, 10)}, Text(152, 70, "Vencido"),
         "form;rect;text Vencido;"},
        {"ink away from the box moves", {Filled(150, 68, 40, 10)}, Text(12, 90, "Vencido"), "form;rect;"},
        {"a box over own ink stays", {Text(152, 70, "R$ 1,00")}, Filled(150, 68, 40, 10),
         "form;text R$ 1,000;rect;"},
        {"a box away from own ink moves", {Text(12, 90, "R$ 1,00")}, Filled(150, 68, 40, 10),
         "form;text R$ 1,000;"},
        {"ink under own ink moves", {Text(152, 70, "R$ 1,00")}, Text(152, 70, "Vencido"), "form;text R$ 1,000;"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        TDocument doc;
        for (int i = 0; i < 2; ++i) {
            TPage page;
            Captions(page);
            for (TDrawOp op : c.own) {
                // the page's own: a little different on every page
                if (auto* r = std::get_if<TRectOp>(&op)) r->Height += i;
                // "R$ 1,00" becomes "R$ 1,000" on the first page and "R$ 1,001" on the second,
                // which is why the expected strings end in an extra 0.
                if (auto* t = std::get_if<TTextOp>(&op)) t->Text += std::to_string(i);
                page.Ops.push_back(op);
            }
            page.Ops.push_back(c.repeated);
            doc.Pages.push_back(std::move(page));
        }
        const std::vector<TPage> pages = WithSharedParts(Pointers(doc));
        EXPECT_EQ(Ops(pages[0]), c.page);
    }
}

TEST(SharedParts, PagesKeepTheirOpsWhereLittleOrNothingRepeats) {
    struct Caso {
        const char* name;
        int captions;     // repeated operations
        double height2;   // the second page's height
    } casos[] = {
        {"too few repeated operations", 1, 297},
        {"pages of different sizes", 5, 148},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        TDocument doc;
        for (int i = 0; i < 2; ++i) {
            TPage page;
            // Only the second page's height is set. The first case therefore tests the count alone
            // as long as 297 is also the height a new page starts with.
            if (i == 1) page.Height = c.height2;
            for (int k = 0; k < c.captions; ++k) page.Ops.emplace_back(Rule(20 + 10 * k));
            page.Ops.emplace_back(Text(150, 51, "R$ " + std::to_string(i)));
            doc.Pages.push_back(std::move(page));
        }
        const std::vector<TPage> pages = WithSharedParts(Pointers(doc));
        // With one repeated rule, or five on pages of unequal height, no form may appear and the
        // order of operations must be unchanged.
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Ops(pages[i]), Ops(doc.Pages[i]));
    }
}

}  // namespace
}  // namespace print
