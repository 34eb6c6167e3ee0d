#pragma once
// The detail of a compensation (payables settled against receivables of the
// same partner): the payable titles the payment transaction paid and the
// receivable titles settled against them. Read-only.
#include <memory>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Delathe_Liquidacao : public ui::TForm {
public:
    TF_Pagamento_Titulo_Novo_Delathe_Liquidacao();
    ~TF_Pagamento_Titulo_Novo_Delathe_Liquidacao() override;

    ui::TSpeedButton* B_Sair = nullptr;
    ui::TcxGrid* cxGridDetalhe = nullptr;
    ui::TcxGridDBTableView* cxGridDetalheDBTV = nullptr;
    ui::TcxGrid* cxGridCompensacao = nullptr;
    ui::TcxGridDBTableView* cxGridCompensacaoDBTV = nullptr;
    // both take :ID_TRANSACAO_PAGAMENTO
    std::unique_ptr<db::TQuery> Q_Detalhe, Q_Titulo_Compensacao;
    std::unique_ptr<db::TDataSource> DS_Detalhe, DS_Titulo_Compensacao;

    // Opens both lists for the compensation of payment transaction `transacao`.
    void Abre(double transacao);
    void B_SairClick();
};
