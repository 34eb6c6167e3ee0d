#pragma once
// TF_Single_Form: the plain first-generation window with "&Sair", Esc, the
// Enter rule (memos included) and the current form's name for the audit log.
#include "common/forms/C_Global_Form.h"
#include "common/forms/SingleFormBase.h"

class TF_Single_Form : public forms::TSingleFormOf<TF_Global_Form> {
public:
    TF_Single_Form() : TSingleFormOf({"Cerra la pantalla", "&Salir", true, false}) {}

    // Closes through the frame's own handler.
    void B_SairClick(ui::TObject* Sender) override { TF_Global_Form::B_SairClick(Sender); }
};
