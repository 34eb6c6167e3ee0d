#pragma once
// "Detalhes Devolução Crédito": one refund line of the credit editor (a
// debit movement of a bank account); the editor's dataset events check it
// and write its link.
#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Identificacao_Credito_Detalhe_Devolucao : public TF_DetailGrid2 {
public:
    TF_Identificacao_Credito_Detalhe_Devolucao();
    ~TF_Identificacao_Credito_Detalhe_Devolucao() override;

    ui::TDBEdit* DBEdit3 = nullptr;  // NUMERO_CONTA
    ui::TSpeedButton* b_Conta = nullptr;
    ui::TDBText* DBText3 = nullptr;  // CODIGO_BANCO
    ui::TDBText* DBText4 = nullptr;  // NOME_BANCO
    ui::TDBText* DBText5 = nullptr;  // CODIGO_AGENCIA
    ui::TDBText* DBText6 = nullptr;  // NOME_AGENCIA
    ui::TDBText* DBText7 = nullptr;  // NOME_CONTA
    ui::TDBEdit* DBEdit5 = nullptr;  // CODIGO_HISTORICO
    ui::TSpeedButton* b_historico = nullptr;
    ui::TDBText* DBText1 = nullptr;  // DESCRICAO_HISTORICO
    ui::TDBEdit* DBEdit6 = nullptr;  // CODIGO_ESPECIE_MOVIMENTO
    ui::TSpeedButton* b_especie = nullptr;
    ui::TDBEdit* DBEdit7 = nullptr;  // DOCUMENTO
    ui::TDBEdit* DBEdit2 = nullptr;  // NOMINAL
    ui::TLabel* lbEmpenho = nullptr;
    ui::TDBEdit* DBEdtEmpenho = nullptr;  // CODIGO_EMPENHO
    ui::TSpeedButton* b_empenho = nullptr;
    ui::TDBText* DBText2 = nullptr;          // DESCRICAO_EMPENHO
    ui::TDBDateEdit* cxDBDateEdit1 = nullptr;  // DATA
    ui::TDBEdit* DBEdit1 = nullptr;          // VALOR

    void FormShow(ui::TObject* Sender) override;
    void b_historicoClick();
    void DBEdit5Exit();
    void b_especieClick();
    void b_empenhoClick();
    void DBEdtEmpenhoExit();
    void b_ContaClick();
    void DBEdit3Exit();
};
