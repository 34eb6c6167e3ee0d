/*
 * Shows the rows of any SELECT in a modal dialog and returns one field of the row the user
 * accepts. Open wraps the caller's SQL, loads it and runs the dialog; searching and sorting then
 * change the text of query between its marker lines. Rows travel from query through dspMain to
 * cdsMain and on to the grid, so each change of the text needs cdsMain closed and reopened. The
 * controls are made in AfterConstruction, which must run before Open.
 */
#include "salesplug/C_PesquisaGlobalXE.h"

#include "common/forms/FormHelpers.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Keys.h"

// The destructor resets this pointer when it refers to the form being destroyed, so it does not
// dangle.
TF_PesquisaGlobalXE* F_PesquisaGlobalXE = nullptr;


TF_PesquisaGlobalXE::TF_PesquisaGlobalXE() {
    query = std::make_unique<db::TFDQuery>("query");
    dspMain = std::make_unique<db::TDataSetProvider>(query.get());
    cdsMain = std::make_unique<db::TClientDataSet>("cdsMain");
    cdsMain->SetProvider(dspMain.get());
    DataSource1 = std::make_unique<db::TDataSource>(cdsMain.get());
    // Each SELECT brings its own fields, so the columns are rebuilt at every opening. The handler
    // needs DBGrid1, so cdsMain may not be opened before AfterConstruction.
    cdsMain->AfterOpen = [this](db::TDataSet&) {
        DBGrid1->ClearColumns();
        for (int i = 0; i < cdsMain->FieldCount(); ++i) {
            const std::string nome = cdsMain->Fields()[i].FieldName();
            // ROWID is hidden in the grid but remains a field, so it still counts in the
            // ResultField position.
            DBGrid1->AddColumn(nome).Visible = rtl::UpperCase(nome) != "ROWID";
        }
    };
}

TF_PesquisaGlobalXE::~TF_PesquisaGlobalXE() {
    if (F_PesquisaGlobalXE == this) F_PesquisaGlobalXE = nullptr;
}

void TF_PesquisaGlobalXE::AfterConstruction() {
    // The texts, keys and menus of the finance library's fifth-generation dialog.
    SetCaption("Pesquisa ");
    SetKeyPreview(true);
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    ToolBar1 = f.ToolBar1;
    B_OK = &forms::AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
    B_Cancela = &forms::AddToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
    B_Tabela = &forms::AddToolButton(*this, *ToolBar1, "B_Tabela", "&Tabela", "");
    B_Tabela->SetVisible(false);
    B_Localiza = &forms::AddToolButton(*this, *ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");

    Panel_Pesquisa = &ui::CreateControl<ui::TPanel>(*this, "Panel_Pesquisa", this);
    Panel_Pesquisa->SetAlign(ui::TAlign::alTop);
    ComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox1", Panel_Pesquisa);
    ComboBox1->SetTabStop(true);
    ComboBox2 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox2", Panel_Pesquisa);
    ComboBox2->SetTabStop(true);
    RB_Maiusculas = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Maiusculas", Panel_Pesquisa);
    RB_Minusculas = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Minusculas", Panel_Pesquisa);
    RB_Identico = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Identico", Panel_Pesquisa);
    Word_Search = &ui::CreateControl<ui::TEdit>(*this, "Word_Search", Panel_Pesquisa);
    Word_Search->SetTabStop(true);
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetAlign(ui::TAlign::alClient);
    DBGrid1->SetTabStop(true);
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Pesquisar1 = &PopupMenu1->AddItem(*this, "Pesquisar1", "&Localizar", ui::ShortCut(ui::VK_F3, 0));
    OK1 = &forms::AddClickItem(*this, *PopupMenu1, "OK1", "OK", ui::ShortCut(ui::VK_RETURN, 0), B_OK);
    Cancela1 = &forms::AddClickItem(*this, *PopupMenu1, "Cancela1", "Cancela", ui::ShortCut(ui::VK_ESCAPE, 0), B_Cancela);
    SetPopupMenu(PopupMenu1);
    // Enter in the search panel searches, then goes to the grid.
    PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    // Enter means two things: here, in the search panel's menu, it searches, while in the form's
    // menu it stands for OK.
    Localizar1 = &PopupMenu2->AddItem(*this, "Localizar1", "Localizar", ui::ShortCut(ui::VK_RETURN, 0));
    Localizar1->OnClick = [this](ui::TObject*) {
        B_Localiza->Click();
        // A search that finds exactly one row already clicks B_OK; the focus moves only if the
        // dialog is staying open.
        if (ModalResult() == ui::mrNone && DBGrid1->CanFocus()) DBGrid1->SetFocus();
    };
    Panel_Pesquisa->SetPopupMenu(PopupMenu2);

    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
    // Open selects by position counted from 1, so the order matters: DefaultOperator 1 is Iniciado
    // and 4 is "=". The chosen text itself goes to SearchConditionLine.
    ComboBox2->Items().SetText("Iniciado\nFinalizado\nContendo\n=\n<\n<=\n>\n>=\n<>");
    RB_Maiusculas->SetCaption("&Maiúsculas");
    RB_Minusculas->SetCaption("Mi&núsculas");
    RB_Identico->SetCaption("&Idêntico");
    RB_Maiusculas->SetChecked(true);
    DBGrid1->SetDataSource(DataSource1.get());
    DBGrid1->SetReadOnly(true);
    // Stays off until Word_Search holds text; its OnChange switches the button.
    B_Localiza->SetEnabled(false);

    B_OK->OnClick = [this](ui::TObject*) { SetModalResult(ui::mrOk); };
    B_Cancela->OnClick = [this](ui::TObject*) { SetModalResult(ui::mrCancel); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_OK->Click(); };
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
    Pesquisar1->OnClick = [this](ui::TObject*) { B_Localiza->Click(); };
    Word_Search->OnChange = [this](ui::TObject*) { B_Localiza->SetEnabled(!Word_Search->Text().empty()); };
    // Open sets searchFlag_ before the dialog shows: a word search starts in the search field,
    // other styles in the grid.
    OnShow = [this](ui::TObject*) {
        if (searchFlag_ && Word_Search->CanFocus()) {
            Word_Search->SetFocus();
            Word_Search->SelectAll();
        } else if (DBGrid1->CanFocus()) {
            DBGrid1->SetFocus();
        }
    };
    ui::TForm::AfterConstruction();
}

// cdsMain holds its own copy of the rows, so only closing and opening it fetches them again.
void TF_PesquisaGlobalXE::Reabre() {
    cdsMain->Close();
    cdsMain->Open();
}

// Field and operator positions count from 1. The result is Null when the dialog is not accepted,
// no row is left or ResultField is outside the fields.
rtl::Variant TF_PesquisaGlobalXE::Open(const std::string& SQL, int ResultField_, int DefaultField,
                                       int DefaultOperator, pgStyle Style, const std::string& OrderField) {
    ResultField = ResultField_;
    cdsMain->Close();
    rtl::TStringList texto;
    // As a subselect, the caller's SQL can have its own WHERE or joins, and later conditions
    // simply name its result columns. It must be a bare SELECT: a closing semicolon would break
    // the wrapped text.
    texto.Add("SELECT * FROM (");
    texto.Add(SQL);
    texto.Add(")");
    texto.Add(forms::MarcadorWhere);
    texto.Add(forms::MarcadorOrderBy);
    if (!rtl::Trim(OrderField).empty()) texto.Add("ORDER BY " + forms::QuoteName(rtl::Trim(OrderField)));
    query->SQL().Assign(texto);
    // Opened before the dialog because the column list below is read from its fields.
    cdsMain->Open();

    const bool busca = Style == pgWordSearch;
    Panel_Pesquisa->SetVisible(busca);
    B_Localiza->SetVisible(busca);
    Pesquisar1->SetEnabled(busca);
    searchFlag_ = busca;
    if (busca) {
        ComboBox1->Items().Clear();
        for (int i = 0; i < cdsMain->FieldCount(); ++i) ComboBox1->Items().Add(cdsMain->Fields()[i].FieldName());
        // DefaultField counts all fields, so it is applied while ROWID is still listed, and the
        // choice is then found again by name. With ROWID, CODIGO, NOME and DefaultField 2, CODIGO
        // moves from index 1 to 0.
        ComboBox1->SetItemIndex(DefaultField - 1);
        const std::string escolhido = ComboBox1->Text();
        // Runs backwards so that a deletion does not shift the entries still to be checked.
        for (int i = ComboBox1->Items().Count() - 1; i >= 0; --i)
            if (rtl::UpperCase(ComboBox1->Items()[i]) == "ROWID") ComboBox1->Items().Delete(i);
        ComboBox1->SetItemIndex(ComboBox1->Items().IndexOf(escolhido));
        ComboBox2->SetItemIndex(DefaultOperator - 1);
    }

    // Closes cdsMain on every return. The returned value is built before this destructor runs, so
    // it is read while the row is still there.
    struct Fecha {
        db::TClientDataSet& cds;
        ~Fecha() { cds.Close(); }
    } fecha{*cdsMain};
    Word_Search->SetText("");
    // ShowModal comes first, so the remaining checks see the rows as the last search left them.
    if (ShowModal() != ui::mrOk || cdsMain->IsEmpty() || ResultField < 1 || ResultField > cdsMain->FieldCount())
        return rtl::Variant::Null();
    return cdsMain->Fields()[ResultField - 1].Value();
}

void TF_PesquisaGlobalXE::B_LocalizaClick(ui::TObject*) {
    ui::TCursorScope ampulheta(ui::TCursor::crHourGlass);
    const std::string coluna = ComboBox1->Text();
    // Without a column there is nothing to compare, so the rows stay as they are.
    if (coluna.empty()) return;
    // The mode is 0 for upper case and 1 for lower case; 2 stands for identical and also applies
    // if no button is checked.
    const int modo = RB_Maiusculas->Checked() ? 0 : RB_Minusculas->Checked() ? 1 : 2;
    // Passed by reference to SearchConditionLine and then bound as the parameter's value.
    std::string valor;
    const std::string linha =
        forms::SearchConditionLine(coluna, modo, ComboBox2->Text(), Word_Search->Text(), forms::ParametroPesquisa, valor);
    cdsMain->Close();
    forms::PutSearchCondition(*query, linha, forms::ParametroPesquisa, rtl::Variant(valor));
    cdsMain->Open();
    // A single hit is accepted at once, as if OK had been clicked. With no hit the dialog stays
    // open on an empty grid, and another word can be tried.
    if (cdsMain->RecordCount() == 1) {
        B_OK->Click();
    } else if (cdsMain->RecordCount() > 1) {
        cdsMain->First();
    }
}

// Sorts ascending by the given column. Both datasets are closed before Reabre, so the rows are
// fetched anew with the changed text.
void TF_PesquisaGlobalXE::CliqueTitulo(const std::string& FieldName) {
    // The text changes on query; the rows come through cdsMain.
    cdsMain->Close();
    forms::SortAscendingAtMarker(*query, FieldName);
    query->Close();
    Reabre();
}
