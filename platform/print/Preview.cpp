/*
 * Serves a preview window from a finished document: page images, zoom factors, text search, and
 * saving or printing a range. Page numbers are 1-based here and checked by Page, which most
 * methods go through; SavePdf and the page vector count from 0. Printing saves the range as a
 * temporary PDF and hands that to PrintFile.
 */
#include "platform/print/Preview.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Strings.h"

namespace print {

const TPage& TPreviewModel::Page(int pageNo) const {
    if (pageNo < 1 || pageNo > PageCount())
        throw EPrintError("Página " + std::to_string(pageNo) + " inexistente");
    return doc_.Pages[static_cast<size_t>(pageNo - 1)];
}

TRaster TPreviewModel::PageImage(int pageNo, double zoom) const { return RenderPage(Page(pageNo), zoom); }

double TPreviewModel::ZoomPageWidth(int pageNo, int viewportWidth) const {
    const TPage& p = Page(pageNo);
    // Zoom 1 is 96 pixels an inch: a 210 mm page is about 794 pixels wide, so a 397-pixel viewport
    // gives 0.5.
    return viewportWidth / (p.Width / 25.4 * 96.0);
}

double TPreviewModel::ZoomWholePage(int pageNo, int viewportWidth, int viewportHeight) const {
    const TPage& p = Page(pageNo);
    // The smaller factor makes both sides fit.
    return std::min(viewportWidth / (p.Width / 25.4 * 96.0), viewportHeight / (p.Height / 25.4 * 96.0));
}

// fromPage itself is searched, and 0 means not found; the search does not wrap round to earlier
// pages.
int TPreviewModel::FindPage(const std::string& text, int fromPage) const {
    std::string wanted = rtl::UpperCase(text);
    for (int p = std::max(fromPage, 1); p <= PageCount(); ++p)
        if (rtl::UpperCase(PageText(doc_.Pages[static_cast<size_t>(p - 1)])).find(wanted) != std::string::npos)
            return p;
    return 0;
}

int TPreviewModel::ClampPage(int pageNo) const {
    if (PageCount() == 0) return 0;
    return std::clamp(pageNo, 1, PageCount());
}

void TPreviewModel::SaveRange(const std::string& path, int first, int last) const {
    // Called only for their exception, before anything is written.
    Page(first);
    Page(last);
    SavePdf(doc_, path, first - 1, last - 1);
}

void TPreviewModel::PrintRange(int first, int last, const std::string& printer, int copies) const {
    // a private directory: nobody else can plant or read the job's file
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/korva-print-XXXXXX";
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) throw EPrintError("Não foi possível criar a pasta temporária de impressão");
    std::string path = tmpl + "/relatorio.pdf";
    // The file goes first, since rmdir removes only an empty directory.
    auto cleanUp = [&] {
        std::remove(path.c_str());
        rmdir(tmpl.c_str());
    };
    try {
        SaveRange(path, first, last);
        PrintFile(path, printer, copies);
    } catch (...) {
        cleanUp();
        throw;
    }
    // The job's file is deleted once PrintFile returns, so nothing may need it after that.
    cleanUp();
}

}  // namespace print
