#pragma once
// "Detalhes Título": the chosen title's line of the identification by title
// (gross or net, additions, discounts and their accounts) before the credits
// pay it. "&Grava" hands the line's values to the screen's summary; nothing
// is written to the database here, and closing never asks to save.
#include "settlement/PainelIdentificacao.h"

class TF_Identificacao_Credito_Por_Titulo;

class TF_Identificacao_Credito_Por_Titulo_Detalhe : public TPainelIdentificacao {
public:
    TF_Identificacao_Credito_Por_Titulo_Detalhe();

    TF_Identificacao_Credito_Por_Titulo* Tela = nullptr;
    ui::TDBText* DBText12 = nullptr;  // DATA_DIA

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    // Leaving the gross box: the recalculation, then gross against today's open value.
    void BrutoExit();
    // Leaving an account box: its description and its key.
    void ContaTituloExit(int Indice);

protected:
    void InstalaCommit() override;
};
