/*
 * Times the making of a slip's bar code and of the typeable line derived from it, over eight
 * titles of different banks. MixOfBanks builds the titles once, and the timed loop walks round
 * them, so the figure is an average over several banks' rules and not the cost of a single one.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "slips/engine/BolTitulo.h"

namespace {

// A mix of banks with their usual account fields.
std::vector<std::unique_ptr<TBolTitulo>> MixOfBanks() {
    struct Conta { const char* banco; const char* agencia; const char* conta; const char* cedente; const char* convenio;
                   const char* nossoNumero; const char* carteira; };
    const Conta contas[] = {
        {"001", "1234", "", "123456", "1234567", "1234567890", "17"},
        {"237", "1234", "7654321", "", "", "12345678901", "09"},
        {"341", "0057", "12345", "", "", "12345678", "110"},
        {"104", "1234", "", "123456", "", "14000000000000123", "RG"},
        {"033", "1234", "", "1234567", "", "123456789012", "101"},
        {"756", "3069", "", "123456", "", "1234567", "1"},
        {"748", "0710", "", "12345", "", "24000001", "1"},
        {"021", "0123", "1234567", "", "", "12345678", "11"},
    };
    std::vector<std::unique_ptr<TBolTitulo>> titulos;
    for (const Conta& c : contas) {
        auto t = std::make_unique<TBolTitulo>();
        t->Cedente.ContaBancaria.Banco.SetCodigo(c.banco);
        t->Cedente.ContaBancaria.CodigoAgencia = c.agencia;
        t->Cedente.ContaBancaria.NumeroConta = c.conta;
        t->Cedente.ContaBancaria.PostoAgencia = "05";
        t->Cedente.CodigoCedente = c.cedente;
        t->Cedente.CodigoConvenio = c.convenio;
        t->Cedente.DigitoCodigoCedente = "7";
        t->NossoNumero = c.nossoNumero;
        t->Carteira = c.carteira;
        t->Parcela = "1";
        t->DataVencimento = rtl::EncodeDate(2025, 3, 10);
        // Raw currency units are ten-thousandths, so this is 1,543.21.
        t->ValorDocumento = rtl::Currency::FromRaw(15'432'100);
        titulos.push_back(std::move(t));
    }
    return titulos;
}

// Bar code plus typeable line, the work of one slip.
void BM_CodigoBarraELinhaDigitavel(benchmark::State& state) {
    const std::vector<std::unique_ptr<TBolTitulo>> titulos = MixOfBanks();
    size_t i = 0;
    for (auto _ : state) {
        // Takes the titles in turn: with eight of them, the ninth iteration is back at the first.
        // The reference is not const because CodigoBarra also writes the title's ChaveASBACE.
        TBolTitulo& t = *titulos[i++ % titulos.size()];
        const TBolCodBar codigo = t.CodigoBarra();
        // Keeps the compiler from dropping the line, whose value is not read here.
        benchmark::DoNotOptimize(codigo.LinhaDigitavel());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodigoBarraELinhaDigitavel);

}  // namespace
