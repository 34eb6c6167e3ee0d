/*
 * Asks for a destination invoice and a number of copies, then has the database procedure COPIAR
 * duplicate the current container. The base dialog turns the typed invoice number into a key, and
 * a null key ends the click before anything is written. After the copy, the invoice total and the
 * container list are refreshed before the inherited button handler runs.
 */
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheCopiarContainer.h"

#include "common/forms/EditorHelpers.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "platform/ui/Dialogs.h"

TF_OrdemVendaExportacaoDetalheCopiarContainer* F_OrdemVendaExportacaoDetalheCopiarContainer = nullptr;

TF_OrdemVendaExportacaoDetalheCopiarContainer::TF_OrdemVendaExportacaoDetalheCopiarContainer(TContainersOrdemVenda& c)
    : TDialogoInvoiceDestino(c) {
    SetCaption("Copiar Container...");
    auto& l = ui::CreateControl<ui::TLabel>(*this, "lblQuantidade", this);
    l.SetCaption("Quantidade Ocorrências");
    RaruzoQuantidade = &ui::CreateControl<ui::TSpinEdit>(*this, "RaruzoQuantidade", this);
    // COPIAR itself refuses 0 and 10000, so these limits must stay within the range the procedure
    // accepts.
    RaruzoQuantidade->MinValue = 1;
    RaruzoQuantidade->MaxValue = 9999;
    RaruzoQuantidade->SetTabStop(true);
}

void TF_OrdemVendaExportacaoDetalheCopiarContainer::FormShow(ui::TObject* Sender) {
    TDialogoInvoiceDestino::FormShow(Sender);
    RaruzoQuantidade->SetValue(1);
}

void TF_OrdemVendaExportacaoDetalheCopiarContainer::SpeedButton2Click(ui::TObject* Sender) {
    const rtl::Variant destino = InvoiceDestino();
    if (destino.IsNullOrEmpty()) return;
    // Read before the invoice dataset is repositioned below, since the same key is needed again to
    // reopen the containers.
    const rtl::Variant id = Containers.Q_Container->FieldByName("ID_CONTAINER").AsVariant();
    auto bloco = forms::Consulta(
        "Q_CopiarContainer",
        "BEGIN /*PRG #7313*/ KORVA_VEN.PKG_CONTAINER.COPIAR(:id_container, :id_invoice_destino, :quantidade); END;");
    bloco->ParamByName("id_container").SetValue(id);
    bloco->ParamByName("id_invoice_destino").SetValue(destino);
    bloco->ParamByName("quantidade").SetValue(rtl::Variant(RaruzoQuantidade->Value()));
    bloco->ExecSQL();
    if (Containers.Q_Invoice && Containers.Q_Invoice->Locate("ID_INVOICE", destino)) Containers.RecalculaTotalInvoice();
    Containers.ReabreContainers(id);
    ui::MessageDlg("Cópia efetuada com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
    TFilter5::SpeedButton2Click(Sender);
}
