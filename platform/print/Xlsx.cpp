/*
 * Builds an XLSX workbook through libxlsxwriter under a temporary name and renames it to the
 * requested path after a successful close. Writes fetch their target through Sheet(), which adds a
 * sheet on demand, and pass the library's result to Check, which turns an error into EPrintError.
 * book_ doubles as the open flag: once Close clears it, further writes throw and the destructor
 * has nothing left to drop. The export at the end drives the writer with a pipeline's labels and
 * records.
 */
#include "platform/print/Xlsx.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>

#include "platform/print/Page.h"
#include "platform/print/Render.h"

namespace print {

TXlsxWriter::TXlsxWriter(std::string path) : path_(std::move(path)) {
    tmp_ = TempNameBeside(path_);
    book_ = workbook_new(tmp_.c_str());
    if (!book_) {
        // No destructor runs when a constructor throws, so the temporary name is cleaned up here.
        std::remove(tmp_.c_str());
        throw EPrintError("Não foi possível criar a planilha " + path_);
    }
}

TXlsxWriter::~TXlsxWriter() {
    if (book_) {
        // not closed: the partial file is dropped
        workbook_close(book_);
        // The removal must follow workbook_close, which writes the file as well as freeing the
        // book.
        std::remove(tmp_.c_str());
    }
}

void TXlsxWriter::Check(int error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw EPrintError(std::string("Erro ao gravar a planilha (") + what + "): " +
                          lxw_strerror(static_cast<lxw_error>(error)));
}

void TXlsxWriter::AddSheet(const std::string& name) {
    if (!book_) throw EPrintError("Planilha já fechada");
    // A null name lets the library pick one (Sheet1, Sheet2). It answers null for a name it
    // refuses, such as one over 31 characters or a duplicate.
    sheet_ = workbook_add_worksheet(book_, name.empty() ? nullptr : name.c_str());
    if (!sheet_) throw EPrintError("Nome de planilha inválido: " + name);
}

lxw_worksheet* TXlsxWriter::Sheet() {
    // book_ is tested first because sheet_ keeps its old pointer after Close has freed the book.
    if (!book_) throw EPrintError("Planilha já fechada");
    if (!sheet_) AddSheet("");
    return sheet_;
}

lxw_format* TXlsxWriter::Format(const std::string& numberFormat) {
    // Null means the default cell format. Other formats are made once per distinct string and
    // belong to the workbook, so the map never frees them.
    if (numberFormat.empty()) return nullptr;
    auto it = formats_.find(numberFormat);
    if (it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(book_);
    format_set_num_format(f, numberFormat.c_str());
    formats_[numberFormat] = f;
    return f;
}

void TXlsxWriter::WriteText(int row, int col, const std::string& text) {
    Check(worksheet_write_string(Sheet(), row, static_cast<lxw_col_t>(col), text.c_str(), nullptr), "texto");
}

void TXlsxWriter::WriteNumber(int row, int col, double value, const std::string& numberFormat) {
    // Sheet() runs before Format so that a closed book throws before book_ reaches the library.
    lxw_worksheet* ws = Sheet();
    Check(worksheet_write_number(ws, row, static_cast<lxw_col_t>(col), value, Format(numberFormat)), "número");
}

void TXlsxWriter::WriteInteger(int row, int col, int64_t value) {
    WriteNumber(row, col, static_cast<double>(value));
}

// A fraction above 1e-9 of a day (about 0.09 ms) counts as a time: 45000.5 shows 12:00:00 after
// the date, 45000 the date alone.
void TXlsxWriter::WriteDate(int row, int col, rtl::TDateTime value) {
    lxw_worksheet* ws = Sheet();
    // The day count of a TDateTime is the spreadsheet's serial date.
    bool hasTime = std::fabs(value - std::floor(value)) > 1e-9;
    Check(worksheet_write_number(ws, row, static_cast<lxw_col_t>(col), value,
                                 Format(hasTime ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy")),
          "data");
}

void TXlsxWriter::WriteValue(int row, int col, const rtl::Variant& value) {
    if (value.IsNullOrEmpty()) return;
    // Dates are caught before the numeric tests so that they get a date format.
    if (value.IsDate()) return WriteDate(row, col, value.AsDateTime());
    if (value.IsOrdinal()) return WriteInteger(row, col, value.AsInt64());
    if (value.IsNumeric()) return WriteNumber(row, col, value.AsFloat());
    WriteText(row, col, value.AsString());
}

void TXlsxWriter::SetColumnWidth(int col, double width) {
    Check(worksheet_set_column(Sheet(), static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr),
          "coluna");
}

void TXlsxWriter::Close() {
    if (!book_) return;
    if (!sheet_) AddSheet("");
    lxw_error err = workbook_close(book_);
    // workbook_close frees the book even when it fails, so the pointer is cleared before the
    // throw; otherwise the destructor would close it again.
    book_ = nullptr;
    if (err != LXW_NO_ERROR) {
        std::remove(tmp_.c_str());
        throw EPrintError("Erro ao gravar a planilha " + path_ + ": " + lxw_strerror(err));
    }
    RenameInto(tmp_, path_);
}

// Leaves the pipeline at its end. If reading or writing throws midway, the writer's destructor
// drops the temporary file and path is not touched.
void ExportPipelineToXlsx(TDataPipeline& pipeline, const std::string& path, const std::string& sheetName) {
    TXlsxWriter xls(path);
    xls.AddSheet(sheetName);
    std::vector<std::string> fields = pipeline.FieldNames();
    for (size_t c = 0; c < fields.size(); ++c) xls.WriteText(0, static_cast<int>(c), pipeline.DisplayLabel(fields[c]));
    int row = 1;
    for (pipeline.First(); !pipeline.Eof(); pipeline.Next(), ++row)
        for (size_t c = 0; c < fields.size(); ++c) xls.WriteValue(row, static_cast<int>(c), pipeline.FieldValue(fields[c]));
    xls.Close();
}

}  // namespace print
