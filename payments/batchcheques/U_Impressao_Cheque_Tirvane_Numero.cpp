/*
 * Asks for the first copy number, starting from 1, and closes with mrOk or mrCancel; the caller
 * reads the number from RaruzoSpinEdit1 after ShowModal and only on mrOk.
 */
#include "payments/batchcheques/U_Impressao_Cheque_Tirvane_Numero.h"

TF_Impressao_Cheque_Tirvane_Numero::TF_Impressao_Cheque_Tirvane_Numero() {
    SetCaption("Informe o número da cópia cheque...");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Cópia");
    RaruzoSpinEdit1 = &ui::CreateControl<ui::TSpinEdit>(*this, "RaruzoSpinEdit1", this);
    RaruzoSpinEdit1->SetTabStop(true);
    RaruzoSpinEdit1->SetValue(1);
}

void TF_Impressao_Cheque_Tirvane_Numero::B_OKClick(ui::TObject*) { SetModalResult(ui::mrOk); }
void TF_Impressao_Cheque_Tirvane_Numero::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }
