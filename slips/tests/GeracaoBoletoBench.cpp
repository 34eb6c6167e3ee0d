// One thousand titles of the demo banks through the slip run, from the
// selection to the merged file: slips per second (goal: at least 50).
#include <benchmark/benchmark.h>

#include <string>

#include "common/routines/U_RotinasGlobais.h"
#include "database/testing/BancoTeste.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/Benchmarks.h"
#include "slips/U_EdocImpressaoBoleto.h"

namespace {

class SemDesktop : public TF_eDocImpressaoBoleto {
protected:
    bool AbreArquivoBoleto(const std::string&) override { return true; }
    bool ImprimeArquivoBoleto(const std::string&) override { return true; }
};

void BM_MilTitulosDaSelecaoAoArquivoUnido(benchmark::State& state) {
    testes::BancoTeste banco("JOAO", true);
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 0, 0); });
    banco.Host().Execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET FLAG_MENSAGEM = 0, NOSSO_NUMERO_FIM = NULL");
    // Copies of the demo titles of every bank (the credit-bureau and not approved ones left out),
    // under keys after every title the demo holds: the demo's keys are spread over the range.
    const double modelos[] = {33001, 33002, 33003, 33004, 33005, 33006, 33007, 33008};
    const double primeira =
        banco.Valor("SELECT NVL(MAX(SEQUENCIAL_TITULO_RECEBER), 0) + 1 FROM KORVA_FIN.TITULO_RECEBER").AsFloat();
    const int titulos = static_cast<int>(benchmarks::Size(1000, 40));
    for (int i = 0; i < titulos; ++i)
        banco.Host().Execute(
            "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, "
            "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, "
            "MULTA, MORA_DIARIA, SITUACAO_APROVACAO) "
            "SELECT :k, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, :n, '.', SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, "
            "ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR + :i, MULTA, MORA_DIARIA, 'A' FROM KORVA_FIN.TITULO_RECEBER "
            "WHERE SEQUENCIAL_TITULO_RECEBER = :m",
            {rtl::Variant(primeira + i), rtl::Variant(std::to_string(i).insert(0, "B").append("/1")), rtl::Variant(i / 100.0),
             rtl::Variant(modelos[i % 8])});
    for (auto _ : state) {
        SemDesktop f;
        f.ImpressaoBoletoPelaTelaTituloReceber = true;
        f.Imprimir = 0;
        LimpaClausulaIn(10);
        for (int i = 0; i < titulos; ++i) InsereClausulaIn(10, rtl::Variant(primeira + i));
        if (!f.GerarBoleto("M", "I", 0, rtl::EncodeDate(2026, 12, 18), "", true, false, false))
            state.SkipWithError("the run failed");
    }
    state.SetItemsProcessed(state.iterations() * titulos);
    state.SetLabel("goal: >= 50 slips/s");
    rtl::SetClock(nullptr);
}
BENCHMARK(BM_MilTitulosDaSelecaoAoArquivoUnido)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

