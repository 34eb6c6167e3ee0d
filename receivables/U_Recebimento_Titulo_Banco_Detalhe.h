#pragma once
// The receipt line editor: gross or net amount, additions and discounts with
// their account numbers, date and remark of one line of the receipt screen's
// Q_Recebimento_Titulo. Tag tells the opener how it ended: 1 saved, 0 left.
#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Recebimento_Titulo_Banco_Detalhe : public TF_DetailGrid2 {
public:
    TF_Recebimento_Titulo_Banco_Detalhe();
    ~TF_Recebimento_Titulo_Banco_Detalhe() override;

    ui::TDBText* DBText1 = nullptr;  // species
    ui::TDBText* DBText2 = nullptr;  // title number
    ui::TDBText* DBText3 = nullptr;  // due date
    ui::TDBText* DBText4 = nullptr;  // value
    ui::TDBText* DBText5 = nullptr;  // open value
    ui::TDBDateEdit* RaruzoDBDateTimeEdit1 = nullptr;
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
    ui::TLabel* Label22 = nullptr;
    ui::TLabel* Label1 = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TLabel* Label3 = nullptr;
    ui::TDBMemo* DBMemo1 = nullptr;

    // Binds every control to the receipt screen's line source (null unbinds).
    void Liga(db::TDataSource* Fonte);

    void FormShow(ui::TObject* Sender) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void Atualiza_Valor();
    void Verifica_Opcao();
    // The account search of a box, and the description shown on leaving it.
    void PesquisaConta(ui::TDBEdit& Caixa);
    void MostraConta(ui::TDBEdit& Caixa, ui::TLabel& Rotulo);

private:
    bool Devolucao() const;
    int Local() const;
};

extern TF_Recebimento_Titulo_Banco_Detalhe* F_Recebimento_Titulo_Banco_Detalhe;
