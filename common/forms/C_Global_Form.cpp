#include "common/forms/C_Global_Form.h"

TF_Global_Form::TF_Global_Form() {
    SetCaption("<Inserir um Título>");
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
}

void TF_Global_Form::B_SairClick(ui::TObject*) { Close(); }
