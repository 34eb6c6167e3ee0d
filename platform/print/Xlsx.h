#pragma once
// Spreadsheet files (XLSX) with typed cells: numbers, dates and texts.
#include <cstdint>
#include <map>
#include <string>

#include "platform/print/Pipeline.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace print {

// Rows and columns count from 0. The file appears under its name only when
// Close succeeds; a writer destroyed without Close leaves nothing behind.
class TXlsxWriter {
public:
    explicit TXlsxWriter(std::string path);
    ~TXlsxWriter();
    TXlsxWriter(const TXlsxWriter&) = delete;
    TXlsxWriter& operator=(const TXlsxWriter&) = delete;

    // Adds a sheet and makes it the one the writes go to.
    void AddSheet(const std::string& name);
    void WriteText(int row, int col, const std::string& text);
    void WriteNumber(int row, int col, double value, const std::string& numberFormat = "");
    void WriteInteger(int row, int col, int64_t value);
    // A date cell; the time of day shows when the value has one.
    void WriteDate(int row, int col, rtl::TDateTime value);
    // By the value's type: numbers, dates, booleans as text, null as blank.
    void WriteValue(int row, int col, const rtl::Variant& value);
    void SetColumnWidth(int col, double width);
    void Close();

private:
    lxw_worksheet* Sheet();
    lxw_format* Format(const std::string& numberFormat);
    void Check(int error, const char* what);

    std::string path_, tmp_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::map<std::string, lxw_format*> formats_;
};

// One sheet: row 0 the display labels of the fields, then one row per
// record with typed cells.
void ExportPipelineToXlsx(TDataPipeline& pipeline, const std::string& path,
                          const std::string& sheetName = "Relatório");

}  // namespace print
