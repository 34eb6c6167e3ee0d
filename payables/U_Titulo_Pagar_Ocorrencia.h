#pragma once
// TF_Titulo_Pagar_Ocorrencia ("Observação"): a read-only viewer of the long
// observation of an occurrence; the title editor fills mObservacao.
#include "common/forms/C_Form5.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_Ocorrencia : public TF_Single_Form5 {
public:
    TF_Titulo_Pagar_Ocorrencia();
    ui::TMemo* mObservacao = nullptr;
    void FormCreate(ui::TObject* Sender) override;
};
