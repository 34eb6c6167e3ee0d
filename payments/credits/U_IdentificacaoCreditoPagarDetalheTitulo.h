#pragma once
// "Detalhes Pagamento": one title settled by the supplier credit, its gross
// value, additions and discounts with their accounts, and the net.
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_IdentificacaoCreditoPagarDetalheTitulo : public TF_DetailGrid2 {
public:
    TF_IdentificacaoCreditoPagarDetalheTitulo();
    ~TF_IdentificacaoCreditoPagarDetalheTitulo() override;

    ui::TDBEdit* DBEdit1 = nullptr;  // VALOR_BRUTO
    ui::TDBEdit* DBEdit7 = nullptr;  // ACRESCIMO1
    ui::TDBEdit* DBEdit8 = nullptr;  // ACRESCIMO2
    ui::TDBEdit* DBEdit9 = nullptr;  // DESCONTO1
    ui::TDBEdit* DBEdit10 = nullptr;  // DESCONTO2
    ui::TDBEdit* DBEdit11 = nullptr;  // CONTA_CA1
    ui::TDBEdit* DBEdit12 = nullptr;  // CONTA_CA2
    ui::TDBEdit* DBEdit13 = nullptr;  // CONTA_CD1
    ui::TDBEdit* DBEdit14 = nullptr;  // CONTA_CD2
    ui::TDBText* DBText_Liquido = nullptr;
    ui::TSpeedButton *b_ca1 = nullptr, *b_ca2 = nullptr, *b_cd1 = nullptr, *b_cd2 = nullptr;
    ui::TDBText *DBText6 = nullptr, *DBText7 = nullptr, *DBText8 = nullptr, *DBText9 = nullptr;  // descriptions
    double v_conta_acrescimo1 = 0, v_conta_acrescimo2 = 0, v_conta_desconto1 = 0, v_conta_desconto2 = 0;

    void FormShow(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    // The net from the gross, additions and discounts; an amount of 0 loses
    // its account, an amount without one gets the company's default.
    void Atualiza_Valor();
    // The account search of an account edit: any last-level account of the
    // credit's company, taken as chosen; the exit then names it.
    void ContaClick(ui::TDBEdit& Conta);
    void ContaExit(ui::TDBEdit& Conta, ui::TDBText& Descricao);
};

extern TF_IdentificacaoCreditoPagarDetalheTitulo* F_IdentificacaoCreditoPagarDetalheTitulo;

// Installed as the title dialog's OnCommit: the link of a line added
// through the dialog, written inside its save.
void GravaCreditoIdentificado(int Exclusao);
