/*
 * Builds a TReport from an XML template. LoadReportTemplate checks the size, the parse and the
 * root, then one Reader walks down the tree: report to groups and bands, bands to components, and
 * from a sub-report back into ReadReport or from a region back into ReadComponents, with one depth
 * count along both. An object is first added to its owner and then filled from its attributes. An
 * unknown attribute or a malformed value throws at once, and the half-built report goes with its
 * unique_ptr. The report keeps plain pointers to the caller's pipelines, so these must outlive it.
 */
#include "platform/print/ReportTemplate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <set>

namespace print {

namespace {

constexpr double kMaxMeasure = 2000;  // mm: larger than any paper

// Being noreturn matters: Flag, Alignment and ReadComponent end in a call to it instead of a
// return value, and the else branches that call it need no exit of their own.
[[noreturn]] void Refuse(const std::string& why) { throw EPrintError("Modelo de relatório inválido: " + why); }

// Carries only the pipeline map; the report, the band and the depth travel as arguments, so the
// same object serves nested sub-reports.
class Reader {
public:
    explicit Reader(const TPipelinesByName& pipelines) : pipelines_(pipelines) {}

    // Fills a report that already exists, either the root one or the one a TSubReport owns. The
    // depth is 0 for the root and grows by one for a sub-report or region around it; the test
    // comes first so that deep nesting ends in an error and not in an exhausted stack.
    void ReadReport(pugi::xml_node node, TReport& report, int depth) {
        if (depth > kMaxTemplateDepth) Refuse("sub-relatórios aninhados demais");
        Allowed(node, {"pipeline", "paper", "orientation", "paperWidth", "paperLength", "marginLeft", "marginTop",
                       "marginRight", "marginBottom", "title", "columns", "columnWidth"});
        // An absent attribute leaves DataPipeline null, and the detail then prints once. An
        // attribute that is present but empty is looked up under the empty name like any other.
        if (node.attribute("pipeline")) report.DataPipeline = Pipeline(node.attribute("pipeline").value());
        std::string paper = node.attribute("paper").as_string("A4");
        if (paper == "A4") report.PageSetup.PaperSize = TPaperSize::A4;
        else if (paper == "Letter") report.PageSetup.PaperSize = TPaperSize::Letter;
        else if (paper == "Custom") report.PageSetup.PaperSize = TPaperSize::Custom;
        else Refuse("papel \"" + paper + "\"");
        std::string orientation = node.attribute("orientation").as_string("portrait");
        if (orientation == "portrait") report.PageSetup.Orientation = TOrientation::Portrait;
        else if (orientation == "landscape") report.PageSetup.Orientation = TOrientation::Landscape;
        else Refuse("orientação \"" + orientation + "\"");
        TPageSetup& p = report.PageSetup;
        p.PaperWidth = Measure(node, "paperWidth", p.PaperWidth);
        p.PaperLength = Measure(node, "paperLength", p.PaperLength);
        // Tested only after both sizes are read, since Measure lets zero and negative numbers
        // through. For A4 and Letter the two values are stored but not checked here.
        if (p.PaperSize == TPaperSize::Custom && (p.PaperWidth <= 0 || p.PaperLength <= 0))
            Refuse("papel sob medida sem largura ou altura");
        p.MarginLeft = Measure(node, "marginLeft", p.MarginLeft);
        p.MarginTop = Measure(node, "marginTop", p.MarginTop);
        p.MarginRight = Measure(node, "marginRight", p.MarginRight);
        p.MarginBottom = Measure(node, "marginBottom", p.MarginBottom);
        report.ReportTitle = node.attribute("title").as_string();
        report.Columns = Integer(node, "columns", 1, 1, 20);
        report.ColumnWidth = Number(node, "columnWidth", 0, 0, kMaxMeasure);
        // Bands may come in any order in the XML, because the name picks the member to fill. A
        // second <title> adds its components to the same band and keeps the earlier height unless
        // it gives its own.
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string name = child.name();
            if (name == "title") ReadBand(child, report.Title, depth);
            else if (name == "pageHeader") ReadBand(child, report.PageHeader, depth);
            else if (name == "columnHeader") ReadBand(child, report.ColumnHeader, depth);
            else if (name == "detail") ReadBand(child, report.Detail, depth);
            else if (name == "subDetail") ReadBand(child, report.AddSubDetail(child.attribute("name").as_string()), depth);
            else if (name == "summary") ReadBand(child, report.Summary, depth);
            else if (name == "pageFooter") ReadBand(child, report.PageFooter, depth);
            else if (name == "group") ReadGroup(child, report, depth);
            else Refuse("elemento <" + name + "> no relatório");
        }
    }

private:
    // A reference, not a copy: the map must live as long as the Reader, while the report needs
    // only the pipelines themselves afterwards.
    const TPipelinesByName& pipelines_;

    // A name mapped to null is refused just like a missing one, so a pipeline named in the
    // template never ends up as the null that means "no pipeline".
    TDataPipeline* Pipeline(const std::string& name) {
        auto it = pipelines_.find(name);
        if (it == pipelines_.end() || !it->second) Refuse("fonte de dados \"" + name + "\" desconhecida");
        return it->second;
    }

    // Called before the attributes of an element are used, so a misspelt one such as "widht" is an
    // error and not a silent default. Names are compared exactly, case included.
    static void Allowed(pugi::xml_node node, std::initializer_list<const char*> names) {
        for (pugi::xml_attribute a : node.attributes()) {
            bool known = false;
            for (const char* n : names) known = known || std::strcmp(a.name(), n) == 0;
            if (!known) Refuse(std::string("atributo ") + a.name() + " em <" + node.name() + ">");
        }
    }

    // An absent attribute returns the fallback without a range check; a present one must be a
    // whole number text within low and high, both included.
    static double Number(pugi::xml_node node, const char* name, double fallback, double low, double high) {
        pugi::xml_attribute a = node.attribute(name);
        if (!a) return fallback;
        const char* text = a.value();
        char* end = nullptr;
        double v = std::strtod(text, &end);
        // The first test catches text with no number, "" included; the second catches a tail, as
        // in "12mm". isfinite is needed beside the range because NaN compares false with both
        // limits and would slip through them.
        if (end == text || *end != '\0' || !std::isfinite(v) || v < low || v > high)
            Refuse(std::string("valor \"") + text + "\" de " + name + " em <" + node.name() + ">");
        return v;
    }
    // For positions, margins and paper sizes: negative values pass, down to -2000 mm. Sizes that
    // must not be negative call Number with a low limit of 0.
    static double Measure(pugi::xml_node node, const char* name, double fallback) {
        return Number(node, name, fallback, -kMaxMeasure, kMaxMeasure);
    }
    // Number has already held the value within low and high, so the cast cannot overflow. "3.0"
    // gives 3, while "2.5" is refused rather than rounded.
    static int Integer(pugi::xml_node node, const char* name, int fallback, int low, int high) {
        double v = Number(node, name, fallback, low, high);
        if (v != std::floor(v)) Refuse(std::string("valor de ") + name + " em <" + node.name() + "> não é inteiro");
        return static_cast<int>(v);
    }
    // Only the exact words "true" and "false" count; "1", "True" or an empty value is refused.
    static bool Flag(pugi::xml_node node, const char* name, bool fallback) {
        pugi::xml_attribute a = node.attribute(name);
        if (!a) return fallback;
        std::string v = a.value();
        if (v == "true") return true;
        if (v == "false") return false;
        Refuse("valor \"" + v + "\" de " + name + " em <" + node.name() + ">");
    }
    // A missing attribute means left. A caller with another default has to test for the attribute
    // itself, as the calc branch does.
    static TAlignment Alignment(pugi::xml_node node) {
        std::string v = node.attribute("align").as_string("left");
        if (v == "left") return TAlignment::Left;
        if (v == "center") return TAlignment::Center;
        if (v == "right") return TAlignment::Right;
        Refuse("alinhamento \"" + v + "\"");
    }
    static TColor Color(pugi::xml_node node, const char* name, TColor fallback) {
        pugi::xml_attribute a = node.attribute(name);
        if (!a) return fallback;
        std::string v = a.value();
        // Checking the digits here keeps out what strtoul would accept by itself, such as a sign
        // or a "0x" prefix, and the fixed length rules out short forms like "#FFF".
        if (v.size() != 7 || v[0] != '#' || v.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            Refuse("cor \"" + v + "\" (use #RRGGBB)");
        unsigned long rgb = std::strtoul(v.c_str() + 1, nullptr, 16);
        // The casts keep the low 8 bits of each shift: "#1E90FF" gives 0x1E, then 0x1E90 cut to
        // 0x90, then 0xFF.
        return TColor{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
    }

    // Groups are added in the order of the XML. Header and footer are both optional, and one left
    // out keeps the band as TGroup made it.
    void ReadGroup(pugi::xml_node node, TReport& report, int depth) {
        Allowed(node, {"field", "newPage"});
        std::string field = node.attribute("field").as_string();
        if (field.empty()) Refuse("grupo sem campo de quebra");
        TGroup& g = report.AddGroup(field);
        g.NewPage = Flag(node, "newPage", false);
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string name = child.name();
            if (name == "header") ReadBand(child, g.Header, depth);
            else if (name == "footer") ReadBand(child, g.Footer, depth);
            else Refuse("elemento <" + name + "> no grupo");
        }
    }

    void ReadBand(pugi::xml_node node, TBand& band, int depth) {
        Allowed(node, {"height", "visible", "name"});
        // The fallback is the height the band already has, not 0, so a sub-detail or repeated band
        // without the attribute is not flattened.
        band.Height = Number(node, "height", band.Height, 0, kMaxMeasure);
        band.Visible = Flag(node, "visible", true);
        if (node.attribute("name")) band.Name = node.attribute("name").value();
        ReadComponents(node, band, depth);
    }

    // Serves bands and regions alike. Components are added in the order of the XML, which is also
    // the drawing order: a later one prints over an earlier one.
    void ReadComponents(pugi::xml_node node, TBand& band, int depth) {
        // One map for each band or region, so "below" cannot reach a component in another
        // container. The plain pointers stay valid while the band grows, because it holds its
        // components through unique_ptr.
        std::map<std::string, TReportComponent*> byName;
        for (pugi::xml_node child : node.children()) {
            // Blank text between elements arrives as nodes because the document is parsed with
            // parse_ws_pcdata; without this skip, ordinary indentation would be refused.
            if (child.type() == pugi::node_pcdata && std::string(child.value()).find_first_not_of(" \t\r\n") == std::string::npos)
                continue;
            if (child.type() != pugi::node_element) Refuse(std::string("conteúdo fora de um componente em <") + node.name() + ">");
            TReportComponent& c = ReadComponent(child, band, depth);
            // Registered before "below" is looked up, so a component naming itself is found and
            // refused by the second test. When a name repeats, the later component takes it over:
            // a second "a" with below="a" counts as pointing at itself.
            if (!c.Name.empty()) byName[c.Name] = &c;
            if (pugi::xml_attribute below = child.attribute("below")) {
                auto it = byName.find(below.value());
                if (it == byName.end() || it->second == &c)
                    Refuse(std::string("componente \"") + below.value() + "\" de below não vem antes na banda");
                // The target has been read earlier, so these links run backwards only and cannot
                // form a cycle.
                c.ShiftRelativeTo = it->second;
            }
        }
    }

    // Must run on a component fresh from Add, since the current members serve as defaults: without
    // width and height a box is 30 by 5 mm. "name" and "below" are accepted in the lists but
    // handled by Add and ReadComponents.
    static void Box(pugi::xml_node node, TReportComponent& c) {
        c.Left = Measure(node, "left", c.Left);
        c.Top = Measure(node, "top", c.Top);
        c.Width = Number(node, "width", c.Width, 0, kMaxMeasure);
        c.Height = Number(node, "height", c.Height, 0, kMaxMeasure);
        c.Visible = Flag(node, "visible", true);
        c.Font.Name = node.attribute("font").as_string(c.Font.Name.c_str());
        c.Font.Size = Number(node, "fontSize", c.Font.Size, 1, 200);
        c.Font.Bold = Flag(node, "bold", false);
        c.Font.Italic = Flag(node, "italic", false);
        c.Font.Underline = Flag(node, "underline", false);
        c.Font.Color = Color(node, "color", c.Font.Color);
    }

// The attributes shared by components with a box and a font, spliced into the lists given to
// Allowed. One added here must also be read in Box, or it would be accepted without effect.
#define KORVA_BOX "name", "left", "top", "width", "height", "visible", "font", "fontSize", "bold", "italic", "underline", "color", "below"

    // Makes the component its element name asks for, adds it to the band and returns it for the
    // "below" link. A new kind needs its own Allowed list, a Box call, and either NoChildren or
    // its own handling of the content.
    TReportComponent& ReadComponent(pugi::xml_node node, TBand& band, int depth) {
        std::string kind = node.name();
        std::string name = node.attribute("name").as_string();
        if (kind == "label") {
            Allowed(node, {KORVA_BOX, "caption", "align"});
            auto& c = band.Add<TLabel>(name);
            Box(node, c);
            c.Caption = node.attribute("caption").as_string();
            c.Alignment = Alignment(node);
            NoChildren(node);
            return c;
        }
        if (kind == "field") {
            Allowed(node, {KORVA_BOX, "field", "format", "align", "pipeline"});
            auto& c = band.Add<TDBText>(name);
            Box(node, c);
            c.DataField = Required(node, "field");
            c.DisplayFormat = node.attribute("format").as_string();
            c.Alignment = Alignment(node);
            // Without the attribute the field's own pipeline stays null and it reads from the
            // report's pipeline.
            if (node.attribute("pipeline")) c.DataPipeline = Pipeline(node.attribute("pipeline").value());
            NoChildren(node);
            return c;
        }
        if (kind == "calc") {
            Allowed(node, {KORVA_BOX, "field", "format", "align", "type"});
            auto& c = band.Add<TDBCalc>(name);
            Box(node, c);
            c.DataField = Required(node, "field");
            c.DisplayFormat = node.attribute("format").as_string();
            // Alignment would turn a missing attribute into left, so the test here keeps the right
            // alignment that TDBCalc starts with.
            c.Alignment = node.attribute("align") ? Alignment(node) : TAlignment::Right;
            std::string type = node.attribute("type").as_string("sum");
            if (type == "sum") c.CalcType = TCalcType::Sum;
            else if (type == "count") c.CalcType = TCalcType::Count;
            else if (type == "min") c.CalcType = TCalcType::Minimum;
            else if (type == "max") c.CalcType = TCalcType::Maximum;
            else if (type == "average") c.CalcType = TCalcType::Average;
            else Refuse("cálculo \"" + type + "\"");
            NoChildren(node);
            return c;
        }
        // The field is optional here, as the text can stand in the element itself. Text and CDATA
        // nodes are joined in order with nothing between them: a<![CDATA[<b>]]>c gives "a<b>c".
        // Indentation and line breaks in the element become part of the text.
        if (kind == "memo") {
            Allowed(node, {KORVA_BOX, "field", "align", "stretch", "wordWrap"});
            auto& c = band.Add<TMemo>(name);
            Box(node, c);
            c.DataField = node.attribute("field").as_string();
            c.Alignment = Alignment(node);
            c.Stretch = Flag(node, "stretch", true);
            c.WordWrap = Flag(node, "wordWrap", true);
            // the memo's own text is the element's text
            for (pugi::xml_node t : node.children())
                if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) c.Text += t.value();
                else Refuse("elemento dentro de <memo>");
            return c;
        }
        if (kind == "image") {
            Allowed(node, {KORVA_BOX, "field", "type"});
            auto& c = band.Add<TImage>(name);
            Box(node, c);
            c.DataField = Required(node, "field");
            // Taken as written, without a check against known types; when empty, the content
            // decides.
            c.PictureType = node.attribute("type").as_string();
            NoChildren(node);
            return c;
        }
        if (kind == "line") {
            Allowed(node, {KORVA_BOX, "vertical", "weight", "dash"});
            auto& c = band.Add<TLine>(name);
            Box(node, c);
            c.Vertical = Flag(node, "vertical", false);
            c.Weight = Number(node, "weight", c.Weight, 0, 10);
            // 0, the default, draws a solid line; otherwise the length in mm of each dash and each
            // gap.
            c.Dash = Number(node, "dash", 0, 0, 100);
            NoChildren(node);
            return c;
        }
        if (kind == "shape") {
            Allowed(node, {KORVA_BOX, "rounded", "fill", "penWidth"});
            auto& c = band.Add<TShape>(name);
            Box(node, c);
            c.Shape = Flag(node, "rounded", false) ? TShapeType::RoundRect : TShapeType::Rectangle;
            // The presence of the attribute switches the filling on, so there is no separate flag.
            // The white fallback is not reached, and fill="" is refused as a colour.
            if (node.attribute("fill")) {
                c.Filled = true;
                c.Brush = Color(node, "fill", clWhite);
            }
            c.PenWidth = Number(node, "penWidth", c.PenWidth, 0, 10);
            NoChildren(node);
            return c;
        }
        if (kind == "system") {
            Allowed(node, {KORVA_BOX, "type", "format", "align"});
            auto& c = band.Add<TSystemVariable>(name);
            Box(node, c);
            // These names begin with a capital, unlike the calc types, and the comparison is
            // exact: "date" is refused.
            std::string type = node.attribute("type").as_string("Date");
            if (type == "Date") c.VarType = TSystemVariableType::Date;
            else if (type == "Time") c.VarType = TSystemVariableType::Time;
            else if (type == "DateTime") c.VarType = TSystemVariableType::DateTime;
            else if (type == "PageNumber") c.VarType = TSystemVariableType::PageNumber;
            else if (type == "PageCount") c.VarType = TSystemVariableType::PageCount;
            else if (type == "PageNofM") c.VarType = TSystemVariableType::PageNofM;
            else Refuse("variável \"" + type + "\"");
            c.DisplayFormat = node.attribute("format").as_string();
            c.Alignment = Alignment(node);
            NoChildren(node);
            return c;
        }
        if (kind == "subreport") {
            auto& c = band.Add<TSubReport>(name);
            // the sub-report's own attributes are the report's, plus its box
            pugi::xml_document copy;
            // ReadReport has its own attribute list and would refuse "left" or "below", so it gets
            // a deep copy without them. The original keeps them for Box and for the "below" lookup
            // in ReadComponents. The values are copied into the report, so the temporary document
            // may go at the end of this branch.
            pugi::xml_node inner = copy.append_copy(node);
            for (const char* a : {"name", "left", "top", "width", "height", "visible", "below"}) inner.remove_attribute(a);
            // Narrower than the list in ReadReport: paper, orientation, margins and title are
            // refused on a sub-report, as are the font attributes that other components take.
            Allowed(node, {"name", "left", "top", "width", "height", "visible", "below", "pipeline", "columns", "columnWidth"});
            Box(node, c);
            ReadReport(inner, c.Report(), depth + 1);
            return c;
        }
        if (kind == "region") {
            Allowed(node, {KORVA_BOX});
            auto& c = band.Add<TRegion>(name);
            Box(node, c);
            // ReadComponents does not check the depth itself, so the region does it before going
            // down. Regions and sub-reports share the count: a region inside a sub-report of the
            // root report is read at depth 2.
            if (depth + 1 > kMaxTemplateDepth) Refuse("regiões aninhadas demais");
            ReadComponents(node, c.Contents(), depth + 1);
            return c;
        }
        Refuse("componente <" + kind + ">");
    }

    // A missing attribute and an empty one end the same way, since as_string gives "" for both.
    static std::string Required(pugi::xml_node node, const char* name) {
        std::string v = node.attribute(name).as_string();
        if (v.empty()) Refuse(std::string("falta ") + name + " em <" + node.name() + ">");
        return v;
    }
    // Lets blank text pass, so an element may be closed on a later line, but refuses child
    // elements, CDATA and other text. Memo, sub-report and region do not call it because their
    // content has a meaning.
    static void NoChildren(pugi::xml_node node) {
        for (pugi::xml_node c : node.children())
            if (c.type() != pugi::node_pcdata || std::string(c.value()).find_first_not_of(" \t\r\n") != std::string::npos)
                Refuse(std::string("conteúdo dentro de <") + node.name() + ">");
    }
#undef KORVA_BOX
};

}  // namespace

std::unique_ptr<TReport> LoadReportTemplate(const std::string& xml, const TPipelinesByName& pipelines) {
    // Counted in bytes and tested before the parser builds its tree, so an oversized text costs no
    // parsing.
    if (xml.size() > kMaxReportTemplate) Refuse("texto grande demais");
    pugi::xml_document doc;
    // no DOCTYPE, no entities of the document's own: the text is all there is
    pugi::xml_parse_result ok = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype,
                                                pugi::encoding_utf8);
    if (!ok) Refuse(std::string("XML mal formado (") + ok.description() + ")");
    pugi::xml_node root;
    // The parser accepts several top-level elements, so their number is checked here. The DOCTYPE
    // shows up as a node only because of parse_doctype; without that flag pugixml would skip it
    // and the refusal below would not fire.
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element) {
            if (root) Refuse("mais de um elemento raiz");
            root = n;
        } else if (n.type() == pugi::node_doctype) {
            Refuse("DOCTYPE não é aceito");
        } else if (n.type() == pugi::node_pcdata &&
                   std::string(n.value()).find_first_not_of(" \t\r\n") != std::string::npos) {
            Refuse("texto fora do relatório");
        }
    }
    if (!root || std::strcmp(root.name(), "report") != 0) Refuse("falta o elemento <report>");
    // Owned from the start, so a refusal anywhere in the walk frees the report with the components
    // added so far, and the caller gets a whole report or an exception.
    auto report = std::make_unique<TReport>();
    Reader(pipelines).ReadReport(root, *report, 0);
    return report;
}

}  // namespace print
