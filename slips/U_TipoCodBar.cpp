/*
 * Edits one bar-code type together with the list of fields that form its layout. The type sits in
 * a dataset of another form, reached through MainTable and the data source given to Liga; the
 * fields sit in a query owned here and filtered by the type's id. Add and modify share
 * AdicionaOuModifica, which stores a type still being edited, hands the query to the field editor
 * and reloads the grid, while delete goes straight to the field editor. Dataset events fill in a
 * new field row and refuse an unknown column name. FormCreate has to run before the buttons are
 * used, as it creates the field editor.
 */
#include "slips/U_TipoCodBar.h"

#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_Config_Boleto.h"

TF_TipoCodBar::TF_TipoCodBar() {
    SetCaption("Tipo de CodBar");
    ui::CreateControl<ui::TLabel>(*this, "L_Codigo", this).SetCaption("Código");
    DBT_Codigo = &ui::CreateControl<ui::TDBText>(*this, "DBT_Codigo", this);
    DBT_Codigo->SetDataField("ID_TIPO_CODBAR");
    ui::CreateControl<ui::TLabel>(*this, "L_Descricao", this).SetCaption("Descrição");
    dbDescricaoTipo = &ui::CreateControl<ui::TDBEdit>(*this, "dbDescricaoTipo", this);
    dbDescricaoTipo->SetDataField("DESCRICAO");
    dbDescricaoTipo->SetTabStop(true);
    Chk_Padrao = &ui::CreateControl<ui::TDBCheckBox>(*this, "Chk_Padrao", this);
    Chk_Padrao->SetCaption("Padrão");
    Chk_Padrao->SetDataField("CODIGO_BARRA_PADRAO");
    Chk_Padrao->ValueChecked = "1";
    Chk_Padrao->ValueUnchecked = "0";
    Chk_Padrao->SetTabStop(true);

    Upd_Config_Boleto = std::make_unique<db::TUpdateSQL>("Upd_Config_Boleto");
    // The grid reads a view, so changes are written to the base table through these three
    // statements. The OLD_ parameter carries the key as it was read, which finds the row to change
    // or delete. DESCRICAO_TIPO is shown in the grid but is not among the columns written.
    Upd_Config_Boleto->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM,\n"
        "       NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO)\n"
        "VALUES (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :CODIGO_BANCO, :TIPO, :ORDEM, :NOME_CAMPO, :DESCRICAO,\n"
        "       :POSICAO, :TAMANHO)");
    Upd_Config_Boleto->ModifySQL().SetText(
        "UPDATE KORVA_FIN.CONFIG_BOLETO SET ID_TIPO_CODBAR = :ID_TIPO_CODBAR, CODIGO_BANCO = :CODIGO_BANCO,\n"
        "       TIPO = :TIPO, ORDEM = :ORDEM, NOME_CAMPO = :NOME_CAMPO, DESCRICAO = :DESCRICAO, POSICAO = :POSICAO,\n"
        "       TAMANHO = :TAMANHO\n"
        " WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO");
    Upd_Config_Boleto->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO");
    Q_Config_Boleto = std::make_unique<db::TQuery>("Q_Config_Boleto");
    Q_Config_Boleto->SetDatabaseName("Data_Base");
    Q_Config_Boleto->SQL().SetText(
        "Select /*PRG# 3467*/ * From KORVA_FIN.V_CONFIG_BOLETO\n"
        " Where ID_TIPO_CODBAR = :id_tipo_codbar\n"
        " Order By Tipo, Ordem");
    Q_Config_Boleto->SetCachedUpdates(true);
    Q_Config_Boleto->SetUpdateObject(Upd_Config_Boleto.get());
    Q_Config_Boleto->OnNewRecord = [this](db::TDataSet& d) { Q_Config_BoletoNewRecord(d); };
    Q_Config_Boleto->BeforePost = [this](db::TDataSet& d) { Q_Config_BoletoBeforePost(d); };
    DS_Config_Boleto = std::make_unique<db::TDataSource>(Q_Config_Boleto.get());
    DBG_Config_Boleto = &ui::CreateControl<ui::TDBGrid>(*this, "DBG_Config_Boleto", this);
    DBG_Config_Boleto->SetReadOnly(true);
    DBG_Config_Boleto->SetTabStop(true);
    DBG_Config_Boleto->SetDataSource(DS_Config_Boleto.get());
    DBG_Config_Boleto->AddColumn("DESCRICAO_TIPO", "Tipo", 100);
    DBG_Config_Boleto->AddColumn("ORDEM", "Ordem", 50);
    DBG_Config_Boleto->AddColumn("NOME_CAMPO", "Campo", 150);
    DBG_Config_Boleto->AddColumn("DESCRICAO", "Descrição Campo", 200);
    DBG_Config_Boleto->AddColumn("POSICAO", "Posição", 50);
    DBG_Config_Boleto->AddColumn("TAMANHO", "Tamanho", 50);
    B_Adiciona = &ui::CreateControl<ui::TButton>(*this, "B_Adiciona", this);
    B_Adiciona->SetCaption("Adiciona");
    B_Modifica = &ui::CreateControl<ui::TButton>(*this, "B_Modifica", this);
    B_Modifica->SetCaption("Modifica");
    B_Exclui = &ui::CreateControl<ui::TButton>(*this, "B_Exclui", this);
    B_Exclui->SetCaption("Exclui");
    B_Adiciona->OnClick = [this](ui::TObject* s) { B_AdicionaClick(s); };
    B_Modifica->OnClick = [this](ui::TObject* s) { B_ModificaClick(s); };
    B_Exclui->OnClick = [this](ui::TObject* s) { B_ExcluiClick(s); };
    // A double click acts as Modifica, which opens no editor when the grid is empty.
    DBG_Config_Boleto->OnDblClick = [this](ui::TObject* s) { B_ModificaClick(s); };
    FirstTabField = dbDescricaoTipo;
}

// The grid and the field editor belong to the form and outlive this class's own members, so they
// let go of DS_Config_Boleto before it is destroyed. F_Config_Boleto is still null if FormCreate
// never ran.
TF_TipoCodBar::~TF_TipoCodBar() {
    if (DBG_Config_Boleto) DBG_Config_Boleto->SetDataSource(nullptr);
    if (F_Config_Boleto) F_Config_Boleto->Liga(nullptr);
    Liga(nullptr);
}

// Null detaches the three controls. The source is not owned here, so it has to live as long as the
// link does.
void TF_TipoCodBar::Liga(db::TDataSource* fonte) {
    fonte_ = fonte;
    DBT_Codigo->SetDataSource(fonte);
    dbDescricaoTipo->SetDataSource(fonte);
    Chk_Padrao->SetDataSource(fonte);
}

void TF_TipoCodBar::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    F_Config_Boleto = &ui::Create<TF_Config_Boleto>(*this, "F_Config_Boleto");
    // The editor shares the grid's data source, so both stand on the same row.
    F_Config_Boleto->Liga(DS_Config_Boleto.get());
}

// Takes the id from the current row of MainTable; a change of type there does not show in the grid
// until this runs again.
void TF_TipoCodBar::AbreCampos() {
    Q_Config_Boleto->Close();
    Q_Config_Boleto->ParamByName("id_tipo_codbar").SetValue(MainTable->FieldByName("ID_TIPO_CODBAR").Value());
    Q_Config_Boleto->Open();
}

void TF_TipoCodBar::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    AbreCampos();
}

// Opens the field editor on a new row or on the current one, then reloads the grid and goes back
// to the row that was selected. A modify on an empty grid stops early, but by then the type has
// already been through Grava and Edit.
void TF_TipoCodBar::AdicionaOuModifica(bool novo) {
    // the type is stored before its fields, so a field always has its type
    if (MainTable->State() == db::dsInsert || MainTable->State() == db::dsEdit) Grava();
    if (MainTable->State() == db::dsBrowse) MainTable->Edit();
    if (!novo && Q_Config_Boleto->IsEmpty()) return;
    // Copied before the reload, because reopening the query loses the cursor position. Null stands
    // for an empty grid, and then no row is looked for.
    const rtl::Variant atual =
        Q_Config_Boleto->IsEmpty() ? rtl::Variant::Null() : Q_Config_Boleto->FieldByName("SEQUENCIAL_CONFIG_BOLETO").Value();
    if (novo) {
        // The query may still be bound to the id the type had when the form was shown. If it was
        // opened with 0 and the stored type now has 12, it is reloaded with 12 before the new row
        // is started.
        if (Q_Config_Boleto->ParamByName("id_tipo_codbar").Value().AsFloat() !=
            MainTable->FieldByName("ID_TIPO_CODBAR").AsFloat())
            AbreCampos();
        F_Config_Boleto->NovoRegistro(*Q_Config_Boleto);
    } else {
        F_Config_Boleto->AlteraRegistro(*Q_Config_Boleto);
    }
    AbreCampos();
    // After an add this returns to the row selected before, not to the new one.
    if (!atual.IsNull()) Q_Config_Boleto->Locate("SEQUENCIAL_CONFIG_BOLETO", atual);
}

void TF_TipoCodBar::B_AdicionaClick(ui::TObject*) { AdicionaOuModifica(true); }

void TF_TipoCodBar::B_ModificaClick(ui::TObject*) { AdicionaOuModifica(false); }

void TF_TipoCodBar::B_ExcluiClick(ui::TObject*) {
    if (Q_Config_Boleto->IsEmpty()) return;
    F_Config_Boleto->ExcluiRegistro(*Q_Config_Boleto);
    // Reached only when ExcluiRegistro returns normally; an exception there leaves the type's
    // state as it was.
    if (MainTable->State() == db::dsBrowse) MainTable->Edit();
}

// Gives a new field row its key, its type and bank, and a place at the end of the TIPO 0 rows.
void TF_TipoCodBar::Q_Config_BoletoNewRecord(db::TDataSet& DataSet) {
    const rtl::Variant tipo = MainTable->FieldByName("ID_TIPO_CODBAR").Value();
    DataSet.FieldByName("SEQUENCIAL_CONFIG_BOLETO").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_CONFIG_BOLETO"));
    DataSet.FieldByName("ID_TIPO_CODBAR").SetValue(tipo);
    // the type's bank, so no field row is left without one
    DataSet.FieldByName("CODIGO_BANCO").SetValue(MainTable->FieldByName("CODIGO_BANCO").Value());
    DataSet.FieldByName("TIPO").SetAsInteger(0);
    // Looks at the rows in the table, not at those in the grid. Highest order 5 gives 6; with no
    // rows MAX is null and the order starts at 1. The number is worked out for TIPO 0 and is not
    // recomputed here if TIPO changes later.
    const rtl::Variant maior =
        BuscaValorCampo("KORVA_FIN.CONFIG_BOLETO", "MAX(ORDEM)", "ID_TIPO_CODBAR", "TIPO = 0", tipo);
    DataSet.FieldByName("ORDEM").SetAsInteger(maior.IsNull() ? 1 : maior.AsInteger() + 1);
}

// Oracle keeps unquoted column names in upper case and compares them exactly, so a lower-case name
// is not found. ALL_TAB_COLUMNS lists what the connected user may access, so a missing grant also
// gives no. An empty name matches nothing.
bool TF_TipoCodBar::CampoValido(const std::string& NomeCampo) {
    try {
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "SELECT COUNT(*) QTDE FROM ALL_TAB_COLUMNS\n"
            " WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE' AND COLUMN_NAME = :nome_campo");
        q.ParamByName("nome_campo").SetValue(rtl::Variant(NomeCampo));
        q.Open();
        return q.FieldByName("QTDE").AsInteger() > 0;
    } catch (const rtl::EDatabaseError&) {
        // Database errors become a no; other exceptions pass on to the caller.
        return false;
    }
}

// Runs before the row is posted. The message has already told the user why, so the abort is silent
// and only stops the post.
void TF_TipoCodBar::Q_Config_BoletoBeforePost(db::TDataSet& DataSet) {
    if (!CampoValido(DataSet.FieldByName("NOME_CAMPO").AsString())) {
        ui::MessageDlg("Nome de Campo Inválido!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
}
