#pragma once
// "Créditos de Adiantamento": the advances received from the clients of a
// settlement's titles and not yet identified nor reversed; "&Detalhes" shows
// one in the credit identification editor, read-only.
#include <memory>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"

class TF_Liquidacao_Titulo_Detalhe_Adiantamento : public TF_Single_Form {
public:
    TF_Liquidacao_Titulo_Detalhe_Adiantamento();
    ~TF_Liquidacao_Titulo_Detalhe_Adiantamento() override;

    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* b_detalhes = nullptr;
    std::unique_ptr<db::TQuery> Q_Adiantamento;
    std::unique_ptr<db::TDataSource> DS_Adiantamento;

    // The transaction's advances reloaded; true when there is any.
    bool Carrega(double IdTransacao);
    void b_detalhesClick();
};
