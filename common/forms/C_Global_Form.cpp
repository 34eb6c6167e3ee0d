/*
 * Gives derived forms a placeholder caption, a ready toolbar and a closing handler.
 */
#include "common/forms/C_Global_Form.h"

TF_Global_Form::TF_Global_Form() {
    SetCaption("<Inserir um Título>");
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this));
}

void TF_Global_Form::B_SairClick(ui::TObject*) { Close(); }
