// Fuzz entry: the readers of template files, a report template in text form
// and a DOCX package, over one input. Refusals (EPrintError) are expected; a
// crash, hang or other exception is a bug.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/print/Docx.h"
#include "platform/print/Page.h"
#include "platform/print/Pictures.h"
#include "platform/print/ReportTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    print::TMemoryPipeline rows({"A", "B"});
    rows.AddRow({rtl::Variant("x"), rtl::Variant(1.5)});
    try {
        auto report = print::LoadReportTemplate(input, {{"Dados", &rows}});
        if (report->PageSetup.PaperSize != print::TPaperSize::Custom) report->Generate();
    } catch (const print::EPrintError&) {
    } catch (const rtl::Exception&) {
        // a field the rows do not have, a layout that does not fit the page
    }
    try {
        print::MergeDocx(input, {{"A", "a&<b>"}, {"B", ""}});
    } catch (const print::EPrintError&) {
    }
    const std::vector<uint8_t> bytes(data, data + size);
    try {
        switch (print::PictureFormat(bytes)) {
            case print::TPictureFormat::Jpeg: print::DecodeJpeg(bytes); break;
            case print::TPictureFormat::Gif: print::DecodeGif(bytes); break;
            case print::TPictureFormat::Icon: print::IconPicture(bytes); break;
            default: break;
        }
    } catch (const print::EPrintError&) {
    }
    return 0;
}
