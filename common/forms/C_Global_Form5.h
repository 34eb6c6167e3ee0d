#pragma once
// TF_Global_Form5: the fifth-generation toolbar frame.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TF_Global_Form5 : public ui::TForm {
public:
    TF_Global_Form5();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    ui::TPanel* Panel_Separator_1 = nullptr;
};
