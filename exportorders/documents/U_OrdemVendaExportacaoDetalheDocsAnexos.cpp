/*
 * Attaches files to an order and stores them in the database. The tab class owns the query over
 * the order's documents, and the document editor works on that same query through MainTable.
 * Choosing a file saves the new row at once: the click reads the bytes into anexoPendente_, Grava
 * stores the row, and the OnCommit handler then writes the bytes with a separate UPDATE. Monta has
 * to run before the buttons can be used, and Abre has to set the order before a row is added,
 * because new rows take their order from IdOrdemVenda.
 */
#include "exportorders/documents/U_OrdemVendaExportacaoDetalheDocsAnexos.h"

#include <filesystem>

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

TF_OrdemVendaExportacaoDetalheDocsAnexos::TF_OrdemVendaExportacaoDetalheDocsAnexos() {
    SetCaption("Documentos Anexos");
    ui::CreateControl<ui::TLabel>(*this, "lblNomeArquivo", this).SetCaption("Nome Arquivo");
    dbeNomeArquivo = &ui::CreateControl<ui::TDBEdit>(*this, "dbeNomeArquivo", this);
    dbeNomeArquivo->SetDataField("NOME_ARQUIVO");
    // The name is filled in from the chosen file, so it can't be typed apart from the bytes it
    // describes.
    dbeNomeArquivo->SetReadOnly(true);
    btnAnexarDocumento = &ui::CreateControl<ui::TSpeedButton>(*this, "btnAnexarDocumento", this);
    btnAnexarDocumento->SetCaption("Anexar Documento");
    btnAnexarDocumento->OnClick = [this](ui::TObject* s) { btnAnexarDocumentoClick(s); };
    ui::CreateControl<ui::TLabel>(*this, "lblObservacao", this).SetCaption("Observação");
    dbmObservacao = &ui::CreateControl<ui::TDBMemo>(*this, "dbmObservacao", this);
    dbmObservacao->SetDataField("OBSERVACAO");
    dbmObservacao->SetTabStop(true);
    OpenDialog1 = &ui::Create<ui::TOpenDialog>(*this, "OpenDialog1");
    OpenDialog1->Filter = "Todos os Arquivos (*.*)|*.*";
    qryInserirAnexo = std::make_unique<db::TQuery>("qryInserirAnexo");
    qryInserirAnexo->SetDatabaseName("Data_Base");
    // The insert statement of the tab leaves out ANEXO, so the bytes need this second statement.
    // It matches both the order and the document key and must run after the row has been inserted.
    qryInserirAnexo->SQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO SET ANEXO = :ANEXO\n"
        " WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND ID_ORDEM_VENDA_DOCUMENTO_ANEXO = :ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
}

TF_OrdemVendaExportacaoDetalheDocsAnexos::~TF_OrdemVendaExportacaoDetalheDocsAnexos() { Liga(nullptr); }

void TF_OrdemVendaExportacaoDetalheDocsAnexos::Liga(db::TDataSource* fonte) {
    dbeNomeArquivo->SetDataSource(fonte);
    dbmObservacao->SetDataSource(fonte);
}

void TF_OrdemVendaExportacaoDetalheDocsAnexos::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid5::FormCreate(Sender);
    // the chosen file is written with the row, in the save's transaction
    OnCommit = [this](int operacao) {
        // A save with no pending file, such as a later change of the observation, leaves the
        // stored bytes alone.
        if (operacao != 0 || !anexoPendente_) return;
        qryInserirAnexo->ParamByName("ANEXO").SetAsBlob(*anexoPendente_);
        qryInserirAnexo->ParamByName("ID_ORDEM_VENDA").SetValue(MainTable->FieldByName("ID_ORDEM_VENDA").AsVariant());
        qryInserirAnexo->ParamByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO")
            .SetValue(MainTable->FieldByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO").AsVariant());
        try {
            qryInserirAnexo->ExecSQL();
            // Zero updated rows raises no database error by itself, so the count is checked here.
            // The throw lands in the catch below, which shows the message and aborts, so the save
            // does not carry on with a row that has no file.
            if (qryInserirAnexo->RowsAffected() != 1) throw rtl::Exception("o documento não foi encontrado.");
        } catch (const std::exception& e) {
            ui::MessageDlg(std::string("Erro ao anexar o documento. Erro: ") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    };
    FirstTabField = dbmObservacao;
}

void TF_OrdemVendaExportacaoDetalheDocsAnexos::FormShow(ui::TObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    // The form object is reused between records, so bytes left from an earlier showing must not
    // reach the next row.
    anexoPendente_.reset();
    btnAnexarDocumento->SetEnabled(MainTable && MainTable->State() == db::dsInsert);
}

void TF_OrdemVendaExportacaoDetalheDocsAnexos::btnAnexarDocumentoClick(ui::TObject*) {
    if (!btnAnexarDocumento->Enabled()) return;
    // Clears the previous choice, so the dialog does not start from the file picked last time.
    OpenDialog1->FileName.clear();
    if (!OpenDialog1->Execute()) return;
    const std::string arquivo = OpenDialog1->FileName;
    std::error_code ec;
    // The error_code overload does not throw on a bad path or a denied folder; it returns false,
    // and the user gets the same message as for a missing file. A folder is refused as well.
    if (!std::filesystem::is_regular_file(arquivo, ec)) {
        ui::MessageDlg("O arquivo não foi encontrado!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // read first: a file that cannot be read stores no row
    anexoPendente_ = std::make_unique<rtl::Blob>(ConteudoArquivo(arquivo));
    // Drops the pending bytes on every way out of this method. They have to live until Grava has
    // run OnCommit, and no longer, or the next save would write them again.
    struct Limpa {
        std::unique_ptr<rtl::Blob>& p;
        ~Limpa() { p.reset(); }
    } limpa{anexoPendente_};
    // Must come before Grava, since the BeforePost handler of the tab refuses a row without a file
    // name.
    MainTable->FieldByName("NOME_ARQUIVO").SetAsString(NomeSemPasta(arquivo));
    try {
        Grava();
    } catch (...) {
        // nothing was stored: without its file the row cannot be saved either
        if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) MainTable->FieldByName("NOME_ARQUIVO").Clear();
        // The error goes on to the caller, and limpa then frees the bytes, so the user has to
        // choose the file again.
        throw;
    }
    Altera();
    // a stored document's file cannot be replaced
    btnAnexarDocumento->SetEnabled(false);
}

TAbaDocsAnexosOrdemVenda::TAbaDocsAnexosOrdemVenda() {
    updDocsAnexos = std::make_unique<db::TUpdateSQL>("updDocsAnexos");
    updDocsAnexos->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO (ID_ORDEM_VENDA_DOCUMENTO_ANEXO, ID_ORDEM_VENDA, OBSERVACAO, "
        "NOME_ARQUIVO)\nVALUES (:ID_ORDEM_VENDA_DOCUMENTO_ANEXO, :ID_ORDEM_VENDA, :OBSERVACAO, :NOME_ARQUIVO)");
    // NOME_ARQUIVO is not in the list, so a change of the observation leaves the stored file name
    // as it was when the file was attached.
    updDocsAnexos->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO SET ID_ORDEM_VENDA_DOCUMENTO_ANEXO = :ID_ORDEM_VENDA_DOCUMENTO_ANEXO,\n"
        "  ID_ORDEM_VENDA = :ID_ORDEM_VENDA, OBSERVACAO = :OBSERVACAO\n"
        " WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = :OLD_ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
    updDocsAnexos->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO WHERE ID_ORDEM_VENDA_DOCUMENTO_ANEXO = "
        ":OLD_ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
    qryDocsAnexos = std::make_unique<db::TQuery>("qryDocsAnexos");
    qryDocsAnexos->SetDatabaseName("Data_Base");
    qryDocsAnexos->SQL().SetText(
        "SELECT * FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO_ANEXO WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
        " ORDER BY ID_ORDEM_VENDA_DOCUMENTO_ANEXO");
    qryDocsAnexos->SetCachedUpdates(true);
    qryDocsAnexos->SetUpdateObject(updDocsAnexos.get());
    // The order number is read through this at the moment of the insert, so the row belongs to the
    // order last given to Abre and not to the one known when the handler was set.
    qryDocsAnexos->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_DOCUMENTO_ANEXO")
            .SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_DOCUMENTO_ANEXO"));
        d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
    };
    qryDocsAnexos->BeforePost = [](db::TDataSet& d) {
        // A name made only of blanks counts as missing. Abort stops the post and leaves the row in
        // edit, so the user can still attach a file.
        if (rtl::Trim(d.FieldByName("NOME_ARQUIVO").AsString()).empty()) {
            ui::MessageDlg("É necessário anexar um arquivo! Por favor verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    };
    dsDocsAnexos = std::make_unique<db::TDataSource>(qryDocsAnexos.get());
}

// The document editor is freed first because its controls and its MainTable refer to the query and
// source owned here, which are destroyed after this body. The host form must still be alive at
// this point. If Monta never ran, both pointers are null and nothing needs undoing.
TAbaDocsAnexosOrdemVenda::~TAbaDocsAnexosOrdemVenda() {
    if (editor_ && F_OrdemVendaExportacaoDetalheDocsAnexos) editor_->FreeComponent(*F_OrdemVendaExportacaoDetalheDocsAnexos);
    if (grdDocsAnexosDBTableView1) grdDocsAnexosDBTableView1->SetDataSource(nullptr);
}

void TAbaDocsAnexosOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    editor_ = &Editor;
    grdDocsAnexosDBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "grdDocsAnexosDBTableView1", &Aba);
    ui::TcxGridDBTableView& g = *grdDocsAnexosDBTableView1;
    g.AddColumn("NOME_ARQUIVO", "Nome Arquivo", 250).ReadOnly = true;
    auto& observacao = g.AddColumn("OBSERVACAO", "Observação", 400);
    observacao.ReadOnly = true;
    observacao.Kind = ui::TColumnKind::ckMemo;
    g.SetReadOnly(true);
    // One click opens the file only on the name column, while a double click on the grid opens the
    // record editor.
    g.OnCellClick = [this](ui::TColumn& c) {
        if (c.FieldName == "NOME_ARQUIVO") AbreDocumento();
    };
    g.OnDblClick = [this](ui::TObject* s) { btnAlterarDocClick(s); };
    g.SetDataSource(dsDocsAnexos.get());
    btnAdicionarDoc = &ui::CreateSpeedButton(Editor, "btnAdicionarDoc", &Aba, "Adicionar Documento",
                                             [this](ui::TObject* s) { btnAdicionarDocClick(s); });
    btnAlterarDoc = &ui::CreateSpeedButton(Editor, "btnAlterarDoc", &Aba, "Alterar Documento",
                                           [this](ui::TObject* s) { btnAlterarDocClick(s); });
    btnExcluirDoc = &ui::CreateSpeedButton(Editor, "btnExcluirDoc", &Aba, "Excluir Documento",
                                           [this](ui::TObject* s) { btnExcluirDocClick(s); });
    F_OrdemVendaExportacaoDetalheDocsAnexos =
        &ui::Create<TF_OrdemVendaExportacaoDetalheDocsAnexos>(Editor, "F_OrdemVendaExportacaoDetalheDocsAnexos");
    F_OrdemVendaExportacaoDetalheDocsAnexos->Liga(dsDocsAnexos.get());
}

void TAbaDocsAnexosOrdemVenda::Abre(double IdOrdemVendaAberta) {
    IdOrdemVenda = IdOrdemVendaAberta;
    Reabre();
}

// The parameter takes effect on the next Open, so the query is closed first. Reloading also
// matters after an attachment: the bytes were written by qryInserirAnexo, outside this dataset,
// and the loaded row does not have them until it is read again.
void TAbaDocsAnexosOrdemVenda::Reabre() {
    qryDocsAnexos->Close();
    qryDocsAnexos->ParamByName("ID_ORDEM_VENDA").SetValue(rtl::Variant(IdOrdemVenda));
    qryDocsAnexos->Open();
}

void TAbaDocsAnexosOrdemVenda::btnAdicionarDocClick(ui::TObject*) {
    if (!btnAdicionarDoc->Enabled()) return;
    // a document hangs on a stored order
    if (OrdemInserindo()) GravaOrdemVenda();
    F_OrdemVendaExportacaoDetalheDocsAnexos->NovoRegistro(*qryDocsAnexos);
    Reabre();
}

void TAbaDocsAnexosOrdemVenda::btnAlterarDocClick(ui::TObject*) {
    // With no current row there is nothing to edit. The check is needed because a double click on
    // an empty grid also arrives here.
    if (!btnAlterarDoc->Enabled() || !qryDocsAnexos->Active() || qryDocsAnexos->IsEmpty()) return;
    F_OrdemVendaExportacaoDetalheDocsAnexos->AlteraRegistro(*qryDocsAnexos);
    Reabre();
}

void TAbaDocsAnexosOrdemVenda::btnExcluirDocClick(ui::TObject*) {
    if (!btnExcluirDoc->Enabled() || !qryDocsAnexos->Active() || qryDocsAnexos->IsEmpty()) return;
    F_OrdemVendaExportacaoDetalheDocsAnexos->ExcluiRegistro(*qryDocsAnexos, true, 0);
}

// Takes bytes and name from the current row, so the click must already have moved the cursor to
// it. With an empty list the click does nothing.
void TAbaDocsAnexosOrdemVenda::AbreDocumento() {
    if (!qryDocsAnexos->Active() || qryDocsAnexos->IsEmpty()) return;
    AbreArquivoArmazenado(BytesDe(qryDocsAnexos->FieldByName("ANEXO").AsVariant()),
                          qryDocsAnexos->FieldByName("NOME_ARQUIVO").AsString());
}
