#pragma once
// Output of laid-out documents: PDF (cairo, fonts embedded once per file,
// real text), PNG pages, the system print queue (lp) and PDF merging (qpdf).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/print/Page.h"

namespace print {

// Width of one line of text in millimetres, with the metrics the renderers
// use (word wrap and alignment agree with the output).
double TextWidth(const std::string& text, const TFont& font);
// Ascent plus descent of the font in millimetres: the height of one line.
double LineHeight(const TFont& font);

// Writes the pages to a PDF file. The file appears complete or not at all: it
// is written beside the target and renamed into place.
void SavePdf(const TDocument& doc, const std::string& path);
// Pages [first, last] (0-based, inclusive) only.
void SavePdf(const TDocument& doc, const std::string& path, int first, int last);
// The PDF of every page made in memory (no file on any disk).
std::string PdfBytes(const TDocument& doc);

struct TRaster {
    int Width = 0, Height = 0;  // pixels
    int Stride = 0;             // bytes per row
    std::vector<uint8_t> Pixels;  // 32-bit native-endian ARGB, premultiplied
};

// A page drawn at a zoom: 1.0 is 96 pixels per inch.
TRaster RenderPage(const TPage& page, double zoom);
std::vector<uint8_t> RenderPagePng(const TPage& page, double zoom);
std::vector<uint8_t> RasterToPng(const TRaster& raster);

// Black and white: every pixel darker than mid-grey becomes black, the rest
// white (the slip pictures are monochrome).
TRaster Monochrome(const TRaster& raster);
// The pixels of the rectangle [left, right) x [top, bottom) stretched into a
// new raster of width x height (nearest pixel). The rectangle is clipped to
// the raster; an empty one raises EPrintError.
TRaster StretchRegion(const TRaster& raster, int left, int top, int right, int bottom, int width, int height);

// Sends a file to the system print queue with "lp" (never through a shell:
// the file name is one argument). Empty printer: the default destination.
// Raises EPrintError when lp is missing or fails.
void PrintFile(const std::string& path, const std::string& printer = "", int copies = 1);
// The same with "-o raw": the bytes of the file go to the printer as they
// are (a text file laid out for a dot-matrix printer).
void PrintFileRaw(const std::string& path, const std::string& printer = "");

// Joins the pages of several PDF files, in order, into one file.
void MergePdf(const std::vector<std::string>& inputs, const std::string& output);

// rtl::WriteFileAtomic raising EPrintError: a failure never leaves a
// half-written file under the final name. The file gets mode (less the umask).
void WriteFileAtomic(const std::string& path, const std::string& bytes, unsigned mode = 0666);

// rtl::CreateFileBeside and rtl::RenameOver raising EPrintError: a file a
// writer fills under a name no one can foresee, then puts under its own.
std::string TempNameBeside(const std::string& path);
void RenameInto(const std::string& tmp, const std::string& path);

}  // namespace print
