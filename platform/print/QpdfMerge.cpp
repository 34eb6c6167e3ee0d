/*
 * Joins PDF files page by page into a new one and runs qpdf's own check on a file, returning its
 * messages as text.
 */
#include "platform/print/QpdfMerge.h"

// qpdf 11: the smart-pointer transition is complete for our use
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFJob.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <sstream>

namespace print {

// The output must not be one of the inputs: qpdf reads page contents from the sources while
// writing. Library exceptions pass to the caller.
void WriteMergedPdf(const std::vector<std::string>& inputs, const std::string& out) {
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper pages(merged);
    std::vector<std::unique_ptr<QPDF>> sources;  // must outlive the write
    for (const std::string& in : inputs) {
        auto src = std::make_unique<QPDF>();
        src->processFile(in.c_str());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*src).getAllPages()) pages.addPage(page, false);
        // Moving the pointer leaves the QPDF object where it is, so the pages already added stay
        // valid.
        sources.push_back(std::move(src));
    }
    QPDFWriter writer(merged, out.c_str());
    writer.write();
}

std::string CheckPdf(const std::string& path) {
    std::ostringstream out, err;
    auto logger = QPDFLogger::create();
    // Messages go to these two streams instead of the process's own output, so they can be
    // returned.
    logger->setOutputStreams(&out, &err);
    QPDFJob job;
    job.setLogger(logger);
    const char* argv[] = {"qpdf", "--check", path.c_str(), nullptr};
    try {
        job.initializeFromArgv(argv);
        job.run();
    } catch (const std::exception& e) {
        return err.str() + e.what();
    }
    // Warnings count as a finding even when the exit code is 0.
    if (job.getExitCode() == 0 && !job.hasWarnings()) return "";
    return err.str() + out.str();
}

}  // namespace print
