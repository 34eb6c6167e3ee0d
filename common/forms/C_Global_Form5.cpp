/*
 * Gives derived forms a placeholder caption, a ready toolbar and a 5-high panel aligned to the
 * top.
 */
#include "common/forms/C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5() {
    SetCaption("<Inserir um Título>");
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this));
    Panel_Separator_1 = &ui::CreateControl<ui::TPanel>(*this, "Panel_Separator_1", this);
    Panel_Separator_1->SetAlign(ui::TAlign::alTop);
    Panel_Separator_1->SetHeight(5);
}
