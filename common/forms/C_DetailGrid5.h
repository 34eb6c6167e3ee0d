#pragma once
// TF_DetailGrid5: the fifth-generation modal record editor: the protocol of
// TF_DetailGrid2 with plain Novo and Grava, a delete that may take its
// answer from the caller, and a pending value committed before every save
// and before the close question.
#include "common/forms/EditorBase.h"
#include "platform/ui/DBGrids.h"

class TF_DetailGrid5 : public forms::TEditorBase<TF_DetailGrid5> {
public:
    TF_DetailGrid5();

    ui::TsiLang*& siLang_F_DetailGrid5 = siLang;

    // Asks only with Pergunta; otherwise Retorno is the answer (6 = Yes deletes).
    void ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno);
    // Opens the editor with saving disabled; gives each button its state back.
    void ConsultaRegistro(db::TQuery& MTable);

    void Novo();
    void Grava();
    // Any focused control has its pending value written.
    void ExecutaOnExit();

    void B_NovoClick(ui::TObject* Sender) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    // Title-click sort for heirs' grids, always ascending.
    virtual void CliqueTitulo(ui::TColumn& Column);
};
