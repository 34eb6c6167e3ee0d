/*
 * Resolves a typed or searched invoice number to a key within the current order, and moves the
 * current container to that invoice by changing its ID_INVOICE. The search only fills in the edit,
 * so a picked number goes through the same check as a typed one when the button is clicked. The
 * move is an ordinary dataset edit and post, after which invoices and then containers are
 * reopened.
 */
#include "exportorders/containers/U_OrdemVendaExportacaoDetalheMoverContainer.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "exportorders/containers/U_OrdemVendaExportacaoContainer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

TF_OrdemVendaExportacaoDetalheMoverContainer* F_OrdemVendaExportacaoDetalheMoverContainer = nullptr;

TDialogoInvoiceDestino::TDialogoInvoiceDestino(TContainersOrdemVenda& containers) : Containers(containers) {
    auto& l = ui::CreateControl<ui::TLabel>(*this, "lblInvoice", this);
    l.SetCaption("Invoice Destino");
    edInvoice = &ui::CreateControl<ui::TEdit>(*this, "edInvoice", this);
    edInvoice->SetTabStop(true);
    b_invoice = &ui::CreateControl<ui::TSpeedButton>(*this, "b_invoice", this);
    b_invoice->OnClick = [this](ui::TObject* s) { b_invoiceClick(s); };
    // F3 goes through the button's own click, so the search can't be opened from the keyboard
    // while the button is disabled.
    edInvoice->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3 && b_invoice->Enabled()) b_invoice->Click();
    };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

void TDialogoInvoiceDestino::FormShow(ui::TObject*) { edInvoice->SetText(""); }

void TDialogoInvoiceDestino::b_invoiceClick(ui::TObject*) {
    if (edInvoice->CanFocus()) edInvoice->SetFocus();
    // the order's key is a number of the program, never typed text
    const rtl::Variant v = F_PesquisaGlobal5->Open(
        "/*PRG #7313*/ SELECT NUMERO_INVOICE \"Invoice\", NUMERO_RESERVA \"Reserva\", NOME_NAVIO \"Navio\",\n"
        "       NUMERO_BL \"No. BL\" FROM KORVA_VEN.INVOICE WHERE ID_ORDEM_VENDA = " +
            rtl::FormatFloat("0", Containers.IdOrdemVenda),
        1, 2, 3, pgStyle::pgWordSearch, "");
    // A null or empty result leaves the text already typed as it was.
    if (!v.IsNullOrEmpty()) edInvoice->SetText(v.AsString());
}

rtl::Variant TDialogoInvoiceDestino::InvoiceDestino() {
    auto st = Containers.Q_Container->Database()->Engine().Prepare(
        "/*PRG #7313*/ SELECT ID_INVOICE FROM KORVA_VEN.INVOICE\n"
        " WHERE NUMERO_INVOICE = :numero_invoice AND ID_ORDEM_VENDA = :id_ordem_venda");
    st->Bind(0, rtl::Variant(rtl::Trim(edInvoice->Text())));
    st->Bind(1, rtl::Variant(Containers.IdOrdemVenda));
    // Blank text is refused without running the query. The order filter is what turns away a
    // number belonging to another order.
    if (!rtl::Trim(edInvoice->Text()).empty() && st->Step()) return st->Column(0);
    ui::MessageDlg("Invoice inválida !", ui::TMsgDlgType::mtError, ui::mbOK);
    return rtl::Variant::Null();
}

TF_OrdemVendaExportacaoDetalheMoverContainer::TF_OrdemVendaExportacaoDetalheMoverContainer(TContainersOrdemVenda& c)
    : TDialogoInvoiceDestino(c) {
    SetCaption("Mover Container...");
}

void TF_OrdemVendaExportacaoDetalheMoverContainer::SpeedButton2Click(ui::TObject* Sender) {
    const rtl::Variant destino = InvoiceDestino();
    if (destino.IsNullOrEmpty()) return;
    db::TDataSet& c = *Containers.Q_Container;
    // The keys are compared, not the typed numbers: a container under ID_INVOICE 100 is refused
    // when the typed number resolves to 100, before the row enters edit.
    if (c.FieldByName("ID_INVOICE").AsFloat() == destino.AsFloat()) {
        ui::MessageDlg("Este container já pertence a esta invoice !", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    const rtl::Variant id = c.FieldByName("ID_CONTAINER").AsVariant();
    // After a refused post the row is still in edit, so a second attempt skips Edit and only sets
    // the new destination.
    if (c.State() == db::dsBrowse) c.Edit();
    c.FieldByName("ID_INVOICE").SetValue(destino);
    // the container's own rules decide: a refusal keeps the dialog open, the row in edit
    c.Post();
    Containers.ReabreInvoices();
    Containers.ReabreContainers(id);
    ui::MessageDlg("Container movido de invoice com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
    TFilter5::SpeedButton2Click(Sender);
}
