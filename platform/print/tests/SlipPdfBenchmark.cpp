// One thousand one-page bank slips with their bar code into one PDF: pages
// per second and bytes per page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/print/Barcode.h"
#include "platform/print/Render.h"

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

// The compensation part of a slip: captions, values, frames and the bar code.
TPage Slip(int n) {
    TPage p;
    std::string seq = std::to_string(100000 + n);
    Label(p, 10, 10, "Banco Exemplo S.A.  | 237-2 |", 12, true);
    Label(p, 80, 10, "23790.12345 60000." + seq + " 12345.678901 1 9999000" + seq, 11, true);
    const char* captions[] = {"Local de pagamento", "Vencimento", "Beneficiário", "Agência/Código Beneficiário",
                              "Data do documento", "Nº do documento", "Espécie doc.", "Aceite",
                              "Data processamento", "Nosso número", "Uso do banco", "Carteira",
                              "Espécie", "Quantidade", "Valor", "(=) Valor do documento",
                              "Instruções (texto de responsabilidade do beneficiário)", "(-) Desconto / Abatimento",
                              "(+) Mora / Multa", "(=) Valor cobrado", "Pagador"};
    double y = 20;
    for (const char* c : captions) {
        Box(p, 10, y, 190, 9);
        Label(p, 11, y + 0.5, c, 6);
        Label(p, 11, y + 4, c[0] == '(' ? "1.234,56" : "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO " + seq, 9);
        y += 9;
    }
    std::string code = "2379" + std::to_string(1000000000 + n) + "000012345612345678901234567890";
    code.resize(44, '0');
    DrawInterleaved2of5(p, 12, y + 5, code);
    return p;
}

void BM_SlipsToOnePdf(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    std::string path = (std::filesystem::temp_directory_path() / ("korva-slips-" + std::to_string(getpid()) + ".pdf")).string();
    uintmax_t bytes = 0;
    for (auto _ : state) {
        TDocument doc;
        doc.Pages.reserve(pages);
        for (int i = 0; i < pages; ++i) doc.Pages.push_back(Slip(i));
        SavePdf(doc, path);
        bytes = std::filesystem::file_size(path);
    }
    std::remove(path.c_str());
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
}
BENCHMARK(BM_SlipsToOnePdf)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace print
