// "&Baixar" and "&OK" of a payment of 500 titles by cheque (goal: under one
// second); the typing in the dialog is timed with them.
#include <benchmark/benchmark.h>

#include <string>

#include "database/testing/BancoTeste.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/Benchmarks.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"

namespace {

// The database and the form are set up once and serve both iterations. An iteration adds a lot of
// titles, searches and marks them and scripts the dialog with the timer paused, so the measured
// time is that of the SpeedButton3 click, during which the script answers the dialog.
void BaixaQuinhentosTitulos(benchmark::State& state) {
    // The fixed day is also the due date of the inserted titles, so they have no days of delay
    // whatever day the benchmark runs on.
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 0, 0); });
    testes::BancoTeste banco("KORVA", true);
    banco.Host().Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {rtl::Variant(1)});
    banco.Host().Execute("UPDATE KORVA_FIN.PARAMETROS SET EMITE_AVISO_SALDO_ADIANTAMENTO = 0");
    auto tela = ui::MakeOwned<TF_Pagamento_Titulo_Novo>("F_Pagamento_Titulo_Novo");
    tela->Show();
    ui::TFormDriver d(*tela);
    int lote = 0;
    const std::string titulos = std::to_string(benchmarks::Size(500, 50));
    for (auto _ : state) {
        state.PauseTiming();
        // 500 open titles of a supplier of its own, due today, without charges
        ++lote;
        // Lots get their own keys and numbers: with 500 titles, lot 1 takes keys 731001 to 731500
        // and lot 2 takes 732001 to 732500. Beyond 1000 titles a lot would run into the keys of
        // the next.
        banco.Host().Execute(
            "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
            "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO)\n"
            "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < " + titulos + ")\n"
            "SELECT 730000 + :lote * 1000 + I, 1, 1, 2, 'PB-' || :lote || '-' || I, 3, TO_DATE('01/12/2026', "
            "'DD/MM/YYYY'), TO_DATE('18/12/2026', 'DD/MM/YYYY'), TO_DATE('18/12/2026', 'DD/MM/YYYY'), 100 + I, 'D', "
            "'A', 1, 'KORVA', 'V'\n"
            "  FROM N",
            {rtl::Variant(lote)});
        d.Select("ComboBox1", "Fornecedor");
        d.SetText("Edit3", "2");
        d.Focus("edtIndice");
        d.SetText("Edit2", "4501");
        d.Focus("edtIndice");
        d.Click("SpB_MarcarTodos");
        ui::TScriptedInteraction script;
        ui::TInteractionScope scope(script);
        // These answers are just registered here and run once the dialog opens in the click below,
        // so script and scope must live until then.
        script.Modal("F_Pagamento_Titulo_Novo_Baixa", [&](ui::TFormDriver& p) {
            p.SetText("dbNumeroConta", "0098765");
            p.Focus("dbHistBanc");
            p.SetText("dbHistBanc", "23");
            p.Focus("dbDocumento");
            p.SetText("dbDocumento", std::to_string(9000 + lote));
            p.Focus("dbNominal");
            script.Message("Confirma baixa do título!", ui::mrYes);
            script.Message("Deseja imprimir o Cheque?", ui::mrNo);
            p.Click("B_OK");
        });
        state.ResumeTiming();
        d.Click("SpeedButton3");
    }
    // The form goes first, while the database it works on and the fixed clock are still there.
    tela.reset();
    rtl::SetClock(nullptr);
}
BENCHMARK(BaixaQuinhentosTitulos)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
