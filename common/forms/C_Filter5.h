#pragma once
// TFilter5: the fifth-generation OK/Cancel dialog base.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TFilter5 : public ui::TForm, public forms::TToolBarFrame {
public:
    TFilter5();

    ui::TSpeedButton* SpeedButton2 = nullptr;  // "&OK"
    ui::TSpeedButton* SpeedButton1 = nullptr;  // "&Cancela"

    // A value being typed reaches its field before the dialog ends.
    virtual void SpeedButton2Click(ui::TObject* Sender);
    virtual void SpeedButton1Click(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
};
