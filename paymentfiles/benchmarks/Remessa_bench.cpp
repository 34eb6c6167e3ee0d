// A CNAB 240 remittance of a batch of 1,000, 10,000 and 100,000 items on a
// database file, end to end: item query, validation, lotes, writing, file
// check, batch update. Besides the time it reports the run's peak memory
// above what the process held before it ("pico_bytes_por_item"): items are
// read forward and wait in temporary files, so it should stay flat as the
// batch grows. Part of that peak is the connection's page cache, which fills
// with the pages the run reads up to its fixed bound (its growth over the run,
// "cache_sqlite_bytes");
// "pico_sem_cache_bytes" is the rest, the run's own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/db/Database.h"
#include "platform/host/TF_Enviar_Pagamento_Banco.h"
#include "platform/host/TF_Enviar_Pagamento_Banco_Senha.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/Benchmarks.h"
#include "platform/ui/Dialogs.h"

namespace fs = std::filesystem;

namespace {

// Every message box answered with OK.
class SempreOk : public ui::TInteraction {
public:
    ui::TDialogAnswer Ask(const ui::TDialogRequest&) override { return {ui::mrOk, {}}; }
    void RunModal(ui::TCustomForm&) override {}
};

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM").
double MemoriaKb(const std::string& campo) {
    std::ifstream status("/proc/self/status");
    for (std::string linha; std::getline(status, linha);)
        if (linha.rfind(campo + ":", 0) == 0) return std::stod(linha.substr(campo.size() + 1)) * 1024;
    return 0;
}

// The bytes of the connection's page cache.
double CacheUsado(db::Connection& conn) {
    int usado = 0, maximo = 0;
    sqlite3_db_status(conn.Handle(), SQLITE_DBSTATUS_CACHE_USED, &usado, &maximo, 0);
    return usado;
}

// Starts the peak over from what the process holds now.
void ZeraPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

void RemessaCnab240(benchmark::State& state) {
    const int itens = static_cast<int>(state.range(0));
    // A folder per process: runs side by side never share files.
    const fs::path dir = fs::temp_directory_path() / ("korva_remessa_bench_" + std::to_string(::getpid()));
    const fs::path remessas = dir / "remessas";
    fs::remove_all(dir);
    fs::create_directories(remessas);
    // the schemas as the tests' model holds them, built once per build
    fs::copy_file(testes::BancoModelo(false, "KORVA"), dir / "erp.db");
    std::unique_ptr<db::Connection> conn = db::Connection::Open((dir / "erp.db").string());
    const rtl::Variant dia = rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10));
    conn->Execute("INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, "
                  "DENSIDADE_GRAVACAO_PAGFOR) VALUES (756, 'Banco Cooperativo', 'CNAB 240', '089', '01600')");
    conn->Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ, CEP) VALUES "
                  "(1, 'Frigorífico Sertão Ltda', '11222333000181', '77800123')");
    conn->Execute("INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, "
                  "AGENCIA, NUMERO_CONTA, DIGITO_CONTA) VALUES (10, 1, 756, '3003', '12345', '7')");
    conn->Execute("INSERT INTO KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
                  "DIRETORIO_ARQUIVO_REMESSA) VALUES (10, :1)",
                  {remessas.string()});
    conn->Execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CNPJ_CPF, TIPO_PESSOA) "
                  "VALUES (1, 40, 'Agropecuária Boa Esperança', '12345678000195', 'J')");
    conn->Execute("INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, TIPO_PESSOA) "
                  "VALUES (40, 1, 'Agropecuária Boa Esperança', '12345678000195', 'J')");
    conn->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA, "
                  "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO) VALUES (500, 1, 1, 10, :1)",
                  {dia});
    conn->StartTransaction();
    for (int i = 1; i <= itens; ++i) {
        // Four lotes (modality and purpose), each under the 99,999 records a lote may number.
        const char* modalidade = i % 2 ? "41" : "03";
        conn->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, NUMERO_TITULO, "
                      "TIPO_DOCUMENTO, DATA_VENCIMENTO, VALOR) VALUES (:1, 40, :2, '05', :3, :4)",
                      {i, "NF" + std::to_string(i), dia, 100.0 + i / 100.0});
        conn->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, "
                      "SEQUENCIAL_TITULO_PAGAR, MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR, CODIGO_BANCO_FORNECEDOR, "
                      "CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, CODIGO_COMPENSACAO, "
                      "RAZAO_SOCIAL_FAVORECIDO, CNPJ_CPF_FAVORECIDO, CODIGO_BANCO_MODALIDADE) VALUES (:1, :1, :2, :3, :4, 341, '321', '9', "
                      "'55555', '1', '018', 'Agropecuária Boa Esperança', '12345678000195', 756)",
                      {i, modalidade, 1 + i % 4, 100.0 + i / 100.0});
        conn->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                      "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE) "
                      "VALUES (:1, 500, :1, :1)",
                      {i});
    }
    conn->Commit();

    db::TDatabase base;
    base.SetDatabaseName("Data_Base");
    base.AdoptHandle(conn->Handle());
    SempreOk ok;
    ui::TInteractionScope escopo(ok);
    double acima = 0, cache = 0;
    for (auto _ : state) {
        state.PauseTiming();
        conn->Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL");
        for (const auto& e : fs::directory_iterator(remessas)) fs::remove(e.path());
        hostscreens::TF_Enviar_Pagamento_Banco tela;
        hostscreens::TF_Enviar_Pagamento_Banco_Senha senha;
        tela.PosicionaPagamento(500);
        const double antes = MemoriaKb("VmRSS");
        const double cacheAntes = CacheUsado(*conn);
        ZeraPico();
        state.ResumeTiming();
        GeraPagamentoEletronicoCNAB240(tela, &senha);
        state.PauseTiming();
        acima = std::max(acima, MemoriaKb("VmHWM") - antes);
        cache = std::max(cache, CacheUsado(*conn) - cacheAntes);
        state.ResumeTiming();
        if (senha.ErroRemessa != 0 || senha.QtdeTitulos != 2.0 * itens) state.SkipWithError("the remittance failed");
    }
    base.DropHandle();
    conn.reset();
    state.SetItemsProcessed(state.iterations() * itens);
    state.counters["pico_bytes"] = acima;
    state.counters["pico_bytes_por_item"] = acima / itens;
    state.counters["cache_sqlite_bytes"] = cache;
    state.counters["pico_sem_cache_bytes"] = std::max(0.0, acima - cache);
    state.SetLabel(itens >= 100000 ? "goal: < 1.2 s, memory flat" : itens >= 10000 ? "goal: < 0.15 s, memory flat" : "");
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(RemessaCnab240)
    ->Arg(benchmarks::Size(1000, 20))
    ->Arg(benchmarks::Size(10000, 50))
    ->Arg(benchmarks::Size(100000, 100))->Unit(benchmark::kMillisecond)->Iterations(1);
