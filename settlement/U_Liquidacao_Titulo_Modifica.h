#pragma once
// "Detalhes Liquidação Título": one title line of the settlement editor's
// Q_Transacao_Titulo_Receber edited in place (gross or net, two additions
// and two discounts with their account numbers), or, in add mode, a title
// typed by key or number that rebuilds the transaction with it.
#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Liquidacao_Titulo_Modifica : public TF_DetailGrid2 {
public:
    TF_Liquidacao_Titulo_Modifica();
    ~TF_Liquidacao_Titulo_Modifica() override;

    ui::TDBText* DBText1 = nullptr;  // CODIGO_ESPECIE
    ui::TDBText* DBText2 = nullptr;  // NUMERO_TITULO
    ui::TDBText* DBText3 = nullptr;  // DATA_VENCIMENTO
    ui::TDBText* DBText4 = nullptr;  // VALOR
    ui::TDBText* DBText5 = nullptr;  // VALOR_ABERTO
    ui::TDBText* DBText6 = nullptr;  // DESCRICAO_CONTA_CA1
    ui::TDBText* DBText7 = nullptr;  // DESCRICAO_CONTA_CA2
    ui::TDBText* DBText8 = nullptr;  // DESCRICAO_CONTA_CD1
    ui::TDBText* DBText9 = nullptr;  // DESCRICAO_CONTA_CD2
    ui::TRadioButton* Radio_Bruto = nullptr;
    ui::TRadioButton* Radio_Liquido = nullptr;
    ui::TDBEdit* DBEdit1 = nullptr;   // VALOR_BRUTO
    ui::TDBEdit* DBEdit6 = nullptr;   // VALOR_LIQUIDO
    ui::TDBEdit* DBEdit7 = nullptr;   // ACRESCIMO1
    ui::TDBEdit* DBEdit8 = nullptr;   // ACRESCIMO2
    ui::TDBEdit* DBEdit9 = nullptr;   // DESCONTO1
    ui::TDBEdit* DBEdit10 = nullptr;  // DESCONTO2
    ui::TDBEdit* DBEdit11 = nullptr;  // CONTA_CA1
    ui::TDBEdit* DBEdit12 = nullptr;  // CONTA_CA2
    ui::TDBEdit* DBEdit13 = nullptr;  // CONTA_CD1
    ui::TDBEdit* DBEdit14 = nullptr;  // CONTA_CD2
    ui::TSpeedButton* b_ca1 = nullptr;
    ui::TSpeedButton* b_ca2 = nullptr;
    ui::TSpeedButton* b_cd1 = nullptr;
    ui::TSpeedButton* b_cd2 = nullptr;
    ui::TLabel* Label1 = nullptr;   // the suggestion's caption
    ui::TLabel* Label2 = nullptr;   // the suggestion's amount
    ui::TLabel* Label45 = nullptr;  // "Cotação Dia"
    ui::TLabel* Label3 = nullptr;   // the quotation
    ui::TPanel* panelCriterio = nullptr;
    ui::TComboBox* ComboBox1 = nullptr;
    ui::TEdit* Edit1 = nullptr;

    int v_codigo_empresa_local = 0;
    double v_conta_acrescimo1 = 0, v_conta_acrescimo2 = 0, v_conta_desconto1 = 0, v_conta_desconto2 = 0;
    bool vAlterar = false;

    void set_codigo_empresa_local(int codigo) { v_codigo_empresa_local = codigo; }

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void Verifica_Opcao();
    // Gross or net, then the default accounts of the four amounts.
    void Atualiza_Valor();
    void DBEdit6Exit();
    // Description and check of one account box (0 addition 1 .. 3 discount 2).
    void ContaExit(int Indice);
    void ContaClick(int Indice);
    void Edit1Exit();
    void Edit1KeyPress(char32_t& Key);
    void ComboBox1Change();
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;

private:
    void Atualiza_Conta(const char* Valor, const char* Conta, const char* Descricao, double Padrao, int Indice);
    void MostraCotacao();
    ui::TDBEdit* ContaEdit(int Indice) const;
};

extern TF_Liquidacao_Titulo_Modifica* F_Liquidacao_Titulo_Modifica;
