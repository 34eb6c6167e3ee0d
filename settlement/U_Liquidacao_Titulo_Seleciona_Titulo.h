#pragma once
// "Selecionar Título": the open titles whose number begins with the typed
// text; the ticked ones join the settlement screen's key lists 1 and 11.
#include <memory>

#include "common/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"

class TF_Liquidacao_Titulo_Seleciona_Titulo : public TF_Single_Form5 {
public:
    TF_Liquidacao_Titulo_Seleciona_Titulo();
    ~TF_Liquidacao_Titulo_Seleciona_Titulo() override;

    ui::TDBGrid* DBTSelecionaTitulo = nullptr;
    ui::TSpeedButton* B_SelecionarTodos = nullptr;
    ui::TSpeedButton* B_Ok = nullptr;
    // Binds data_base, codigo_empresa (0: any), LOCAL and numero_titulo.
    std::unique_ptr<db::TQuery> Q_Pesquisa_titulo;
    std::unique_ptr<db::TDataSource> DS_Pesquisa_titulo;

    void B_SelecionarTodosClick();
    void B_OkClick();

private:
    db::TUpdateSQL semGravacao_;  // the tick is never written
};
