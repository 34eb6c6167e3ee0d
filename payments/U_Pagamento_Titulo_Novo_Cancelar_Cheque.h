#pragma once
// "Justificativa": why the cheque of the payment being cancelled is
// withdrawn; OK keeps the text for the caller, who records the cancelled
// cheque in its transaction (asked before it, so no write lock waits on the
// user).
#include "common/forms/C_Filter5.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Cancelar_Cheque : public TFilter5 {
public:
    TF_Pagamento_Titulo_Novo_Cancelar_Cheque();
    ui::TMemo* Memo1 = nullptr;
    std::string Justificativa;  // trimmed, set by OK
    void SpeedButton2Click(ui::TObject* Sender) override;
};

namespace pagamento {
// Records a cheque number withdrawn, with its justification (in the caller's transaction).
void GravaChequeCancelado(const rtl::Variant& conta, const rtl::Variant& numero, const rtl::Variant& valor,
                          const std::string& justificativa, const char* marca);
}  // namespace pagamento
