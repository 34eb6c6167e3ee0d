/*
 * Runs a modal editor over a query owned by the calling list. NovoRegistro, AlteraRegistro and
 * ConsultaRegistro point MainTable at that query, prepare the record and the controls, and show
 * the window; ExcluiRegistro works without showing it. Saving posts the row, applies the cached
 * changes inside a transaction and clears the cache last. A user without the update right gets a
 * locked window: AlteraRegistro sets SaveObjectsNow, the first activation disables the controls,
 * and a later NovoRegistro puts them back.
 */
#include "salesplug/C_DetailGridXE.h"

#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

TCF_DetailGridXE::TCF_DetailGridXE() = default;

void TCF_DetailGridXE::AfterConstruction() {
    B_Novo = &BotaoToolBar("B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = &BotaoToolBar("B_Grava", "&Grava", "Gravar e fechar a tela");
    Template_Separator2 = &DivisorToolBar("Template_Separator2");
    B_Sair = &BotaoToolBar("B_Sair", "&Sair", "Fechar a janela");
    Detail_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Detail_PopupMenu");
    Novo1 = &Detail_PopupMenu->AddItem(*this, "Novo1", "&Novo", ui::TextToShortCut("Ins"));
    Grava1 = &Detail_PopupMenu->AddItem(*this, "Grava1", "&Grava", ui::TextToShortCut("Ctrl+S"));
    Sair1 = &Detail_PopupMenu->AddItem(*this, "Sair1", "&Sair", ui::TextToShortCut("Ctrl+F4"));
    SetPopupMenu(Detail_PopupMenu);
    Child_PopupMenu = &ui::Create<ui::TPopupMenu>(*this, "Child_PopupMenu");
    Adiciona1 = &Child_PopupMenu->AddItem(*this, "Adiciona1", "&Adiciona", ui::TextToShortCut("Ctrl+Ins"));
    Modifica1 = &Child_PopupMenu->AddItem(*this, "Modifica1", "&Modifica", ui::TextToShortCut("Ctrl+Enter"));
    Exclui1 = &Child_PopupMenu->AddItem(*this, "Exclui1", "&Exclui", ui::TextToShortCut("Ctrl+Del"));
    B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](ui::TObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnActivate = [this](ui::TObject* s) { FormActivate(s); };
    OnCloseQuery = [this](ui::TObject* s, bool& c) { FormClose(s, c); };
    FormCreate(this);
    TCF_Global_FormXE::AfterConstruction();
}

void TCF_DetailGridXE::FormKeyPress(ui::TObject*, char32_t& Key) {
    // A grid of the grid suite and a memo keep their Enter.
    if (dynamic_cast<ui::TcxGridDBTableView*>(ActiveControl())) return;
    forms::EnterKeyRule(*this, Key, true);
}

void TCF_DetailGridXE::FormCreate(ui::TObject*) { FirstTabField = ActiveControl(); }

void TCF_DetailGridXE::FormShow(ui::TObject*) {
    // A control that is hidden or disabled at this moment is not asked to take the focus.
    if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TCF_DetailGridXE::LeDireitos() {
    db::TFDQuery q;
    q.SetConnection(&ConexaoGlobalLibrary());
    const forms::TRights direitos = forms::ReadRights(q);
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
}

// The guard runs on a normal close and on an exception alike. It matters most when NO_Update is
// set: FormClose then returns early, and the edit begun by Altera is still open when ShowModal
// returns. Only the row being edited is cancelled here, not changes already posted to the cache.
void TCF_DetailGridXE::MostraModal() {
    // Whatever way the editor closes, the list never keeps a half-edited row.
    struct Cancela {
        db::TFDQuery* q;
        ~Cancela() {
            if (q && (q->State() == db::dsEdit || q->State() == db::dsInsert)) q->Cancel();
        }
    } cancela{MainTable};
    ShowModal();
}

void TCF_DetailGridXE::NovoRegistro(db::TFDQuery& MTable) {
    LeDireitos();
    // Undoes the lock of an earlier read-only opening before the window is shown, since that lock
    // also took OnShow away.
    RestauraObjetos();
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    MostraModal();
}

void TCF_DetailGridXE::AlteraRegistro(db::TFDQuery& MTable) {
    MainTable = &MTable;
    LeDireitos();
    // OnShow must be back before the window can be locked again. Otherwise ModoSomenteLeitura
    // would park an empty handler over the real one.
    if (!OnShow && parked_) {
        OnShow = parkedShow_;
        parked_ = false;
    }
    // Only a request: the controls are locked later, in FormActivate.
    SaveObjectsNow = NO_Update;
    Altera();
    MostraModal();
}

void TCF_DetailGridXE::ConsultaRegistro(db::TFDQuery& MTable) {
    MainTable = &MTable;
    ui::TControl* const botoes[] = {B_Grava, B_Novo};
    // The order of these four states is the order in which Devolve reads them back. The array is
    // declared before the guard, so it is still alive when the guard's destructor runs.
    const bool estados[] = {B_Grava->Enabled(), B_Novo->Enabled(), Grava1->Enabled(), Novo1->Enabled()};
    for (ui::TControl* b : botoes) b->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    struct Devolve {
        TCF_DetailGridXE& f;
        const bool* e;
        ~Devolve() {
            f.B_Grava->SetEnabled(e[0]);
            f.B_Novo->SetEnabled(e[1]);
            f.Grava1->SetEnabled(e[2]);
            f.Novo1->SetEnabled(e[3]);
        }
    } devolve{*this, estados};
    ShowModal();
}

void TCF_DetailGridXE::ExcluiRegistro(db::TFDQuery& MTable, bool Pergunta, int Retorno) {
    const int resposta =
        Pergunta ? ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo)
                 : Retorno;
    if (resposta != ui::mrYes) return;
    // Set before the delete because Cancela, called on failure, works on MainTable.
    MainTable = &MTable;
    db::TCustomConnection& con = MTable.Connection();
    // A transaction already open is joined, and the commit or rollback below then ends it.
    if (!con.InTransaction()) con.StartTransaction();
    try {
        MTable.Delete();
        // Delete has only marked the row in the cache; this sends it to the database. The result
        // is the number of errors, so anything above 0 is turned into an exception and takes the
        // rollback path.
        if (MTable.ApplyUpdates(-1) > 0) {
            const auto erros = MTable.UpdateErrors();
            throw rtl::EDatabaseError(erros.empty() ? "Falha ao excluir o registro" : erros.front());
        }
        if (con.InTransaction()) con.Commit();
    } catch (...) {
        if (con.InTransaction()) con.Rollback();
        // Drops the cached delete, so the row comes back to the list after the rollback.
        Cancela();
        throw;
    }
    MTable.CommitUpdates();
}

void TCF_DetailGridXE::Novo() { MainTable->Append(); }

void TCF_DetailGridXE::Altera() { MainTable->Edit(); }

void TCF_DetailGridXE::Cancela() { MainTable->CancelUpdates(); }

void TCF_DetailGridXE::Grava() {
    db::TCustomConnection& con = MainTable->Connection();
    if (!con.InTransaction()) con.StartTransaction();
    try {
        if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) MainTable->Post();
        // No limit on failing changes: every one is tried, any one fails the save.
        if (MainTable->ApplyUpdates(-1) > 0) {
            const auto erros = MainTable->UpdateErrors();
            throw rtl::EDatabaseError(erros.empty() ? "Falha ao gravar o registro" : erros.front());
        }
        if (con.InTransaction()) con.Commit();
    } catch (...) {
        if (con.InTransaction()) con.Rollback();
        // Post may already have ended the edit, so the record is put back into edit with the
        // user's values still in the cache, ready to be corrected and saved again.
        Altera();
        throw;
    }
    // The cache is cleared only after the database has committed. Clearing it earlier would lose
    // the changes if the commit failed.
    MainTable->CommitUpdates();
}

// Whichever control has focus runs its exit check before a save, not only a data edit.
void TCF_DetailGridXE::ExecutaOnExit() { forms::ExecutaSaida(*this, false); }

// An exception from the exit check or the save stops before Novo, so the current record is not
// left behind unsaved. The show handler is then run by hand, as the window is already visible, to
// bring the focus back to the first field.
void TCF_DetailGridXE::B_NovoClick(ui::TObject*) {
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow(B_Novo);
}

void TCF_DetailGridXE::B_GravaClick(ui::TObject*) {
    ExecutaOnExit();
    Grava();
    Close();
}

void TCF_DetailGridXE::B_SairClick(ui::TObject*) { Close(); }

void TCF_DetailGridXE::FormActivate(ui::TObject*) {
    if (SaveObjectsNow) ModoSomenteLeitura();
}

// Records the state of each control before changing it, so that RestauraObjetos can put it back.
// B_Sair and Sair1 are left alone so that the user can still leave.
void TCF_DetailGridXE::ModoSomenteLeitura() {
    parkedShow_ = OnShow;
    parked_ = true;
    OnShow = nullptr;
    SavedObjects.clear();
    for (ui::TComponent* c : ComponentList()) {
        if (auto* b = dynamic_cast<ui::TSpeedButton*>(c); b && b != B_Sair) {
            SavedObjects.push_back({c, c->ClassName(), b->Enabled(), false});
            b->SetEnabled(false);
        } else if (auto* m = dynamic_cast<ui::TMenuItem*>(c); m && m != Sair1) {
            SavedObjects.push_back({c, c->ClassName(), m->Enabled(), false});
            m->SetEnabled(false);
        } else if (auto* g = dynamic_cast<ui::TCustomDBGrid*>(c)) {
            // For a grid only ReadOnly counts; the false given for Enabled is not read back.
            SavedObjects.push_back({c, c->ClassName(), false, g->ReadOnly()});
            g->SetReadOnly(true);
        }
    }
    // Clears the request, so a later activation of the same window does not record the disabled
    // states as the ones to restore.
    SaveObjectsNow = false;
}

void TCF_DetailGridXE::RestauraObjetos() {
    if (parked_) {
        OnShow = parkedShow_;
        parked_ = false;
    }
    for (const TSavedObject& s : SavedObjects) {
        if (auto* b = dynamic_cast<ui::TSpeedButton*>(s.SavedObject)) b->SetEnabled(s.Enabled);
        else if (auto* m = dynamic_cast<ui::TMenuItem*>(s.SavedObject)) m->SetEnabled(s.Enabled);
        else if (auto* g = dynamic_cast<ui::TCustomDBGrid*>(s.SavedObject)) g->SetReadOnly(s.ReadOnly);
    }
    // With the list emptied, a second call changes nothing.
    SavedObjects.clear();
}

// Decides whether the window may close, asking only when there is something to save. Cancel keeps
// it open, No discards the changes, and Yes saves once PodeGravarAoFechar agrees.
void TCF_DetailGridXE::FormClose(ui::TObject*, bool& CanClose) {
    if (!MainTable || NO_Update) return;
    // Runs before the test for changes, so that what the focused control does on exit is taken
    // into account.
    if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) ExecutaOnExit();
    if (!MainTable->CachedUpdates()) return;
    // UpdatesPending covers changes in the cache; RegistroAlterado is asked as well when there are
    // none.
    if (!MainTable->UpdatesPending() && !U_RotinasGlobaisXE::RegistroAlterado(MainTable)) return;
    const int resposta = ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::TMsgDlgType::mtConfirmation,
                                        ui::mbYes | ui::mbNo | ui::mbCancel);
    if (resposta == ui::mrCancel) {
        CanClose = false;
    } else if (resposta == ui::mrYes) {
        if (!PodeGravarAoFechar()) {
            CanClose = false;
            return;
        }
        try {
            Grava();
        } catch (...) {
            CanClose = false;  // the form stays open with the error shown
            throw;
        }
    } else {
        // The open edit is ended first, then Cancela drops the changes already cached.
        if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) MainTable->Cancel();
        Cancela();
    }
}

void TCF_DetailGridXE::CliqueTitulo(const std::string& FieldName) { forms::SortAscendingAtMarker(*MainTable, FieldName); }
