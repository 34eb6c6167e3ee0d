/*
 * Builds and shows one reusable modal box for errors, notices and questions. Erro, Aviso and
 * Pergunta set the text, let Botoes choose the buttons and clear resultado, then block in
 * ShowModal; the clicked button stores its number in resultado and closes the box through its
 * modal result.
 */
#include "exportorders/labels/U_ImpressaoEtiquetasMensagem.h"

#include "platform/ui/Keys.h"

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem() {
    SetCaption("");
    Panel1 = &ui::CreateControl<ui::TPanel>(*this, "Panel1", this);
    Label1 = &ui::CreateControl<ui::TLabel>(*this, "Label1", Panel1);
    auto botao = [&](const char* nome, const char* texto, int valor, ui::TModalResult modal) {
        auto& b = ui::CreateControl<ui::TButton>(*this, nome, Panel1);
        b.SetCaption(texto);
        // valor and modal are captured by value because the handler runs long after the
        // constructor has returned.
        b.OnClick = [this, valor, modal](ui::TObject*) {
            resultado = valor;
            SetModalResult(modal);
        };
        return &b;
    };
    btnSim = botao("btnSim", "&Sim", 6, ui::mrOk);
    btnNao = botao("btnNao", "&Não", 7, ui::mrCancel);
    btnOK = botao("btnOK", "&OK", 1, ui::mrOk);
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Cancelar1 = &PopupMenu1->AddItem(*this, "Cancelar1", "Cancelar", ui::ShortCut(ui::VK_ESCAPE, 0));
    Cancelar1->SetVisible(false);
    // Goes through btnNao's own handler, so a cancel leaves the same resultado 7 and mrCancel as
    // "&Não".
    Cancelar1->OnClick = [this](ui::TObject*) { btnNao->Click(); };
    SetPopupMenu(PopupMenu1);
    // the error sound: no sound file here, the system beep
    OnShow = [](ui::TObject*) { ui::Application().Beep(); };
}

void TF_ImpressaoEtiquetasMensagem::Botoes(bool simNao) {
    btnSim->SetVisible(simNao);
    btnNao->SetVisible(simNao);
    btnOK->SetVisible(!simNao);
    // Clears the previous answer: a box closed without a button then makes Pergunta return false.
    resultado = 0;
}

void TF_ImpressaoEtiquetasMensagem::Erro(const std::string& Texto) {
    // The box is reused, so the text of an earlier Aviso or Pergunta would still stand in Label1.
    Label1->SetCaption("");
    Panel1->SetCaption(Texto);
    Botoes(false);
    ShowModal();
}

void TF_ImpressaoEtiquetasMensagem::Aviso(const std::string& Texto) {
    Panel1->SetCaption("");
    Label1->SetCaption(Texto);
    Botoes(false);
    ShowModal();
}

bool TF_ImpressaoEtiquetasMensagem::Pergunta(const std::string& Texto) {
    Panel1->SetCaption("");
    Label1->SetCaption(Texto);
    Botoes(true);
    ShowModal();
    return resultado == 6;
}

// Both calls must use the same form name, or each use would create another box.
TF_ImpressaoEtiquetasMensagem& MensagemEtiquetas() {
    if (auto* f = dynamic_cast<TF_ImpressaoEtiquetasMensagem*>(ui::Screen().FindForm("F_ImpressaoEtiquetasMensagem")))
        return *f;
    return ui::Application().CreateForm<TF_ImpressaoEtiquetasMensagem>("F_ImpressaoEtiquetasMensagem");
}
