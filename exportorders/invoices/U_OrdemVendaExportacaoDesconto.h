#pragma once
// The discounts of an export order (group " Descontos " of the order editor's
// "Financeiro" tab): Q_Desconto with the grid DTV_Desconto, its three
// commands and the record editor. A discount lowers one receivable title of
// one of the order's invoices; it is kept in the order's currency with the
// rate of a day, and each posted or deleted row is written at once. The
// order editor hosts it: Monta once, Abre for the order shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheDesconto;

class TAbaDescontoOrdemVenda {
public:
    TAbaDescontoOrdemVenda();
    ~TAbaDescontoOrdemVenda();

    // Places the grid and the commands on Grupo and creates the record editor; Editor owns them.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Grupo);
    // Reopens the discounts of the order.
    void Abre(double IdOrdemVenda);

    // A field of the order shown (ID_ORDEM_VENDA, CODIGO_MOEDA, CIFRA_MOEDA, CIFRA_MOEDA_NACIONAL).
    std::function<rtl::Variant(const char*)> Ordem = [](const char*) { return rtl::Variant(); };

    std::unique_ptr<db::TQuery> Q_Desconto;
    std::unique_ptr<db::TUpdateSQL> UPD_Desconto;
    std::unique_ptr<db::TDataSource> DS_Desconto;
    ui::TcxGridDBTableView* DTV_Desconto = nullptr;
    ui::TSpeedButton* b_AdicionaDesconto = nullptr;
    ui::TSpeedButton* b_ModificaDesconto = nullptr;
    ui::TSpeedButton* b_ExcluiDesconto = nullptr;
    ui::TPopupMenu* PopupDesconto = nullptr;
    TF_OrdemVendaExportacaoDetalheDesconto* F_OrdemVendaExportacaoDetalheDesconto = nullptr;

    // The search dialogs: the order's invoices, and the titles of the row's
    // invoice (its number bound, never pasted into the statement). Null when cancelled.
    rtl::Variant PesquisaInvoice();
    rtl::Variant PesquisaTitulo();
    // VALOR_MOEDA_NACIONAL = VALOR × VALOR_TAXA_CAMBIO while the row is edited (no rounding).
    void CalculaValorNacional();

    void b_AdicionaDescontoClick(ui::TObject* Sender);
    void b_ModificaDescontoClick(ui::TObject* Sender);
    void b_ExcluiDescontoClick(ui::TObject* Sender);

private:
    void AfterInsert(db::TDataSet& DataSet);
    void BeforePost(db::TDataSet& DataSet);
    bool Editando() const;
    ui::TCustomForm* editor_ = nullptr;
};
