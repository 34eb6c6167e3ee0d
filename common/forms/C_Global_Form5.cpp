#include "common/forms/C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5() {
    SetCaption("<Inserir um Título>");
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    Panel_Separator_1 = &ui::CreateControl<ui::TPanel>(*this, "Panel_Separator_1", this);
    Panel_Separator_1->SetAlign(ui::TAlign::alTop);
    Panel_Separator_1->SetHeight(5);
}
