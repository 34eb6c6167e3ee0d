#include "common/forms/C_DetailGrid2.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_DetailGrid2::TF_DetailGrid2() {
    SetKeyPreview(true);
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    B_Novo = &forms::AddToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Grava e insere um novo registro");
    B_Grava = &forms::AddToolButton(*this, *ToolBar1, "B_Grava", "&Grava", "Grava e fecha a tela");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a tela");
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
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu2");
    Adiciona1 = &PopupMenu2->AddItem(*this, "Adiciona1", "&Adiciona", ui::ShortCut(ui::VK_INSERT, 0));
    Modifica1 = &PopupMenu2->AddItem(*this, "Modifica1", "&Modifica", ui::ShortCut(ui::VK_RETURN, ui::ssAlt));
    Exclui1 = &PopupMenu2->AddItem(*this, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    siLang_F_DetailGrid2 = &ui::Create<ui::TsiLang>(*this, "siLang_F_DetailGrid2");

    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
    OnActivate = [this](ui::TObject* s) { FormActivate(s); };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

void TF_DetailGrid2::LeDireitos() {
    const forms::TRights r = forms::ReadRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

void TF_DetailGrid2::MostraModal() {
    ShowModal();
    if (MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)) MainTable->Cancel();
}

void TF_DetailGrid2::NovoRegistro(db::TQuery& MTable) {
    LeDireitos();
    forms::DevolveEstados(*this, SavedObjects, SavedObjectsCount);
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    MostraModal();
}

void TF_DetailGrid2::AlteraRegistro(db::TQuery& MTable) {
    MainTable = &MTable;
    LeDireitos();
    if (!OnShow && SavedObjectsCount > 0) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    MostraModal();
}

void TF_DetailGrid2::ExcluiRegistro(db::TQuery& MTable) {
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    MainTable = &MTable;
    forms::ExcluiEmTransacao(MTable, OnCommit);
}

void TF_DetailGrid2::ConsultaRegistro(db::TQuery& MTable) {
    MainTable = &MTable;
    for (ui::TSpeedButton* b : {B_Grava, B_Novo}) b->SetEnabled(false);
    for (ui::TMenuItem* m : {Grava1, Novo1}) m->SetEnabled(false);
    struct Reativa {
        TF_DetailGrid2& f;
        ~Reativa() {
            for (ui::TSpeedButton* b : {f.B_Grava, f.B_Novo}) b->SetEnabled(true);
            for (ui::TMenuItem* m : {f.Grava1, f.Novo1}) m->SetEnabled(true);
        }
    } reativa{*this};
    ShowModal();
}

void TF_DetailGrid2::Novo() { MainTable->Insert(); }

void TF_DetailGrid2::Altera() { MainTable->Edit(); }

void TF_DetailGrid2::Grava() {
    ExecutaOnExit();
    forms::GravaEmTransacao(*MainTable, OnCommit);
}

void TF_DetailGrid2::Cancela() {
    if (!MainTable) return;
    forms::DescartaAlteracoes(*MainTable);
    if (OnCancel) OnCancel();
}

void TF_DetailGrid2::ExecutaOnExit() { forms::ExecutaSaida(*this, true); }

void TF_DetailGrid2::B_NovoClick(ui::TObject*) {
    Grava();
    Novo();
    if (OnShow) OnShow(B_Novo);
}

void TF_DetailGrid2::B_GravaClick(ui::TObject*) {
    Grava();
    Close();
}

void TF_DetailGrid2::B_SairClick(ui::TObject*) { Close(); }

void TF_DetailGrid2::Novo1Click(ui::TObject*) { B_Novo->Click(); }

void TF_DetailGrid2::Grava1Click(ui::TObject*) { B_Grava->Click(); }

void TF_DetailGrid2::Sair1Click(ui::TObject*) { B_Sair->Click(); }

void TF_DetailGrid2::FormCreate(ui::TObject*) {
    OnCommit = [](int) {};
    OnCancel = [] {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::FormShow(ui::TObject*) {
    try {
        if (FirstTabField && FirstTabField->Enabled() && FirstTabField->CanFocus()) FirstTabField->SetFocus();
    } catch (const rtl::Exception&) {
        // the focus is a convenience; the editor opens anyway
    }
}

void TF_DetailGrid2::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, true); }

void TF_DetailGrid2::FormActivate(ui::TObject*) {
    if (!SaveObjectsNow) return;
    forms::EntraSomenteLeitura(*this, SavedObjects, SavedObjectsCount);
    SaveObjectsNow = false;
}

void TF_DetailGrid2::FormClose(ui::TObject*, ui::TCloseAction& Action) {
    if (!MainTable || NO_Update) return;
    // a value still in the focused edit counts as a change: without this it
    // would vanish unasked when the editor closes
    if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) ExecutaOnExit();
    forms::PerguntaAoFechar(*this, *MainTable, Action, "Dados alterados. Deseja gravar o registro?",
                            [this] { Grava(); }, [this] { Cancela(); });
}
