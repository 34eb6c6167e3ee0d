// Report templates in text form: a template bound to its pipelines by user
// name prints their rows; unknown content and unknown pipelines are refused.
#include <gtest/gtest.h>

#include "platform/print/Page.h"
#include "platform/print/ReportTemplate.h"

namespace print {
namespace {

// Joins the texts of all pages in drawing order, each closed by a bar. The bar pins the end of a
// text in a search: "1.300,0|" is not found inside "1.300,00|", so the two sum formats can be told
// apart.
std::string Texts(const TDocument& doc) {
    std::string all;
    for (const TPage& p : doc.Pages)
        for (const auto& op : p.Ops)
            if (const auto* t = std::get_if<TTextOp>(&op)) all += t->Text + "|";
    return all;
}

// Exercises the nesting the loader has to handle: a group with its own header and footer, a
// sub-report inside the detail reading a different pipeline, and a region holding a calculated
// field. The escaped ampersand in the memo must come out as a plain one.
const char kInvoice[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report pipeline="Invoice" paper="Letter" marginLeft="12" title="Commercial invoice">
  <title height="12"><label left="0" top="0" width="120" height="8" caption="COMMERCIAL INVOICE" bold="true" fontSize="14"/></title>
  <group field="NUMERO">
    <header height="7"><field name="num" field="NUMERO" left="0" top="0" width="40" height="5"/></header>
    <footer height="7"><calc field="VALOR" format="#,0.00" left="100" top="0" width="40" height="5"/></footer>
  </group>
  <detail height="6">
    <field field="PRODUTO" left="0" top="0" width="80" height="5"/>
    <field field="VALOR" format="#,0.00" align="right" left="100" top="0" width="40" height="5"/>
    <subreport name="sub" left="0" top="5" width="150" height="5" pipeline="Container">
      <detail height="5"><field field="CONTAINER" left="10" top="0" width="60" height="5"/></detail>
    </subreport>
  </detail>
  <summary height="10"><memo left="0" top="0" width="150" height="5">Thank you &amp; goodbye</memo>
    <region top="5" width="60" height="5"><calc field="VALOR" format="#,0.0" width="40" height="5"/></region>
    <image field="LOGO" type="MetaFile" left="0" top="5" width="10" height="10"/></summary>
  <pageFooter height="6"><system type="PageNofM" format="Page {N} of {M}" left="0" top="0" width="50" height="5"/></pageFooter>
</report>)";

TEST(ReportTemplate, TemplateBindsItsPipelinesByName) {
    TMemoryPipeline invoice({"NUMERO", "PRODUTO", "VALOR", "LOGO"});
    // Both rows share one NUMERO, so they form one group. The null LOGO leaves the image component
    // without content.
    invoice.AddRow({rtl::Variant("INV-1"), rtl::Variant("Beef"), rtl::Variant(1200.5), rtl::Variant()});
    invoice.AddRow({rtl::Variant("INV-1"), rtl::Variant("Tallow"), rtl::Variant(99.5), rtl::Variant()});
    TMemoryPipeline container({"CONTAINER"});
    container.AddRow({rtl::Variant("MSCU1234565")});
    // The template names its pipelines, and this map turns the names into objects. It holds plain
    // pointers to locals declared earlier, which therefore outlive the report that reads them.
    auto report = LoadReportTemplate(kInvoice, {{"Invoice", &invoice}, {"Container", &container}});
    // Attributes of the root element go to the page set-up and the title before anything is
    // generated.
    EXPECT_EQ(report->PageSetup.PaperSize, TPaperSize::Letter);
    EXPECT_DOUBLE_EQ(report->PageSetup.MarginLeft, 12);
    EXPECT_EQ(report->ReportTitle, "Commercial invoice");
    std::string text = Texts(report->Generate());
    // The amounts show the number format applied with a point for thousands and a comma for
    // decimals. Both calculated fields add 1200.5 + 99.5 = 1300, one with two decimals and one
    // with one.
    for (const char* expected : {"COMMERCIAL INVOICE|", "INV-1|", "Beef|", "1.200,50|", "Tallow|", "MSCU1234565|",
                                 "1.300,00|", "1.300,0|", "Thank you & goodbye|", "Page 1 of 1|"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
}

// Loading is strict: an unknown element, attribute or pipeline, a malformed value or misplaced
// text throws instead of being skipped, so a mistake in a template shows up before any page is
// made.
TEST(ReportTemplate, UnknownContentIsRefused) {
    // The only pipeline on offer is named A, so the cases that name Other or X cannot be bound.
    TMemoryPipeline rows({"A"});
    struct Caso {
        const char* nome;
        const char* xml;
    } casos[] = {
        {"not XML", "<report"},
        {"other root", "<html/>"},
        {"two roots", "<report/><report/>"},
        {"doctype", "<!DOCTYPE report [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><report/>"},
        {"unknown element", "<report><script>x</script></report>"},
        {"unknown component", "<report><detail><sql text=\"DELETE\"/></detail></report>"},
        {"unknown attribute", "<report><detail><label file=\"/etc/passwd\"/></detail></report>"},
        {"unknown pipeline", "<report pipeline=\"Other\"/>"},
        {"field of an unknown pipeline", "<report><detail><field field=\"A\" pipeline=\"X\"/></detail></report>"},
        {"field without name", "<report><detail><field/></detail></report>"},
        {"measure not a number", "<report><detail height=\"abc\"/></report>"},
        {"measure out of range", "<report><detail><label width=\"1e9\"/></detail></report>"},
        {"infinite", "<report marginLeft=\"inf\"/>"},
        {"bad flag", "<report><detail visible=\"yes\"/></report>"},
        {"bad colour", "<report><detail><label color=\"red\"/></detail></report>"},
        {"custom paper without size", "<report paper=\"Custom\"/>"},
        {"below a later component", "<report><detail><label name=\"a\" below=\"b\"/><label name=\"b\"/></detail></report>"},
        {"text in a band", "<report><detail>hello</detail></report>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only the load is called, so each refusal has to come from reading the template and not
        // from Generate.
        EXPECT_THROW(LoadReportTemplate(c.xml, {{"A", &rows}}), EPrintError);
    }
    // Nests one sub-report more than kMaxTemplateDepth allows. Every element is closed again, so
    // the refusal comes from the depth and not from broken XML.
    std::string deep = "<report><detail>";
    for (int i = 0; i < kMaxTemplateDepth + 1; ++i) deep += "<subreport><detail>";
    for (int i = 0; i < kMaxTemplateDepth + 1; ++i) deep += "</detail></subreport>";
    deep += "</detail></report>";
    EXPECT_THROW(LoadReportTemplate(deep, {}), EPrintError);
}

}  // namespace
}  // namespace print
