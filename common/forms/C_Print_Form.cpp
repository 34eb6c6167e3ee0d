/*
 * Builds the shortcut menu of a report-parameter form and, whenever the form is shown, matches its
 * print and preview buttons to the user's permission.
 */
#include "common/forms/C_Print_Form.h"

#include "common/routines/U_RotinasGlobais.h"

TF_Print_Form::TF_Print_Form()
    : TPrintFormBase({"Exibe o relatório no vídeo", "Imprime o relatório", "Fecha a tela", false, false}) {
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Visualiza1 = &PopupMenu1->AddItem(*this, "Visualiza1", "&Visualiza", ui::ShortCut('L', ui::ssCtrl));
    Imprime1 = &PopupMenu1->AddItem(*this, "Imprime1", "&Imprime", ui::ShortCut('P', ui::ssCtrl));
    Sair1 = &PopupMenu1->AddItem(*this, "Sair1", "&Sair", ui::ShortCut(ui::VK_ESCAPE, 0));
    SetPopupMenu(PopupMenu1);
}

void TF_Print_Form::FormShow(ui::TObject*) {
    // Any nonzero permission enables both buttons and zero disables both; the exit item is not
    // touched.
    const bool permitido = PermissaoFormulario(Name()) != 0;
    B_Imprime->SetEnabled(permitido);
    B_Visualiza->SetEnabled(permitido);
}
