#pragma once
// "Exportação de Produtos Expedidos": moves shipped boxes (KORVA_VEN.ITEM_PEDIDO_LOTE)
// from one order to another, re-hanging each box under a matching item of the
// destination order. Either order may live here or in the database reached
// through the link MASTER; a box crossing databases is copied to the other
// side and deleted on its own, with the replication mode on both sides for the
// duration. Every move is recorded in KORVA_VEN.CONTROLE_ETIQUETA, and a move
// back cancels the record. One press is one transaction over both files.
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_ExportacaoProdutosExpedidos : public TF_Single_Form {
public:
    TF_ExportacaoProdutosExpedidos();
    ~TF_ExportacaoProdutosExpedidos() override;

    ui::TCalcEdit* nedtPedOrigem = nullptr;
    ui::TSpeedButton* btnPsqPedOrigem = nullptr;
    ui::TLabel* lblPedidoOrigem = nullptr;
    ui::TEdit* Edt_ItemOrigem = nullptr;
    ui::TSpeedButton* b_item_origem = nullptr;
    ui::TLabel* lb_ItemOrigem = nullptr;
    ui::TDBGrid* cxGridOrigem = nullptr;
    ui::TCalcEdit* nedtPedDestino = nullptr;
    ui::TSpeedButton* btnPsqPedDestino = nullptr;
    ui::TLabel* lblPedidoDestino = nullptr;
    ui::TEdit* Edt_ItemDestino = nullptr;
    ui::TSpeedButton* b_item_destino = nullptr;
    ui::TLabel* Lb_ItemDestino = nullptr;
    ui::TDBGrid* cxGridDestino = nullptr;
    ui::TSpeedButton* btnOrigemDestino = nullptr;
    ui::TSpeedButton* btnOrigemDestinoTodos = nullptr;
    ui::TSpeedButton* btnDestinoOrigem = nullptr;
    ui::TSpeedButton* btnDestinoOrigemTodos = nullptr;

    std::unique_ptr<db::TQuery> Q_Origem, Q_Destino, Q_Item_Pedido_Destino;
    std::unique_ptr<db::TDataSource> DS_Origem, DS_Destino;

    double pedidoOrigemAntigo = 0, pedidoDestinoAntigo = 0;
    double nSeqItemPedidoOrigem = 0, nSeqItemPedidoDestino = 0;
    double nTodos = 0;
    std::string link_PedidoOrigem, link_PedidoDestino;
    bool vSimilarComposicao = true;
    bool vDesfazerTransferenciaPedido = false;
    bool executandoDevolucao = false;
    bool executandoCancelamentoNFe = false;
    bool vFinalizadaTransferencia = false;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TCloseAction& Action);

    // The order fields' exit checks (the destination also refuses the origin's order).
    void nedtPedOrigemExit();
    void nedtPedDestinoExit();
    // The item fields' exit checks; load the side's box list.
    void Edt_ItemOrigemExit();
    void Edt_ItemDestinoExit();
    void btnOrigemDestinoClick();
    void btnOrigemDestinoTodosClick();
    void btnDestinoOrigemClick();
    void btnDestinoOrigemTodosClick();

    void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);

private:
    enum class Lado { Origem, Destino };
    bool ChecaPedido(Lado lado);
    bool ChecaItem(Lado lado);
    void CarregaLista(Lado lado, const std::string& link, const std::string& codigoProduto);
    void AtualizaBotoes();
    // Composite or similar products among the origin order's items.
    bool TemComposto(double pedido, const std::string& link);
    bool TemSimilar(double pedido, const std::string& link);
    void Move(bool origemParaDestino, bool todos, bool pergunta);
    double Pedido(Lado lado) const;
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;
