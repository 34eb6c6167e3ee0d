#pragma once
// TF_Global_Form: the toolbar frame every first-generation form stands on.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TF_Global_Form : public ui::TForm {
public:
    TF_Global_Form();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;

    virtual void B_SairClick(ui::TObject* Sender);
};
