#pragma once
// TF_DetailGrid2: the first-generation modal record editor. A list passes
// its query; the heir's controls are bound to it, so the editor edits the
// list's row in place. The base carries the entry operations, the
// transactional save and delete, the close question and a read-only mode
// for users without the right to change. Novo and Grava are virtual.
#include "common/forms/EditorBase.h"

class TF_DetailGrid2 : public forms::TEditorBase<TF_DetailGrid2> {
public:
    TF_DetailGrid2();

    ui::TsiLang*& siLang_F_DetailGrid2 = siLang;

    // Asks "Deseja excluir registro?"; Yes deletes in one transaction.
    void ExcluiRegistro(db::TQuery& MTable);
    // Opens the editor with saving disabled; enables it again afterwards.
    void ConsultaRegistro(db::TQuery& MTable);

    virtual void Novo();
    // Commits the value being typed, then saves in one transaction.
    virtual void Grava();
    // Only a focused data edit has its pending value written.
    void ExecutaOnExit();

    void FormShow(ui::TObject* Sender) override;
};
