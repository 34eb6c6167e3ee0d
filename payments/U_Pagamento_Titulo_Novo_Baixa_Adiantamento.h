#pragma once
// "Titulos de Adiantamento": with CompensacaoDeAdiantamentos the open advance
// titles of the supplier's group to choose one ("&Adicionar" closes with OK);
// without it the settled advances of the suppliers being paid (an alert).
#include <memory>
#include <string>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Baixa_Adiantamento : public TF_Single_Form {
public:
    TF_Pagamento_Titulo_Novo_Baixa_Adiantamento();
    ~TF_Pagamento_Titulo_Novo_Baixa_Adiantamento() override;

    bool CompensacaoDeAdiantamentos = false;
    ui::TSpeedButton* btnAdicionar = nullptr;
    ui::TSpeedButton* btnDetalhes = nullptr;
    ui::TcxGrid* grdAdiantamentos = nullptr;
    ui::TcxGridDBTableView* grdAdiantamentosTV = nullptr;
    ui::TcxGrid* grdLiquidados = nullptr;
    ui::TcxGridDBTableView* grdLiquidadosTV = nullptr;
    // open advances to choose from (:CODIGO_EMPRESA, :CGC_FORNECEDOR)
    std::unique_ptr<db::TQuery> Q_TitulosAdiantamento;
    std::unique_ptr<db::TDataSource> DS_TitulosAdiantamento;
    // settled advances of the suppliers in KORVA_FIN.TEMP_PAGAMENTO
    std::unique_ptr<db::TQuery> Q_Titulo;
    std::unique_ptr<db::TDataSource> DS_Titulo;

    void FormShow(ui::TObject* Sender) override;
    void btnAdicionarClick();
    // The settled advance at the cursor in the payable-title editor, read-only.
    void btnDetalhesClick();
};

extern TF_Pagamento_Titulo_Novo_Baixa_Adiantamento* F_Pagamento_Titulo_Novo_Baixa_Adiantamento;

namespace pagamento {
// The open value of the advance title aliased `a`: its value less what its
// notes paid, what other titles were paid with it and what was reimbursed.
std::string AbertoAdiantamento(const std::string& a);
}  // namespace pagamento
