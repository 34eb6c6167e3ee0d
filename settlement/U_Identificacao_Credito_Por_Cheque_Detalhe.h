#pragma once
// "Detalhes Identificação Crédito Cheques" of the identification by cheque:
// the chosen cheque's line before the credits pay it. "&Grava" wants an
// account for every addition and discount and hands the line's values to the
// screen's summary; nothing is written to the database here.
#include "settlement/PainelIdentificacao.h"

class TF_Identificacao_Credito_Por_Titulo;

class TF_Identificacao_Credito_Por_Cheque_Detalhe : public TPainelIdentificacao {
public:
    TF_Identificacao_Credito_Por_Cheque_Detalhe();

    TF_Identificacao_Credito_Por_Titulo* Tela = nullptr;
    ui::TDBText* DBText12 = nullptr;  // DATA_DIA

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;

protected:
    void InstalaCommit() override;
};
