/*
 * Maintains the reasons for sales returns as a list of active or inactive rows plus a detail form
 * that edits the current one. Both forms share one cached-update query: the list owns it and its
 * data source, and the detail form's controls are bound to that same source, so they follow the
 * grid's current row. New, change and delete pass the query to the detail form, which on closing
 * has the list run its query again. Creating the list form must come before any of this, because
 * that step creates the detail form and binds it.
 */
#include "receivables/U_MotivoDevolucao.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/SysUtils.h"

TF_MotivoDevolucao* F_MotivoDevolucao = nullptr;
TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe = nullptr;

namespace {

using rtl::Variant;

// Null counts as zero here and gives "Não"; any other non-zero number gives "Sim".
const char* SimNao(const db::TField& f) { return !f.IsNull() && f.AsFloat() != 0 ? "Sim" : "Não"; }

}  // namespace

TF_MotivoDevolucaoDetalhe::TF_MotivoDevolucaoDetalhe() {
    SetCaption("Motivo Devolução Detalhe");
    auto edit = [this](const char* nome, const char* campo) {
        ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(*this, nome, this);
        e.SetTabStop(true);
        e.SetDataField(campo);
        return &e;
    };
    auto marca = [this](const char* nome, const char* campo, const char* legenda) {
        ui::TDBCheckBox& c = ui::CreateControl<ui::TDBCheckBox>(*this, nome, this);
        c.SetDataField(campo);
        c.SetCaption(legenda);
        // The flags are numeric columns, so ticked and unticked map to 1 and 0, the values that
        // the queries and SimNao work with.
        c.ValueChecked = "1";
        c.ValueUnchecked = "0";
        return &c;
    };
    DBEdit2 = edit("DBEdit2", "CODIGO_MOTIVO_DEVOLUCAO_VENDA");
    // The code is the row's key and is filled in when an insert starts, so the user sees it but
    // cannot type over it.
    DBEdit2->SetReadOnly(true);
    DBEdit1 = edit("DBEdit1", "DESCRICAO");
    DBCheckBox1 = marca("DBCheckBox1", "QUEBRA_PESO", "Quebra de Peso");
    DBCheckBox2 = marca("DBCheckBox2", "CONFIRMAR_MOTIVO", "Confirmar Motivo na Recepção Física");
    DBCheckBox3 = marca("DBCheckBox3", "ATIVO", "Ativo");
    qrySetorOcorrenciaDevolucao = std::make_unique<db::TQuery>("qrySetorOcorrenciaDevolucao");
    qrySetorOcorrenciaDevolucao->SetDatabaseName("Data_Base");
    qrySetorOcorrenciaDevolucao->SQL().SetText(
        "SELECT ID_SETOR_OCORRENCIA_DEVOLUCAO, DESCRICAO FROM KORVA_VEN.SETOR_OCORRENCIA_DEVOLUCAO ORDER BY DESCRICAO");
    DS_Setor = std::make_unique<db::TDataSource>(qrySetorOcorrenciaDevolucao.get());
    DBLookupComboBox1 = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "DBLookupComboBox1", this);
    DBLookupComboBox1->SetDataField("ID_SETOR_OCORRENCIA_DEVOLUCAO");
    DBLookupComboBox1->ListSource = DS_Setor.get();
    DBLookupComboBox1->KeyField = "ID_SETOR_OCORRENCIA_DEVOLUCAO";
    DBLookupComboBox1->ListField = "DESCRICAO";
    FirstTabField = DBEdit1;
}

// The controls belong to the form and outlive its members, so they must let go of DS_Setor and the
// list's source before these are destroyed. The global is cleared only if it still points at this
// instance.
TF_MotivoDevolucaoDetalhe::~TF_MotivoDevolucaoDetalhe() {
    Liga(nullptr);
    DBLookupComboBox1->ListSource = nullptr;
    if (F_MotivoDevolucaoDetalhe == this) F_MotivoDevolucaoDetalhe = nullptr;
}

// Binds every edit, check box and the lookup to the list's current row; null detaches them. The
// lookup's list of sectors has its own source and is not affected.
void TF_MotivoDevolucaoDetalhe::Liga(db::TDataSource* Fonte) {
    for (ui::TDBEdit* e : {DBEdit2, DBEdit1}) e->SetDataSource(Fonte);
    for (ui::TDBCheckBox* c : {DBCheckBox1, DBCheckBox2, DBCheckBox3}) c->SetDataSource(Fonte);
    DBLookupComboBox1->SetDataSource(Fonte);
}

// The form is reused between records, so the read-only state is set in both directions on each
// show. A stored QUEBRA_PESO of 1 locks the box, while 0, null or a row being inserted leaves it
// free. The sectors are queried again each time, so newly added ones appear.
void TF_MotivoDevolucaoDetalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    // a weight-break reason stays one
    const bool quebra = MainTable && MainTable->State() != db::dsInsert &&
                        !MainTable->FieldByName("QUEBRA_PESO").IsNull() &&
                        MainTable->FieldByName("QUEBRA_PESO").AsFloat() == 1;
    DBCheckBox1->SetReadOnly(quebra);
    qrySetorOcorrenciaDevolucao->Close();
    qrySetorOcorrenciaDevolucao->Open();
}

void TF_MotivoDevolucaoDetalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid2::FormClose(Sender, Action);
    // A refused close leaves the form in use, so the sector list must stay open and the shared
    // query must not be reopened under the record being edited.
    if (Action == ui::TCloseAction::caNone) return;
    qrySetorOcorrenciaDevolucao->Close();
    // Running the list query again applies the ATIVO filter: a reason just changed from active to
    // inactive drops out of the active list.
    if (F_MotivoDevolucao) F_MotivoDevolucao->rdgAtivosClick();
}

TF_MotivoDevolucao::TF_MotivoDevolucao() {
    SetCaption("Motivo Devolução");
    Q_MotivoDevolucao = std::make_unique<db::TQuery>("Q_MotivoDevolucao");
    Q_MotivoDevolucao->SetDatabaseName("Data_Base");
    Q_MotivoDevolucao->SQL().SetText(
        "SELECT /*PRG#5134*/ CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, GERA_ENTRADA_ESTOQUE, EFETUA_ABATIMENTO_TITULO,\n"
        "       CODIGO_BAIXA_DEVOLUCAO, DEDUZIR_COTA_VENDA, GERA_DEBITO_COMISSAO_AGENTE, INSTRUCAO_COBRANCA_COM_ENVIO,\n"
        "       INSTRUCAO_COBRANCA_SEM_ENVIO, QUEBRA_PESO, DECODE(QUEBRA_PESO, 0, 'Não', 'Sim') DESCRICAO_QUEBRA_PESO,\n"
        "       CONFIRMAR_MOTIVO, DECODE(CONFIRMAR_MOTIVO, 0, 'Não', 'Sim') DESCRICAO_CONFIRMAR,\n"
        "       ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO\n"
        "  FROM KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE ATIVO = :ATIVO ORDER BY CODIGO_MOTIVO_DEVOLUCAO_VENDA");
    Q_MotivoDevolucao->SetCachedUpdates(true);
    UpdateSQL1 = std::make_unique<db::TUpdateSQL>("UpdateSQL1");
    // The two DESCRICAO_ label columns are computed by the SELECT and do not exist in the table,
    // so none of these statements writes them. The OLD_ parameter carries the key as it was read,
    // which finds the row to change or delete.
    UpdateSQL1->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO, "
        "CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO) VALUES (:CODIGO_MOTIVO_DEVOLUCAO_VENDA, :DESCRICAO, "
        ":QUEBRA_PESO, :CONFIRMAR_MOTIVO, :ID_SETOR_OCORRENCIA_DEVOLUCAO, :ATIVO)");
    UpdateSQL1->ModifySQL().SetText(
        "UPDATE KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA SET DESCRICAO = :DESCRICAO, QUEBRA_PESO = :QUEBRA_PESO, "
        "CONFIRMAR_MOTIVO = :CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO = :ID_SETOR_OCORRENCIA_DEVOLUCAO, "
        "ATIVO = :ATIVO WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA");
    UpdateSQL1->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA");
    Q_MotivoDevolucao->SetUpdateObject(UpdateSQL1.get());
    Q_MotivoDevolucao->AfterInsert = [this](db::TDataSet& d) { Q_MotivoDevolucaoAfterInsert(d); };
    Q_MotivoDevolucao->BeforePost = [this](db::TDataSet& d) { Q_MotivoDevolucaoBeforePost(d); };
    DS_MotivoDevolucao = std::make_unique<db::TDataSource>(Q_MotivoDevolucao.get());
    rdgAtivos = &ui::CreateControl<ui::TRadioGroup>(*this, "rdgAtivos", this);
    rdgAtivos->Items().Add("Ativo");
    rdgAtivos->Items().Add("Inativo");
    rdgAtivos->Columns = 2;
    // Set before OnClick is assigned, so choosing the initial item cannot open the query during
    // construction. Item 0 agrees with the ATIVO value of 1 bound at the end.
    rdgAtivos->SetItemIndex(0);
    rdgAtivos->OnClick = [this](ui::TObject*) { rdgAtivosClick(); };
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetTabStop(true);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_MotivoDevolucao.get());
    DBGrid1->AddColumn("CODIGO_MOTIVO_DEVOLUCAO_VENDA", "Código", 60);
    DBGrid1->AddColumn("DESCRICAO", "Descrição", 300);
    DBGrid1->AddColumn("DESCRICAO_QUEBRA_PESO", "Quebra de Peso", 90);
    DBGrid1->AddColumn("DESCRICAO_CONFIRMAR", "Confirmar Motivo", 100);
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { OnCliqueTitulo(c); };
    MainTable = Q_MotivoDevolucao.get();
    Q_MotivoDevolucao->ParamByName("ATIVO").SetValue(Variant(1));
}

// The detail form is bound to this form's data source, so it is detached and freed first. Its
// destructor clears its global, which is why a detail form already gone is skipped here.
TF_MotivoDevolucao::~TF_MotivoDevolucao() {
    DBGrid1->SetDataSource(nullptr);
    if (F_MotivoDevolucaoDetalhe) {
        F_MotivoDevolucaoDetalhe->Liga(nullptr);
        ui::Application().FreeComponent(*F_MotivoDevolucaoDetalhe);
    }
    if (F_MotivoDevolucao == this) F_MotivoDevolucao = nullptr;
}

void TF_MotivoDevolucao::FormCreate(ui::TObject* Sender) {
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_MotivoDevolucao.get();
    F_MotivoDevolucao = this;
    F_MotivoDevolucaoDetalhe = &ui::Application().CreateForm<TF_MotivoDevolucaoDetalhe>("F_MotivoDevolucaoDetalhe");
    F_MotivoDevolucaoDetalhe->Liga(DS_MotivoDevolucao.get());
}

void TF_MotivoDevolucao::FormShow(ui::TObject* Sender) {
    TF_EntryGrid2::FormShow(Sender);
    rdgAtivosClick();
}

// Item 1 lists the inactive reasons with ATIVO = 0; any other index, including no selection, lists
// the active ones. The query is closed first so that the new parameter takes effect on reopening.
// Since this also runs from FormShow and when the detail form closes, focus moves only if the grid
// can take it.
void TF_MotivoDevolucao::rdgAtivosClick() {
    Q_MotivoDevolucao->Close();
    Q_MotivoDevolucao->ParamByName("ATIVO").SetValue(Variant(rdgAtivos->ItemIndex() == 1 ? 0 : 1));
    Q_MotivoDevolucao->Open();
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

void TF_MotivoDevolucao::B_NovoClick(ui::TObject*) { F_MotivoDevolucaoDetalhe->NovoRegistro(*Q_MotivoDevolucao); }

void TF_MotivoDevolucao::B_AlteraClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_AlteraClick(Sender);
    // With no row under the cursor there is nothing to edit, so the detail form is not opened;
    // deletion has the same guard.
    if (Q_MotivoDevolucao->IsEmpty()) return;
    F_MotivoDevolucaoDetalhe->AlteraRegistro(*Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_ExcluiClick(ui::TObject* Sender) {
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (Q_MotivoDevolucao->IsEmpty()) return;
    F_MotivoDevolucaoDetalhe->ExcluiRegistro(*Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_PrintClick(ui::TObject* Sender) {
    Grid = DBGrid1;
    TF_EntryGrid2::B_PrintClick(Sender);
}

// Gives a new row its key and starting flags: no weight break, confirmation required, active. The
// labels are set to match, "Não" and "Sim", because the server's DECODE has not run for a row that
// exists only in memory.
void TF_MotivoDevolucao::Q_MotivoDevolucaoAfterInsert(db::TDataSet& DataSet) {
    DataSet.FieldByName("CODIGO_MOTIVO_DEVOLUCAO_VENDA")
        .SetValue(Variant(ProximoSequencial("Korva_Ven.Sq_Motivo_Devolucao_Venda")));
    DataSet.FieldByName("QUEBRA_PESO").SetValue(Variant(0));
    DataSet.FieldByName("CONFIRMAR_MOTIVO").SetValue(Variant(1));
    DataSet.FieldByName("DESCRICAO_CONFIRMAR").SetAsString("Sim");
    DataSet.FieldByName("DESCRICAO_QUEBRA_PESO").SetAsString("Não");
    DataSet.FieldByName("ATIVO").SetValue(Variant(1));
}

// Recomputes the labels from the flags before the row is posted, since the grid shows the labels
// and not the flags. Ticking Quebra de Peso, for example, makes the flag 1 and the label "Sim"
// without another query.
void TF_MotivoDevolucao::Q_MotivoDevolucaoBeforePost(db::TDataSet& DataSet) {
    DataSet.FieldByName("DESCRICAO_QUEBRA_PESO").SetAsString(SimNao(DataSet.FieldByName("QUEBRA_PESO")));
    DataSet.FieldByName("DESCRICAO_CONFIRMAR").SetAsString(SimNao(DataSet.FieldByName("CONFIRMAR_MOTIVO")));
}
