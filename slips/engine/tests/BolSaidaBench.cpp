// One thousand slips of mixed banks written by GerarPDF: files per second and
// bytes per file (goal: at least 150 files a second, each under 60 KB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "slips/engine/BolTitulo.h"

namespace {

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
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const std::string caminho = titulos[i % titulos.size()]->GerarPDF("X", "A", mensagem);
            bytes += std::filesystem::file_size(caminho);
            ++arquivos;
            std::filesystem::remove(caminho);
        }
    }
    state.counters["files_per_second"] = benchmark::Counter(static_cast<double>(arquivos), benchmark::Counter::kIsRate);
    state.counters["bytes_per_file"] = static_cast<double>(bytes) / static_cast<double>(arquivos ? arquivos : 1);
}
BENCHMARK(GerarPDFMilBoletos)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
