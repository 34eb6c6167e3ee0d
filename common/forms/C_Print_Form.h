#pragma once
// TF_Print_Form: the first-generation report-parameter form: its buttons
// follow the user's permission on the form, and its guard keeps the heir's
// "&Visualiza" and "&Imprime" handlers from running twice.
#include "common/forms/PrintFormBase.h"

class TF_Print_Form : public forms::TPrintFormBase {
public:
    TF_Print_Form();

    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Visualiza1 = nullptr;
    ui::TMenuItem* Imprime1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    // Enables the two buttons as the user's permission on the form says.
    void FormShow(ui::TObject* Sender) override;
};
