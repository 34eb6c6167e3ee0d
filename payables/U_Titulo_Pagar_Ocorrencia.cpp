// TF_Titulo_Pagar_Ocorrencia: the observation viewer.
#include "payables/U_Titulo_Pagar_Ocorrencia.h"

// Builds a form around one read-only, word-wrapped memo and blanks it in FormCreate, so text has
// to be put in after that call.
TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia() {
    SetCaption("Observação");
    mObservacao = &ui::CreateControl<ui::TMemo>(*this, "mObservacao", this);
    mObservacao->SetReadOnly(true);
    mObservacao->SetWordWrap(true);
}

void TF_Titulo_Pagar_Ocorrencia::FormCreate(ui::TObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    mObservacao->SetText("");
}
