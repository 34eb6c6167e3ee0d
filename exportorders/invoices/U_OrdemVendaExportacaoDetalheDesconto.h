/*
 * Declares a form that keeps no discount data of its own: its controls edit the current row of the
 * tab's dataset, and the tab does the searching and calculating.
 */
#pragma once
// TF_OrdemVendaExportacaoDetalheDesconto ("Detalhes Desconto"): the record
// editor of one discount of the order, on the discount tab's Q_Desconto row.
#include "common/forms/C_DetailGrid5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TAbaDescontoOrdemVenda;

class TF_OrdemVendaExportacaoDetalheDesconto : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheDesconto(TAbaDescontoOrdemVenda& Aba);
    ~TF_OrdemVendaExportacaoDetalheDesconto() override;

    // The tab owns the data source that the controls use, so it must outlive this form; its
    // destructor frees the form first.
    TAbaDescontoOrdemVenda& Aba;

    ui::TDBEdit* edtInvoice = nullptr;
    ui::TSpeedButton* btnInvoice = nullptr;
    ui::TDBEdit* edtTitulo = nullptr;
    ui::TSpeedButton* btnTitulo = nullptr;
    ui::TDBEdit* edtValor = nullptr;
    ui::TLabel* lblCifraMoeda = nullptr;
    ui::TDBEdit* edtValorTaxa = nullptr;
    ui::TDBDateEdit* edtDataTaxa = nullptr;
    ui::TDBText* txtValorNacional = nullptr;
    ui::TLabel* lblCifraMoedaNacional = nullptr;
    ui::TDBMemo* mmMotivo = nullptr;

    void FormShow(ui::TObject* Sender) override;
};
