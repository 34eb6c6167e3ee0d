#pragma once
// "Adicionar Títulos a Receber": the open receivable titles of the supplier's
// client (:CODIGO_CLIENTE, :CODIGO_EMPRESA and :MOEDA, 0 meaning any) not yet
// chosen; the marked ones go to KORVA.CLAUSULA_IN key 7 on "&OK".
#include <memory>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao : public TF_Single_Form {
public:
    TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao();
    ~TF_Pagamento_Titulo_Novo_Baixa_Titulos_Compensacao() override;

    bool InseriuCompensacao = false;
    ui::TSpeedButton* btnAdiciona = nullptr;
    ui::TSpeedButton* btnCancela = nullptr;
    ui::TSpeedButton* btnSelecionarTodos = nullptr;
    ui::TSpeedButton* btnDesmarcarTodos = nullptr;
    ui::TSpeedButton* btnInverterSelecao = nullptr;
    ui::TcxGrid* grdTitulos = nullptr;
    ui::TcxGridDBTableView* grdTitulosTV = nullptr;
    std::unique_ptr<db::TQuery> Q_Titulos;
    std::unique_ptr<db::TUpdateSQL> upd_Titulos;
    std::unique_ptr<db::TDataSource> DS_Titulos;

    void MarcaTodos(int valor);
    void InverteSelecao();
    int QuantidadeSelecionados();
    void btnAdicionaClick();
    void btnCancelaClick();
};
