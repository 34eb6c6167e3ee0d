/*
 * Builds a toolbar window that closes itself directly from its exit button, without a base
 * handler. Esc takes the same route, because the popup item clicks the button. The form's name is
 * written to the shared FormAtual on show and cleared on destruction.
 */
#include "common/forms/C_Form5.h"

#include "common/routines/U_RotinasGlobais.h"

TF_Single_Form5::TF_Single_Form5() {
    SetKeyPreview(true);
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    PopupMenu3 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu3");
    Sair1 = &PopupMenu3->AddItem(*this, "Sair1", "&Sair", ui::ShortCut(ui::VK_ESCAPE, 0));
    Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
    SetPopupMenu(PopupMenu3);
    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_Single_Form5::FormCreate(ui::TObject*) { ui::Application().ProcessMessages(); }

void TF_Single_Form5::FormShow(ui::TObject*) { FormAtual = Name(); }

void TF_Single_Form5::FormDestroy(ui::TObject*) { FormAtual.clear(); }

void TF_Single_Form5::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, true); }

void TF_Single_Form5::B_SairClick(ui::TObject*) { Close(); }

// Clicking the button instead of calling Close keeps Esc tied to whatever OnClick holds.
void TF_Single_Form5::Sair1Click(ui::TObject*) { B_Sair->Click(); }
