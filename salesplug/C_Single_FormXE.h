#pragma once
// TCF_Single_FormXE: the single-form base of the second generation, with the
// exit button and the form's menu.
#include "salesplug/C_Global_FormXE.h"

class TCF_Single_FormXE : public TCF_Global_FormXE {
public:
    TCF_Single_FormXE();
    void AfterConstruction() override;

    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* Main_PopupMenu = nullptr;
    ui::TMenuItem* Localizar = nullptr;
    ui::TMenuItem* LimparFiltro = nullptr;
    ui::TMenuItem* Sair1 = nullptr;

    void B_SairClick(ui::TObject* Sender);
    void FormCreate(ui::TObject* Sender);
};
