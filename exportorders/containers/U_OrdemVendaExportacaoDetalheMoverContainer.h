#pragma once
// TF_OrdemVendaExportacaoDetalheMoverContainer ("Mover Container..."): moves
// the container that is current in the order editor's invoice grid to another
// invoice of the same order. Its base, the destination invoice typed or
// searched among the order's invoices, serves the copy dialog too.
#include "common/forms/C_Filter5.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/StdCtrls.h"

class TContainersOrdemVenda;

class TDialogoInvoiceDestino : public TFilter5 {
public:
    explicit TDialogoInvoiceDestino(TContainersOrdemVenda& Containers);

    TContainersOrdemVenda& Containers;
    ui::TEdit* edInvoice = nullptr;       // "Invoice Destino"
    ui::TSpeedButton* b_invoice = nullptr;

    virtual void FormShow(ui::TObject* Sender);
    void b_invoiceClick(ui::TObject* Sender);
    // The key of the invoice of the order whose number was typed; null after
    // "Invoice inválida !" (the number of another order's invoice included).
    rtl::Variant InvoiceDestino();
};

class TF_OrdemVendaExportacaoDetalheMoverContainer : public TDialogoInvoiceDestino {
public:
    explicit TF_OrdemVendaExportacaoDetalheMoverContainer(TContainersOrdemVenda& Containers);
    void SpeedButton2Click(ui::TObject* Sender) override;
};

extern TF_OrdemVendaExportacaoDetalheMoverContainer* F_OrdemVendaExportacaoDetalheMoverContainer;
