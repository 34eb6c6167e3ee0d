#pragma once
// "Créditos": the supplier credits not yet identified of the suppliers
// being paid (KORVA_FIN.TEMP_PAGAMENTO), with what is still pending of each.
#include <memory>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Baixa_Credito : public TF_Single_Form {
public:
    TF_Pagamento_Titulo_Novo_Baixa_Credito();
    ~TF_Pagamento_Titulo_Novo_Baixa_Credito() override;

    ui::TSpeedButton* btnDetalhes = nullptr;
    ui::TcxGrid* grdCreditos = nullptr;
    ui::TcxGridDBTableView* grdCreditosTV = nullptr;
    std::unique_ptr<db::TQuery> Q_Credito;
    std::unique_ptr<db::TDataSource> DS_Credito;

    // The credit at the cursor in its detail, read-only.
    void btnDetalhesClick();
};
