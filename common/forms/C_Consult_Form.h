#pragma once
// TF_Consult_Form: the single form with consult buttons that heirs bind.
#include "common/forms/C_Form.h"
#include "platform/ui/Dialogs.h"

class TF_Consult_Form : public TF_Single_Form {
public:
    TF_Consult_Form();

    ui::TSpeedButton* b_legenda = nullptr;
    ui::TSpeedButton* b_grafico = nullptr;
    ui::TSpeedButton* b_detalhe = nullptr;
    ui::TSpeedButton* b_imprime = nullptr;
    ui::TPrintDialog* PrintDialog1 = nullptr;
};
