/*
 * Edits a follow-up comment and its optional next date, with a check box that switches the date
 * edit on and off; Liga supplies the data source, and showing the form sets the box from the
 * record.
 */
#include "receivables/U_Acompanhamento_Titulo_Receber.h"

TF_Acompanhamento_Titulo_Receber* F_Acompanhamento_Titulo_Receber = nullptr;

TF_Acompanhamento_Titulo_Receber::TF_Acompanhamento_Titulo_Receber() {
    SetCaption("Acompanhamento de Cobrança");
    DBRichEdit1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBRichEdit1", this);
    DBRichEdit1->SetDataField("COMENTARIO");
    DBRichEdit1->SetTabStop(true);
    cbProxAcompanhamento = &ui::CreateControl<ui::TCheckBox>(*this, "cbProxAcompanhamento", this);
    cbProxAcompanhamento->SetCaption("Próximo Acompanhamento em");
    DBEDATA_PROX_OCORRENCIA = &ui::CreateControl<ui::TDBEdit>(*this, "DBEDATA_PROX_OCORRENCIA", this);
    DBEDATA_PROX_OCORRENCIA->SetDataField("DATA_PROX_OCORRENCIA");
    DBEDATA_PROX_OCORRENCIA->SetTabStop(true);
    cbProxAcompanhamento->OnClick = [this](ui::TObject*) { cbProxAcompanhamentoClick(); };
    FirstTabField = DBRichEdit1;
}

void TF_Acompanhamento_Titulo_Receber::Liga(db::TDataSource* fonte) {
    DBRichEdit1->SetDataSource(fonte);
    DBEDATA_PROX_OCORRENCIA->SetDataSource(fonte);
}

void TF_Acompanhamento_Titulo_Receber::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    // With no MainTable the box starts unticked.
    const bool temData = MainTable && !MainTable->FieldByName("DATA_PROX_OCORRENCIA").IsNull();
    cbProxAcompanhamento->SetChecked(temData);
    // Called directly so that the date edit matches the box even when SetChecked leaves the state
    // as it was.
    cbProxAcompanhamentoClick();
}

// Only the edit's enabled state and colour change; unticking leaves the stored date as it is.
void TF_Acompanhamento_Titulo_Receber::cbProxAcompanhamentoClick() {
    const bool ativa = cbProxAcompanhamento->Checked();
    DBEDATA_PROX_OCORRENCIA->SetEnabled(ativa);
    DBEDATA_PROX_OCORRENCIA->SetColor(ativa ? ui::clWindow : ui::clBtnFace);
}
