#pragma once
// What both record-editor generations share: the transactional save and
// delete around a query's cached updates, the read-only mode and the
// commit of a value still being typed.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

// One control whose state the read-only mode took.
struct TSavedObject {
    ui::TComponent* SavedObject = nullptr;
    std::string SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    ui::TNotifyEvent OnShow;
    ui::TNotifyEvent OnEnter;
    ui::TNotifyEvent OnExit;
    ui::TKeyEvent OnKeyDown;
};
using TSavedObjects = std::array<TSavedObject, 513>;

namespace forms {

using TCommitHook = std::function<void(int)>;

// A query of the editors named nome on "Data_Base" with the statement sql.
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql);

// Post, apply, hook(0), commit in one transaction (the caller's when open);
// on failure: rollback, the row back in edit state with its values, the
// cache kept, the error raised. Then the cache is emptied.
void GravaEmTransacao(db::TQuery& MainTable, const TCommitHook& OnCommit);
// Delete, apply, hook(1), commit; on failure: rollback, the cached delete
// discarded, the error raised.
void ExcluiEmTransacao(db::TQuery& MainTable, const TCommitHook& OnCommit);
// Discards what is being edited and the cached updates.
void DescartaAlteracoes(db::TQuery& MainTable);

// Parks the form's show handler in entry 0 and disables every speed button
// but B_Sair and every menu item but Sair1, and makes data grids read-only,
// recording what it changed.
void EntraSomenteLeitura(ui::TCustomForm& form, TSavedObjects& saved, int& count);
// Gives every recorded control back its state and the form its handler.
void DevolveEstados(ui::TCustomForm& form, TSavedObjects& saved, int& count);

// Writes the focused control's pending value to its field and runs its exit
// handler once. onlyDataEdits: a focused control other than a data edit is
// left alone.
void ExecutaSaida(ui::TCustomForm& form, bool onlyDataEdits);

// The question on closing an editor with changes: Yes saves (the form stays
// open when saving fails), No discards, Cancel keeps the form open.
void PerguntaAoFechar(ui::TCustomForm& form, db::TQuery& MainTable, ui::TCloseAction& Action,
                      const std::string& pergunta, const std::function<void()>& grava,
                      const std::function<void()>& cancela);

// Puts the edited row of a query in edit state when it is browsing.
void PoeEmEdicao(db::TDataSet& dataSet);

}  // namespace forms
