#pragma once
// "Exportação dos Produtos Expedidos - Manual": the shipped quantity and weight
// of each item of an order made by a goods return, typed by hand when the
// boxes are not moved. The orders come from the value list 0; each change is
// stored when the row is posted, and the quantity to invoice follows it.
#include <memory>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_DevolucaoExportacaoProdutosManual : public TF_Single_Form {
public:
    TF_DevolucaoExportacaoProdutosManual();
    ~TF_DevolucaoExportacaoProdutosManual() override;

    ui::TCalcEdit* EditPedido = nullptr;
    ui::TSpeedButton* b_pedido = nullptr;
    ui::TLabel* Label4 = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<db::TQuery> Q_Item_Pedido;
    std::unique_ptr<db::TUpdateSQL> Upd_Item;
    std::unique_ptr<db::TDataSource> DS_Item_Pedido;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TCloseAction& Action);
    void b_pedidoClick();
    void EditPedidoExit();
};
