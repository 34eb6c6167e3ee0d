#pragma once
// "Informe o número da cópia cheque...": the first copy number.
#include "common/forms/C_Filter.h"
#include "platform/ui/ExtEdits.h"

class TF_Impressao_Cheque_Tirvane_Numero : public TFilter {
public:
    TF_Impressao_Cheque_Tirvane_Numero();
    ui::TSpinEdit* RaruzoSpinEdit1 = nullptr;  // "Cópia"
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
};
