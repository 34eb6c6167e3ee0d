#pragma once
// TF_DetailGrid2: the first-generation modal record editor. A list passes
// its query; the heir's controls are bound to it, so the editor edits the
// list's row in place. The base carries the entry operations, the
// transactional save and delete, the close question and a read-only mode
// for users without the right to change.
#include <functional>
#include <string>

#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "platform/ui/Language.h"

class TF_DetailGrid2 : public ui::TForm {
public:
    TF_DetailGrid2();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Grava = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Grava1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;
    ui::TPopupMenu* PopupMenu2 = nullptr;  // for heirs' child grids
    ui::TMenuItem* Adiciona1 = nullptr;
    ui::TMenuItem* Modifica1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;
    ui::TsiLang* siLang_F_DetailGrid2 = nullptr;

    db::TQuery* MainTable = nullptr;
    ui::TWinControl* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the save (0) and delete (1) transaction after the apply.
    std::function<void(int)> OnCommit;
    // Called when the cached updates are discarded.
    std::function<void()> OnCancel;

    // Entry operations, called by the list with its query.
    void NovoRegistro(db::TQuery& MTable);
    void AlteraRegistro(db::TQuery& MTable);
    void ExcluiRegistro(db::TQuery& MTable);
    void ConsultaRegistro(db::TQuery& MTable);

    // Record operations.
    virtual void Novo();
    virtual void Grava();
    void Altera();
    void Cancela();
    void ExecutaOnExit();

    virtual void B_NovoClick(ui::TObject* Sender);
    virtual void B_GravaClick(ui::TObject* Sender);
    virtual void B_SairClick(ui::TObject* Sender);
    virtual void Novo1Click(ui::TObject* Sender);
    virtual void Grava1Click(ui::TObject* Sender);
    virtual void Sair1Click(ui::TObject* Sender);
    virtual void FormCreate(ui::TObject* Sender);
    virtual void FormShow(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);
    virtual void FormActivate(ui::TObject* Sender);
    virtual void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);

private:
    void LeDireitos();
    void MostraModal();

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
