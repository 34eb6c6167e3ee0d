/*
 * Adds legend, chart, detail and print buttons to the inherited toolbar, with no click handlers of
 * their own. Legend and chart start hidden, so an heir that uses them must show them.
 */
#include "common/forms/C_Consult_Form.h"

TF_Consult_Form::TF_Consult_Form() {
    b_legenda = &forms::AddToolButton(*this, *ToolBar1, "b_legenda", "&Legenda", "");
    b_legenda->SetVisible(false);
    b_grafico = &forms::AddToolButton(*this, *ToolBar1, "b_grafico", "&Gráfico", "Exibe gráfico");
    b_grafico->SetVisible(false);
    b_detalhe = &forms::AddToolButton(*this, *ToolBar1, "b_detalhe", "&Detalhes", "Exibe detalhes");
    b_imprime = &forms::AddToolButton(*this, *ToolBar1, "b_imprime", "&Imprime", "Imprime os dados");
    PrintDialog1 = &ui::Create<ui::TPrintDialog>(*this, "PrintDialog1");
}
