// One thousand one-page bank slips with their bar code into one PDF: pages
// per second and bytes per page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/print/Barcode.h"
#include "platform/print/Render.h"
#include "platform/testing/Benchmarks.h"

namespace print {
namespace {

void Label(TPage& p, double x, double y, const std::string& text, double size, bool bold = false) {
    TTextOp t;
    t.Left = x;
    t.Top = y;
    t.Text = text;
    t.Font.Size = size;
    t.Font.Bold = bold;
    p.Ops.emplace_back(std::move(t));
}

void Box(TPage& p, double x, double y, double w, double h) {
    TRectOp r;
    r.Left = x;
    r.Top = y;
    r.Width = w;
    r.Height = h;
    r.PenWidth = 0.2;
    p.Ops.emplace_back(r);
}

const char* const kCaptions[] = {"Local de pagamento", "Vencimento", "Beneficiário", "Agência/Código Beneficiário",
                                 "Data do documento", "Nº do documento", "Espécie doc.", "Aceite",
                                 "Data processamento", "Nosso número", "Uso do banco", "Carteira",
                                 "Espécie", "Quantidade", "Valor", "(=) Valor do documento",
                                 "Instruções (texto de responsabilidade do beneficiário)", "(-) Desconto / Abatimento",
                                 "(+) Mora / Multa", "(=) Valor cobrado", "Pagador"};

// The fixed part of the compensation slip: frames and captions.
void SlipFrame(TPage& p) {
    Label(p, 10, 10, "Banco Exemplo S.A.  | 237-2 |", 12, true);
    double y = 20;
    for (const char* c : kCaptions) {
        Box(p, 10, y, 190, 9);
        Label(p, 11, y + 0.5, c, 6);
        y += 9;
    }
}

// The slip's own values, its typeable line and bar code.
void SlipValues(TPage& p, int n) {
    // Six digits for any n below 900000, so the texts keep their length while differing from page
    // to page.
    std::string seq = std::to_string(100000 + n);
    Label(p, 80, 10, "23790.12345 60000." + seq + " 12345.678901 1 9999000" + seq, 11, true);
    double y = 20;
    for (const char* c : kCaptions) {
        // The four captions that begin with a parenthesis get an amount; the other rows get a long
        // text ending in the page's number, so it cannot be shared between pages.
        Label(p, 11, y + 4, c[0] == '(' ? "1.234,56" : "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO " + seq, 9);
        y += 9;
    }
    // 4 + 10 + 30 digits already make 44; the resize holds that length if a part is changed.
    // Interleaved 2 of 5 encodes digits in pairs, so the count has to be even.
    std::string code = "2379" + std::to_string(1000000000 + n) + "000012345612345678901234567890";
    code.resize(44, '0');
    DrawInterleaved2of5(p, 12, y + 5, code);
}

void Run(benchmark::State& state, bool sharedFrame) {
    const int pages = static_cast<int>(state.range(0));
    // The process number in the name keeps two runs at the same time from writing to one file.
    std::string path = (std::filesystem::temp_directory_path() / ("korva-slips-" + std::to_string(getpid()) + ".pdf")).string();
    // Built once, outside the timed loop; the pages then share this one object through the
    // pointer.
    auto frame = std::make_shared<TPage>();
    SlipFrame(*frame);
    uintmax_t bytes = 0;
    for (auto _ : state) {
        // Building the document is timed along with saving it, so the variant without the shared
        // frame also pays for drawing the frame on each page.
        TDocument doc;
        doc.Pages.reserve(pages);
        for (int i = 0; i < pages; ++i) {
            TPage p;
            if (sharedFrame) p.Ops.emplace_back(TFormOp{frame, 0, 0}); else SlipFrame(p);
            SlipValues(p, i);
            doc.Pages.push_back(std::move(p));
        }
        SavePdf(doc, path);
        bytes = std::filesystem::file_size(path);
    }
    std::remove(path.c_str());
    // kIsRate divides the total by the elapsed time: 1000 pages over 10 iterations in 2 seconds
    // show as 5000.
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
    // The goal is only printed beside the result; nothing here compares bytes_per_page with it.
    state.SetLabel("goal: < 2,500 B/page");
}

// The slip layout's frame drawn once per file and placed on every page.
void BM_SlipsToOnePdf(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SlipsToOnePdf)->Arg(benchmarks::Size(1000, 20))->Unit(benchmark::kMillisecond)->UseRealTime();

// Every page drawn in full.
void BM_SlipsToOnePdfFullPages(benchmark::State& state) { Run(state, false); }
// Shows the same slips as the run above, but SavePdf receives the frame as separate operations on
// each page.
BENCHMARK(BM_SlipsToOnePdfFullPages)->Arg(benchmarks::Size(1000, 20))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace print
