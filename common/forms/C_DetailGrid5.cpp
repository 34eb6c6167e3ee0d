#include "common/forms/C_DetailGrid5.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_DetailGrid5::TF_DetailGrid5() {
    SetKeyPreview(true);
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    Template_Separator1 = &forms::AddDivider(*this, *ToolBar1, "Template_Separator1");
    Template_Separator1->Style = ui::TToolButtonStyle::tbsSeparator;
    B_Novo = &forms::AddToolButton(*this, *ToolBar1, "B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = &forms::AddToolButton(*this, *ToolBar1, "B_Grava", "&Grava", "Gravar e fechar a tela");
    Template_Separator2 = &forms::AddDivider(*this, *ToolBar1, "Template_Separator2");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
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
    Modifica1 = &PopupMenu2->AddItem(*this, "Modifica1", "&Modifica", ui::ShortCut(ui::VK_RETURN, 0));
    Exclui1 = &PopupMenu2->AddItem(*this, "Exclui1", "&Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    siLang_F_DetailGrid5 = &ui::Create<ui::TsiLang>(*this, "siLang_F_DetailGrid5");
    siLang_F_DetailGrid5->AddString("IDS_0", "Deseja excluir registro?", "Desea borrar el registro?",
                                    "Do you delete record?");
    siLang_F_DetailGrid5->AddString("IDS_1", "Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                                    "Do you save record?");

    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
    OnActivate = [this](ui::TObject* s) { FormActivate(s); };
    OnClose = [this](ui::TObject* s, ui::TCloseAction& a) { FormClose(s, a); };
}

void TF_DetailGrid5::LeDireitos() {
    const forms::TRights r = forms::ReadRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

void TF_DetailGrid5::MostraModal() {
    ShowModal();
    if (MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)) MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(db::TQuery& MTable) {
    LeDireitos();
    forms::DevolveEstados(*this, SavedObjects, SavedObjectsCount);
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    MostraModal();
}

void TF_DetailGrid5::AlteraRegistro(db::TQuery& MTable) {
    MainTable = &MTable;
    LeDireitos();
    if (!OnShow && SavedObjectsCount > 0) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    MostraModal();
}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno) {
    const int resposta = Pergunta ? ui::MessageDlg(siLang_F_DetailGrid5->GetText("IDS_0"),
                                                   ui::TMsgDlgType::mtConfirmation, ui::mbYesNo)
                                  : Retorno;
    if (resposta != ui::mrYes) return;
    MainTable = &MTable;
    forms::ExcluiEmTransacao(MTable, OnCommit);
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery& MTable) {
    MainTable = &MTable;
    const bool grava = B_Grava->Enabled(), novo = B_Novo->Enabled();
    const bool grava1 = Grava1->Enabled(), novo1 = Novo1->Enabled();
    B_Grava->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Grava1->SetEnabled(false);
    Novo1->SetEnabled(false);
    struct Devolve {
        TF_DetailGrid5& f;
        bool grava, novo, grava1, novo1;
        ~Devolve() {
            f.B_Grava->SetEnabled(grava);
            f.B_Novo->SetEnabled(novo);
            f.Grava1->SetEnabled(grava1);
            f.Novo1->SetEnabled(novo1);
        }
    } devolve{*this, grava, novo, grava1, novo1};
    ShowModal();
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Grava() { forms::GravaEmTransacao(*MainTable, OnCommit); }

void TF_DetailGrid5::Cancela() {
    if (!MainTable) return;
    forms::DescartaAlteracoes(*MainTable);
    if (OnCancel) OnCancel();
}

void TF_DetailGrid5::ExecutaOnExit() { forms::ExecutaSaida(*this, false); }

void TF_DetailGrid5::B_NovoClick(ui::TObject*) {
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) OnShow(B_Novo);
}

void TF_DetailGrid5::B_GravaClick(ui::TObject*) {
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::B_SairClick(ui::TObject*) { Close(); }

void TF_DetailGrid5::Novo1Click(ui::TObject*) { B_Novo->Click(); }

void TF_DetailGrid5::Grava1Click(ui::TObject*) { B_Grava->Click(); }

void TF_DetailGrid5::Sair1Click(ui::TObject*) { B_Sair->Click(); }

void TF_DetailGrid5::FormCreate(ui::TObject*) {
    OnCommit = [](int) {};
    OnCancel = [] {};
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow(ui::TObject*) {
    if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, true); }

void TF_DetailGrid5::FormActivate(ui::TObject*) {
    if (!SaveObjectsNow) return;
    forms::EntraSomenteLeitura(*this, SavedObjects, SavedObjectsCount);
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(ui::TObject*, ui::TCloseAction& Action) {
    if (!MainTable || NO_Update) return;
    if (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert) ExecutaOnExit();
    forms::PerguntaAoFechar(*this, *MainTable, Action, siLang_F_DetailGrid5->GetText("IDS_1"), [this] { Grava(); },
                            [this] { Cancela(); });
}

void TF_DetailGrid5::CliqueTitulo(ui::TColumn& Column) {
    db::TField* field = Column.Field();
    if (!field) return;
    if (auto* query = dynamic_cast<db::TCustomQuery*>(field->DataSet()))
        forms::SortAscendingAtMarker(*query, field->FieldName());
}
