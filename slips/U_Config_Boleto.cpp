/*
 * Builds the editor for one field of a bar-code layout and ties its controls to a data source. The
 * constructor gives the controls their column names but no source, so Liga must be called before
 * they work on a record. Leaving the field-name edit checks the name through TF_TipoCodBar and may
 * fill the description. The search button, also reached with F3, picks a column name from the
 * Oracle catalogue and writes it into MainTable, the dataset both handlers share.
 */
#include "slips/U_Config_Boleto.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_TipoCodBar.h"

TF_Config_Boleto::TF_Config_Boleto() {
    SetCaption("Detalhes Pagamento Eletrônico");
    auto edit = [&](const char* rotulo, const char* caption, const char* nome, const char* campo) {
        ui::CreateControl<ui::TLabel>(*this, rotulo, this).SetCaption(caption);
        ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(*this, nome, this);
        e.SetDataField(campo);
        e.SetTabStop(true);
        return &e;
    };
    DBE_Ordem = edit("L_Ordem", "Ordem", "DBE_Ordem", "ORDEM");
    DBE_Campo = edit("L_Campo", "Campo", "DBE_Campo", "NOME_CAMPO");
    DBE_Campo->SetCharCase(ui::TEditCharCase::ecUpperCase);
    B_PesquisaCampo = &ui::CreateControl<ui::TSpeedButton>(*this, "B_PesquisaCampo", this);
    B_PesquisaCampo->SetHint("Pesquisa Proprietário");
    DBE_Descricao = edit("L_Descricao", "Descrição", "DBE_Descricao", "DESCRICAO");
    DBE_Posicao = edit("L_Posicao", "Posição", "DBE_Posicao", "POSICAO");
    DBE_Tamanho = edit("L_Tamanho", "Tamanho", "DBE_Tamanho", "TAMANHO");
    DBRG_Tipo = &ui::CreateControl<ui::TDBRadioGroup>(*this, "DBRG_Tipo", this);
    DBRG_Tipo->SetCaption(" Tipo ");
    DBRG_Tipo->SetDataField("TIPO");
    DBRG_Tipo->Items().SetText("Código Barra\nLinha Digitável");
    // Values runs parallel to Items, so "Código Barra" stores 0 and "Linha Digitável" stores 1 in
    // TIPO; reordering one list means reordering the other.
    DBRG_Tipo->Values.SetText("0\n1");
    DBRG_Tipo->SetTabStop(true);
    DBE_Campo->OnExit = [this](ui::TObject* s) { DBE_CampoExit(s); };
    DBE_Campo->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) B_PesquisaCampo->Click();
    };
    B_PesquisaCampo->OnClick = [this](ui::TObject* s) { B_PesquisaCampoClick(s); };
    FirstTabField = DBE_Campo;
}

void TF_Config_Boleto::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {DBE_Ordem, DBE_Campo, DBE_Descricao, DBE_Posicao, DBE_Tamanho}) e->SetDataSource(fonte);
    DBRG_Tipo->SetDataSource(fonte);
}

void TF_Config_Boleto::DBE_CampoExit(ui::TObject*) {
    const std::string nome = rtl::Trim(DBE_Campo->Text());
    if (nome.empty() || !MainTable) return;
    if (!TF_TipoCodBar::CampoValido(nome)) {
        ui::MessageDlg("Nome de Campo Inválido!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // The default applies to a new record with a blank description, so text already typed or
    // stored is kept.
    if (MainTable->State() == db::dsInsert && rtl::Trim(MainTable->FieldByName("DESCRICAO").AsString()).empty())
        MainTable->FieldByName("DESCRICAO").SetAsString(nome);
}

void TF_Config_Boleto::B_PesquisaCampoClick(ui::TObject*) {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT COLUMN_NAME \"Nome do Campo\" FROM ALL_TAB_COLUMNS\n"
        " WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'\n"
        " ORDER BY COLUMN_NAME");
    // ResultField counts from 1 and the query has a single column; WordSearch is off because this
    // SQL has no :WordSearch parameter.
    p.ResultField = 1;
    p.WordSearch = false;
    const rtl::Variant nome = p.Open();
    // A null result changes nothing, so the field name already in the record stays.
    if (nome.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("NOME_CAMPO").SetValue(nome);
}
