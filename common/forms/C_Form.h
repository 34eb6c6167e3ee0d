#pragma once
// TF_Single_Form: the plain first-generation window with "&Sair", Esc, the
// Enter rule and the current form's name for the audit log.
#include "common/forms/C_Global_Form.h"

class TF_Single_Form : public TF_Global_Form {
public:
    TF_Single_Form();

    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu3 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    virtual void FormCreate(ui::TObject* Sender);
    virtual void FormShow(ui::TObject* Sender);
    virtual void FormDestroy(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
    void B_SairClick(ui::TObject* Sender) override;
    virtual void Sair1Click(ui::TObject* Sender);
};
