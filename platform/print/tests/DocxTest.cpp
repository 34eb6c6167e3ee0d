// Filling DOCX templates: marks whole, split across runs, absent and
// repeated; values that XML must escape; packages that are not DOCX.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/print/Docx.h"
#include "platform/print/Page.h"
#include "platform/print/tests/TestFiles.h"

namespace print {
namespace {

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const char kTail[] = "</w:body></w:document>";

// Works on single bytes, which suits UTF-8: the bytes of an accented letter never equal one of the
// three characters replaced here.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

// One paragraph whose runs hold the pieces given.
std::string Paragraph(std::initializer_list<const char*> runs) {
    std::string p = "<w:p>";
    // The bold property gives the runs some markup between the pieces of a split mark, and
    // xml:space keeps blanks at the ends of a piece, as in "To: <<NOME".
    for (const char* r : runs)
        p += "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + Escaped(r) + "</w:t></w:r>";
    return p + "</w:p>";
}

std::string Docx(const std::string& paragraphs) { return MinimalDocx(kHead + paragraphs + kTail); }

// Each case fills one body and compares the plain text read back, where paragraphs are joined by a
// line break. A mark may cross runs but not paragraphs, and a name without a value stays as
// written. Filling is a single pass: with A holding "<<B>>", the text "<<A>><<B>>" gives "<<B>>b"
// and not "bb".
TEST(Docx, MarksAreReplacedInTheBody) {
    struct Caso {
        const char* nome;
        std::string corpo;
        TDocxValues valores;
        const char* texto;
    } casos[] = {
        {"whole mark", Paragraph({"Invoice <<NUMERO_INVOICE>> of 2026"}), {{"NUMERO_INVOICE", "INV-7"}},
         "Invoice INV-7 of 2026"},
        {"split in three runs", Paragraph({"To: <<NOME", "_CLIEN", "TE>>!"}), {{"NOME_CLIENTE", "Acme"}}, "To: Acme!"},
        {"split at the brackets", Paragraph({"<", "<A>", ">"}), {{"A", "1"}}, "1"},
        {"mark of an absent column stays", Paragraph({"<<PORTO>> <<A>>"}), {{"A", "x"}}, "<<PORTO>> x"},
        {"empty value", Paragraph({"[<<A>>]"}), {{"A", ""}}, "[]"},
        {"repeated mark", Paragraph({"<<A>>-<<A>>"}), {{"A", "z"}}, "z-z"},
        {"case of the name ignored", Paragraph({"<<numero>>"}), {{"NUMERO", "9"}}, "9"},
        {"value with a mark is not filled again", Paragraph({"<<A>><<B>>"}), {{"A", "<<B>>"}, {"B", "b"}}, "<<B>>b"},
        {"stray brackets", Paragraph({"a << b >> <<<A>>>"}), {{"A", "1"}}, "a << b >> <1>"},
        {"two paragraphs", Paragraph({"<<A>>"}) + Paragraph({"<<B>>"}), {{"A", "1"}, {"B", "2"}}, "1\n2"},
        {"no mark split across paragraphs", Paragraph({"<<A"}) + Paragraph({">>"}), {{"A", "1"}}, "<<A\n>>"},
        {"accents", Paragraph({"<<DESCRICAO>>"}), {{"DESCRICAO", "Coração de alcatra"}}, "Coração de alcatra"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(DocxText(MergeDocx(Docx(c.corpo), c.valores)), c.texto);
    }
}

TEST(Docx, ValuesAreEscapedAndSpacesKept) {
    // The second paragraph is written by hand without xml:space, so the two blanks before y and
    // the one after it survive only if the merge itself sees to them. The value of A holds the
    // characters that would break the XML if copied raw.
    std::string out = MergeDocx(Docx(Paragraph({"<<A>>"}) + "<w:p><w:r><w:t>x&lt;&lt;B&gt;&gt;</w:t></w:r></w:p>"),
                                {{"A", "A&B <x> \"q\""}, {"B", "  y "}});
    EXPECT_EQ(DocxText(out), "A&B <x> \"q\"\nx  y ");
    // the package is still a DOCX the reader opens, with its other parts
    EXPECT_EQ(DocxText(MergeDocx(out, {})), "A&B <x> \"q\"\nx  y ");
}

TEST(Docx, WhatIsNotADocxIsRefused) {
    std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The padding makes the sample 608 bytes long; std::string counts its length, so the zero
    // bytes are part of it.
    ole += std::string(600, '\0');
    EXPECT_TRUE(IsBinaryWordDocument(ole));
    try {
        MergeDocx(ole, {});
        FAIL() << "a .doc was filled";
    } catch (const EPrintError& e) {
        // The message has to name .doc, so that the user learns which kind of file was given
        // instead of a general failure.
        EXPECT_NE(std::string(e.what()).find(".doc"), std::string::npos) << e.what();
    }
    // These fail at different depths: no bytes, no package, a package cut after 30 bytes, and a
    // whole package whose body leaves its elements open.
    struct Caso {
        const char* nome;
        std::string bytes;
    } casos[] = {
        {"empty", ""},
        {"text", "hello"},
        {"zip without body", MinimalDocx("<a/>").substr(0, 30)},
        {"body not XML", MinimalDocx("<w:document><w:body>")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_THROW(MergeDocx(c.bytes, {{"A", "1"}}), EPrintError);
    }
}

TEST(Docx, FileAppearsWholeUnderItsName) {
    // Inside namespace print the name testing means print::testing, which hides the global
    // namespace of Google Test.
    testing::TempDir dir;
    const std::string path = dir.File("carta.docx");
    MergeDocxToFile(Docx(Paragraph({"<<A>>"})), {{"A", "ok"}}, path);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(DocxText(bytes.str()), "ok");
    // a failing merge leaves the previous file and no scratch file
    EXPECT_THROW(MergeDocxToFile("not a docx", {}, path), EPrintError);
    // One regular file after the failed merge means that carta.docx is still there and nothing was
    // left beside it.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace print
