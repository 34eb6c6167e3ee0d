#pragma once
// TF_PesquisaGlobal2: the search dialog over a caller's SELECT, wrapped as
// "SELECT * FROM (" ... ")" with the WHERE and ORDER BY markers; the user
// picks a field, an operator and a case mode, and the typed value is bound.
// One global instance, created at the library's start-up.
#include <string>

#include "common/forms/SearchDialog.h"
#include "platform/rtl/Variant.h"

class TF_PesquisaGlobal2 : public forms::TSearchDialogFields {
public:
    TF_PesquisaGlobal2();
    ~TF_PesquisaGlobal2() override;

    ui::TSpeedButton* B_Pesquisa = nullptr;

    // Positions count from 1; DefaultOperator in this dialog's own list
    // ("Contendo" first). Column ResultField of the chosen row, or null.
    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    virtual void FormShow(ui::TObject* Sender);
    void B_PesquisaClick(ui::TObject* Sender) override;
    virtual void DBGrid1TitleClick(ui::TColumn& Column);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
