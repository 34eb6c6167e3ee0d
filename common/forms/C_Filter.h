#pragma once
// TFilter: the first-generation OK/Cancel dialog base of small prompts.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TFilter : public ui::TForm, public forms::TToolBarFrame {
public:
    TFilter();

    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;

    // Both only close; heirs call them after their own work.
    virtual void B_OKClick(ui::TObject* Sender);
    virtual void B_CancelaClick(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};
