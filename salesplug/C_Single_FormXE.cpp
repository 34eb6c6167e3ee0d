/*
 * Builds the exit button and popup menu of a single-form screen and leads both exits to Close.
 */
#include "salesplug/C_Single_FormXE.h"

#include "platform/ui/Keys.h"

TCF_Single_FormXE::TCF_Single_FormXE() { SetCaption("<coloque um título aqui>"); }

void TCF_Single_FormXE::AfterConstruction() {
    B_Sair = &BotaoToolBar("B_Sair", "&Sair", "Fechar a janela");
    Main_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Main_PopupMenu");
    Localizar = &Main_PopupMenu->AddItem(*this, "Localizar", "Localizar", ui::TextToShortCut("F9"));
    LimparFiltro = &Main_PopupMenu->AddItem(*this, "LimparFiltro", "Limpar Filtro", ui::TextToShortCut("F10"));
    Main_PopupMenu->AddItem(*this, "N1", "-");
    Sair1 = &Main_PopupMenu->AddItem(*this, "Sair1", "&Sair", ui::TextToShortCut("Ctrl+F4"));
    SetPopupMenu(Main_PopupMenu);
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    // The menu item clicks the button rather than calling B_SairClick, so a handler that a screen
    // puts on B_Sair serves both ways out.
    Sair1->OnClick = [this](ui::TObject*) { B_Sair->Click(); };
    // Comes after the AddItem calls: FormCreate dereferences Localizar and LimparFiltro, which are
    // null until then.
    FormCreate(this);
    TCF_Global_FormXE::AfterConstruction();
}

void TCF_Single_FormXE::B_SairClick(ui::TObject*) { Close(); }

void TCF_Single_FormXE::FormCreate(ui::TObject*) { LocalizaFiltro(*this, *Localizar, *LimparFiltro); }
