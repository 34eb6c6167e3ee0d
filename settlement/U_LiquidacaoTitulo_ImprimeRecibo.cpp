/*
 * Asks whether a receipt goes out in the client's name or in another one typed in edtOutro. The
 * click handlers keep the two radio buttons exclusive and the box in step with them; the answer
 * stays in the controls, beside the modal result.
 */
#include "settlement/U_LiquidacaoTitulo_ImprimeRecibo.h"

TF_LiquidacaoTitulo_ImprimeRecibo::TF_LiquidacaoTitulo_ImprimeRecibo() {
    SetCaption("Imprimir o Recibo em nome do...");
    adrckCliente = &ui::CreateControl<ui::TRadioButton>(*this, "adrckCliente", this);
    adrckCliente->SetCaption("Cliente");
    adrckOutro = &ui::CreateControl<ui::TRadioButton>(*this, "adrckOutro", this);
    adrckOutro->SetCaption("Outro");
    edtOutro = &ui::CreateControl<ui::TEdit>(*this, "edtOutro", this);
    edtOutro->SetTabStop(true);
    adrckCliente->OnClick = [this](ui::TObject*) { adrckClienteClick(); };
    adrckOutro->OnClick = [this](ui::TObject*) { adrckOutroClick(); };
    OnShow = [this](ui::TObject*) { FormShow(); };
}

void TF_LiquidacaoTitulo_ImprimeRecibo::FormShow() {
    adrckCliente->SetChecked(true);
    // Called directly, so the box is emptied and hidden even if SetChecked raises no click.
    adrckClienteClick();
}

void TF_LiquidacaoTitulo_ImprimeRecibo::adrckClienteClick() {
    adrckOutro->SetChecked(false);
    edtOutro->SetText("");
    edtOutro->SetVisible(false);
}

void TF_LiquidacaoTitulo_ImprimeRecibo::adrckOutroClick() {
    if (!adrckOutro->Checked()) return;
    adrckCliente->SetChecked(false);
    edtOutro->SetVisible(true);
}

void TF_LiquidacaoTitulo_ImprimeRecibo::B_OKClick(ui::TObject*) { SetModalResult(ui::mrOk); }

void TF_LiquidacaoTitulo_ImprimeRecibo::B_CancelaClick(ui::TObject*) {
    // Cancelling restores the client choice, so no typed name is left behind.
    adrckOutro->SetChecked(false);
    edtOutro->SetText("");
    adrckCliente->SetChecked(true);
    SetModalResult(ui::mrCancel);
}
