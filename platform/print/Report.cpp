/*
 * Turns bands of components and the rows of a data pipeline into a TDocument of drawing
 * operations. Generate creates one Run (document, current y, column offset) that the whole pass
 * shares; PrintBody walks the rows and sends each band through PrintBand, which breaks the page
 * when needed and lets components append their operations. Components that stretch or follow
 * another are placed afterwards by PrintFlow, and a sub-report prints its own body on the same
 * Run. Rows are copied into row_ before the pipeline moves, so group footers still see their last
 * row. The page count is filled in at the end.
 */
#include "platform/print/Report.h"

#include "platform/print/Pictures.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace print {

namespace {

// The page-count placeholder: page N of M is known only when all pages exist.
const std::string kPageCountMark = "\x01";

// Keys are upper-cased both when row_ is filled and when it is searched, so field names match in
// any letter case.
std::string FieldKey(const std::string& name) { return rtl::UpperCase(name); }

// Byte length of the UTF-8 sequence that starts with c.
size_t Utf8Len(unsigned char c) {
    // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is
    // 0xE, so 3. A continuation or invalid byte counts as one, so callers always move forward.
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;
}

// Bytes of the longest start of the text, at least its first character,
// that fits the width.
size_t FittingStart(const std::string& text, const TFont& font, double width) {
    // The first character is taken unmeasured. WrapText cuts in a loop and would never advance if
    // a very narrow width could give a cut of 0.
    size_t cut = text.empty() ? 0 : Utf8Len(text[0]);
    while (cut < text.size()) {
        const size_t next = cut + Utf8Len(text[cut]);
        if (TextWidth(text.substr(0, next), font) > width) break;
        cut = next;
    }
    return cut;
}

// With clip, a text wider than its box is cut at the box's edge: a list's
// field never runs into the next column.
void AddText(TPage& page, double left, double top, double width, double height, std::string text,
             const TFont& font, TAlignment alignment, bool clip = false) {
    if (text.empty()) return;
    // A width of 0 or less means the box has no edge to clip at, so the text stays whole.
    if (clip && width > 0 && TextWidth(text, font) > width)
        text.resize(FittingStart(text, font, width));
    TTextOp op;
    op.Left = left;
    op.Top = top;
    op.Width = width;
    op.Height = height;
    op.Text = std::move(text);
    op.Font = font;
    op.Alignment = alignment;
    page.Ops.emplace_back(std::move(op));
}

}  // namespace

namespace {

// Width and length of the paper, portrait.
std::pair<double, double> Papel(const TPageSetup& p) {
    switch (p.PaperSize) {
        case TPaperSize::A4: return {210.0, 297.0};
        case TPaperSize::Letter: return {215.9, 279.4};
        case TPaperSize::Custom:
            // A custom size needs both measures; a zero or negative one raises here, before any
            // page is made with it.
            if (p.PaperWidth <= 0 || p.PaperLength <= 0) throw EPrintError("custom paper without its size");
            return {p.PaperWidth, p.PaperLength};
    }
    return {210.0, 297.0};
}

}  // namespace

double TPageSetup::PageWidth() const {
    const auto [w, h] = Papel(*this);
    // Papel answers for portrait, so landscape only swaps the pair: A4 becomes 297 wide and 210
    // high.
    return Orientation == TOrientation::Portrait ? w : h;
}

double TPageSetup::PageHeight() const {
    const auto [w, h] = Papel(*this);
    return Orientation == TOrientation::Portrait ? h : w;
}

std::string FormatValue(const rtl::Variant& value, const std::string& displayFormat) {
    // Null and empty values give no text at all, whatever the format, and AddText then adds no
    // operation for them.
    if (value.IsNullOrEmpty()) return "";
    if (value.IsDate()) {
        return displayFormat.empty() ? rtl::DateToStr(value.AsDateTime())
                                     : rtl::FormatDateTime(displayFormat, value.AsDateTime());
    }
    if (value.IsNumeric() && !displayFormat.empty()) return rtl::FormatFloat(displayFormat, value.AsFloat());
    return value.AsString();
}

// Fills lines greedily, word by word, within each paragraph. The result has at least one line:
// empty text gives one empty line, and "a\n" gives "a" and an empty line.
std::vector<std::string> WrapText(const std::string& text, const TFont& font, double width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        std::string line;
        size_t p = 0;
        bool any = false;
        while (p <= para.size()) {
            size_t q = para.find(' ', p);
            if (q == std::string::npos) q = para.size();
            std::string word = para.substr(p, q - p);
            p = q + 1;
            // Empty words come from leading or repeated spaces and are dropped, so "a  b" wraps as
            // "a b". At the end of the paragraph the empty word goes on, which keeps a trailing
            // space if it fits.
            if (word.empty() && q < para.size()) continue;
            std::string candidate = line.empty() ? word : line + " " + word;
            // The candidate equals the word only when the line is still empty. Such a word is
            // accepted at any width, since no empty line should be pushed before it; the loop
            // below breaks it if it is too wide.
            if (TextWidth(candidate, font) <= width || candidate == word) {
                line = candidate;
            } else {
                lines.push_back(line);
                any = true;
                line = word;
            }
            // A word wider than the line is broken between characters.
            while (TextWidth(line, font) > width && Utf8Len(line[0]) < line.size()) {
                // The loop condition asks for more than one character in the line, so a single
                // character wider than the width stays as it is instead of looping forever. What
                // is left after the cut stays in line, and the next word may join it.
                const size_t cut = FittingStart(line, font, width);
                lines.push_back(line.substr(0, cut));
                any = true;
                line = line.substr(cut);
            }
            if (q >= para.size()) break;
        }
        // An empty paragraph must still take up a line, hence the test of any; an empty rest after
        // lines were pushed is dropped.
        if (!line.empty() || !any) lines.push_back(line);
        start = end + 1;
        if (end == text.size()) break;
    }
    return lines;
}

// ---- components ----

void TLabel::Print(TReport&, TPage& page, double left, double top) {
    AddText(page, left + Left, top + Top, Width, Height, Caption, Font, Alignment);
}

std::string TDBText::Text(const TReport& report) const {
    if (DataField.empty()) return "";
    // A component with its own pipeline reads that pipeline's current row directly and does not
    // see the row copied by the report.
    rtl::Variant v = DataPipeline ? DataPipeline->FieldValue(DataField) : report.FieldValue(DataField);
    std::string text = FormatValue(v, DisplayFormat);
    // The handler gets the text after formatting, also when a null value made it empty, but it is
    // not called without a DataField.
    if (OnGetText) OnGetText(text);
    return text;
}

void TDBText::Print(TReport& report, TPage& page, double left, double top) {
    AddText(page, left + Left, top + Top, Width, Height, Text(report), Font, Alignment, Clip);
}

double TDBCalc::Value() const {
    switch (CalcType) {
        case TCalcType::Sum: return sum_;
        case TCalcType::Count: return count_;
        case TCalcType::Minimum: return min_;
        case TCalcType::Maximum: return max_;
        // With no values the average is 0 rather than a division by zero.
        case TCalcType::Average: return count_ ? sum_ / count_ : 0;
    }
    return 0;
}

void TDBCalc::Accumulate(const rtl::Variant& v) {
    // Nulls do not count, in Count and Average too: 4, null, 8 give a count of 2 and an average of
    // 6.
    if (v.IsNullOrEmpty()) return;
    // Count never converts the value to a number, so it can count a text field.
    double d = CalcType == TCalcType::Count ? 0 : v.AsFloat();
    // The first value after a Reset becomes both minimum and maximum. Without the count test the 0
    // left by Reset would win, and the minimum of 5 and 7 would be 0.
    if (count_ == 0 || d < min_) min_ = d;
    if (count_ == 0 || d > max_) max_ = d;
    sum_ += d;
    ++count_;
}

void TDBCalc::Reset() {
    sum_ = min_ = max_ = 0;
    count_ = 0;
}

void TDBCalc::Print(TReport&, TPage& page, double left, double top) {
    std::string text = DisplayFormat.empty() ? rtl::FloatToStr(Value()) : rtl::FormatFloat(DisplayFormat, Value());
    AddText(page, left + Left, top + Top, Width, Height, text, Font, Alignment);
}

std::vector<std::string> TMemo::Lines(const TReport& report) const {
    // A bound memo takes the field's plain string; no display format is applied.
    std::string text = DataField.empty() ? Text : report.FieldValue(DataField).AsString();
    if (WordWrap) return WrapText(text, Font, Width);
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

double TMemo::PrintHeight(const TReport& report) const {
    if (!Stretch) return Height;
    // Height is the minimum: with 4 mm lines and a Height of 12, five lines take 20 and one line
    // still takes 12.
    return std::max(Height, static_cast<double>(Lines(report).size()) * LineHeight(Font));
}

void TMemo::Print(TReport& report, TPage& page, double left, double top) {
    double lh = LineHeight(Font);
    std::vector<std::string> lines = Lines(report);
    for (size_t i = 0; i < lines.size(); ++i) {
        double y = i * lh;
        // A line prints only if it fits whole. The 0.01 mm allowance keeps rounding from losing
        // the third 4 mm line of a 12 mm memo.
        if (!Stretch && y + lh > Height + 0.01) break;  // a fixed memo clips
        AddText(page, left + Left, top + Top + y, Width, lh, lines[i], Font, Alignment);
    }
}

void TImage::Print(TReport& report, TPage& page, double left, double top) {
    TImageOp op;
    op.Left = left + Left;
    op.Top = top + Top;
    op.Width = Width;
    op.Height = Height;
    if (!DataField.empty()) {
        rtl::Variant v = report.FieldValue(DataField);
        // A null field draws nothing, not even the rectangle used below for pictures of an unknown
        // format.
        if (v.IsNullOrEmpty()) return;
        op.Picture = v.AsBlob();
    } else {
        op.Picture = Picture;
    }
    if (op.Picture.empty()) return;
    // A metafile, or bytes whose format is not recognised, is replaced by a rectangle over the
    // same box.
    if (PictureType == "MetaFile" || PictureFormat(op.Picture) == TPictureFormat::Unknown) {
        page.Ops.emplace_back(TRectOp{op.Left, op.Top, op.Width, op.Height});
        return;
    }
    page.Ops.emplace_back(std::move(op));
}

void TLine::Print(TReport&, TPage& page, double left, double top) {
    TLineOp op;
    op.X1 = left + Left;
    op.Y1 = top + Top;
    // A horizontal line ignores Height and a vertical one ignores Width, so the result is never
    // slanted.
    op.X2 = Vertical ? op.X1 : op.X1 + Width;
    op.Y2 = Vertical ? op.Y1 + Height : op.Y1;
    op.Weight = Weight;
    op.Color = Color;
    op.Dash = Dash;
    page.Ops.emplace_back(op);
}

void TShape::Print(TReport&, TPage& page, double left, double top) {
    TRectOp op;
    op.Left = left + Left;
    op.Top = top + Top;
    op.Width = Width;
    op.Height = Height;
    op.Filled = Filled;
    op.FillColor = Brush;
    op.PenWidth = PenWidth;
    op.PenColor = PenColor;
    // The corner radius is an eighth of the shorter side: 40 by 16 gives 2. Other shapes get
    // square corners.
    op.Radius = Shape == TShapeType::RoundRect ? std::min(Width, Height) / 8 : 0;
    page.Ops.emplace_back(op);
}

void TSystemVariable::Print(TReport& report, TPage& page, double left, double top) {
    std::string text;
    std::string n = std::to_string(report.PageNo());
    std::string pattern = DisplayFormat;
    switch (VarType) {
        case TSystemVariableType::Date:
            text = rtl::FormatDateTime(DisplayFormat.empty() ? "dd/mm/yyyy" : DisplayFormat, report.RunDateTime());
            break;
        case TSystemVariableType::Time:
            text = rtl::FormatDateTime(DisplayFormat.empty() ? "hh:nn:ss" : DisplayFormat, report.RunDateTime());
            break;
        case TSystemVariableType::DateTime:
            text = rtl::FormatDateTime(DisplayFormat.empty() ? "dd/mm/yyyy hh:nn:ss" : DisplayFormat,
                                       report.RunDateTime());
            break;
        case TSystemVariableType::PageNumber: text = pattern.empty() ? n : rtl::StringReplace(pattern, "{N}", n, true); break;
        case TSystemVariableType::PageCount:
            // Only the mark can be written now; Generate replaces it in every text operation once
            // the last page exists.
            text = pattern.empty() ? kPageCountMark : rtl::StringReplace(pattern, "{M}", kPageCountMark, true);
            break;
        case TSystemVariableType::PageNofM:
            if (pattern.empty()) pattern = "Página {N} de {M}";
            // On page 3 of 12 the default pattern first becomes "Página 3 de " plus the mark, and
            // Generate turns that into "Página 3 de 12".
            text = rtl::StringReplace(rtl::StringReplace(pattern, "{N}", n, true), "{M}", kPageCountMark, true);
            break;
    }
    AddText(page, left + Left, top + Top, Width, Height, text, Font, Alignment);
}

void TBarcode2of5::Print(TReport&, TPage& page, double left, double top) {
    // Only a non-empty string of digits is drawn as bars; anything else prints the word below in
    // the barcode's place and does not stop the report.
    const bool digits = !Digits.empty() && Digits.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        AddText(page, left + Left, top + Top, 0, Height, "Erro", Font, TAlignment::Left);
        return;
    }
    DrawInterleaved2of5(page, left + Left, top + Top, Digits, Narrow, Ratio, BarHeight);
}

TSubReport::TSubReport() : report_(std::make_unique<TReport>()) {}
TSubReport::~TSubReport() = default;
void TSubReport::Print(TReport&, TPage&, double, double) {}  // laid out by the band's owner

TRegion::TRegion() : contents_(std::make_unique<TBand>(TBandKind::Detail)) {}
TRegion::~TRegion() = default;
void TRegion::Print(TReport&, TPage&, double, double) {}  // laid out by the band's owner

std::string ExpandReportFileName(const std::string& name) {
    std::string result = name;
    const std::string mark = "($MyDocuments)";
    // Only the first mark is replaced. With HOME set to /h, "($MyDocuments)\out\a.pdf" gives
    // "/h/Documents/out/a.pdf"; with HOME unset or empty the path starts at "./Documents".
    if (size_t at = result.find(mark); at != std::string::npos) {
        const char* home = std::getenv("HOME");
        result.replace(at, mark.size(), std::string(home && *home ? home : ".") + "/Documents");
    }
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// ---- bands ----

void TBand::Remove(const TReportComponent& component) {
    // asked before the erase: the component dies with its entry
    const bool region = dynamic_cast<const TRegion*>(&component) != nullptr;
    const size_t before = components_.size();
    std::erase_if(components_, [&](const auto& c) { return c.get() == &component; });
    // The change in size tells whether the component was really in this band; regions_ must not
    // drop for a region that belongs elsewhere.
    if (components_.size() != before && region) --regions_;
}

void TBand::BringToFront(const TReportComponent& component) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == &component; });
    // Components print in list order, so the last one lies on top. Bringing A forward in A, B, C
    // gives B, C, A: the others keep their order.
    if (it != components_.end()) std::rotate(it, it + 1, components_.end());
}

void TBand::SendToBack(const TReportComponent& component) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == &component; });
    // The mirror of BringToFront: sending C back in A, B, C gives C, A, B.
    if (it != components_.end()) std::rotate(components_.begin(), it, it + 1);
}

TReportComponent* TBand::FindComponent(const std::string& name) const {
    for (const auto& c : components_)
        if (c->Name == name) return c.get();
    return nullptr;
}

double TBand::RightmostEdge() const {
    double right = 0;
    // Hidden components count too, and the result is never below 0.
    for (const auto& c : components_) right = std::max(right, c->Left + c->Width);
    return right;
}

// ---- the engine ----

struct TReport::Run {
    // The outermost report. Its page setup, page header, column header and page footer rule every
    // page, also while a sub-report is printing.
    TReport* root = nullptr;
    TDocument doc;
    // Where the next band starts, in mm from the top of the page.
    double y = 0;
    double x = 0;  // offset of the column being printed
    bool bodyOnPage = false;  // a band other than the page header is on the page
    bool inPageBand = false;
    rtl::TDateTime when = 0;

    TPage& Page() { return doc.Pages.back(); }
    double BottomLimit() const {
        // The lowest y a body band may reach. A 297 mm page with a 10 mm margin and a 15 mm footer
        // gives 272.
        const TPageSetup& ps = root->PageSetup;
        double footer = root->PageFooter.Visible ? root->PageFooter.Height : 0;
        return ps.PageHeight() - ps.MarginBottom - footer;
    }
};

TReport::TReport() = default;

// Groups nest in the order they are added, the first being the outermost. The reference stays good
// when more groups are added, because the vector holds pointers.
TGroup& TReport::AddGroup(const std::string& breakField) {
    groups_.push_back(std::make_unique<TGroup>(breakField));
    return *groups_.back();
}

TBand& TReport::AddSubDetail(const std::string& name, double height) {
    subDetails_.push_back(std::make_unique<TBand>(TBandKind::SubDetail, height));
    subDetails_.back()->Name = name;
    return *subDetails_.back();
}

std::vector<TBand*> TReport::AllBands() {
    // This order is also the search order of FindComponent, so with duplicate names the fixed
    // bands win over sub-details and groups.
    std::vector<TBand*> bands = {&Title, &PageHeader, &ColumnHeader, &Detail, &Summary, &PageFooter};
    for (auto& b : subDetails_) bands.push_back(b.get());
    for (auto& g : groups_) {
        bands.push_back(&g->Header);
        bands.push_back(&g->Footer);
    }
    return bands;
}

namespace {
// The component of that name in the band or in one of its regions.
TReportComponent* FindInBand(const TBand& band, const std::string& name) {
    if (TReportComponent* c = band.FindComponent(name)) return c;
    if (!band.HasRegions()) return nullptr;
    for (const auto& c : band.Components())
        if (auto* region = dynamic_cast<TRegion*>(c.get()))
            if (TReportComponent* inner = FindInBand(region->Contents(), name)) return inner;
    return nullptr;
}

// Laid out by the flow: it stretches, or it follows another component.
bool Flows(const TReportComponent& c) { return c.Stretches() || c.ShiftRelativeTo != nullptr; }

// A place on the laid-out pages: page (from 0), then mm from the page's top.
struct Place {
    int page = 0;
    double y = 0;
    // The page decides first: page 0 at 250 comes before page 1 at 20. On one page, heights within
    // 1e-9 count as equal, so rounding does not reorder components.
    bool operator<(const Place& o) const { return page != o.page ? page < o.page : y < o.y - 1e-9; }
};
}  // namespace

TReportComponent* TReport::FindComponent(const std::string& name) const {
    for (TBand* b : const_cast<TReport*>(this)->AllBands())
        if (TReportComponent* c = FindInBand(*b, name)) return c;
    return nullptr;
}

rtl::Variant TReport::FieldValue(const std::string& name) const {
    // The copied row comes first. A name it lacks goes to the pipeline, and without a pipeline an
    // unknown name raises.
    auto it = row_.find(FieldKey(name));
    if (it != row_.end()) return it->second;
    // past the last row (an empty report's header) a field prints blank
    if (DataPipeline) return DataPipeline->Eof() ? rtl::Variant::Null() : DataPipeline->FieldValue(name);
    throw EPrintError("Campo não encontrado: " + name);
}

// The page being printed is the last in the document, so the count is its number from 1. Inside a
// sub-report this is still the number in the whole document; outside a run it is 0.
int TReport::PageNo() const { return run_ ? static_cast<int>(run_->doc.Pages.size()) : 0; }

rtl::TDateTime TReport::RunDateTime() const { return run_ ? run_->when : PrintDateTime; }

void TReport::Snapshot() {
    // At the end of the data the copy stays empty, and FieldValue then answers from its
    // end-of-data case.
    row_.clear();
    if (!DataPipeline || DataPipeline->Eof()) return;
    for (const std::string& f : DataPipeline->FieldNames()) row_[FieldKey(f)] = DataPipeline->FieldValue(f);
}

namespace {
// The calculations of a band, those inside its regions included.
void ForEachCalc(const TBand& band, const std::function<void(TDBCalc&)>& f) {
    for (const auto& c : band.Components()) {
        // Sub-reports are not entered: their calculations are fed by their own PrintBody.
        if (auto* calc = dynamic_cast<TDBCalc*>(c.get())) f(*calc);
        else if (auto* region = dynamic_cast<TRegion*>(c.get())) ForEachCalc(region->Contents(), f);
    }
}
}  // namespace

void TReport::AccumulateCalcs() {
    std::vector<TBand*> bands = {&Summary};
    // page totals count the main report's rows only; a sub-report's rows
    // need not have the fields the page footer sums
    if (run_->root == this) bands.push_back(&PageFooter);
    // Every group level receives every row; the levels differ only in when PrintBody resets them.
    for (auto& g : groups_) bands.push_back(&g->Footer);
    for (TBand* b : bands)
        ForEachCalc(*b, [this](TDBCalc& calc) {
            if (!calc.DataField.empty()) calc.Accumulate(FieldValue(calc.DataField));
        });
}

namespace {
void ResetCalcs(TBand& band) {
    ForEachCalc(band, [](TDBCalc& calc) { calc.Reset(); });
}
}  // namespace

void TReport::BreakPage(Run& run) {
    TReport& root = *run.root;
    // finish this page and start the next
    TBand& footer = root.PageFooter;
    // The break may come from inside a column or an indented sub-report, but the page bands must
    // start at the left margin.
    const double saveX = run.x;
    run.x = 0;
    if (footer.Visible) {
        double saveY = run.y;
        run.y = root.PageSetup.PageHeight() - root.PageSetup.MarginBottom - footer.Height;
        // Printed through root, so the fields in the page bands are looked up in the main report
        // even when a sub-report caused the break.
        root.PrintBand(run, footer);
        // Page totals start again at zero for the next page.
        ResetCalcs(footer);
        run.y = saveY;
    }
    // Adding a page may move the others in memory, so a TPage reference must not be kept across a
    // break; callers ask run.Page() again.
    run.doc.Pages.push_back(TPage{root.PageSetup.PageWidth(), root.PageSetup.PageHeight(), {}});
    run.y = root.PageSetup.MarginTop;
    // Cleared so that the next band prints here even if it is taller than the page. Otherwise it
    // would break again and again on empty pages.
    run.bodyOnPage = false;
    root.PrintBand(run, root.PageHeader);
    root.PrintBand(run, root.ColumnHeader);
    run.x = saveX;
}

void TReport::PrintBand(Run& run, TBand& band) {
    // Runs before Visible and Height are read, so the handler can still hide or resize the band.
    if (band.BeforePrint) band.BeforePrint(band);
    if (!band.Visible) return;
    double h = band.Height;
    bool flow = false;
    for (const auto& c : band.Components()) {
        if (!c->Visible) continue;
        // The band grows to hold its fixed components. Flowing ones are left out, since their
        // place is known only when those before them have ended.
        if (Flows(*c)) flow = true;
        else h = std::max(h, c->Top + c->PrintHeight(*this));
    }
    bool pageBand = band.Kind == TBandKind::PageHeader || band.Kind == TBandKind::ColumnHeader ||
                    band.Kind == TBandKind::PageFooter;
    // With a limit of 272, a band of 20 at y 260 would end at 280 and moves to a new page; at 252
    // it ends exactly on the limit and stays. Page bands never break, or BreakPage would call
    // itself.
    if (!pageBand && run.bodyOnPage && run.y + h > run.BottomLimit() + 1e-6) BreakPage(run);
    double top = run.y;
    double left = run.root->PageSetup.MarginLeft + run.x;
    // Set after a possible break, so it names the page the band really starts on, counted from 0.
    band.PrintedPage = static_cast<int>(run.doc.Pages.size()) - 1;
    band.PrintedTop = top;
    for (const auto& c : band.Components())
        if (c->Visible && !Flows(*c)) c->Print(*this, run.Page(), left, top);
    // The footer sits at a fixed place and its callers handle y themselves, so it does not advance
    // the flow.
    if (band.Kind != TBandKind::PageFooter) run.y += h;
    if (!pageBand) run.bodyOnPage = true;
    // Comes last because PrintFlow takes run.y as the end of the fixed part.
    if (flow) PrintFlow(run, band, top);
}

// The stretching and anchored components of a band or region whose top is
// at top on the current page: each starts at its Top, or where the component
// it follows ended, and never above the end of what already flowed (a
// sub-report that ran on to the next page pushes the rest down with it).
void TReport::PrintFlow(Run& run, const TBand& container, double top) {
    const Place origin{static_cast<int>(run.doc.Pages.size()) - 1, top};
    // The end of the fixed part, which the flow may overrun but not shorten.
    const Place bandEnd{origin.page, run.y};
    Place cursor = origin;
    std::map<const TReportComponent*, Place> ends;
    std::vector<TReportComponent*> pending;
    for (const auto& c : container.Components())
        if (c->Visible && Flows(*c)) pending.push_back(c.get());
    auto waiting = [&](const TReportComponent* c) {
        return std::find(pending.begin(), pending.end(), c) != pending.end();
    };
    while (!pending.empty()) {
        // the next component whose anchor has printed, highest start first
        auto best = pending.end();
        Place bestStart;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            const TReportComponent* anchor = (*it)->ShiftRelativeTo;
            if (anchor && waiting(anchor)) continue;
            // A component whose anchor has ended starts there and its own Top is ignored. An
            // anchor that did not flow, being fixed or hidden, has no recorded end, so Top is
            // used.
            Place start = anchor && ends.count(anchor) ? ends[anchor] : Place{origin.page, origin.y + (*it)->Top};
            if (start < cursor) start = cursor;
            if (best == pending.end() || start < bestStart) best = it, bestStart = start;
        }
        // Components are left but each waits for another, so no order can print them.
        if (best == pending.end()) throw EPrintError("Componentes ancorados um ao outro em círculo");
        TReportComponent& c = **best;
        pending.erase(best);
        // No start lies above the cursor, so its page is the current one and setting y is enough.
        run.y = bestStart.y;
        PrintFlowComponent(run, c);
        const Place end{static_cast<int>(run.doc.Pages.size()) - 1, run.y};
        ends[&c] = end;
        if (cursor < end) cursor = end;
    }
    // On the same page the lower end wins: a fixed part ending at 120 and a flow ending at 95 give
    // 120. If the flow ran on to a later page, the fixed end belongs to an earlier page and only
    // the flow's end counts.
    run.y = cursor.page > bandEnd.page ? cursor.y : std::max(bandEnd.y, cursor.y);
}

void TReport::PrintFlowComponent(Run& run, TReportComponent& c) {
    if (auto* sub = dynamic_cast<TSubReport*>(&c)) {
        TReport& child = sub->Report();
        if (child.DataPipeline) {
            // The pipeline is rewound before the test, because an earlier printing of the same
            // sub-report leaves it at its end.
            child.DataPipeline->First();
            if (child.DataPipeline->Eof() && !sub->PrintIfEmpty) return;  // nothing at all, title included
        }
        const double saveX = run.x;
        // The offset is added, not set, so nested sub-reports and columns indent from where their
        // parent stands.
        run.x += sub->Left;
        // Gives the child the shared page number and run time, and AccumulateCalcs needs it to
        // tell a sub-report from the main report. It must be cleared on every way out, since the
        // Run lives only as long as Generate.
        child.run_ = &run;
        try {
            // Of the child's bands outside the body only the title prints; page and column headers
            // come from the root.
            child.PrintBand(run, child.Title);
            child.PrintBody(run);
        } catch (...) {
            child.run_ = nullptr;
            run.x = saveX;
            throw;
        }
        child.run_ = nullptr;
        run.x = saveX;
        return;
    }
    if (auto* region = dynamic_cast<TRegion*>(&c)) {
        TBand& contents = region->Contents();
        bool fixed = false;
        for (const auto& inner : contents.Components())
            if (inner->Visible && !Flows(*inner)) fixed = true;
        // The region's Height counts only if it has visible fixed contents; a region of flowing
        // components alone takes just the room they use.
        double h = fixed ? region->Height : 0;
        for (const auto& inner : contents.Components())
            if (inner->Visible && !Flows(*inner)) h = std::max(h, inner->Top + inner->PrintHeight(*this));
        // The fixed part is kept on one page; the flowing part may still run on to the next.
        if (fixed && run.bodyOnPage && run.y + h > run.BottomLimit() + 1e-6) BreakPage(run);
        const double saveX = run.x;
        run.x += region->Left;
        const double top = run.y;
        const double left = run.root->PageSetup.MarginLeft + run.x;
        for (const auto& inner : contents.Components())
            if (inner->Visible && !Flows(*inner)) inner->Print(*this, run.Page(), left, top);
        // Set before PrintFlow, which reads it as the end of the region's fixed part.
        run.y = top + h;
        if (fixed) run.bodyOnPage = true;
        try {
            PrintFlow(run, contents, top);
        } catch (...) {
            run.x = saveX;
            throw;
        }
        run.x = saveX;
        return;
    }
    // any other component that follows another
    const double h = c.PrintHeight(*this);
    if (run.bodyOnPage && run.y + h > run.BottomLimit() + 1e-6) BreakPage(run);
    // printed at its own Left, its top where the flow put it
    c.Print(*this, run.Page(), run.root->PageSetup.MarginLeft + run.x, run.y - c.Top);
    run.y += h;
    run.bodyOnPage = true;
}

void TReport::PrintBody(Run& run) {
    // A sub-report may print many times in one run, so each pass must start with its totals at
    // zero.
    for (TBand* b : AllBands()) ResetCalcs(*b);
    column_ = 0;
    TDataPipeline* pipe = DataPipeline;
    if (!pipe) {
        row_.clear();
        // Without a pipeline the detail prints exactly once, for reports made of fixed text or
        // sub-reports.
        PrintDetail(run);
        PrintBand(run, Summary);
        return;
    }
    pipe->First();
    if (!pipe->Eof()) {
        Snapshot();
        for (auto& g : groups_) PrintBand(run, g->Header);
    }
    while (!pipe->Eof()) {
        PrintDetail(run);
        // Counted after the detail has printed: if the row moved to a new page, the old page's
        // footer was already printed without it.
        AccumulateCalcs();
        pipe->Next();
        // The outermost group that changed; groups_.size() means none did, and 0 at the end of the
        // data closes them all.
        size_t level = groups_.size();
        if (pipe->Eof()) {
            level = 0;
        } else {
            for (size_t i = 0; i < groups_.size(); ++i) {
                // The pipeline already stands on the new row while FieldValue still answers from
                // the copied old one.
                if (!(pipe->FieldValue(groups_[i]->BreakField) == FieldValue(groups_[i]->BreakField))) {
                    level = i;
                    break;
                }
            }
        }
        // footers close with the values of the group's last row
        for (size_t i = groups_.size(); i-- > level;) {
            PrintBand(run, groups_[i]->Footer);
            ResetCalcs(groups_[i]->Footer);
        }
        if (pipe->Eof()) break;
        // Only now may the copy move on: the footers above needed the old row and the headers
        // below need the new one.
        Snapshot();
        for (size_t i = level; i < groups_.size(); ++i) {
            // Skipped when no body band is on the page yet, so a group does not leave an empty
            // page behind it.
            if (groups_[i]->NewPage && run.bodyOnPage) run.y = run.BottomLimit() + 1;  // forces the break
            PrintBand(run, groups_[i]->Header);
        }
    }
    PrintBand(run, Summary);
}

void TReport::PrintDetail(Run& run) {
    if (Columns <= 1) {
        PrintBand(run, Detail);
        for (auto& b : subDetails_) PrintBand(run, *b);
        return;
    }
    // across, then down: the first column of a line may start a new page,
    // the others share its top
    if (column_ == 0) {
        PrintBand(run, Detail);
        // Read after printing, because the band may have moved to the top of a new page.
        lineTop_ = Detail.PrintedTop;
        lineEnd_ = run.y;
    } else {
        const double saveX = run.x;
        // Column 2 with a ColumnWidth of 60 prints 120 mm to the right of the first.
        run.x += column_ * ColumnWidth;
        run.y = lineTop_;
        PrintBand(run, Detail);
        run.x = saveX;
        // The next line starts below the tallest column of this one.
        lineEnd_ = std::max(lineEnd_, run.y);
        run.y = lineEnd_;
    }
    column_ = (column_ + 1) % Columns;
}

TDocument TReport::Generate() {
    // -1 marks a band that has not printed in this run.
    for (TBand* b : AllBands()) b->PrintedPage = -1;
    Run run;
    run.root = this;
    // Taken once, so every date and time in the report shows the same moment. A PrintDateTime of 0
    // means now.
    run.when = PrintDateTime != 0 ? PrintDateTime : rtl::Now();
    run_ = &run;
    try {
        // Called before the first page is sized, so the handler can still change the page setup.
        if (BeforePrint) BeforePrint(*this);
        run.doc.Pages.push_back(TPage{PageSetup.PageWidth(), PageSetup.PageHeight(), {}});
        run.y = PageSetup.MarginTop;
        PrintBand(run, PageHeader);
        PrintBand(run, ColumnHeader);
        PrintBand(run, Title);
        PrintBody(run);
        if (PageFooter.Visible) {
            // BreakPage closes a page only when another follows, so the last page gets its footer
            // here.
            run.y = PageSetup.PageHeight() - PageSetup.MarginBottom - PageFooter.Height;
            PrintBand(run, PageFooter);
            ResetCalcs(PageFooter);
        }
    } catch (...) {
        // The Run is local to this call, so run_ must not outlive it, even when printing fails.
        run_ = nullptr;
        row_.clear();
        throw;
    }
    run_ = nullptr;
    row_.clear();
    std::string total = std::to_string(run.doc.Pages.size());
    for (TPage& page : run.doc.Pages)
        for (TDrawOp& op : page.Ops)
            if (auto* t = std::get_if<TTextOp>(&op); t && t->Text.find(kPageCountMark) != std::string::npos)
                t->Text = rtl::StringReplace(t->Text, kPageCountMark, total, true);
    // The document is a member of a local object, which the language would copy on return without
    // the explicit move.
    return std::move(run.doc);
}

}  // namespace print
