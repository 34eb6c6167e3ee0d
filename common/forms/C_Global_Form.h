#pragma once
// TF_Global_Form: the toolbar frame every first-generation form stands on.
#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TF_Global_Form : public ui::TForm, public forms::TToolBarFrame {
public:
    TF_Global_Form();


    virtual void B_SairClick(ui::TObject* Sender);
};
