/*
 * Adds the search, detail, print and chart buttons to the fifth-generation form and sorts a query
 * when a grid title is clicked. Only the search button has a handler here, and the chart button
 * starts hidden.
 */
#include "common/forms/C_Consult_Form5.h"

TF_Consult_Form5::TF_Consult_Form5() {
    B_Localiza = &forms::AddToolButton(*this, *ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
    b_detalhe = &forms::AddToolButton(*this, *ToolBar1, "b_detalhe", "&Detalhes", "Exibir detalhes do item selecionado");
    b_imprime = &forms::AddToolButton(*this, *ToolBar1, "b_imprime", "&Imprime", "Imprimir os dados da consulta");
    b_grafico = &forms::AddToolButton(*this, *ToolBar1, "b_grafico", "&Gráfico", "Exibir o gráfico da consulta");
    b_grafico->SetVisible(false);
}

void TF_Consult_Form5::B_LocalizaClick(ui::TObject*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::TColumn& Column) {
    db::TField* field = Column.Field();
    if (!field) return;
    // Sorting rewrites the SQL text, so a column without a field, or one whose dataset is not a
    // query, is ignored.
    auto* query = dynamic_cast<db::TCustomQuery*>(field->DataSet());
    if (!query) return;
    forms::SortAscendingAtMarker(*query, field->FieldName());
}
