#pragma once
// TF_ImpressaoEtiquetasMensagem: the borderless message box of the label
// reading: a text on its panel or in Label1, and the buttons "&Sim", "&Não"
// and "&OK" (resultado 6, 7, 1). It rings when it shows (the error sound).
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_ImpressaoEtiquetasMensagem : public ui::TForm {
public:
    TF_ImpressaoEtiquetasMensagem();

    ui::TPanel* Panel1 = nullptr;
    ui::TLabel* Label1 = nullptr;
    ui::TButton* btnSim = nullptr;
    ui::TButton* btnNao = nullptr;
    ui::TButton* btnOK = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Cancelar1 = nullptr;
    int resultado = 0;

    // An error: the text on the panel, only "&OK".
    void Erro(const std::string& Texto);
    // A notice: the text in Label1, only "&OK".
    void Aviso(const std::string& Texto);
    // A Yes/No question in Label1; true for "&Sim".
    bool Pergunta(const std::string& Texto);

private:
    void Botoes(bool SimNao);
};

// The one box of the application, created on first use.
TF_ImpressaoEtiquetasMensagem& MensagemEtiquetas();
