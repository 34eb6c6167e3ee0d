/*
 * Builds a toolbar window in which both ways out meet in one handler. Esc fires the Sair1 popup
 * item, which clicks B_Sair, whose handler hands over to the base frame and its Close. Showing the
 * form stores its name in the shared FormAtual, and destroying it empties that again.
 */
#include "common/forms/C_Form.h"

#include "common/routines/U_RotinasGlobais.h"

TF_Single_Form::TF_Single_Form() {
    // Key preview lets the form see keystrokes before the focused control does, which FormKeyPress
    // relies on.
    SetKeyPreview(true);
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Cerra la pantalla");
    B_Sair->Font().Style = ui::fsBold;
    B_Sair->Font().Color = ui::clNavy;
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    PopupMenu3 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu3");
    Sair1 = &PopupMenu3->AddItem(*this, "Sair1", "&Salir", ui::ShortCut(ui::VK_ESCAPE, 0));
    Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
    SetPopupMenu(PopupMenu3);
    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnDestroy = [this](ui::TObject* s) { FormDestroy(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_Single_Form::FormCreate(ui::TObject*) { ui::Application().ProcessMessages(); }

void TF_Single_Form::FormShow(ui::TObject*) { FormAtual = Name(); }

void TF_Single_Form::FormDestroy(ui::TObject*) { FormAtual.clear(); }

void TF_Single_Form::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, false); }

void TF_Single_Form::B_SairClick(ui::TObject* Sender) { TF_Global_Form::B_SairClick(Sender); }

void TF_Single_Form::Sair1Click(ui::TObject*) { B_Sair->Click(); }
