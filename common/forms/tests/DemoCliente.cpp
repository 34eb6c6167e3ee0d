/*
 * Assembles a client list over a query with cached updates, and an editor that works on the list's
 * current row. The list's constructor builds the query, its three update statements, the data
 * source and the grid, then hands query and grid to the base through MainTable and Grid.
 * FormCreate adds the editor and connects it to the same source, so it has to run before a button
 * handler uses the editor. The handlers pass the query on to the editor, and a blank name is
 * stopped before the post.
 */
#include "DemoCliente.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_Demo_Cliente_Detalhe::TF_Demo_Cliente_Detalhe() {
    SetCaption("Cliente");
    E_Codigo = &ui::CreateControl<ui::TDBEdit>(*this, "E_Codigo", this);
    E_Nome = &ui::CreateControl<ui::TDBEdit>(*this, "E_Nome", this);
    E_Cidade = &ui::CreateControl<ui::TDBEdit>(*this, "E_Cidade", this);
    E_Limite = &ui::CreateControl<ui::TDBEdit>(*this, "E_Limite", this);
    G_Historico = &ui::CreateControl<ui::TDBGrid>(*this, "G_Historico", this);
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{E_Codigo, E_Nome, E_Cidade, E_Limite, G_Historico})
        c->SetTabStop(true);
    E_Codigo->SetDataField("CODIGO");
    E_Nome->SetDataField("NOME");
    E_Cidade->SetDataField("CIDADE");
    E_Limite->SetDataField("LIMITE");
    // A new record opens with the focus on the name, although the code edit is created first.
    FirstTabField = E_Nome;
}

// Null detaches the edits, which the list's destructor relies on.
void TF_Demo_Cliente_Detalhe::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {E_Codigo, E_Nome, E_Cidade, E_Limite}) e->SetDataSource(fonte);
}

TF_Demo_Cliente::TF_Demo_Cliente() {
    SetCaption("Clientes");
    Q_Cliente = std::make_unique<db::TQuery>("Q_Cliente");
    Q_Cliente->SetDatabaseName("Data_Base");
    Q_Cliente->SQL().SetText("SELECT CODIGO, NOME, CIDADE, LIMITE, ATIVO FROM KORVA.DEMO_CLIENTE");
    // Posted changes wait in the cache until they are applied, so a save that fails can leave the
    // user's values in place.
    Q_Cliente->SetCachedUpdates(true);
    U_Cliente = std::make_unique<db::TUpdateSQL>("U_Cliente");
    U_Cliente->InsertSQL().SetText(
        "INSERT INTO KORVA.DEMO_CLIENTE (CODIGO, NOME, CIDADE, LIMITE, ATIVO) VALUES (:CODIGO, :NOME, :CIDADE, :LIMITE, 1)");
    // The row is found by the code it had when read. CODIGO is not in the SET list, so an update
    // leaves the key as it was.
    U_Cliente->ModifySQL().SetText(
        "UPDATE KORVA.DEMO_CLIENTE SET NOME = :NOME, CIDADE = :CIDADE, LIMITE = :LIMITE WHERE CODIGO = :OLD_CODIGO");
    U_Cliente->DeleteSQL().SetText("DELETE KORVA.DEMO_CLIENTE WHERE CODIGO = :OLD_CODIGO");
    Q_Cliente->SetUpdateObject(U_Cliente.get());
    Q_Cliente->BeforePost = [this](db::TDataSet& d) { Q_ClienteBeforePost(d); };
    DS_Cliente = std::make_unique<db::TDataSource>(Q_Cliente.get());
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetTabStop(true);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Cliente.get());
    DBGrid1->AddColumn("CODIGO", "Código", 50);
    DBGrid1->AddColumn("NOME", "Nome", 250);
    DBGrid1->AddColumn("CIDADE", "Cidade", 120);
    DBGrid1->AddColumn("LIMITE", "Limite", 80).Alignment = ui::TAlignment::taRightJustify;
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { OnCliqueTitulo(c); };
    MainTable = Q_Cliente.get();
    Grid = DBGrid1;
    B_Print->SetEnabled(true);
}

TF_Demo_Cliente::~TF_Demo_Cliente() {
    // the grid and the editor's edits go with the form; none may outlive the source
    if (DBGrid1) DBGrid1->SetDataSource(nullptr);
    // Still null when FormCreate has not run.
    if (F_Demo_Cliente_Detalhe) F_Demo_Cliente_Detalhe->Liga(nullptr);
}

void TF_Demo_Cliente::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    F_Demo_Cliente_Detalhe = &ui::Create<TF_Demo_Cliente_Detalhe>(*this, "F_Demo_Cliente_Detalhe");
    F_Demo_Cliente_Detalhe->Liga(DS_Cliente.get());
}

void TF_Demo_Cliente::FormShow(ui::TObject* Sender) { TF_EntryGrid2::FormShow(Sender); }

void TF_Demo_Cliente::B_NovoClick(ui::TObject*) { F_Demo_Cliente_Detalhe->NovoRegistro(*Q_Cliente); }

void TF_Demo_Cliente::B_AlteraClick(ui::TObject* Sender) {
    // The base handler goes first; with no row left to work on, the editor is not opened.
    TF_EntryGrid2::B_AlteraClick(Sender);
    if (Q_Cliente->IsEmpty()) return;
    F_Demo_Cliente_Detalhe->AlteraRegistro(*Q_Cliente);
}

void TF_Demo_Cliente::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (Q_Cliente->IsEmpty()) return;
    F_Demo_Cliente_Detalhe->ExcluiRegistro(*Q_Cliente);
}

// Trim makes a name of blanks count as empty. Abort then stops the post after the message, so the
// record stays in insert or edit state with the values typed so far.
void TF_Demo_Cliente::Q_ClienteBeforePost(db::TDataSet& DataSet) {
    if (rtl::Trim(DataSet.FieldByName("NOME").AsString()).empty()) {
        ui::MessageDlg("Informe o nome do cliente.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
}
