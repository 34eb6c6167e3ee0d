#pragma once
// TF_Consult_Form5: the fifth-generation consult window with "&Localizar"
// and the ascending title-click sort over the marker lines.
#include "common/forms/C_Form5.h"
#include "platform/ui/DBGrids.h"

class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    TF_Consult_Form5();

    ui::TSpeedButton* B_Localiza = nullptr;
    ui::TSpeedButton* b_detalhe = nullptr;
    ui::TSpeedButton* b_imprime = nullptr;
    ui::TSpeedButton* b_grafico = nullptr;

    // Drops the focus so that a value being typed reaches its field.
    virtual void B_LocalizaClick(ui::TObject* Sender);
    // Bound by heirs to their grids' title click.
    virtual void CliqueTitulo(ui::TColumn& Column);
};
