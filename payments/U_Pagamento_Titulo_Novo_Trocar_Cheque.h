#pragma once
// "Trocar o Cheque": a printed cheque gets a new number with a justification;
// the old number is recorded as cancelled and the cheque may be printed again.
#include "common/forms/C_Filter.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Trocar_Cheque : public TFilter {
public:
    TF_Pagamento_Titulo_Novo_Trocar_Cheque();
    ui::TMemo* mMotivo = nullptr;
    ui::TEdit* eNumeroCheque = nullptr;
    void FormActivate();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
};
