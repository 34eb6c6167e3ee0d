#pragma once
// "Modificar Cheque": the payee of the batch's current cheque.
#include <memory>

#include "payments/batchcheques/C_Detail_Grid.h"
#include "platform/ui/DBCtrls.h"

class TF_Impressao_Cheque_Modifica_Tirvane : public TF_Detail_Grid {
public:
    TF_Impressao_Cheque_Modifica_Tirvane();
    ui::TDBEdit* DBEdit1 = nullptr;  // "Nº"
    ui::TDBEdit* DBEdit2 = nullptr;  // "Nominal"
    ui::TDBEdit* DBEdit3 = nullptr;  // "Valor"
    // The screen's source of the batch.
    void Liga(db::TDataSource* Fonte);
};
