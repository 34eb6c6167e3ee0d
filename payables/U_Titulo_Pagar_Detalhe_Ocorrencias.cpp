// TF_Titulo_Pagar_Detalhe: the pages "Ocorrências" (the title's occurrence
// history) and "Anexos" (its attached files), and the entry note's due dates
// and attachments offered by the page "Nota Entrada".
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/U_Titulo_Pagar_Ocorrencia.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"


namespace {

using rtl::Variant;
using namespace detalhe_pagar;

// Without a list the editor counts as being in the ordinary mode. The flag decides between Gravar
// and Grava in SalvaTituloAntes, and in the delete and attachment handlers between acting on the
// dataset directly and going through the detail form's record methods.
bool Devolucao(const TF_Titulo_Pagar_Detalhe& e) { return e.Lista && e.Lista->utiliza_devolucao == 1; }
// A filled DATA_BAIXA is the whole test. b_add_ocorrenciaClick and b_del_ocorrenciaClick use it to
// leave such a title unsaved while it is in dsEdit.
bool Liquidado(const db::TDataSet& t) { return !t.FieldByName("DATA_BAIXA").IsNull(); }
// Turns NULL into an empty text, so the blank checks below treat NULL, "" and spaces alike after
// trimming.
std::string Texto(const db::TField& f) { return f.IsNull() ? std::string() : f.AsString(); }

ui::TSpeedButton* Botao(ui::TCustomForm& f, ui::TWinControl* pai, const char* nome, const char* caption,
                        const char* dica, std::function<void(ui::TObject*)> acao) {
    auto& b = ui::CreateControl<ui::TSpeedButton>(f, nome, pai);
    b.SetCaption(caption);
    b.SetHint(dica);
    b.OnClick = std::move(acao);
    return &b;
}

}  // namespace

// ---------------------------------------------------------------- occurrences

void TF_Titulo_Pagar_Detalhe::CriaOcorrencias() {
    // The left joins keep a history row whose type or logistics occurrence does not exist. The
    // joined columns and OBSERVACAO_MOSTRAR are only read: none of the update statements below
    // writes them.
    Q_HistoricoOcorrencia = NovaQuery(
        "SELECT /*PRG #4044*/ H.ID_HISTORICO_OCORRENCIA, H.ID_OCORRENCIA_PAGAR, H.SEQUENCIAL_TITULO_PAGAR, H.DATA,\n"
        "       H.USUARIO, H.COMPLEMENTO, H.OBSERVACAO, H.DATA_CRIACAO, H.SEQUENCIAL_NOTA_ENTRADA, H.ORIGEM,\n"
        "       O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO, SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,\n"
        "       L.ID_OCORRENCIA_LOGISTICA\n"
        "  FROM KORVA_FIN.HISTORICO_OCORRENCIA H\n"
        "  LEFT JOIN KORVA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
        "  LEFT JOIN KORVA_FIN.OCORRENCIA_LOGISTICA L ON L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA\n"
        " WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        " ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR");
    Q_HistoricoOcorrencia->SetName("Q_HistoricoOcorrencia");
    // A title-changing occurrence changes the title as it is stored and gives
    // the old value back as it is deleted, in the same transaction.
    Upd_HistoricoOcorrencia = std::make_unique<db::TUpdateSQL>("Upd_HistoricoOcorrencia");
    // The row goes in first because ATUALIZA_TITULO receives only its key and needs to find it.
    // Oracle runs the block as one statement, so an error in the package call also takes back the
    // insert.
    Upd_HistoricoOcorrencia->InsertSQL().SetText(
        "BEGIN\n"
        "  INSERT /*PRG #4044*/ INTO KORVA_FIN.HISTORICO_OCORRENCIA\n"
        "    (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO,\n"
        "     OBSERVACAO, DATA_CRIACAO)\n"
        "  VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO,\n"
        "          :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO);\n"
        "  KORVA_FIN.PKG_OCORRENCIA_PAGAR.ATUALIZA_TITULO(:ID_HISTORICO_OCORRENCIA);\n"
        "END;");
    // A modification does not call the package, so it leaves the title alone. DATA_CRIACAO is not
    // in the list either, which matters because RecusaExclusaoOcorrencia orders the deletions by
    // it.
    Upd_HistoricoOcorrencia->ModifySQL().SetText(
        "UPDATE /*PRG #4044*/ KORVA_FIN.HISTORICO_OCORRENCIA\n"
        "   SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,\n"
        "       DATA = :DATA, USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO, OBSERVACAO = :OBSERVACAO\n"
        " WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA");
    // RESTAURA_TITULO must run before the DELETE, since it is given only the key of the row that
    // is about to disappear.
    Upd_HistoricoOcorrencia->DeleteSQL().SetText(
        "BEGIN\n"
        "  KORVA_FIN.PKG_OCORRENCIA_PAGAR.RESTAURA_TITULO(:OLD_ID_HISTORICO_OCORRENCIA);\n"
        "  DELETE /*PRG #4044*/ FROM KORVA_FIN.HISTORICO_OCORRENCIA\n"
        "   WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA;\n"
        "END;");
    // With cached updates a posted row waits in memory until it is applied, and is then written
    // through the three statements above.
    Q_HistoricoOcorrencia->SetCachedUpdates(true);
    Q_HistoricoOcorrencia->SetUpdateObject(Upd_HistoricoOcorrencia.get());
    // The rules hang on the dataset and not on the form, so they also hold when a handler works on
    // the query directly, as o.Delete() does below.
    Q_HistoricoOcorrencia->AfterInsert = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaAfterInsert(d); };
    Q_HistoricoOcorrencia->BeforePost = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaBeforePost(d); };
    Q_HistoricoOcorrencia->BeforeDelete = [this](db::TDataSet& d) { Q_HistoricoOcorrenciaBeforeDelete(d); };
    DS_HistoricoOcorrencia = std::make_unique<db::TDataSource>(Q_HistoricoOcorrencia.get());

    TS_Ocorrencias = &ui::CreateTabSheet(*this, "TS_Ocorrencias", *PageControl1, "Ocorrências");
    DBGrid4 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid4", TS_Ocorrencias);
    DBGrid4->SetDataSource(DS_HistoricoOcorrencia.get());
    DBGrid4->SetReadOnly(true);
    // The order matters: DBGrid4CellClick recognises the observation by position 4, counted from
    // zero. A column put before OBSERVACAO_MOSTRAR would make it react to the wrong one.
    const std::pair<const char*, const char*> colunas[] = {{"DATA", "Data"},
                                                           {"DESCRICAO_OCORRENCIA", "Ocorrência"},
                                                           {"COMPLEMENTO", "Complemento"},
                                                           {"USUARIO", "Usuário"},
                                                           {"OBSERVACAO_MOSTRAR", "Observação"}};
    for (const auto& [campo, titulo] : colunas) DBGrid4->AddColumn(campo, titulo, 120);
    DBGrid4->OnCellClick = [this](ui::TColumn& c) { DBGrid4CellClick(c); };
    b_add_ocorrencia = Botao(*this, TS_Ocorrencias, "b_add_ocorrencia", "Adiciona", "Adiciona Ocorrência",
                             [this](ui::TObject* s) { b_add_ocorrenciaClick(s); });
    b_del_ocorrencia = Botao(*this, TS_Ocorrencias, "b_del_ocorrencia", "Exclui", "Exclui Ocorrência",
                             [this](ui::TObject* s) { b_del_ocorrenciaClick(s); });
    auto& menu = ui::Create<ui::TPopupMenu>(*this, "PopupMenu_Ocorrencia");
    Adiciona2 = &menu.AddItem(*this, "Adiciona2", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0));
    Exclui2 = &menu.AddItem(*this, "Exclui2", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    // The menu items and their shortcuts press the buttons, so disabling a button also turns off
    // its key.
    Adiciona2->OnClick = [this](ui::TObject*) { if (b_add_ocorrencia->Enabled()) b_add_ocorrencia->Click(); };
    Exclui2->OnClick = [this](ui::TObject*) { if (b_del_ocorrencia->Enabled()) b_del_ocorrencia->Click(); };
    DBGrid4->SetPopupMenu(&menu);
    // The history is read again whenever the page is shown, always for the title then current.
    TS_Ocorrencias->OnShow = [this](ui::TObject*) { AbreOcorrencias(); };

    F_Ocorrencia = &ui::Create<TF_Titulo_Pagar_Detalhe_Ocorrencia>(*this, "F_Titulo_Pagar_Detalhe_Ocorrencia");
    // DBEdit1Exit reads the title's numbers through this pointer. Without it the complement would
    // be offered empty.
    F_Ocorrencia->Editor = this;
    // the delete's refusals are told before its transaction
    F_Ocorrencia->OnBeforeDelete = [this] { Q_HistoricoOcorrenciaBeforeDelete(*Q_HistoricoOcorrencia); };
    // Liga needs the data source, so it can only come after the query and DS_HistoricoOcorrencia
    // were created above.
    F_Ocorrencia->Liga(DS_HistoricoOcorrencia.get());
}

// Detaches grids and entry forms from the data sources, and has to run before those are destroyed.
// It frees nothing itself, and the null checks allow the call even if the pages were never built.
void TF_Titulo_Pagar_Detalhe::LiberaOcorrenciasAnexos() {
    if (F_Ocorrencia) F_Ocorrencia->Liga(nullptr);
    if (DBGrid4) DBGrid4->SetDataSource(nullptr);
    if (F_Anexos) F_Anexos->Liga(nullptr);
    if (cxGridAnexos) cxGridAnexos->SetDataSource(nullptr);
}

// Serves both as first load and as refresh. The query is closed first because a new parameter
// value takes effect only when it is opened again.
void TF_Titulo_Pagar_Detalhe::AbreOcorrencias() {
    Q_HistoricoOcorrencia->Close();
    Poe(*Q_HistoricoOcorrencia, "SEQUENCIAL_TITULO_PAGAR", MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_HistoricoOcorrencia->Open();
}

// Stores the title before work on its occurrences or attachments. In the return mode Gravar is all
// that happens. Otherwise the title goes back to editing after Grava, so the user can carry on
// with it.
void TF_Titulo_Pagar_Detalhe::SalvaTituloAntes() {
    if (Devolucao(*this)) {
        Gravar();
        return;
    }
    Grava();
    forms::PoeEmEdicao(*MainTable);
}

// Saves the title if needed, enters the occurrence, then rereads title and history. The order
// matters because the insert lets the package change the stored title: unsaved edits have to be in
// the database before, and the new values have to be fetched after.
void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick(ui::TObject*) {
    db::TQuery& t = *MainTable;
    // A new title is always saved, as the occurrence needs a stored title to point to. One in
    // dsEdit is saved only while DATA_BAIXA is empty: with the date filled, the entry goes ahead
    // without a save.
    if ((!Liquidado(t) && t.State() == db::dsEdit) || t.State() == db::dsInsert) SalvaTituloAntes();
    if (!Q_HistoricoOcorrencia->Active()) AbreOcorrencias();
    F_Ocorrencia->NovoRegistro(*Q_HistoricoOcorrencia);
    // Fetches what ATUALIZA_TITULO may have changed. Without it the editor would still hold the
    // old values and could write them back.
    RecarregaTitulo();
    forms::PoeEmEdicao(t);
    // Reading the history again also fills the joined columns, such as the description, from the
    // database.
    AbreOcorrencias();
}

// The refusals come in order: the user's right to delete, the permission on the type, the link to
// logistics, and finally the rules in Q_HistoricoOcorrenciaBeforeDelete. Each one aborts, so the
// delete is reached only when all have passed.
void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick(ui::TObject*) {
    db::TQuery& o = *Q_HistoricoOcorrencia;
    if (!o.Active() || o.IsEmpty()) return;
    // This always returns exactly one row, which is why the result is read without an empty check.
    // MAX over no employee gives NULL and the outer NVL makes it 0. With two rows for the user
    // holding NULL and 1, the values become 0 and 1 and the result is 1.
    auto q = NovaQuery(
        "SELECT NVL((SELECT MAX(NVL(PERMITE_EXCLUIR_OCORRENCIA, 0)) FROM KORVA_RH.FUNCIONARIO\n"
        "             WHERE USERNAME = TRIM(USER)), 0) PERMITE,\n"
        "       KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:TIPO) PERMISSAO\n"
        "  FROM DUAL");
    Poe(*q, "TIPO", o.FieldByName("ID_OCORRENCIA_PAGAR").Value());
    q->Open();
    if (q->FieldByName("PERMITE").AsInteger() == 0) {
        ui::MessageDlg("Usuário não possui permissão para excluir a Ocorrência !", ui::TMsgDlgType::mtInformation,
                       ui::mbOK);
        rtl::Abort();
    }
    if (q->FieldByName("PERMISSAO").AsInteger() == 0) {
        ui::MessageDlg("Operação não permitida! Usuário: \"" + UsuarioBanco() +
                           "\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    db::TQuery& t = *MainTable;
    // Pending edits are stored first, because the delete restores values in the stored title and
    // RecarregaTitulo then replaces what the editor shows.
    if (!Liquidado(t) && t.State() == db::dsEdit) SalvaTituloAntes();
    const db::TField& logistica = o.FieldByName("ID_OCORRENCIA_LOGISTICA");
    // NULL and 0 both mean that no logistics occurrence is linked. A linked one is refused, and
    // its number is shown without decimals.
    if (!logistica.IsNull() && logistica.AsFloat() > 0) {
        ui::MessageDlg("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (" +
                           rtl::FormatFloat("0", logistica.AsFloat()) +
                           "). Por favor, efetue a exclusão pela tela de Ocorrência de Logística.",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    // The direct Delete meets the rules through the dataset's BeforeDelete. The other path has
    // them checked by the form's OnBeforeDelete before the transaction, and again by the dataset
    // event.
    if (Devolucao(*this)) o.Delete();
    else F_Ocorrencia->ExcluiRegistro(o);
    // RESTAURA_TITULO may have given the title its former values, so the editor has to read it
    // again before editing goes on.
    RecarregaTitulo();
    forms::PoeEmEdicao(t);
}

// Fills what the user does not enter. The key is drawn now, not when the row is written, so that
// the insert block can hand the same value to ATUALIZA_TITULO. An entry that is cancelled leaves a
// gap in the numbers. The title's own key must already be set, which is why the title is saved
// beforehand.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert(db::TDataSet& d) {
    d.FieldByName("ID_HISTORICO_OCORRENCIA").SetValue(Variant(ProximoSequencial("korva_fin.sq_historico_ocorrencia")));
    d.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    d.FieldByName("USUARIO").SetValue(Variant(UsuarioBanco()));
    // The clock is read once for both fields, so DATA is always the day of DATA_CRIACAO here, even
    // when the entry falls at midnight.
    const rtl::TDateTime agora = DataHoraServidor();
    d.FieldByName("DATA").SetValue(Variant(rtl::DateOf(agora)));
    d.FieldByName("DATA_CRIACAO").SetValue(Variant(agora));
}

// The last check before a row is accepted, on insert and on modification alike. The permission is
// asked again although DBEdit1Exit already did so, because a post need not pass through that
// handler.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost(db::TDataSet& d) {
    auto q = NovaQuery(
        "SELECT DESCRICAO, KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(ID_OCORRENCIA_PAGAR) PERMISSAO\n"
        "  FROM KORVA_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = :CODIGO");
    Poe(*q, "CODIGO", d.FieldByName("ID_OCORRENCIA_PAGAR").Value());
    q->Open();
    if (!q->IsEmpty() && q->FieldByName("PERMISSAO").AsInteger() == 0) {
        ui::MessageDlg(MensagemPermissaoOcorrencia(Texto(q->FieldByName("DESCRICAO"))), ui::TMsgDlgType::mtError,
                       ui::mbOK);
        Foca(F_Ocorrencia->DBEdit1);
        rtl::Abort();
    }
    // Types without a complement pass because DBEdit1Exit stored "." for them, which is not blank.
    // NULL and spaces only are refused.
    if (rtl::Trim(Texto(d.FieldByName("COMPLEMENTO"))).empty()) {
        ui::MessageDlg("Por Favor informe o Complemento!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        Foca(F_Ocorrencia->DBEdit1);
        rtl::Abort();
    }
}

// Reached in two ways: from the form's OnBeforeDelete ahead of the transaction, and from the
// dataset when the row is really deleted. An empty reason lets the delete go on, while any other
// ends in a dialog with Abort or, inside a transaction, in an exception.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete(db::TDataSet& d) {
    const std::string recusa = RecusaExclusaoOcorrencia(d);
    if (recusa.empty()) return;
    // inside the delete's transaction (told before it, changed since by
    // another workstation): refused without a question holding the lock
    if (db::TDatabase* banco = static_cast<db::TQuery&>(d).Database(); banco && banco->InTransaction())
        throw rtl::Exception(recusa);
    ui::MessageDlg(recusa, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

// Returns the reason why the row may not be deleted, or an empty text if it may. It shows nothing
// itself, so the caller can choose between a dialog and an exception.
std::string TF_Titulo_Pagar_Detalhe::RecusaExclusaoOcorrencia(db::TDataSet& d) {
    // All three signs must be present: a linked entry note, origin "A" and an observation that
    // begins with exactly "(CVF)". A row with the note and origin "A" but another observation goes
    // on to the next rule.
    if (!d.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull() && Texto(d.FieldByName("ORIGEM")) == "A" &&
        Texto(d.FieldByName("OBSERVACAO")).starts_with("(CVF)"))
        return "Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento "
               "em dias Fixo. Por favor verifique.";
    auto tipo = NovaQuery("SELECT NVL(ATUALIZA_TITULO, 0) ATUALIZA FROM KORVA_FIN.OCORRENCIA_PAGAR\n"
                          " WHERE ID_OCORRENCIA_PAGAR = :CODIGO");
    Poe(*tipo, "CODIGO", d.FieldByName("ID_OCORRENCIA_PAGAR").Value());
    tipo->Open();
    // The order of deletion matters only for types that update the title. Others, and rows whose
    // type no longer exists, may go at any time.
    if (tipo->IsEmpty() || tipo->FieldByName("ATUALIZA").AsInteger() != 1) return {};
    // last in, first out: a newer title-changing occurrence (the key orders two of the same moment)
    auto q = NovaQuery(
        "SELECT 1 FROM KORVA_FIN.HISTORICO_OCORRENCIA H\n"
        "  JOIN KORVA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
        " WHERE H.SEQUENCIAL_TITULO_PAGAR = :TITULO AND O.ATUALIZA_TITULO = 1\n"
        "   AND (H.DATA_CRIACAO > :CRIACAO OR (H.DATA_CRIACAO = :CRIACAO AND H.ID_HISTORICO_OCORRENCIA > :ID))");
    Poe(*q, "TITULO", d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    // The name appears twice in the statement and is filled once. The explicit type binds it as a
    // date with time, which the comparison within one day depends on.
    Poe(*q, "CRIACAO", d.FieldByName("DATA_CRIACAO").Value(), db::ftDateTime);
    Poe(*q, "ID", d.FieldByName("ID_HISTORICO_OCORRENCIA").Value());
    q->Open();
    if (!q->IsEmpty())
        return "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo "
               "devem ser excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a "
               "primeira a ser excluída.";
    return {};
}

void TF_Titulo_Pagar_Detalhe::DBGrid4CellClick(ui::TColumn& Column) {
    // The fifth column is recognised by its address, and the count is checked first so that
    // Columns(4) exists. Clicks on other columns do nothing.
    if (DBGrid4->ColumnCount() <= 4 || &Column != &DBGrid4->Columns(4)) return;
    db::TQuery& o = *Q_HistoricoOcorrencia;
    if (!o.Active() || o.IsEmpty()) return;
    const std::string observacao = Texto(o.FieldByName("OBSERVACAO_MOSTRAR"));
    if (rtl::Trim(observacao).empty()) return;
    {
        // The viewer lives only within this block, so it is gone before the dataset's state is
        // looked at again.
        auto viewer = ui::MakeOwned<TF_Titulo_Pagar_Ocorrencia>("F_Titulo_Pagar_Ocorrencia");
        viewer->mObservacao->SetText(rtl::Copy(observacao, 1, 250));
        viewer->ShowModal();
    }
    if (o.State() == db::dsBrowse) o.Edit();
}

// ---------------------------------------------------------------- attachments

void TF_Titulo_Pagar_Detalhe::CriaAnexos() {
    // ARQUIVO is left out on purpose of the list: the contents are fetched only when one file is
    // opened, so showing the page does not load every attachment.
    Q_TituloPagarAnexos = NovaQuery(
        "SELECT /*PRG #4044*/ ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS\n"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        " ORDER BY ID_TITULO_PAGAR_ANEXOS");
    Q_TituloPagarAnexos->SetName("Q_TituloPagarAnexos");
    UPD_TituloPagarAnexos = std::make_unique<db::TUpdateSQL>("UPD_TituloPagarAnexos");
    // The row is inserted without its contents. AoGravar below adds them with a separate UPDATE,
    // which therefore needs the row to exist already.
    UPD_TituloPagarAnexos->InsertSQL().SetText(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)\n"
        "VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)");
    UPD_TituloPagarAnexos->ModifySQL().SetText(
        "UPDATE KORVA_FIN.TITULO_PAGAR_ANEXOS\n"
        "   SET ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,\n"
        "       DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO\n"
        " WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS");
    UPD_TituloPagarAnexos->DeleteSQL().SetText(
        "DELETE FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS");
    Q_TituloPagarAnexos->SetCachedUpdates(true);
    Q_TituloPagarAnexos->SetUpdateObject(UPD_TituloPagarAnexos.get());
    // The handler uses buttons created further down, so the query must not be opened before this
    // method has finished. From then on each opening decides whether there is anything to modify
    // or delete.
    Q_TituloPagarAnexos->AfterOpen = [this](db::TDataSet& d) {
        B_ModificaAnexos->SetEnabled(!d.IsEmpty());
        B_ExcluiAnexos->SetEnabled(!d.IsEmpty());
    };
    Q_TituloPagarAnexos->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAnexosAfterInsert(d); };
    Q_TituloPagarAnexos->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarAnexosBeforePost(d); };
    DS_TituloPagarAnexos = std::make_unique<db::TDataSource>(Q_TituloPagarAnexos.get());

    tabAnexos = &ui::CreateTabSheet(*this, "tabAnexos", *PageControl1, "Anexos");
    cxGridAnexos = &ui::CreateControl<ui::TDBGrid>(*this, "cxGridAnexos", tabAnexos);
    cxGridAnexos->SetDataSource(DS_TituloPagarAnexos.get());
    cxGridAnexos->SetReadOnly(true);
    cxGridAnexos->AddColumn("DESCRICAO", "Descrição", 300);
    cxGridAnexos->AddColumn("NOME_ARQUIVO", "Arquivo", 200);
    // Here the column is recognised by its field name, so this grid's columns can be reordered
    // freely.
    cxGridAnexos->OnCellClick = [this](ui::TColumn& c) {
        if (c.FieldName == "NOME_ARQUIVO") cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(cxGridAnexos);
    };
    cxGridAnexos->OnDblClick = [this](ui::TObject* s) { B_ModificaAnexosClick(s); };
    B_AdicionaAnexos = Botao(*this, tabAnexos, "B_AdicionaAnexos", "&Adiciona", "Adiciona Anexo",
                             [this](ui::TObject* s) { B_AdicionaAnexosClick(s); });
    B_ModificaAnexos = Botao(*this, tabAnexos, "B_ModificaAnexos", "&Modifica", "Modifica Anexo",
                             [this](ui::TObject* s) { B_ModificaAnexosClick(s); });
    B_ExcluiAnexos = Botao(*this, tabAnexos, "B_ExcluiAnexos", "E&xclui   ", "Exclui Anexo",
                           [this](ui::TObject* s) { B_ExcluiAnexosClick(s); });
    // Unlike in the occurrence menu, the items call the handlers directly. This works because each
    // handler starts by checking whether its own button is enabled.
    auto& menu = ui::Create<ui::TPopupMenu>(*this, "PopupMenu_Anexos");
    menu.AddItem(*this, "Adiciona3", "&Adiciona", ui::ShortCut(ui::VK_INSERT, 0)).OnClick =
        [this](ui::TObject* s) { B_AdicionaAnexosClick(s); };
    menu.AddItem(*this, "Modifica3", "&Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssAlt)).OnClick =
        [this](ui::TObject* s) { B_ModificaAnexosClick(s); };
    menu.AddItem(*this, "Exclui3", "E&xclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl)).OnClick =
        [this](ui::TObject* s) { B_ExcluiAnexosClick(s); };
    cxGridAnexos->SetPopupMenu(&menu);
    tabAnexos->OnShow = [this](ui::TObject* s) { tabAnexosShow(s); };

    // the page "Nota Entrada": the note's due dates and attachments
    SpeedButton6 = Botao(*this, TS_NotaEntrada, "SpeedButton6", "&Vencimentos", "Vencimentos da Nota de Entrada",
                         [this](ui::TObject* s) { SpeedButton6Click(s); });
    B_AnexosNotaEntrada = Botao(*this, TS_NotaEntrada, "B_AnexosNotaEntrada", " &Anexos", "Anexos da Nota de Entrada",
                                [this](ui::TObject* s) { B_AnexosNotaEntradaClick(s); });
    // Both buttons need a current note, so they follow the state of Q_NotaEntrada on opening and
    // on each move between rows.
    auto habilita = [this](db::TDataSet& d) {
        const bool tem = d.Active() && !d.IsEmpty();
        B_AnexosNotaEntrada->SetEnabled(tem);
        SpeedButton6->SetEnabled(tem);
    };
    // The handler already installed is kept and called first, as a plain assignment would drop it.
    // Q_NotaEntrada must therefore exist with its handlers before this runs, and handlers assigned
    // later would replace this chain.
    auto depoisAbrir = Q_NotaEntrada->AfterOpen;
    Q_NotaEntrada->AfterOpen = [habilita, depoisAbrir](db::TDataSet& d) {
        if (depoisAbrir) depoisAbrir(d);
        habilita(d);
    };
    auto depoisRolar = Q_NotaEntrada->AfterScroll;
    Q_NotaEntrada->AfterScroll = [habilita, depoisRolar](db::TDataSet& d) {
        if (depoisRolar) depoisRolar(d);
        habilita(d);
    };
    // Both start disabled, since the events above have not fired for a query that is not open yet.
    B_AnexosNotaEntrada->SetEnabled(false);
    SpeedButton6->SetEnabled(false);
    DBGrid_NotaEntrada->OnDblClick = [this](ui::TObject* s) { B_ModificaAnexosClick(s); };

    F_Anexos = &ui::Create<TF_Titulo_Pagar_Detalhe_Anexos>(*this, "F_Titulo_Pagar_Detalhe_Anexos");
    F_Anexos->Liga(DS_TituloPagarAnexos.get());
    // the chosen file's bytes are written with the row, in the save's transaction
    F_Anexos->AoGravar = [this](int acao) {
        // Acts only for action 0 and only if Q_TituloPagarAnexosBeforePost has read a file. A
        // change of the description alone writes no contents.
        if (acao != 0 || !temAnexoPendente_) return;
        auto u = NovaQuery("UPDATE KORVA_FIN.TITULO_PAGAR_ANEXOS\n"
                           "   SET ARQUIVO = :ARQUIVO\n"
                           "WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS");
        u->ParamByName("ARQUIVO").SetAsBlob(anexoPendente_);
        // The key is taken from the current row, so the dataset must still stand on the row that
        // was just saved.
        Poe(*u, "ID_TITULO_PAGAR_ANEXOS", Q_TituloPagarAnexos->FieldByName("ID_TITULO_PAGAR_ANEXOS").Value());
        u->ExecSQL();
        // Anything other than one updated row raises an error, so that an attachment does not pass
        // as saved without its contents.
        if (u->RowsAffected() != 1) throw rtl::Exception("O anexo não foi encontrado para gravar o arquivo.");
        // The pending file is dropped only after the update succeeded. Clearing the path as well
        // keeps the next post from reading the same file again for another row.
        temAnexoPendente_ = false;
        anexoPendente_.clear();
        F_Anexos->arquivoAnexado.clear();
    };
}

// Opening again also fires AfterOpen, which sets the modify and delete buttons to match the rows
// found.
void TF_Titulo_Pagar_Detalhe::AbreAnexos() {
    Q_TituloPagarAnexos->Close();
    Poe(*Q_TituloPagarAnexos, "SEQUENCIAL_TITULO_PAGAR", MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_TituloPagarAnexos->Open();
}

void TF_Titulo_Pagar_Detalhe::tabAnexosShow(ui::TObject*) {
    // AfterOpen does not touch this button, so it is enabled here: adding must be possible on an
    // empty list too.
    B_AdicionaAnexos->SetEnabled(true);
    AbreAnexos();
}

// Only a title being edited or inserted receives an attachment. In any other state the method
// merely puts the title into editing and refreshes the list.
void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick(ui::TObject*) {
    if (!B_AdicionaAnexos->Enabled()) return;
    db::TQuery& t = *MainTable;
    if (Editando(&t)) {
        if (Devolucao(*this)) {
            // A new title is stored first, because Q_TituloPagarAnexosAfterInsert copies its key
            // into the attachment. A title in dsEdit has a stored row already and is not saved
            // here.
            if (t.State() == db::dsInsert) Gravar();
            if (!Q_TituloPagarAnexos->Active()) AbreAnexos();
            Q_TituloPagarAnexos->Insert();
            F_Anexos->ShowModal();
        } else {
            if (t.State() == db::dsInsert) {
                Grava();
                // The title returns to editing after the save, so the user's work on it is not
                // interrupted by the attachment.
                forms::PoeEmEdicao(t);
            }
            if (!Q_TituloPagarAnexos->Active()) AbreAnexos();
            // In this mode the insert is left to the detail form, whereas the branch above starts
            // it on the dataset and then shows the window.
            F_Anexos->NovoRegistro(*Q_TituloPagarAnexos);
        }
    }
    forms::PoeEmEdicao(t);
    AbreAnexos();
}

// The same checks serve the button, the menu and the double click on the grid. A double click on
// an empty list therefore does nothing.
void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick(ui::TObject*) {
    if (!B_ModificaAnexos->Enabled() || !Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty()) return;
    db::TQuery& t = *MainTable;
    if (t.State() == db::dsInsert) SalvaTituloAntes();
    if (Devolucao(*this)) {
        Q_TituloPagarAnexos->Edit();
        F_Anexos->ShowModal();
    } else {
        F_Anexos->AlteraRegistro(*Q_TituloPagarAnexos);
    }
}

void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick(ui::TObject*) {
    if (!B_ExcluiAnexos->Enabled() || !Q_TituloPagarAnexos->Active() || Q_TituloPagarAnexos->IsEmpty()) return;
    if (Devolucao(*this)) Q_TituloPagarAnexos->Delete();
    else F_Anexos->ExcluiRegistro(*Q_TituloPagarAnexos, true, 0);
    // The list is read again after the delete, so the modify and delete buttons go off once the
    // last attachment is gone.
    AbreAnexos();
}

// The key is set at insertion because AoGravar later uses it to find the row that receives the
// file's contents.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert(db::TDataSet& d) {
    d.FieldByName("ID_TITULO_PAGAR_ANEXOS").SetValue(Variant(ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR_ANEXOS")));
    d.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(MainTable->FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
}

// Requires a file name and a description, then reads the chosen file into memory for AoGravar.
// Each refusal aborts the post and leaves the row in the form for correction.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost(db::TDataSet& d) {
    if (rtl::Trim(Texto(d.FieldByName("NOME_ARQUIVO"))).empty()) {
        ui::MessageDlg("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    if (rtl::Trim(Texto(d.FieldByName("DESCRICAO"))).empty()) {
        ui::MessageDlg("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // the file is read before the row is stored: one that cannot be read stores nothing
    temAnexoPendente_ = false;
    // What an earlier post may have left pending is dropped first, otherwise its contents could
    // end up in this row.
    anexoPendente_.clear();
    const std::string caminho = F_Anexos ? F_Anexos->arquivoAnexado : std::string();
    // Without a newly chosen file the row is still accepted and nothing is pending, so the
    // contents already stored remain. This is the case when only the description is changed.
    if (caminho.empty()) return;
    try {
        anexoPendente_ = ConteudoArquivo(caminho);
    } catch (const rtl::Exception& e) {
        // The path is added to the message so the user can tell which file could not be read.
        ui::MessageDlg(e.Message() + " " + caminho, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // Set only once the contents are complete, so AoGravar never writes a file that failed to
    // load.
    temAnexoPendente_ = true;
}

// Fetches name and contents of this one row from the database, so what opens is the stored file
// and not the one on the user's disk.
void TF_Titulo_Pagar_Detalhe::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject*) {
    db::TQuery& a = *Q_TituloPagarAnexos;
    if (!a.Active() || a.IsEmpty()) return;
    auto q = NovaQuery(
        "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS");
    Poe(*q, "ID_TITULO_PAGAR_ANEXOS", a.FieldByName("ID_TITULO_PAGAR_ANEXOS").Value());
    q->Open();
    // The row may have been deleted elsewhere since the list was read. In that case nothing is
    // opened.
    if (q->IsEmpty()) return;
    AbreArquivoArmazenado(BytesDe(q->FieldByName("ARQUIVO").Value()), Texto(q->FieldByName("NOME_ARQUIVO")));
}

void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(ui::TObject*) {
    if (!B_AnexosNotaEntrada->Enabled() || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty()) return;
    auto viewer = ui::MakeOwned<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada");
    Poe(*viewer->Q_NotaEntradaAnexos, "SEQUENCIAL_NOTA_ENTRADA",
        Q_NotaEntrada->FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    // The query is opened before the window is shown, so a note without attachments gets only the
    // warning and no empty window.
    viewer->Q_NotaEntradaAnexos->Open();
    if (viewer->Q_NotaEntradaAnexos->IsEmpty())
        ui::MessageDlg("ATENÇÃO! A Nota Fiscal selecionada não possue anexos.", ui::TMsgDlgType::mtWarning, ui::mbOK);
    else
        viewer->ShowModal();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(ui::TObject*) {
    if (!SpeedButton6->Enabled() || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty()) return;
    auto f = ui::MakeOwned<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>("F_Titulo_Pagar_Vencimentos_Notas_Entrada");
    // The form must know the note before ShowModal, which does not return until the window is
    // closed.
    f->pb_Sequencial_Nota_Entrada = Q_NotaEntrada->FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsInteger();
    f->ShowModal();
}
