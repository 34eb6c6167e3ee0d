/*
 * Keeps the list of export observations per bank and the form that edits one record of it. Both
 * forms work on the same MainTable: the list hands its data source to the editor through Liga, and
 * its buttons pass the table to the editor's inherited record methods. In the editor a bank code,
 * typed or picked from the search, leads to DBEdit1Exit, which looks up the bank's name. The
 * list's destructor detaches the controls from the data source again.
 */
#include "exportorders/documents/U_OrdemVendaExportacaoObservacaoBanco.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/ui/Keys.h"

TF_OrdemVendaExportacaoObservacaoBancoDetalhe::TF_OrdemVendaExportacaoObservacaoBancoDetalhe() {
    SetCaption("Detalhes Observação Banco Exportação");
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Banco");
    DBEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit1", this);
    DBEdit1->SetDataField("CODIGO_BANCO");
    DBEdit1->SetTabStop(true);
    b_banco = &ui::CreateControl<ui::TSpeedButton>(*this, "b_banco", this);
    b_banco->SetHint("Pesquisa Banco");
    DBText1 = &ui::CreateControl<ui::TDBText>(*this, "DBText1", this);
    DBText1->SetDataField("NOME_BANCO");
    ui::CreateControl<ui::TLabel>(*this, "Label2", this).SetCaption("Observação");
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetTabStop(true);
    b_banco->OnClick = [this](ui::TObject* s) { b_bancoClick(s); };
    DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
    // F3 in the code field acts as a click on the search button.
    DBEdit1->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) b_banco->Click();
    };
    FirstTabField = DBEdit1;
}

// Binds the three data controls together so they show the same record; null detaches them, as the
// list's destructor does.
void TF_OrdemVendaExportacaoObservacaoBancoDetalhe::Liga(db::TDataSource* fonte) {
    DBEdit1->SetDataSource(fonte);
    DBText1->SetDataSource(fonte);
    DBMemo1->SetDataSource(fonte);
}

void TF_OrdemVendaExportacaoObservacaoBancoDetalhe::b_bancoClick(ui::TObject*) {
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    const rtl::Variant banco = F_PesquisaGlobal5->Open(
        "/*PRG# 8213*/ SELECT CODIGO_BANCO \"Código\", NOME \"Nome\" FROM KORVA_FIN.BANCO", 1, 2, 3, pgStyle::pgWordSearch, "");
    // A null answer means no bank was picked, and the record keeps its code and name.
    if (banco.IsNull()) return;
    MainTable->FieldByName("CODIGO_BANCO").SetValue(banco);
    DBEdit1->DataLink().Reset();
    // Writing the field from code does not make the edit lose focus, so the exit handler is called
    // by hand; without it the name of the previous bank would stay beside the new code.
    DBEdit1Exit(DBEdit1);
}

void TF_OrdemVendaExportacaoObservacaoBancoDetalhe::DBEdit1Exit(ui::TObject*) {
    // The name is written into the record, which is possible only while it is being edited or
    // inserted; tabbing through a record merely shown must change nothing.
    if (MainTable->State() != db::dsEdit && MainTable->State() != db::dsInsert) return;
    MainTable->FieldByName("NOME_BANCO")
        .SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", MainTable->FieldByName("CODIGO_BANCO").AsVariant()));
}

TF_OrdemVendaExportacaoObservacaoBanco::TF_OrdemVendaExportacaoObservacaoBanco() {
    SetCaption("Observação Banco Exportação");
    // The inner join brings the bank's name for display and leaves out an observation whose bank
    // does not exist. NOME_BANCO belongs to the other table, so the insert and update statements
    // below do not write it.
    MainTable->SQL().SetText(
        "SELECT * FROM(\n"
        "/*PRG# 8212*/ SELECT O.ID_ORDEM_VENDA_OBS_BANCO, O.CODIGO_BANCO, O.OBSERVACAO, B.NOME NOME_BANCO\n"
        "  FROM KORVA_VEN.ORDEM_VENDA_OBS_BANCO O JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = O.CODIGO_BANCO\n"
        ")");
    UPD_MainTable->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_OBS_BANCO (ID_ORDEM_VENDA_OBS_BANCO, CODIGO_BANCO, OBSERVACAO)\n"
        "VALUES (:ID_ORDEM_VENDA_OBS_BANCO, :CODIGO_BANCO, :OBSERVACAO)");
    // The OLD_ parameter carries the key as it was read, so the statement finds the stored row.
    UPD_MainTable->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_OBS_BANCO SET CODIGO_BANCO = :CODIGO_BANCO, OBSERVACAO = :OBSERVACAO\n"
        " WHERE ID_ORDEM_VENDA_OBS_BANCO = :OLD_ID_ORDEM_VENDA_OBS_BANCO");
    UPD_MainTable->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_OBS_BANCO WHERE ID_ORDEM_VENDA_OBS_BANCO = :OLD_ID_ORDEM_VENDA_OBS_BANCO");
    // The key is assigned as soon as a record is inserted, so InsertSQL finds it filled and the
    // editor needs no field for it.
    MainTable->AfterInsert = [](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_OBS_BANCO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_OBS_BANCO"));
    };
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetDataSource(DS_MainTable.get());
    // The grid only shows records; a double click goes through B_Altera, so changes are made in
    // the editor.
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn("CODIGO_BANCO", "Banco", 60);
    DBGrid1->AddColumn("NOME_BANCO", "Nome", 300);
    DBGrid1->OnTitleClick = [this](ui::TColumn& c) { CliqueTitulo(c); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
    Grid = DBGrid1;
    B_Localiza->SetVisible(false);
    B_Print->SetVisible(false);
    Imprime1->SetVisible(false);
    F_OrdemVendaExportacaoObservacaoBancoDetalhe =
        &ui::Create<TF_OrdemVendaExportacaoObservacaoBancoDetalhe>(*this, "F_OrdemVendaExportacaoObservacaoBancoDetalhe");
    F_OrdemVendaExportacaoObservacaoBancoDetalhe->Liga(DS_MainTable.get());
    B_Novo->OnClick = [this](ui::TObject*) { F_OrdemVendaExportacaoObservacaoBancoDetalhe->NovoRegistro(*MainTable); };
    B_Altera->OnClick = [this](ui::TObject*) { F_OrdemVendaExportacaoObservacaoBancoDetalhe->AlteraRegistro(*MainTable); };
    B_Exclui->OnClick = [this](ui::TObject*) { F_OrdemVendaExportacaoObservacaoBancoDetalhe->ExcluiRegistro(*MainTable, true, 0); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_OrdemVendaExportacaoObservacaoBanco::~TF_OrdemVendaExportacaoObservacaoBanco() {
    // The controls hold a plain pointer to the inherited data source. This body runs before the
    // base class is destroyed, so they let go while the source still exists.
    DBGrid1->SetDataSource(nullptr);
    F_OrdemVendaExportacaoObservacaoBancoDetalhe->Liga(nullptr);
}

void TF_OrdemVendaExportacaoObservacaoBanco::FormShow(ui::TObject* Sender) {
    // Closing first makes the inherited handler start from a closed table at every show, not from
    // the rows of the last one.
    MainTable->Close();
    TF_EntryGrid5::FormShow(Sender);
}
