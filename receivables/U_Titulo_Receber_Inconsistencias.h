#pragma once
// The slip inconsistencies of the list's current receivable title, in the
// order they were written.
#include <memory>

#include "common/forms/C_DetailGrid7.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"

class TF_Titulo_Receber_Inconsistencias : public TCF_DetailGrid7 {
public:
    TF_Titulo_Receber_Inconsistencias();
    ~TF_Titulo_Receber_Inconsistencias() override;

    std::unique_ptr<db::TQuery> Q_Inconsistencias;
    std::unique_ptr<db::TDataSource> DS_Inconsistencias;
    ui::TDBGrid* grd_Inconsistencias = nullptr;
    double Chave = 0;  // the list row's key

    void FormShow();
};

extern TF_Titulo_Receber_Inconsistencias* F_Titulo_Receber_Inconsistencias;
