/*
 * Builds the form for changing a cheque's payee, with number and amount shown but disabled. The
 * constructor only names the fields; the edits get their data once Liga hands them a source.
 */
#include "payments/batchcheques/U_Impressao_Cheque_Modifica_Tirvane.h"

TF_Impressao_Cheque_Modifica_Tirvane::TF_Impressao_Cheque_Modifica_Tirvane() {
    SetCaption("Modificar Cheque");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Nº");
    DBEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit1", this);
    DBEdit1->SetDataField("DOCUMENTO");
    DBEdit1->SetEnabled(false);
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Nominal");
    DBEdit2 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit2", this);
    DBEdit2->SetDataField("NOMINAL");
    DBEdit2->SetTabStop(true);
    ui::CreateControl<ui::TLabel>(*this, "Label3", this).SetCaption("Valor");
    DBEdit3 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit3", this);
    DBEdit3->SetDataField("VALOR");
    DBEdit3->SetEnabled(false);
    FirstTabField = DBEdit2;
}

// All three edits share one source, so they show the same row; its dataset needs DOCUMENTO,
// NOMINAL and VALOR.
void TF_Impressao_Cheque_Modifica_Tirvane::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3}) e->SetDataSource(fonte);
}
