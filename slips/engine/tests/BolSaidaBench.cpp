// Slips of mixed banks as PDF: one file per slip written by GerarPDF (files
// per second and bytes per file), and the pages of many slips in one file
// (pages per second and bytes per page).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/Render.h"
#include "platform/testing/Benchmarks.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "slips/engine/BolTitulo.h"

namespace {

// gerar-boletos (npm) made 1,000 slips into one PDF at 1/1.67-1/1.55 of the
// pages per second of this run as first measured here (a median of 674
// pages/s on the shared machine of the comparison), at 2,626 bytes a page.
const char* const kGoalOnePdf = "goal: >= 3x gerar-boletos' pages/s (>= 1,305 pages/s), < 2,500 B/page";

std::vector<std::unique_ptr<TBolTitulo>> Titulos() {
    struct Conta {
        const char* banco;
        const char* agencia;
        const char* conta;
        const char* cedente;
        const char* nossoNumero;
        const char* carteira;
        int registrada;
    };
    const Conta contas[] = {
        {"237", "1234", "7654321", "", "12345678901", "09", 1}, {"341", "0057", "12345", "", "12345678", "110", 1},
        {"104", "1234", "", "123456", "14000000000000123", "RG", 1},
        {"033", "1234", "", "1234567", "123456789012", "101", 1}, {"748", "0710", "", "12345", "24000001", "1", 1},
        {"021", "0123", "1234567", "", "12345678", "11", 1},      {"399", "", "", "1234567", "1234567890123456", "", 0},
    };
    std::vector<std::unique_ptr<TBolTitulo>> titulos;
    for (const Conta& c : contas) {
        auto t = std::make_unique<TBolTitulo>();
        t->Cedente.ContaBancaria.Banco.SetCodigo(c.banco);
        t->Cedente.ContaBancaria.CodigoAgencia = c.agencia;
        t->Cedente.ContaBancaria.NumeroConta = c.conta;
        t->Cedente.ContaBancaria.DigitoConta = "8";
        t->Cedente.ContaBancaria.PostoAgencia = "05";
        t->Cedente.CodigoCedente = c.cedente;
        t->Cedente.DigitoCodigoCedente = "7";
        t->Cedente.Nome = "Frigorífico Exemplo Ltda";
        t->Cedente.EnderecoCedente = "Rua das Indústrias, 100 - Chapecó - SC";
        t->NossoNumero = c.nossoNumero;
        t->Carteira = c.carteira;
        t->CobrancaRegistrada = c.registrada;
        t->DataJuliana = "1314";
        t->NumeroDocumento = "000123-1";
        t->DataVencimento = rtl::EncodeDate(2025, 3, 10);
        t->ValorDocumento = rtl::Currency::FromRaw(15'432'100);
        t->Sacado.Nome = "Açougue São João";
        t->Sacado.NumeroCPFCGC = "12345678909";
        t->Instrucoes.Add("Não receber após 30 dias do vencimento");
        titulos.push_back(std::move(t));
    }
    return titulos;
}

void GerarPDFMilBoletos(benchmark::State& state) {
    auto titulos = Titulos();
    rtl::TStringList mensagem;
    uintmax_t bytes = 0, arquivos = 0;
    const int quantos = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < quantos; ++i) {
            const std::string caminho = titulos[i % titulos.size()]->GerarPDF("X", "A", mensagem);
            bytes += std::filesystem::file_size(caminho);
            ++arquivos;
            std::filesystem::remove(caminho);
        }
    }
    state.counters["files_per_second"] = benchmark::Counter(static_cast<double>(arquivos), benchmark::Counter::kIsRate);
    state.counters["bytes_per_file"] = static_cast<double>(bytes) / static_cast<double>(arquivos ? arquivos : 1);
    state.SetLabel("goal: >= 250 files/s, < 40 KB each");
}
BENCHMARK(GerarPDFMilBoletos)
    ->Arg(benchmarks::Size(1000, 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The slips' pages laid out and written into one PDF, as a batch of slips is
// printed or sent at once.
void MilBoletosEmUmPDF(benchmark::State& state) {
    auto titulos = Titulos();
    const int quantos = static_cast<int>(state.range(0));
    const std::string caminho =
        (std::filesystem::temp_directory_path() / ("korva-boletos-" + std::to_string(::getpid()) + ".pdf")).string();
    uintmax_t bytes = 0;
    size_t paginas = 0;
    for (auto _ : state) {
        print::TDocument documento;
        for (int i = 0; i < quantos; ++i) {
            // every slip its own: number, value, payer and bar code
            TBolTitulo& t = *titulos[i % titulos.size()];
            const std::string seq = std::to_string(10000 + i % 90000);
            t.NossoNumero.replace(t.NossoNumero.size() - seq.size(), seq.size(), seq);
            t.NumeroDocumento = seq + "-1";
            t.ValorDocumento = rtl::Currency::FromRaw(15'432'100 + 100 * static_cast<int64_t>(i));
            t.Sacado.Nome = "Açougue São João " + seq;
            print::TDocument boleto = t.DocumentoBoleto();
            for (print::TPage& pagina : boleto.Pages) documento.Pages.push_back(std::move(pagina));
        }
        print::SavePdf(documento, caminho);
        paginas = documento.Pages.size();
        bytes = std::filesystem::file_size(caminho);
    }
    std::filesystem::remove(caminho);
    state.counters["pages_per_second"] =
        benchmark::Counter(static_cast<double>(paginas) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = static_cast<double>(bytes) / static_cast<double>(paginas ? paginas : 1);
    state.SetLabel(kGoalOnePdf);
}
BENCHMARK(MilBoletosEmUmPDF)
    ->Arg(benchmarks::Size(1000, 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
