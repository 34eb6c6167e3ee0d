/*
 * Provides the common search dialog: a toolbar, a search panel and a read-only grid over a query
 * the dialog owns. An heir supplies B_PesquisaClick and sets BotaoPesquisa, which the menu entries
 * click. In the field-based variant, Prepara opens the query and fills the choices, PoeCondicao
 * turns them into a bound condition, and Resultado reads the chosen row after the dialog ends.
 * Prepara has to come first, since the field list is taken from the open query.
 */
#include "common/forms/SearchDialog.h"

#include "platform/rtl/Strings.h"

namespace forms {

TSearchDialog::TSearchDialog() {
    SetCaption("Pesquisa ");
    SetKeyPreview(true);
    const TToolBarFrame f = CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    ToolBar1 = f.ToolBar1;
    B_OK = &AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "");
    B_Cancela = &AddToolButton(*this, *ToolBar1, "B_Cancela", "&Cancela", "");
    B_Tabela = &AddToolButton(*this, *ToolBar1, "B_Tabela", "&Tabela", "");
    B_Tabela->SetVisible(false);
    B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };

    Panel_Pesquisa = &ui::CreateControl<ui::TPanel>(*this, "Panel_Pesquisa", this);
    Panel_Pesquisa->SetAlign(ui::TAlign::alTop);
    Word_Search = &ui::CreateControl<ui::TEdit>(*this, "Word_Search", Panel_Pesquisa);
    Word_Search->SetTabStop(true);
    PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    // The panel has its own menu because Enter means something else there: it searches, while in
    // the form's menu Enter is OK.
    Panel_Pesquisa->SetPopupMenu(PopupMenu2);

    Query = std::make_unique<db::TQuery>("Query");
    Query->SetDatabaseName("Data_Base");
    // The source holds a bare pointer to the query. Query is declared before DataSource1 in the
    // class, so the source is destroyed first.
    DataSource1 = std::make_unique<db::TDataSource>(Query.get());
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetAlign(ui::TAlign::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetTabStop(true);
    DBGrid1->SetDataSource(DataSource1.get());
    // Goes through the button, so a double click follows whatever handler B_OK has at that moment.
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_OK->Click(); };
    Grade = DBGrid1;

    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Pesquisar1 = &PopupMenu1->AddItem(*this, "Pesquisar1", "&Pesquisar", ui::ShortCut(ui::VK_F3, 0));
    Pesquisar1->OnClick = [this](ui::TObject*) {
        // Tested at click time because heirs assign the button after this constructor has
        // finished.
        if (BotaoPesquisa) BotaoPesquisa->Click();
    };
    OK1 = &AddClickItem(*this, *PopupMenu1, "OK1", "OK", ui::ShortCut(ui::VK_RETURN, 0), B_OK);
    Cancela1 = &AddClickItem(*this, *PopupMenu1, "Cancela1", "Cancela", ui::ShortCut(ui::VK_ESCAPE, 0), B_Cancela);
    SetPopupMenu(PopupMenu1);
}

TSearchDialog::~TSearchDialog() {
    // the grid goes with the form's components; it must not outlive its source
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
}

void TSearchDialog::B_OKClick(ui::TObject*) { SetModalResult(ui::mrOk); }

void TSearchDialog::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }

void TSearchDialog::PesquisaEFocaGrade() {
    if (BotaoPesquisa) BotaoPesquisa->Click();
    // The search may itself have ended the dialog by setting a modal result; the focus moves to
    // the grid just while the dialog is still open.
    if (ModalResult() == ui::mrNone && Grade && Grade->CanFocus()) Grade->SetFocus();
}

// The operator texts are later passed unchanged to SearchConditionLine, so each must be one it
// accepts, or the search raises an exception. Both lists are pick-only, which keeps typed text out
// of the field and operator.
TSearchDialogFields::TSearchDialogFields(const std::vector<std::string>& operadores, const std::string& localizar) {
    Localizar1 = &PopupMenu2->AddItem(*this, "Localizar1", localizar, ui::ShortCut(ui::VK_RETURN, 0));
    Localizar1->OnClick = [this](ui::TObject*) { PesquisaEFocaGrade(); };
    ComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox1", Panel_Pesquisa);
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox1->SetTabStop(true);
    ComboBox2 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox2", Panel_Pesquisa);
    ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox2->SetTabStop(true);
    for (const std::string& o : operadores) ComboBox2->Items().Add(o);
    RB_Maiusculas = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Maiusculas", Panel_Pesquisa);
    RB_Maiusculas->SetCaption("&Maiúsculas");
    RB_Minusculas = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Minusculas", Panel_Pesquisa);
    RB_Minusculas->SetCaption("Mi&núsculas");
    RB_Identico = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Identico", Panel_Pesquisa);
    RB_Identico->SetCaption("&Idêntico");
    RB_Maiusculas->SetChecked(true);
    // the search text after the choices, as a user tabs through the panel
    Word_Search->SetTabOrder(Panel_Pesquisa->ControlCount());
}

// Heirs that want the toolbar button call this; otherwise B_Localiza stays null. The button starts
// disabled, and the change handler bound here enables it once there is text.
void TSearchDialogFields::CriaLocalizar() {
    B_Localiza = &AddToolButton(*this, *ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    B_Localiza->SetEnabled(false);
    B_Localiza->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
    BotaoPesquisa = B_Localiza;
    Pesquisar1->SetCaption("&Localizar");
    Word_Search->OnChange = [this](ui::TObject* s) { Word_SearchChange(s); };
}

void TSearchDialogFields::Word_SearchChange(ui::TObject*) {
    if (B_Localiza) B_Localiza->SetEnabled(!Word_Search->Text().empty());
}

// Without busca the choices are neither filled nor selected, as the panel is hidden.
void TSearchDialogFields::Prepara(const std::string& texto, int resultField, int defaultField, int defaultOperator,
                                  bool busca) {
    ResultField = resultField;
    Query->Close();
    Query->SQL().SetText(texto);
    Query->Open();
    Panel_Pesquisa->SetVisible(busca);
    Pesquisar1->SetEnabled(busca);
    if (!busca) return;
    PreencheCampos();
    // Positions count from 1 and list indexes from 0, so 1 selects the first field. A position of
    // 0 gives -1, which PoeCondicao takes as no choice. The selection follows the filling because
    // the list is cleared there.
    ComboBox1->SetItemIndex(defaultField - 1);
    ComboBox2->SetItemIndex(defaultOperator - 1);
}

// The tests run in this order so that fields are read just from an open query with a row.
// ResultField counts from 1: 2 reads Fields()[1], and a number outside 1 to FieldCount gives null
// instead of an invalid access.
rtl::Variant TSearchDialogFields::Resultado(ui::TModalResult resultado) const {
    if (resultado != ui::mrOk || !Query->Active() || Query->IsEmpty()) return rtl::Variant::Null();
    if (ResultField < 1 || ResultField > Query->FieldCount()) return rtl::Variant::Null();
    return Query->Fields()[ResultField - 1].Value();
}

void TSearchDialogFields::PreencheCampos() {
    // Clearing first keeps a repeated Prepara from listing the fields twice.
    ComboBox1->Items().Clear();
    for (const std::string& name : FieldNames(*Query)) ComboBox1->Items().Add(name);
}

// With no field or operator chosen it returns and leaves the query as it was, still open if it was
// open. Otherwise the query ends up closed with the new condition, and the caller must open it.
void TSearchDialogFields::PoeCondicao() {
    const int campo = ComboBox1->ItemIndex();
    const int operador = ComboBox2->ItemIndex();
    if (campo < 0 || operador < 0) return;
    const int modo = RB_Maiusculas->Checked() ? 0 : RB_Minusculas->Checked() ? 1 : 2;
    std::string valor;
    // The same parameter name goes into the line and into the binding below; if they differed, the
    // value would not reach the condition.
    const std::string linha = SearchConditionLine(ComboBox1->Items()[campo], modo, ComboBox2->Items()[operador],
                                                  Word_Search->Text(), ParametroPesquisa, valor);
    PutSearchCondition(*Query, linha, ParametroPesquisa, rtl::Variant(valor));
}

// Rebuilds the columns from scratch. ROWID still gets a column, merely an invisible one, and its
// name is compared in upper case so any spelling matches.
void MostraSemRowid(ui::TCustomDBGrid& grid, const db::TDataSet& dataSet) {
    grid.ClearColumns();
    for (const std::string& name : FieldNames(dataSet)) grid.AddColumn(name).Visible = rtl::UpperCase(name) != "ROWID";
}

}  // namespace forms
