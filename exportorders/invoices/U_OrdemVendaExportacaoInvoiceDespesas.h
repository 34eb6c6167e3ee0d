#pragma once
// The page "Despesas" of the invoice editor: the expenses forecast for the
// invoice by account (kept through the forecast editor), the realized
// expenses (the cost lines of the purchase invoices linked to it,
// apportioned by the database) and the summary of both per account, whose
// negative differences show in red.
#include <functional>
#include <memory>

#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TPaginaDespesasInvoice {
public:
    TPaginaDespesasInvoice();
    ~TPaginaDespesasInvoice();

    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Pagina);
    // Reopens the three datasets for the invoice and shows "Despesas Previstas".
    void Abre();

    // What the invoice editor provides: the invoice's key, an order field
    // (CODIGO_EMPRESA), the name of the order list's company, an export
    // parameter and the re-read of the invoice's status.
    std::function<rtl::Variant()> IdInvoice = [] { return rtl::Variant(); };
    std::function<rtl::Variant(const char*)> Ordem = [](const char*) { return rtl::Variant(); };
    std::function<std::string()> NomeEmpresa = [] { return std::string(); };
    std::function<rtl::Variant(const char*)> ParametroExportacao = [](const char*) { return rtl::Variant(); };
    std::function<void()> AtualizaSituacaoInvoice = [] {};

    std::unique_ptr<db::TQuery> Q_DespesasPrevisao, Q_NotasDespesa, Q_Despesas;
    std::unique_ptr<db::TUpdateSQL> UPD_DespesasPrevisao;
    std::unique_ptr<db::TDataSource> DS_DespesasPrevisao, DS_NotasDespesa, DS_Despesas;
    ui::TPageControl* pcDespesas = nullptr;
    ui::TTabSheet *tsDespesasPrevistas = nullptr, *tsDespesasRealizadas = nullptr, *tsResumoDespesas = nullptr;
    ui::TcxGridDBTableView *DTVDespesasPrevisao = nullptr, *DTVNotasDespesa = nullptr, *DTVDespesas = nullptr;
    ui::TSpeedButton *btnInserirDespesasPrevisao = nullptr, *btnAlteraDespesasPrevisao = nullptr,
                     *btnExcluirDespesasPrevisao = nullptr;

    // The three forecast buttons' handler (the grid's double click acts as "Altera Item").
    void btnDespesasPrevisaoClick(ui::TObject* Sender);

private:
    ui::TCustomForm* editor_ = nullptr;
};
