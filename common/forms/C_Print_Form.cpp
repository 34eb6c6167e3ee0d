#include "common/forms/C_Print_Form.h"

#include "common/routines/U_RotinasGlobais.h"

namespace forms {

void InstalaGuardaCliques(ui::TCustomForm& form, ui::TControl& visualiza, ui::TControl& imprime,
                          ui::TNotifyEvent& eventoVisualiza, ui::TNotifyEvent& eventoImprime, bool& botaoClicado) {
    eventoVisualiza = visualiza.OnClick;
    eventoImprime = imprime.OnClick;
    auto guarda = [&form, &botaoClicado](ui::TNotifyEvent& filho, ui::TControl* botao) {
        form.SetActiveControl(nullptr);
        if (botaoClicado) return;  // the first click is still producing its report
        botaoClicado = true;
        struct Libera {
            bool& flag;
            ~Libera() { flag = false; }
        } libera{botaoClicado};
        if (filho) filho(botao);
    };
    visualiza.OnClick = [guarda, &eventoVisualiza, &visualiza](ui::TObject*) { guarda(eventoVisualiza, &visualiza); };
    imprime.OnClick = [guarda, &eventoImprime, &imprime](ui::TObject*) { guarda(eventoImprime, &imprime); };
}

}  // namespace forms

TF_Print_Form::TF_Print_Form() {
    SetCaption("Relatorio");
    SetKeyPreview(true);
    const forms::TToolBarFrame f = forms::CreateToolBarFrame(*this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    B_Visualiza = &forms::AddToolButton(*this, *ToolBar1, "B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo");
    B_Imprime = &forms::AddToolButton(*this, *ToolBar1, "B_Imprime", "&Imprime", "Imprime o relatório");
    ToolButton1 = &forms::AddDivider(*this, *ToolBar1, "ToolButton1");
    B_Sair = &forms::AddToolButton(*this, *ToolBar1, "B_Sair", "&Sair", "Fecha a tela");
    B_Visualiza->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](ui::TObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
    PrintDialog1 = &ui::Create<ui::TPrintDialog>(*this, "PrintDialog1");
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Visualiza1 = &PopupMenu1->AddItem(*this, "Visualiza1", "&Visualiza", ui::ShortCut('L', ui::ssCtrl));
    Imprime1 = &PopupMenu1->AddItem(*this, "Imprime1", "&Imprime", ui::ShortCut('P', ui::ssCtrl));
    Sair1 = &PopupMenu1->AddItem(*this, "Sair1", "&Sair", ui::ShortCut(ui::VK_ESCAPE, 0));
    SetPopupMenu(PopupMenu1);
    OnCreate = [this](ui::TObject* s) { FormCreate(s); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TF_Print_Form::FormCreate(ui::TObject*) {
    ui::Application().ProcessMessages();
    forms::InstalaGuardaCliques(*this, *B_Visualiza, *B_Imprime, EventoVisualizaFilho, EventoImprimeFilho,
                                BotaoClicado);
    BotaoClicado = false;
}

void TF_Print_Form::FormShow(ui::TObject*) {
    const bool permitido = PermissaoFormulario(Name()) != 0;
    B_Imprime->SetEnabled(permitido);
    B_Visualiza->SetEnabled(permitido);
}

void TF_Print_Form::B_VisualizaClick(ui::TObject*) {}

void TF_Print_Form::B_ImprimeClick(ui::TObject*) {}

void TF_Print_Form::B_SairClick(ui::TObject*) { Close(); }

void TF_Print_Form::B_ConfiguraClick(ui::TObject*) { PrintDialog1->Execute(); }

void TF_Print_Form::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, false); }
