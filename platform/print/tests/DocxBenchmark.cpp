// Filling a long DOCX: 200 pages of text with 50 marks, some split across runs.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/print/Docx.h"

namespace print {
namespace {

// Returns the package and fills values on the side, so marks and values stay in step. Of the 9000
// paragraphs, those whose index divides by 180 carry a mark: 0, 180 and so on up to 8820 give
// COLUNA_0 to COLUNA_49.
std::string LongDocx(TDocxValues& values) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    // about 45 paragraphs of 80 characters a page
    for (int i = 0; i < 200 * 45; ++i) {
        body += "<w:p><w:r><w:t>Line " + std::to_string(i) + " of the shipping terms and conditions of sale.</w:t></w:r>";
        if (i % 180 == 0) {
            int mark = i / 180;
            std::string name = "COLUNA_" + std::to_string(mark);
            values[name] = "value " + std::to_string(mark);
            // The cut after four characters puts COLU in one run and NA_7 in the next, so the
            // merge must look across runs to find the name.
            body += "<w:r><w:t>&lt;&lt;" + name.substr(0, 4) + "</w:t></w:r><w:r><w:t>" + name.substr(4) + "&gt;&gt;</w:t></w:r>";
        }
        body += "</w:p>";
    }
    body += "</w:body></w:document>";
    return MinimalDocx(body);
}

void BM_MergeDocx200Pages(benchmark::State& state) {
    TDocxValues values;
    // Built before the loop, so that the time measured is the merge alone.
    const std::string docx = LongDocx(values);
    for (auto _ : state) benchmark::DoNotOptimize(MergeDocx(docx, values));
    state.SetLabel(std::to_string(docx.size()) + " bytes, " + std::to_string(values.size()) + " marks");
}
BENCHMARK(BM_MergeDocx200Pages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace print
