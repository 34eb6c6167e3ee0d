#pragma once
// "Detalhes Identificação Crédito Cheques": a cheque line of the credit
// editor (a movement of the cheque); a new line writes its link to the
// credit in the save's transaction, after the movement-date check.
#include "settlement/PainelIdentificacao.h"

class TF_Identificacao_Credito_Cheque : public TPainelIdentificacao {
public:
    TF_Identificacao_Credito_Cheque();

    void FormShow(ui::TObject* Sender) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    // The save's checks and the save itself, the dialog not shown.
    void GravaSemMostrar();
    // False when the user keeps a date before the cheque's last movement.
    bool Verifica_Data_Movimento();
    void Grava_Credito_Identificado_Cheque(int Acao);

protected:
    void InstalaCommit() override;
};
