#include "salesplug/C_Global_FormXE.h"

#include "platform/ui/DBGrids.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Keys.h"

TCF_Global_FormXE::TCF_Global_FormXE() {
    SetCaption("<Inserir um Título>");
    SetKeyPreview(true);
}

void TCF_Global_FormXE::AfterConstruction() {
    CriaMoldura();
    ui::TForm::AfterConstruction();
}

void TCF_Global_FormXE::CriaMoldura() {
    Panel_ToolBar = &ui::CreateControl<ui::TPanel>(*this, "Panel_ToolBar", this);
    ToolBar1 = &ui::CreateControl<ui::TToolBar>(*this, "ToolBar1", Panel_ToolBar);
    ToolBar1->ShowCaptions = true;
    Panel_Separator_1 = &ui::CreateControl<ui::TPanel>(*this, "Panel_Separator_1", this);
    Template_Separator1 = &ui::CreateControl<ui::TToolButton>(*this, "Template_Separator1", ToolBar1);
    Template_Separator1->Style = ui::TToolButtonStyle::tbsSeparator;
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

ui::TSpeedButton& TCF_Global_FormXE::BotaoToolBar(const std::string& name, const std::string& caption,
                                                  const std::string& hint) {
    auto& b = ui::CreateControl<ui::TSpeedButton>(*this, name, ToolBar1);
    b.SetCaption(caption);
    b.SetHint(hint);
    b.SetShowHint(true);
    return b;
}

ui::TToolButton& TCF_Global_FormXE::DivisorToolBar(const std::string& name) {
    auto& d = ui::CreateControl<ui::TToolButton>(*this, name, ToolBar1);
    d.Style = ui::TToolButtonStyle::tbsDivider;
    return d;
}

void TCF_Global_FormXE::FormKeyPress(ui::TObject*, char32_t& Key) {
    if (Key != U'\r') return;
    ui::TWinControl* ativo = ActiveControl();
    if (auto* grade = dynamic_cast<ui::TCustomDBGrid*>(ativo); grade && !dynamic_cast<ui::TcxGridDBTableView*>(ativo)) {
        const int colunas = grade->ColumnCount() > 0 ? grade->ColumnCount() : (grade->DataSet() ? grade->DataSet()->FieldCount() : 0);
        if (colunas > 0) grade->SetSelectedIndex((grade->SelectedIndex() + 1) % colunas);
        Key = 0;
        return;
    }
    if (keepEnterInMemo_ && (dynamic_cast<ui::TCustomMemo*>(ativo) || dynamic_cast<ui::TcxGridDBTableView*>(ativo)))
        return;
    Key = 0;
    SelectNext(ativo, true, true);
}

void TCF_Global_FormXE::SetFlagField(db::TDataSet& DataSet, const std::vector<std::string>& Field,
                                     db::TProviderFlags Flags) {
    for (const std::string& nome : Field) {
        db::TField& campo = DataSet.FieldByName(nome);
        campo.SetProviderFlags(Flags);
        campo.SetRequired(false);
    }
}

void TCF_Global_FormXE::SetFlagKey(db::TDataSet& DataSet, const std::vector<std::string>& Keys) {
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        db::TField& campo = DataSet.Fields()[i];
        bool chave = false;
        for (const std::string& k : Keys) chave = chave || campo.FieldName() == k;  // exact, as the flags are
        if (chave) campo.SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
        else campo.SetProviderFlags(campo.ProviderFlags() & ~db::TProviderFlags(db::pfInWhere));
    }
}

void OrdenaPorColuna(db::TCustomQuery& Query, const std::string& FieldName, const std::string& Direcao) {
    ui::TCursorScope ampulheta(ui::TCursor::crHourGlass);
    db::TSQLStrings& sql = Query.SQL();
    int k = -1;
    for (int i = sql.Count() - 1; i >= 0 && k < 0; --i)
        if (sql[i].find("/* Clausula ORDER BY */") != std::string::npos) k = i;
    sql.BeginUpdate();
    if (k > 0) {
        while (sql.Count() > k) sql.Delete(k);
    } else {
        sql.Add("/* Clausula WHERE */");
    }
    std::string nome;
    for (char c : FieldName) nome += c == '"' ? std::string("\"\"") : std::string(1, c);
    sql.Add("/* Clausula ORDER BY */");
    sql.Add("ORDER BY \"" + nome + "\"" + (Direcao.empty() ? "" : " " + Direcao));
    sql.EndUpdate();
    Query.Open();
}

bool LocalizaFiltro(ui::TCustomForm&, ui::TMenuItem& Localizar, ui::TMenuItem& LimparFiltro) {
    // The filter component is not part of these libraries: no form holds one.
    Localizar.SetVisible(false);
    LimparFiltro.SetVisible(false);
    return false;
}

TCF_Single_FormXE::TCF_Single_FormXE() { SetCaption("<coloque um título aqui>"); }

void TCF_Single_FormXE::AfterConstruction() {
    CriaMoldura();
    B_Sair = &BotaoToolBar("B_Sair", "&Sair", "Fechar a janela");
    Main_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Main_PopupMenu");
    Localizar = &Main_PopupMenu->AddItem(*this, "Localizar", "Localizar", ui::TextToShortCut("F9"));
    LimparFiltro = &Main_PopupMenu->AddItem(*this, "LimparFiltro", "Limpar Filtro", ui::TextToShortCut("F10"));
    Main_PopupMenu->AddItem(*this, "N1", "-");
    Sair1 = &Main_PopupMenu->AddItem(*this, "Sair1", "&Sair", ui::TextToShortCut("Ctrl+F4"));
    SetPopupMenu(Main_PopupMenu);
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    Sair1->OnClick = [this](ui::TObject*) { B_Sair->Click(); };
    FormCreate(this);
    ui::TForm::AfterConstruction();
}

void TCF_Single_FormXE::B_SairClick(ui::TObject*) { Close(); }

void TCF_Single_FormXE::FormCreate(ui::TObject*) { LocalizaFiltro(*this, *Localizar, *LimparFiltro); }
