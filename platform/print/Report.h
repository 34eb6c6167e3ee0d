#pragma once
// The banded report engine: page set-up, bands (title, page header, column
// header, group header and footer, detail, summary, page footer), the
// components placed on them, and the layout of all pages into a TDocument.
// Handlers set from code (BeforePrint) change captions, values and
// visibility while the report is produced; components may be added at run
// time (column listings).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/print/Barcode.h"
#include "platform/print/Page.h"
#include "platform/print/Pipeline.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace print {

// Custom: PaperWidth by PaperLength, in millimetres, as the report gives them.
enum class TPaperSize { A4, Letter, Custom };
enum class TOrientation { Portrait, Landscape };

struct TPageSetup {
    TPaperSize PaperSize = TPaperSize::A4;
    TOrientation Orientation = TOrientation::Portrait;
    double PaperWidth = 0, PaperLength = 0;  // mm, for Custom
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;  // mm
    double PageWidth() const;
    double PageHeight() const;
    double PrintableWidth() const { return PageWidth() - MarginLeft - MarginRight; }
};

class TReport;
class TBand;

class TReportComponent {
public:
    virtual ~TReportComponent() = default;
    std::string Name;
    double Left = 0, Top = 0, Width = 30, Height = 5;  // mm, inside the band
    bool Visible = true;
    TFont Font;
    intptr_t Tag = 0;  // free for the report's user
    // Printed directly below wherever that component of the same band (or
    // region) ended, however far it stretched; nullptr: at Top in its band.
    TReportComponent* ShiftRelativeTo = nullptr;
    // A sub-report or region: its height is known only once it has printed.
    virtual bool Stretches() const { return false; }
    // The height the component takes when printed (a stretching memo grows).
    virtual double PrintHeight(const TReport&) const { return Height; }
    virtual void Print(TReport& report, TPage& page, double left, double top) = 0;
};

class TLabel : public TReportComponent {
public:
    std::string Caption;
    TAlignment Alignment = TAlignment::Left;
    void Print(TReport& report, TPage& page, double left, double top) override;
};

// A field of the report's pipeline (or of its own DataPipeline), shown with
// DisplayFormat: a number mask ("#,0.00") for numbers, a date mask
// ("dd/mm/yyyy") for dates.
class TDBText : public TReportComponent {
public:
    std::string DataField;
    std::string DisplayFormat;
    TAlignment Alignment = TAlignment::Left;
    TDataPipeline* DataPipeline = nullptr;
    // A column of a list: a text wider than the box is cut at its edge
    // rather than run into the next column.
    bool Clip = false;
    // Changes the text about to print (the formatted value).
    std::function<void(std::string& Text)> OnGetText;
    std::string Text(const TReport& report) const;
    void Print(TReport& report, TPage& page, double left, double top) override;
};

enum class TCalcType { Sum, Count, Minimum, Maximum, Average };

// A running calculation over the detail rows: on a group footer it restarts
// after the footer prints, on the summary it covers the whole report.
class TDBCalc : public TReportComponent {
public:
    std::string DataField;
    TCalcType CalcType = TCalcType::Sum;
    std::string DisplayFormat;
    TAlignment Alignment = TAlignment::Right;
    double Value() const;
    void Accumulate(const rtl::Variant& v);
    void Reset();
    void Print(TReport& report, TPage& page, double left, double top) override;

private:
    double sum_ = 0, min_ = 0, max_ = 0;
    int count_ = 0;
};

// Text on several lines: the lines of Text (or of DataField), wrapped at the
// width when WordWrap is set; with Stretch the band grows to hold them all.
class TMemo : public TReportComponent {
public:
    std::string Text;
    std::string DataField;
    bool WordWrap = true;
    bool Stretch = true;
    TAlignment Alignment = TAlignment::Left;
    std::vector<std::string> Lines(const TReport& report) const;
    double PrintHeight(const TReport& report) const override;
    void Print(TReport& report, TPage& page, double left, double top) override;
};

// A PNG, BMP, JPEG, GIF or icon picture from Picture or from a blob field,
// stretched over the box. PictureType "MetaFile", or content of no known
// format, prints as an empty frame.
class TImage : public TReportComponent {
public:
    std::vector<uint8_t> Picture;
    std::string DataField;
    std::string PictureType;  // empty: by the content
    void Print(TReport& report, TPage& page, double left, double top) override;
};

// A line along the top edge of the box (or the left edge when Vertical).
class TLine : public TReportComponent {
public:
    bool Vertical = false;
    double Weight = 0.25;
    TColor Color = clBlack;
    double Dash = 0;  // mm of each dash and gap; 0: solid
    void Print(TReport& report, TPage& page, double left, double top) override;
};

enum class TShapeType { Rectangle, RoundRect };

class TShape : public TReportComponent {
public:
    TShapeType Shape = TShapeType::Rectangle;
    bool Filled = false;
    TColor Brush = clWhite;
    double PenWidth = 0.25;
    TColor PenColor = clBlack;
    void Print(TReport& report, TPage& page, double left, double top) override;
};

enum class TSystemVariableType { Date, Time, DateTime, PageNumber, PageCount, PageNofM };

// Date and time of the run, page number, page count. DisplayFormat is a date
// mask for the date kinds and a pattern with {N} and {M} for the page kinds
// (default "Página {N} de {M}").
class TSystemVariable : public TReportComponent {
public:
    TSystemVariableType VarType = TSystemVariableType::Date;
    std::string DisplayFormat;
    TAlignment Alignment = TAlignment::Left;
    void Print(TReport& report, TPage& page, double left, double top) override;
};

// Interleaved 2 of 5 bars of Digits drawn at a fixed size (the slip bar code:
// 103 x 13 mm by default) from the top-left corner of the box, whatever the
// box's size; a text that is not all digits prints "Erro" instead.
class TBarcode2of5 : public TReportComponent {
public:
    std::string Digits;
    double Narrow = kSlipNarrowModule;
    double Ratio = 3.0;
    double BarHeight = kSlipBarHeight;
    void Print(TReport& report, TPage& page, double left, double top) override;
};

// A report printed inside the band that holds it, from its Top (or below
// its ShiftRelativeTo): its title, detail rows (over its own pipeline),
// groups and summary flow down the parent's pages, and whatever follows it
// in the band moves down with it. A sub-report whose pipeline has no row
// prints nothing, title included, and takes no room, unless PrintIfEmpty is
// set: then its title and summary print around no rows. Its page header and
// footer are not used.
class TSubReport : public TReportComponent {
public:
    TSubReport();
    ~TSubReport() override;
    TReport& Report() { return *report_; }
    bool PrintIfEmpty = false;
    bool Stretches() const override { return true; }
    void Print(TReport& report, TPage& page, double left, double top) override;

private:
    std::unique_ptr<TReport> report_;
};

// A transparent container without border: its components are placed from
// the region's top-left corner, and it stretches with what it holds (a
// sub-report included). A region that holds only sub-reports without rows
// takes no room.
class TRegion : public TReportComponent {
public:
    TRegion();
    ~TRegion() override;
    template <class T>
    T& Add(const std::string& name = "");
    TBand& Contents() { return *contents_; }
    const TBand& Contents() const { return *contents_; }
    bool Stretches() const override { return true; }
    void Print(TReport& report, TPage& page, double left, double top) override;

private:
    std::unique_ptr<TBand> contents_;
};

// A sub-detail band prints after each detail row (once when the report has
// no pipeline), the report's sub-details in the order they were added.
enum class TBandKind {
    Title, PageHeader, ColumnHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter
};

class TBand {
public:
    explicit TBand(TBandKind kind, double height = 0) : Kind(kind), Height(height) {}
    TBand(const TBand&) = delete;
    TBand& operator=(const TBand&) = delete;

    TBandKind Kind;
    std::string Name;
    double Height;  // mm
    bool Visible = true;
    std::function<void(TBand&)> BeforePrint;
    // Where the band last printed in the latest Generate: the page (from 0,
    // -1 when it did not print) and the top in mm from the page's top edge.
    int PrintedPage = -1;
    double PrintedTop = 0;

    template <class T>
    T& Add(const std::string& name = "") {
        auto c = std::make_unique<T>();
        c->Name = name;
        T& ref = *c;
        components_.push_back(std::move(c));
        if constexpr (std::is_base_of_v<TRegion, T>) ++regions_;
        return ref;
    }
    void Remove(const TReportComponent& component);
    // Components print in order: the last one is drawn over the others.
    void BringToFront(const TReportComponent& component);
    void SendToBack(const TReportComponent& component);
    const std::vector<std::unique_ptr<TReportComponent>>& Components() const { return components_; }
    TReportComponent* FindComponent(const std::string& name) const;
    // Whether any component is a region (a search by name looks inside).
    bool HasRegions() const { return regions_ > 0; }
    // Right edge of the rightmost component (0 when the band is empty).
    double RightmostEdge() const;

private:
    std::vector<std::unique_ptr<TReportComponent>> components_;
    int regions_ = 0;
};

template <class T>
T& TRegion::Add(const std::string& name) {
    return contents_->Add<T>(name);
}

class TGroup {
public:
    explicit TGroup(std::string breakField) : BreakField(std::move(breakField)) {}
    std::string BreakField;
    TBand Header{TBandKind::GroupHeader};
    TBand Footer{TBandKind::GroupFooter};
    bool NewPage = false;  // each group starts on a new page
};

class TReport {
public:
    TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    TPageSetup PageSetup;
    TDataPipeline* DataPipeline = nullptr;  // none: the detail prints once
    TBand Title{TBandKind::Title};
    TBand PageHeader{TBandKind::PageHeader};
    TBand ColumnHeader{TBandKind::ColumnHeader};
    TBand Detail{TBandKind::Detail};
    TBand Summary{TBandKind::Summary};
    TBand PageFooter{TBandKind::PageFooter};
    std::function<void(TReport&)> BeforePrint;
    // The caption of the preview window and of the print job.
    std::string ReportTitle;
    // The printer the report prints on; empty: the default destination.
    std::string PrinterName;
    // The moment the date and time variables show; 0 takes the clock.
    rtl::TDateTime PrintDateTime = 0;
    // Detail rows in columns, across then down: column i starts i times
    // ColumnWidth right of the first.
    int Columns = 1;
    double ColumnWidth = 0;  // mm
    // Where the report goes: "Screen" (the preview) or "Printer"; the print
    // dialog offers a file (PDF) when AllowPrintToFile, TextFileName first.
    std::string DeviceType = "Screen";
    bool AllowPrintToFile = false;
    std::string TextFileName = "($MyDocuments)\\Report.pdf";

    TGroup& AddGroup(const std::string& breakField);
    TBand& AddSubDetail(const std::string& name, double height = 0);
    const std::vector<std::unique_ptr<TBand>>& SubDetails() const { return subDetails_; }
    const std::vector<std::unique_ptr<TGroup>>& Groups() const { return groups_; }
    TReportComponent* FindComponent(const std::string& name) const;

    // Lays out every page.
    TDocument Generate();

    // While printing: the row being printed (of this report's pipeline), the
    // page number and the run's moment.
    rtl::Variant FieldValue(const std::string& name) const;
    int PageNo() const;
    rtl::TDateTime RunDateTime() const;

private:
    friend class TSubReport;
    struct Run;
    void PrintBody(Run& run);
    void PrintBand(Run& run, TBand& band);
    void Snapshot();
    void AccumulateCalcs();
    std::vector<TBand*> AllBands();

    void PrintDetail(Run& run);
    void BreakPage(Run& run);
    void PrintFlow(Run& run, const TBand& container, double top);
    void PrintFlowComponent(Run& run, TReportComponent& component);

    int column_ = 0;  // the next detail row's column
    double lineTop_ = 0, lineEnd_ = 0;

    std::vector<std::unique_ptr<TGroup>> groups_;
    std::vector<std::unique_ptr<TBand>> subDetails_;
    std::map<std::string, rtl::Variant> row_;
    Run* run_ = nullptr;  // set while Generate runs (shared with sub-reports)
};

// Splits text into lines that fit the width in the font (words kept whole
// unless a single word is wider than the line). Line breaks in the text
// start new lines.
std::vector<std::string> WrapText(const std::string& text, const TFont& font, double width);

// A report file name with "($MyDocuments)" (the user's documents folder,
// $HOME/Documents) replaced and backslashes made slashes.
std::string ExpandReportFileName(const std::string& name);

// The text a value shows under a display format (numbers and dates; other
// values as text; null as "").
std::string FormatValue(const rtl::Variant& value, const std::string& displayFormat);

}  // namespace print
