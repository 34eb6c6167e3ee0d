#pragma once
// "Detalhes Identificação Crédito": a title line of the credit editor (a
// receipt of the title); a new line writes its link to the credit in the
// save's transaction.
#include "settlement/PainelIdentificacao.h"

class TF_Identificacao_Credito_Titulo : public TPainelIdentificacao {
public:
    TF_Identificacao_Credito_Titulo();

    ui::TLabel* Label45 = nullptr;    // "Cotação Dia"
    ui::TDBText* DBText13 = nullptr;  // VALOR_COTACAO
    double Old_ValorBruto = 0;
    double New_ValorBruto = 0;

    void Atualiza_Valor() override;
    void FormShow(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    void Grava_Credito_Identificado(int Acao);

protected:
    void InstalaCommit() override;
};
