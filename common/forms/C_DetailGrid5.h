#pragma once
// TF_DetailGrid5: the fifth-generation modal record editor: the protocol of
// TF_DetailGrid2 with plain Novo and Grava, a delete that may take its
// answer from the caller, and a pending value committed before every save
// and before the close question.
#include <functional>
#include <string>

#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Language.h"

class TF_DetailGrid5 : public ui::TForm {
public:
    TF_DetailGrid5();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TPanel* Panel_TopToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TBevel* Bevel_Panel = nullptr;
    ui::TToolButton* Template_Separator1 = nullptr;
    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Grava = nullptr;
    ui::TToolButton* Template_Separator2 = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Grava1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;
    ui::TPopupMenu* PopupMenu2 = nullptr;  // for heirs' child grids
    ui::TMenuItem* Adiciona1 = nullptr;
    ui::TMenuItem* Modifica1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;
    ui::TsiLang* siLang_F_DetailGrid5 = nullptr;

    db::TQuery* MainTable = nullptr;
    ui::TWinControl* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    std::function<void(int)> OnCommit;
    std::function<void()> OnCancel;

    void NovoRegistro(db::TQuery& MTable);
    void AlteraRegistro(db::TQuery& MTable);
    // Asks only with Pergunta; otherwise Retorno is the answer (6 = Yes deletes).
    void ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(db::TQuery& MTable);

    void Novo();
    void Grava();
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
    // Title-click sort for heirs' grids, always ascending.
    virtual void CliqueTitulo(ui::TColumn& Column);

private:
    void LeDireitos();
    void MostraModal();

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
};
