#pragma once
// TF_Single_Form5: the fifth-generation single window; memos keep Enter.
#include "common/forms/C_Global_Form5.h"

class TF_Single_Form5 : public TF_Global_Form5 {
public:
    TF_Single_Form5();

    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu3 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    virtual void FormCreate(ui::TObject* Sender);
    virtual void FormShow(ui::TObject* Sender);
    virtual void FormDestroy(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
    virtual void B_SairClick(ui::TObject* Sender);
    virtual void Sair1Click(ui::TObject* Sender);
};
