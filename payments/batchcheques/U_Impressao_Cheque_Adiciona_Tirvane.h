#pragma once
// "Adicionar Cheques": the account's cheques not in the batch, unprinted or
// printed in a period; "&OK" (or a double click) adds the current one and
// the dialog stays open.
#include <memory>

#include "common/forms/C_Filter.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"

class TF_Impressao_Cheque_Adiciona_Tirvane : public TFilter {
public:
    explicit TF_Impressao_Cheque_Adiciona_Tirvane(double Conta = 0);
    ui::TRadioGroup* RaruzoRadioGroup1 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit1 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit2 = nullptr;
    ui::TSpeedButton* b_executa = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<db::TQuery> Q_Cheque;
    std::unique_ptr<db::TDataSource> DS_Cheque;
    double conta = 0;

    void RaruzoRadioGroup1Click();
    void b_executaClick();
    void B_SairClick();
    void B_OKClick(ui::TObject* Sender) override;
    void B_CancelaClick(ui::TObject* Sender) override;
};
