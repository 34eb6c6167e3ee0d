#pragma once
// TCF_DetailGrid7: the seventh-generation record-editor template: buttons
// and menus only; heirs bind "&Grava" and the child-grid entries.
#include "common/forms/C_Global_Form7.h"

class TCF_DetailGrid7 : public TCF_Global_Form7 {
public:
    TCF_DetailGrid7();

    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Grava = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* Detail_PopupMenu = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Grava1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;
    ui::TPopupMenu* Child_PopupMenu = nullptr;
    ui::TMenuItem* Adiciona1 = nullptr;
    ui::TMenuItem* Modifica1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;

    // Runs the form's show handler again, the button as sender.
    virtual void B_NovoClick(ui::TObject* Sender);
    virtual void B_Novo2Click(ui::TObject* Sender);
    virtual void B_Grava2Click(ui::TObject* Sender);
    virtual void B_SairClick(ui::TObject* Sender);
};
