/*
 * Carries out the save, delete, read-only and closing steps that the record editors share. Save
 * and delete follow one path: post or delete the row, apply the cached updates, run the caller's
 * hook, commit, and only then mark the cache as saved. Read-only mode records each control's state
 * in an array and a counter owned by the caller, from which the states are later given back. The
 * closing question does no saving itself but calls the functions it is given.
 */
#include "common/forms/EditorHelpers.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace forms {

namespace {

// Throws before any transaction is started, so the callers can use the reference without a null
// check.
db::TDatabase& BancoDe(db::TQuery& q) {
    db::TDatabase* d = q.Database();
    if (!d) throw rtl::EDatabaseError(q.Name() + ": database " + q.DatabaseName() + " not found");
    return *d;
}

bool EhEdicaoDeDados(ui::TWinControl* c) {
    return dynamic_cast<ui::TDataBinding*>(c) &&
           (dynamic_cast<ui::TCustomEdit*>(c) || dynamic_cast<ui::TcxCustomEdit*>(c));
}

}  // namespace

// Acts only from browse state, so a row still being edited or inserted keeps its state and its
// values.
void PoeEmEdicao(db::TDataSet& dataSet) {
    if (dataSet.State() == db::dsBrowse) dataSet.Edit();
}

// The query comes back unopened and belongs to the caller, who can still set parameters before
// opening it.
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

void GravaEmTransacao(db::TQuery& MainTable, const TCommitHook& OnCommit) {
    db::TDatabase& banco = BancoDe(MainTable);
    // a refusal the save's rules show waits for the rollback
    ui::TDeferredMessages avisos;
    // A transaction that is already open is joined, not nested, and the commit or rollback below
    // ends it for the outer code too.
    if (!banco.InTransaction()) banco.StartTransaction();
    try {
        if (MainTable.State() == db::dsEdit || MainTable.State() == db::dsInsert) MainTable.Post();
        MainTable.ApplyUpdates();
        if (OnCommit) OnCommit(0);
        if (banco.InTransaction()) banco.Commit();
    } catch (...) {
        if (banco.InTransaction()) banco.Rollback();
        // The cached changes are not discarded here, unlike after a failed delete, and the row
        // returns to edit state so that the user can correct it and save again.
        PoeEmEdicao(MainTable);
        throw;
    }
    // Must follow the commit: clearing the pending marks earlier would make a rolled-back change
    // look saved.
    MainTable.CommitUpdates();
    avisos.Show();
}

void ExcluiEmTransacao(db::TQuery& MainTable, const TCommitHook& OnCommit) {
    db::TDatabase& banco = BancoDe(MainTable);
    ui::TDeferredMessages avisos;
    if (!banco.InTransaction()) banco.StartTransaction();
    try {
        MainTable.Delete();
        MainTable.ApplyUpdates();
        if (OnCommit) OnCommit(1);
        if (banco.InTransaction()) banco.Commit();
    } catch (...) {
        if (banco.InTransaction()) banco.Rollback();
        // Brings the deleted row back into the cache, since the rollback has kept it in the
        // database.
        MainTable.CancelUpdates();
        throw;
    }
    MainTable.CommitUpdates();
    avisos.Show();
}

void DescartaAlteracoes(db::TQuery& MainTable) {
    // The row in edit is abandoned first; the second call then drops the changes already posted to
    // the cache.
    if (MainTable.State() == db::dsEdit || MainTable.State() == db::dsInsert) MainTable.Cancel();
    MainTable.CancelUpdates();
}

void EntraSomenteLeitura(ui::TCustomForm& form, TSavedObjects& saved, int& count) {
    // Slot 0 is kept for the form and its OnShow handler, so controls start at slot 1. A form with
    // B_Novo, B_Grava, B_Sair and one grid ends with a count of 4, as B_Sair takes no slot.
    saved[0] = TSavedObject{};
    saved[0].SavedObject = &form;
    saved[0].SavedClass = form.ClassName();
    saved[0].OnShow = form.OnShow;
    form.OnShow = nullptr;
    count = 1;
    for (ui::TComponent* c : form.ComponentList()) {
        auto* button = dynamic_cast<ui::TSpeedButton*>(c);
        auto* item = dynamic_cast<ui::TMenuItem*>(c);
        auto* grid = dynamic_cast<ui::TCustomDBGrid*>(c);
        if (button && button->Name() == "B_Sair") continue;
        if (item && item->Name() == "Sair1") continue;
        if (!button && !item && !grid) continue;
        // a form with more than the recorded capacity would stay editable in
        // part: refuse it instead
        if (count >= static_cast<int>(saved.size()))
            throw rtl::Exception(form.Name() + ": too many controls for the read-only mode");
        // The counter belongs to the caller and rises before the control is changed, so even if
        // the capacity check throws later, every control already disabled can be restored.
        TSavedObject& s = saved[count++];
        s = TSavedObject{};
        s.SavedObject = c;
        s.SavedClass = c->ClassName();
        if (button) {
            s.Enabled = button->Enabled();
            button->SetEnabled(false);
        } else if (item) {
            s.Enabled = item->Enabled();
            item->SetEnabled(false);
        } else {
            s.ReadOnly = grid->ReadOnly();
            grid->SetReadOnly(true);
        }
    }
}

void DevolveEstados(ui::TCustomForm& form, TSavedObjects& saved, int& count) {
    // With nothing recorded, slot 0 holds no valid handler, and copying it would wipe the form's
    // OnShow. Resetting the count at the end makes a second call harmless.
    if (count <= 0) return;
    form.OnShow = saved[0].OnShow;
    for (int i = 1; i < count; ++i) {
        TSavedObject& s = saved[i];
        if (auto* button = dynamic_cast<ui::TSpeedButton*>(s.SavedObject)) button->SetEnabled(s.Enabled);
        else if (auto* item = dynamic_cast<ui::TMenuItem*>(s.SavedObject)) item->SetEnabled(s.Enabled);
        else if (auto* grid = dynamic_cast<ui::TCustomDBGrid*>(s.SavedObject)) grid->SetReadOnly(s.ReadOnly);
    }
    count = 0;
}

void ExecutaSaida(ui::TCustomForm& form, bool onlyDataEdits) {
    ui::TWinControl* ativo = form.ActiveControl();
    if (!ativo) return;
    const bool dados = EhEdicaoDeDados(ativo);
    if (onlyDataEdits && !dados) return;
    ui::TNotifyEvent handler;
    // For a data edit the handler is taken off while the focus leaves and then called by hand, so
    // it runs exactly once whether or not the focus change fires OnExit.
    if (dados) std::swap(handler, ativo->OnExit);
    auto devolve = [&] {
        // Runs on success and on failure alike. The handler goes back first; the focus follows
        // only if the control can still take it and the form is visible.
        if (dados) ativo->OnExit = handler;
        if (ativo->CanFocus() && form.Visible()) form.SetActiveControl(ativo);
    };
    try {
        form.SetActiveControl(nullptr);
        if (handler) handler(ativo);
    } catch (...) {
        devolve();
        throw;
    }
    devolve();
}

void PerguntaAoFechar(ui::TCustomForm& form, db::TQuery& MainTable, ui::TCloseAction& Action,
                      const std::string& pergunta, const std::function<void()>& grava,
                      const std::function<void()>& cancela) {
    if (!MainTable.CachedUpdates()) return;
    // Either pending cached updates or an altered current record is enough to ask; with neither,
    // the form closes silently.
    if (!MainTable.UpdatesPending() && !RegistroAlterado(&MainTable)) return;
    switch (ui::MessageDlg(pergunta, ui::TMsgDlgType::mtConfirmation, ui::mbYesNoCancel)) {
        case ui::mrYes:
            try {
                grava();
            } catch (...) {
                // the user sees the error and the form stays open with the values
                Action = ui::TCloseAction::caNone;
                // A modal form ends once its result is nonzero, so the result has to be cleared
                // along with the close action.
                if (form.Modal()) form.SetModalResult(ui::mrNone);
                throw;
            }
            break;
        case ui::mrNo: cancela(); break;
        // Cancel, or dismissing the question, keeps the form open with its changes untouched.
        default: Action = ui::TCloseAction::caNone; break;
    }
}

}  // namespace forms
