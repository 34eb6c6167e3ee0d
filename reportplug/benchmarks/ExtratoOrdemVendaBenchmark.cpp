// The sales-order statement of a large order: 2,000 product lines and 60
// expense accounts (two movements each, one of them in dollars), on a
// database file with the schemas and the demo rows. Goal: the statement's
// queries and the PDF written through "&Imprime" in under a second.
// BM_Consultas times the queries alone, so the rest of BM_ExtratoPdf is the
// layout and the PDF.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/forms/C_PesquisaGlobal5.h"
#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/Benchmarks.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ScriptedInteraction.h"
#include "reportplug/U_RExtratoOrdemVenda.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOrdem = 9100;
const int kProdutos = static_cast<int>(benchmarks::Size(2000, 100));
constexpr int kContas = 60;

// The database, the form showing and the folder of the PDF, set up once per
// benchmark and removed afterwards.
class Cenario {
public:
    Cenario() : dir_(fs::temp_directory_path() / ("korva_extrato_bench_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        try {
            Prepara();
        } catch (...) {
            Libera();
            throw;
        }
    }
    ~Cenario() { Libera(); }
    Cenario(const Cenario&) = delete;
    Cenario& operator=(const Cenario&) = delete;

    TF_RExtratoOrdemVenda& Form() { return *form_; }
    std::string Pdf() const { return (dir_ / "extrato.pdf").string(); }

private:
    void Prepara() {
        // the demo database as the tests' model holds it (schemas and demo rows, built by KORVA)
        fs::copy_file(testes::BancoModelo(true, "KORVA"), dir_ / "erp.db");
        db::OpenOptions options;
        options.user = "KORVA";
        conn_ = db::Connection::Open((dir_ / "erp.db").string(), options);
        Preenche();
        conn_->Execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;");
        database_ = std::make_unique<db::TDatabase>();
        database_->SetDatabaseName("Data_Base");
        database_->AdoptHandle(conn_->Handle());
        F_PesquisaGlobal5 = &ui::Application().CreateForm<TF_PesquisaGlobal5>("F_PesquisaGlobal5");
        form_ = ui::MakeOwned<TF_RExtratoOrdemVenda>("F_RExtratoOrdemVenda");
        form_->Show();
        ui::TFormDriver(*form_).SetText("edtOrdemVenda", std::to_string(kOrdem));
    }
    void Libera() {
        form_.reset();
        if (F_PesquisaGlobal5) ui::Application().FreeComponent(*F_PesquisaGlobal5);
        F_PesquisaGlobal5 = nullptr;
        database_.reset();
        conn_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // One order of company 1 with its products, and the accounts with their
    // expense movements (history 21) on the demo's payment orders: 6401 in
    // reais, 6402 in dollars.
    void Preenche() {
        conn_->StartTransaction();
        conn_->Execute(
            "INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO, NUMERO_REFERENCIA_FRIGORIFICO, "
            "CODIGO_CLIENTE, CODIGO_AGENTE, PAIS_DESTINO, USUARIO_CRIACAO) "
            "VALUES (:1, 1, 'Ordem grande', 'VS-9100', 5101, 5101, 2, 'KORVA')",
            {kOrdem});
        for (int i = 1; i <= kProdutos; ++i) {
            const int sequencial = 910000 + i;
            conn_->Execute("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) "
                           "VALUES (:1, :2, :3)",
                           {sequencial, std::to_string(90000 + i),
                            "CARNE BOVINA CONGELADA - CORTE " + std::to_string(kProdutos - i + 1)});
            conn_->Execute("INSERT INTO KORVA_VEN.ORDEM_VENDA_ITEM (ID_ORDEM_VENDA_ITEM, ID_ORDEM_VENDA, "
                           "SEQUENCIAL_PRODUTO, TIPO_UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (:1, :2, :3, :4, :5, :6)",
                           {sequencial, kOrdem, sequencial, i % 3 ? "P" : "C", 1000.0 + i, 4.0 + i % 7 / 10.0});
        }
        const rtl::Variant dia = rtl::Variant::FromDate(rtl::EncodeDate(2026, 12, 1));
        for (int c = 1; c <= kContas; ++c) {
            const int conta = 910000 + c;
            conn_->Execute("INSERT INTO KORVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, CODIGO_EMPRESA, DESCRICAO) "
                           "VALUES (:1, :2, 1, :3)",
                           {conta, 4190000 + c, "DESPESA DE EXPORTACAO " + std::to_string(c)});
            for (int ordemPagamento : {6401, 6402})
                conn_->Execute("INSERT INTO KORVA_FIN.ORDEM_PAGAMENTO_MOVIMENTO (ID_ORDEM_PAGAMENTO_MOVIMENTO, "
                               "ID_ORDEM_PAGAMENTO, ID_ORDEM_VENDA, CODIGO_CONTA_CONTABIL, CODIGO_HISTORICO, DATA, VALOR) "
                               "VALUES (:1, :2, :3, :4, 21, :5, :6)",
                               {conta * 10 + ordemPagamento % 10, ordemPagamento, kOrdem, conta, dia, 100.0 + c});
        }
        conn_->Commit();
    }

    fs::path dir_;
    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::TDatabase> database_;
    ui::TOwned<TF_RExtratoOrdemVenda> form_;
};

// The scene, or the benchmark skipped with the reason it could not be set up.
std::unique_ptr<Cenario> Monta(benchmark::State& state) {
    try {
        return std::make_unique<Cenario>();
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("set-up failed: ") + e.what()).c_str());
        return nullptr;
    }
}

// The statement's queries opened for the order, as "&Imprime" opens them.
void BM_Consultas(benchmark::State& state) {
    auto cenario = Monta(state);
    if (!cenario) return;
    TF_RExtratoOrdemVenda& form = cenario->Form();
    int64_t produtos = 0, despesas = 0;
    for (auto _ : state) {
        for (db::TQuery* q : {form.Q_Relatorio.get(), form.Q_Produtos.get(), form.Q_Faturas.get(),
                              form.Q_ComprasEfetuadas.get(), form.Q_OrdensCompra.get(), form.Q_Despesas.get(),
                              form.Q_Creditos.get()}) {
            q->Close();
            q->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(kOrdem));
            q->Open();
            q->Last();  // every row fetched, as the report walks them
        }
        produtos = form.Q_Produtos->RecordCount();
        despesas = form.Q_Despesas->RecordCount();
    }
    if (produtos != kProdutos || despesas != kContas)
        state.SkipWithError(("rows: " + std::to_string(produtos) + " products, " + std::to_string(despesas) +
                             " expense accounts")
                                .c_str());
}
BENCHMARK(BM_Consultas)->Unit(benchmark::kMillisecond)->UseRealTime();

// "&Imprime" to a PDF file: queries, layout and the file written.
void BM_ExtratoPdf(benchmark::State& state) {
    auto cenario = Monta(state);
    if (!cenario) return;
    const std::string pdf = cenario->Pdf();
    ui::TFormDriver d(cenario->Form());
    for (auto _ : state) {
        ui::TScriptedInteraction dialogos;
        ui::TInteractionScope escopo(dialogos);
        dialogos.Print(true, pdf);
        d.Click("B_Imprime");
        dialogos.Verify();
    }
    std::error_code ec;
    const auto tamanho = fs::file_size(pdf, ec);
    if (ec || tamanho == 0) {
        state.SkipWithError("no PDF written");
        return;
    }
    state.counters["pdf_bytes"] = static_cast<double>(tamanho);
}
BENCHMARK(BM_ExtratoPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
