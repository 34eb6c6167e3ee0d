#pragma once
// TF_OrdemVendaExportacaoDetalheCopiarContainer ("Copiar Container..."): makes
// a number of copies of the current container under an invoice of the order.
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheMoverContainer.h"
#include "platform/ui/ExtEdits.h"

class TF_OrdemVendaExportacaoDetalheCopiarContainer : public TDialogoInvoiceDestino {
public:
    explicit TF_OrdemVendaExportacaoDetalheCopiarContainer(TContainersOrdemVenda& Containers);

    ui::TSpinEdit* RaruzoQuantidade = nullptr;  // "Quantidade Ocorrências", 1 to 9999

    void FormShow(ui::TObject* Sender) override;
    void SpeedButton2Click(ui::TObject* Sender) override;
};

extern TF_OrdemVendaExportacaoDetalheCopiarContainer* F_OrdemVendaExportacaoDetalheCopiarContainer;
