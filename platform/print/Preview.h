#pragma once
// What a preview window needs of a laid-out document: page count, the image
// of a page at a zoom, the zoom that fits a width or the whole page, text
// search across pages, and printing or saving a range of pages.
#include <string>

#include "platform/print/Page.h"
#include "platform/print/Render.h"

namespace print {

class TPreviewModel {
public:
    explicit TPreviewModel(TDocument doc) : doc_(std::move(doc)) {}

    int PageCount() const { return static_cast<int>(doc_.Pages.size()); }
    const TDocument& Document() const { return doc_; }
    // Pages count from 1; out of range raises EPrintError.
    const TPage& Page(int pageNo) const;
    TRaster PageImage(int pageNo, double zoom) const;

    // Zoom (1.0 = 96 pixels per inch) that fits the page's width, or the
    // whole page, into a viewport of the given pixels.
    double ZoomPageWidth(int pageNo, int viewportWidth) const;
    double ZoomWholePage(int pageNo, int viewportWidth, int viewportHeight) const;

    // The first page from fromPage on whose text holds the words (case
    // ignored); 0 when none.
    int FindPage(const std::string& text, int fromPage = 1) const;
    // A page number typed by the user, brought into 1..PageCount.
    int ClampPage(int pageNo) const;

    // Pages first..last (from 1, inclusive) to a PDF, or to the print queue.
    void SaveRange(const std::string& path, int first, int last) const;
    void PrintRange(int first, int last, const std::string& printer = "", int copies = 1) const;

private:
    TDocument doc_;
};

}  // namespace print
