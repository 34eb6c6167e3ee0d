#pragma once
// TF_Titulo_Pagar_Vencimentos_Notas_Entrada ("Vencimentos da Nota de
// Entrada"): the titles of an entry note with their open and settled values.
#include <memory>

#include "common/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public TF_Single_Form5 {
public:
    TF_Titulo_Pagar_Vencimentos_Notas_Entrada();
    ~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() override;

    int pb_Sequencial_Nota_Entrada = 0;
    std::unique_ptr<db::TQuery> Q_VencimentosNotaEntrada;
    std::unique_ptr<db::TDataSource> DS_VencimentosNotaEntrada;
    ui::TDBGrid* DBGrid1 = nullptr;

    void FormShow(ui::TObject* Sender) override;
};
