/*
 * Declares a toolbar form whose separator panel stays null until the constructor creates it.
 */
#pragma once
// TF_Global_Form5: the fifth-generation toolbar frame.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TF_Global_Form5 : public ui::TForm, public forms::TToolBarFrame {
public:
    TF_Global_Form5();

    ui::TPanel* Panel_Separator_1 = nullptr;
};
