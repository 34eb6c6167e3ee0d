#pragma once
// "Detalhes do Título de Conversão": one new receivable title of a
// conversion or promissory-note line, a row of the settlement editor's
// Q_Transacao_Recebimento_Conversao saved (applied and committed) at once;
// the title itself is made when the settlement is confirmed.
#include <vector>

#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Liquidacao_Titulo_Detalhe_Conversao : public TF_DetailGrid2 {
public:
    TF_Liquidacao_Titulo_Detalhe_Conversao();
    ~TF_Liquidacao_Titulo_Detalhe_Conversao() override;

    ui::TDBEdit* DBEdit11 = nullptr;  // CODIGO_EMPRESA_LOCAL
    ui::TSpeedButton* b_Local = nullptr;
    ui::TDBEdit* DBEdit30 = nullptr;  // CODIGO_EMPRESA
    ui::TSpeedButton* b_empresa = nullptr;
    ui::TDBText* DBTextChave = nullptr;  // SEQUENCIAL_TITULO_RECEBER
    ui::TDBEdit* DBEdit1 = nullptr;      // NUMERO_TITULO
    ui::TDBEdit* DBEdit12 = nullptr;     // CODIGO_ESPECIE
    ui::TSpeedButton* B_Especie = nullptr;
    ui::TDBEdit* DBEdit16 = nullptr;  // CODIGO_REPRESENTANTE
    ui::TSpeedButton* b_representante = nullptr;
    ui::TLabel* LabelEmpenho = nullptr;  // "Empenho" or "Conta Contábil"
    ui::TDBEdit* DBEdit3 = nullptr;      // CODIGO_EMPENHO
    ui::TSpeedButton* b_empenho = nullptr;
    ui::TDBEdit* DBEdit8 = nullptr;  // ID_ESPECIE_COBRANCA
    ui::TSpeedButton* b_Especie_Cobranca = nullptr;
    ui::TDBEdit* DBEdit27 = nullptr;  // CODIGO_BANCO
    ui::TSpeedButton* b_banco = nullptr;
    ui::TDBEdit* DBEdit2 = nullptr;  // CODIGO_CLIENTE_EMITENTE
    ui::TSpeedButton* b_emitente = nullptr;
    ui::TDBDateEdit* DBDateEmissao = nullptr;
    ui::TDBDateEdit* DBDateVencimentoOriginal = nullptr;
    ui::TDBDateEdit* DBDateVencimento = nullptr;
    ui::TDBEdit* DBEditValor = nullptr;
    ui::TDBEdit* DBEditMulta = nullptr;
    ui::TDBEdit* DBEditMora = nullptr;
    ui::TDBEdit* DBEditDesconto = nullptr;  // "%  até"
    ui::TDBDateEdit* DBDateDesconto = nullptr;
    ui::TDBEdit* DBEdit13 = nullptr;  // CODIGO_INDICE
    ui::TSpeedButton* b_indice = nullptr;
    ui::TDBEdit* DBEditDespesas = nullptr;
    ui::TDBEdit* DBEditNumeroBanco = nullptr;
    ui::TDBMemo* DBMemoObservacao = nullptr;
    ui::TDBEdit* DBEditOrigem = nullptr;
    std::vector<ui::TDBText*> Descricoes;

    int plano_contas_unificado = 0;

    void FormShow(ui::TObject* Sender) override;
    void DBEdit13Exit();
    void DBDateVencimentoOriginalExit();
    void DBEditDescontoEnter();
    void DBDateDescontoEnter();
};

extern TF_Liquidacao_Titulo_Detalhe_Conversao* F_Liquidacao_Titulo_Detalhe_Conversao;
