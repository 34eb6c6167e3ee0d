/*
 * Builds the toolbar and two popup menus of a record editor and leaves the data work to heirs. The
 * menu entries for new and save press the toolbar buttons, so a handler bound to a button serves
 * the menu and its shortcut too.
 */
#include "common/forms/C_DetailGrid7.h"

TCF_DetailGrid7::TCF_DetailGrid7() {
    B_Novo = &forms::AddToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
    // Gets no handler here, so saving does nothing until an heir binds one.
    B_Grava = &forms::AddToolButton(*this, *ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    Detail_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Detail_PopupMenu");
    Novo1 = &Detail_PopupMenu->AddItem(*this, "Novo1", "&Novo", ui::ShortCut(ui::VK_INSERT, 0));
    Novo1->OnClick = [this](ui::TObject* s) { B_Novo2Click(s); };
    Grava1 = &Detail_PopupMenu->AddItem(*this, "Grava1", "&Grava", ui::ShortCut('S', ui::ssCtrl));
    Grava1->OnClick = [this](ui::TObject* s) { B_Grava2Click(s); };
    Sair1 = &Detail_PopupMenu->AddItem(*this, "Sair1", "&Sair", ui::ShortCut(ui::VK_F4, ui::ssCtrl));
    SetPopupMenu(Detail_PopupMenu);
    // Created but not attached to a control here; an heir links it to its child grid and binds the
    // three entries.
    Child_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Child_PopupMenu");
    Adiciona1 = &Child_PopupMenu->AddItem(*this, "Adiciona1", "&Adiciona", ui::ShortCut(ui::VK_INSERT, ui::ssCtrl));
    Modifica1 = &Child_PopupMenu->AddItem(*this, "Modifica1", "&Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssCtrl));
    Exclui1 = &Child_PopupMenu->AddItem(*this, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
}

void TCF_DetailGrid7::B_NovoClick(ui::TObject*) {
    // The sender lets the show handler tell this call from a real opening, where the sender is
    // another object. With no handler bound, the click does nothing.
    if (OnShow) OnShow(B_Novo);
}

void TCF_DetailGrid7::B_Novo2Click(ui::TObject*) { B_Novo->Click(); }

void TCF_DetailGrid7::B_Grava2Click(ui::TObject*) { B_Grava->Click(); }

void TCF_DetailGrid7::B_SairClick(ui::TObject*) { Close(); }
