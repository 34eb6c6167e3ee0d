#pragma once
// What the two record-editor generations share: the toolbar and menus, the
// user's rights, the entry operations that open the editor modally, the
// read-only mode and the discarding of changes. The generation's own
// operations (Novo, Grava, ExecutaOnExit) are reached through Derived, so
// an editor whose Novo and Grava are virtual dispatches to its heirs and
// one whose operations are plain does not.
#include <functional>
#include <string>

#include "common/forms/EditorHelpers.h"
#include "common/forms/FormHelpers.h"
#include "platform/ui/Language.h"

namespace forms {

struct TEditorTexts {
    const char* hintNovo;
    const char* hintGrava;
    const char* hintSair;
    ui::TShortCut modifica;  // the child grids' "&Modifica"
    bool separadores;        // Template_Separator1 and 2 around the buttons
    const char* idioma;      // name of the language component
    bool mensagensTraduzidas;  // the questions come from the language component
};

template <class Derived>
class TEditorBase : public ui::TForm, public TToolBarFrame {
public:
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
    ui::TsiLang* siLang = nullptr;

    db::TQuery* MainTable = nullptr;
    ui::TWinControl* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the save (0) and delete (1) transaction after the apply.
    std::function<void(int)> OnCommit;
    // Called by a save before its transaction: what the save asks the user
    // goes here, so that no write lock waits on the answer.
    std::function<void()> OnBeforeSave;
    // The same for a delete, called once the user said Yes.
    std::function<void()> OnBeforeDelete;
    // Called when the cached updates are discarded.
    std::function<void()> OnCancel;

    // Entry operations, called by the list with its query.
    void NovoRegistro(db::TQuery& MTable) {
        LeDireitos();
        DevolveEstados(*this, SavedObjects, SavedObjectsCount);
        MainTable = &MTable;
        SaveObjectsNow = false;
        Self().Novo();
        MostraModal();
    }
    void AlteraRegistro(db::TQuery& MTable) {
        MainTable = &MTable;
        LeDireitos();
        if (!this->OnShow && SavedObjectsCount > 0) this->OnShow = SavedObjects[0].OnShow;
        SaveObjectsNow = NO_Update;
        Altera();
        MostraModal();
    }

    void Altera() { MainTable->Edit(); }
    void Cancela() {
        if (!MainTable) return;
        DescartaAlteracoes(*MainTable);
        if (OnCancel) OnCancel();
    }

    virtual void B_NovoClick(ui::TObject*) {
        Self().Grava();
        Self().Novo();
        if (this->OnShow) this->OnShow(B_Novo);
    }
    virtual void B_GravaClick(ui::TObject*) {
        Self().Grava();
        this->Close();
    }
    virtual void B_SairClick(ui::TObject*) { this->Close(); }
    virtual void Novo1Click(ui::TObject*) { B_Novo->Click(); }
    virtual void Grava1Click(ui::TObject*) { B_Grava->Click(); }
    virtual void Sair1Click(ui::TObject*) { B_Sair->Click(); }
    virtual void FormCreate(ui::TObject*) {
        OnCommit = [](int) {};
        OnCancel = [] {};
    }
    virtual void FormShow(ui::TObject*) = 0;
    virtual void FormKeyPress(ui::TObject*, char32_t& Key) { EnterKeyRule(*this, Key, true); }
    virtual void FormActivate(ui::TObject*) {
        if (!SaveObjectsNow) return;
        EntraSomenteLeitura(*this, SavedObjects, SavedObjectsCount);
        SaveObjectsNow = false;
    }
    // The close question; a value still in the focused edit counts as a
    // change (without it the value would vanish unasked).
    virtual void FormClose(ui::TObject*, ui::TCloseAction& Action) {
        if (!MainTable || NO_Update) return;
        if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) Self().ExecutaOnExit();
        PerguntaAoFechar(*this, *MainTable, Action, PerguntaGravar(), [this] { Self().Grava(); },
                         [this] { Cancela(); });
    }

protected:
    explicit TEditorBase(const TEditorTexts& t) {
        this->SetKeyPreview(true);
        TToolBarFrame::operator=(CreateToolBarFrame(*this));
        if (t.separadores) {
            Template_Separator1 = &AddDivider(*this, *ToolBar1, "Template_Separator1");
            Template_Separator1->Style = ui::TToolButtonStyle::tbsSeparator;
        }
        B_Novo = &AddToolButton(*this, *ToolBar1, "B_Novo", "&Novo", t.hintNovo);
        B_Grava = &AddToolButton(*this, *ToolBar1, "B_Grava", "&Grava", t.hintGrava);
        if (t.separadores) Template_Separator2 = &AddDivider(*this, *ToolBar1, "Template_Separator2");
        B_Sair = &AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", t.hintSair);
        B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
        B_Grava->OnClick = [this](ui::TObject* s) { B_GravaClick(s); };
        B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
        PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
        Novo1 = &PopupMenu1->AddItem(*this, "Novo1", "&Novo", ui::ShortCut(ui::VK_INSERT, 0));
        Grava1 = &PopupMenu1->AddItem(*this, "Grava1", "&Grava", ui::ShortCut('S', ui::ssCtrl));
        Sair1 = &PopupMenu1->AddItem(*this, "Sair1", "&Sair", ui::ShortCut(ui::VK_ESCAPE, 0));
        Novo1->OnClick = [this](ui::TObject* s) { Novo1Click(s); };
        Grava1->OnClick = [this](ui::TObject* s) { Grava1Click(s); };
        Sair1->OnClick = [this](ui::TObject* s) { Sair1Click(s); };
        this->SetPopupMenu(PopupMenu1);
        PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
        Adiciona1 = &PopupMenu2->AddItem(*this, "Adiciona1", "&Adiciona", ui::ShortCut(ui::VK_INSERT, 0));
        Modifica1 = &PopupMenu2->AddItem(*this, "Modifica1", "&Modifica", t.modifica);
        Exclui1 = &PopupMenu2->AddItem(*this, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
        siLang = &ui::Create<ui::TsiLang>(*this, t.idioma);
        traduzidas_ = t.mensagensTraduzidas;
        if (t.mensagensTraduzidas) siLang->AddString("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?");
        if (t.mensagensTraduzidas) siLang->AddString("IDS_1", "Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                          "Do you save record?");
        this->OnCreate = [this](ui::TObject* s) { FormCreate(s); };
        this->OnShow = [this](ui::TObject* s) { FormShow(s); };
        this->OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
        this->OnActivate = [this](ui::TObject* s) { FormActivate(s); };
        this->OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
    }

    // The delete question and its transaction; only Yes (6) deletes.
    void Exclui(db::TQuery& MTable, int resposta) {
        if (resposta != ui::mrYes) return;
        MainTable = &MTable;
        if (OnBeforeDelete) OnBeforeDelete();
        ExcluiEmTransacao(MTable, OnCommit);
    }
    std::string PerguntaExcluir() const {
        return traduzidas_ ? siLang->GetText("IDS_0") : "Deseja excluir registro?";
    }
    std::string PerguntaGravar() const {
        return traduzidas_ ? siLang->GetText("IDS_1") : "Dados alterados. Deseja gravar o registro?";
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    void LeDireitos() {
        const TRights r = ReadRights();
        NO_Insert = r.NO_Insert;
        NO_Update = r.NO_Update;
        NO_Delete = r.NO_Delete;
    }
    void MostraModal() {
        this->ShowModal();
        if (MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)) MainTable->Cancel();
    }

    TSavedObjects SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool traduzidas_ = false;
};

}  // namespace forms
