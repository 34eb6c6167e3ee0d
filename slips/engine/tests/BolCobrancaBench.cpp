/*
 * Measures how fast the rule of bank 104 writes a CNAB 240 remittance and reads a return, each
 * with 10,000 titles. One fill routine serves both runs; the return run first turns a generated
 * remittance into a return, before the timed loop starts. Lines stay in memory, so no file access
 * is timed.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "slips/engine/BolCobranca.h"
#include "slips/engine/BolRegraBanco.h"

namespace {

// A set of n bank-104 titles with payers and charges.
void Preencher(TBolCobranca& cobranca, int n) {
    cobranca.DataArquivo = rtl::EncodeDate(2024, 5, 10);
    for (int i = 0; i < n; ++i) {
        TBolTitulo t;
        t.Cedente.ContaBancaria.Banco.SetCodigo("104");
        t.Cedente.ContaBancaria.CodigoAgencia = "0123";
        t.Cedente.ContaBancaria.NumeroConta = "45678";
        t.Cedente.Nome = "Frigorífico São João Ltda";
        t.NossoNumero = std::to_string(10000000 + i);
        t.SeuNumero = "NF-" + std::to_string(i);
        t.DataVencimento = rtl::EncodeDate(2024, 6, 10);
        // A raw unit is a ten-thousandth, so amounts start at 1,234.56 and gain a cent only every
        // 100 titles.
        t.ValorDocumento = rtl::Currency::FromRaw(12345600 + i);
        t.Sacado.Nome = "José da Silva Araújo";
        t.Sacado.Endereco.Rua = "Rua das Flores";
        t.Sacado.Endereco.Cidade = "Chapecó";
        cobranca.Titulos.Add(t);
    }
}

void BM_RemessaCNAB240(benchmark::State& state) {
    TBolCobranca cobranca;
    cobranca.LayoutArquivo = laCNAB240;
    Preencher(cobranca, static_cast<int>(state.range(0)));
    rtl::TStringList remessa;
    for (auto _ : state) {
        RegraBanco("104")->GerarRemessa(cobranca, remessa);
        benchmark::DoNotOptimize(remessa.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemessaCNAB240)->Arg(10'000);

// The remittance's own lines read back as a return (header and batch marked
// as such, each P as a T and each Q as a U).
void BM_RetornoCNAB240(benchmark::State& state) {
    TBolCobranca cobranca;
    cobranca.LayoutArquivo = laCNAB240;
    Preencher(cobranca, static_cast<int>(state.range(0)));
    rtl::TStringList retorno;
    RegraBanco("104")->GerarRemessa(cobranca, retorno);
    retorno[0][142] = '2';
    retorno[1][8] = 'T';
    // Detail lines come in pairs from index 2, and i + 2 < Count() leaves the two trailers alone.
    // One title makes six lines, of which only the pair at i = 2 is rewritten.
    for (int i = 2; i + 2 < retorno.Count(); i += 2) {
        retorno[i][13] = 'T';
        retorno[i].replace(73, 8, "10062024");
        retorno[i].replace(198, 15, std::string(15, '0'));
        retorno[i + 1][13] = 'U';
        retorno[i + 1].replace(17, 120, std::string(120, '0'));
        retorno[i + 1].replace(145, 8, "12062024");
    }
    for (auto _ : state) {
        // The same set serves every pass, so it already holds titles when a reading starts.
        RegraBanco("104")->LerRetorno(cobranca, retorno);
        benchmark::DoNotOptimize(cobranca.Titulos.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RetornoCNAB240)->Arg(10'000);

}  // namespace
