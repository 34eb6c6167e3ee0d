#pragma once
// TFilter: the first-generation OK/Cancel dialog base of small prompts.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TFilter : public ui::TForm {
public:
    TFilter();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;

    // Both only close; heirs call them after their own work.
    virtual void B_OKClick(ui::TObject* Sender);
    virtual void B_CancelaClick(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};
