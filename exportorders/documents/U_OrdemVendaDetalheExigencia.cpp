/*
 * Sets up a list over ORDEM_VENDA_EXIGENCIA and the record editor that its buttons open to insert,
 * change or delete a row. The constructors build the controls, the SQL and the handlers, and the
 * work itself is left to the base forms. List and editor share one dataset, MainTable, through
 * DS_MainTable, so the editor has to be linked with Liga before a button uses it and unlinked
 * before that source is destroyed.
 */
#include "exportorders/documents/U_OrdemVendaDetalheExigencia.h"

#include "common/routines/U_RotinasGlobais.h"

TF_OrdemVendaDetalheExigenciaDetalhe::TF_OrdemVendaDetalheExigenciaDetalhe() {
    SetCaption("Detalhes Exigência Ordem de Venda");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Código");
    DBText1 = &ui::CreateControl<ui::TDBText>(*this, "DBText1", this);
    DBText1->SetDataField("ID_ORDEM_VENDA_EXIGENCIA");
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Observação");
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetTabStop(true);
    FirstTabField = DBMemo1;
}

void TF_OrdemVendaDetalheExigenciaDetalhe::Liga(db::TDataSource* fonte) {
    DBText1->SetDataSource(fonte);
    DBMemo1->SetDataSource(fonte);
}

TF_OrdemVendaDetalheExigencia::TF_OrdemVendaDetalheExigencia() {
    SetCaption("Exigências Ordem Venda");
    MainTable->SQL().SetText("SELECT ID_ORDEM_VENDA_EXIGENCIA, OBSERVACAO FROM KORVA_VEN.ORDEM_VENDA_EXIGENCIA");
    UPD_MainTable->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_EXIGENCIA (ID_ORDEM_VENDA_EXIGENCIA, OBSERVACAO)\n"
        "VALUES (:ID_ORDEM_VENDA_EXIGENCIA, :OBSERVACAO)");
    // The OLD_ parameter carries the key as it was read, so the row is still found if the key
    // field was changed in the dataset.
    UPD_MainTable->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_EXIGENCIA SET ID_ORDEM_VENDA_EXIGENCIA = :ID_ORDEM_VENDA_EXIGENCIA,\n"
        "       OBSERVACAO = :OBSERVACAO WHERE ID_ORDEM_VENDA_EXIGENCIA = :OLD_ID_ORDEM_VENDA_EXIGENCIA");
    UPD_MainTable->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_EXIGENCIA WHERE ID_ORDEM_VENDA_EXIGENCIA = :OLD_ID_ORDEM_VENDA_EXIGENCIA");
    // the keys come from a sequence the register shares with another table
    MainTable->AfterInsert = [](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_EXIGENCIA").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_PERMISSAO_PRODUTO"));
    };
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetDataSource(DS_MainTable.get());
    // The grid only shows rows; changes go through the record editor, so its handling of the save
    // applies to them.
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn("ID_ORDEM_VENDA_EXIGENCIA", "Código", 60);
    DBGrid1->AddColumn("OBSERVACAO", "Observação", 400);
    // A double click goes through the button and not straight to the editor, so both routes run
    // the same handler.
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    Grid = DBGrid1;
    B_Localiza->SetVisible(false);
    B_Filtro->SetVisible(false);
    Filtro1->SetVisible(false);
    B_Print->SetVisible(false);
    Imprime1->SetVisible(false);
    F_OrdemVendaDetalheExigenciaDetalhe =
        &ui::Create<TF_OrdemVendaDetalheExigenciaDetalhe>(*this, "F_OrdemVendaDetalheExigenciaDetalhe");
    F_OrdemVendaDetalheExigenciaDetalhe->Liga(DS_MainTable.get());
    B_Novo->OnClick = [this](ui::TObject*) { F_OrdemVendaDetalheExigenciaDetalhe->NovoRegistro(*MainTable); };
    B_Altera->OnClick = [this](ui::TObject*) { F_OrdemVendaDetalheExigenciaDetalhe->AlteraRegistro(*MainTable); };
    B_Exclui->OnClick = [this](ui::TObject*) { F_OrdemVendaDetalheExigenciaDetalhe->ExcluiRegistro(*MainTable, true, 0); };
}

// This body runs before the inherited members are destroyed, so the controls let go of
// DS_MainTable while it still exists.
TF_OrdemVendaDetalheExigencia::~TF_OrdemVendaDetalheExigencia() {
    DBGrid1->SetDataSource(nullptr);
    F_OrdemVendaDetalheExigenciaDetalhe->Liga(nullptr);
}
