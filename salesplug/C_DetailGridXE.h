#pragma once
// TCF_DetailGridXE: the record editor of the second generation. The list
// hands it its FireDAC query; saving posts, applies every cached change and
// commits on that query's connection, and a failure rolls back and leaves
// the record in edit with the user's values.
#include <functional>
#include <string>
#include <vector>

#include "platform/db/FireDAC.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "salesplug/C_Global_FormXE.h"

class TCF_DetailGridXE : public TCF_Global_FormXE {
public:
    TCF_DetailGridXE();
    void AfterConstruction() override;

    db::TFDQuery* MainTable = nullptr;
    ui::TWinControl* FirstTabField = nullptr;
    // Kept for the heirs' sake; this generation never calls it.
    std::function<void(int)> OnCommit = [](int) {};
    std::function<void()> OnCancel = [] {};
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    ui::TSpeedButton* B_Novo = nullptr;
    ui::TSpeedButton* B_Grava = nullptr;
    ui::TToolButton* Template_Separator2 = nullptr;
    ui::TSpeedButton* B_Sair = nullptr;
    ui::TPopupMenu* Detail_PopupMenu = nullptr;
    ui::TMenuItem* Novo1 = nullptr;
    ui::TMenuItem* Grava1 = nullptr;
    ui::TMenuItem* Sair1 = nullptr;
    ui::TPopupMenu* Child_PopupMenu = nullptr;
    ui::TMenuItem* Adiciona1 = nullptr;
    ui::TMenuItem* Modifica1 = nullptr;
    ui::TMenuItem* Exclui1 = nullptr;

    void NovoRegistro(db::TFDQuery& MTable);
    void AlteraRegistro(db::TFDQuery& MTable);
    void ConsultaRegistro(db::TFDQuery& MTable);
    // Asks "Deseja excluir registro?" when Pergunta, else takes Retorno as the
    // answer; only Yes deletes.
    void ExcluiRegistro(db::TFDQuery& MTable, bool Pergunta, int Retorno);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    // Asked before the close question's Yes saves: false keeps the window open
    // (the heir has reported why).
    virtual bool PodeGravarAoFechar() { return true; }
    // The user's rights, on the second connection (1 = denied).
    void LeDireitos();

    void B_NovoClick(ui::TObject* Sender);
    void B_GravaClick(ui::TObject* Sender);
    void B_SairClick(ui::TObject* Sender);
    void Novo1Click(ui::TObject*) { B_Novo->Click(); }
    void Grava1Click(ui::TObject*) { B_Grava->Click(); }
    void Sair1Click(ui::TObject*) { B_Sair->Click(); }
    void FormCreate(ui::TObject* Sender);
    void FormShow(ui::TObject* Sender);
    void FormActivate(ui::TObject* Sender);
    void FormClose(ui::TObject* Sender, bool& CanClose);
    void CliqueTitulo(const std::string& FieldName);
    void FormKeyPress(ui::TObject* Sender, char32_t& Key) override;

private:
    struct TSavedObject {
        ui::TComponent* SavedObject = nullptr;
        std::string SavedClass;
        bool Enabled = false;
        bool ReadOnly = false;
    };
    void ModoSomenteLeitura();
    void RestauraObjetos();
    void MostraModal();
    std::vector<TSavedObject> SavedObjects;  // the controls the read-only mode changed
    ui::TNotifyEvent parkedShow_;
    bool parked_ = false;
    bool SaveObjectsNow = false;
};
