#pragma once
// Stand-ins for the host's goods-return form, its payable-approval screen and
// its client-history form: the values the receipt and goods-return screens
// read and write through the global instances. Whatever shows those screens
// assigns the instances first (nothing in the plug-ins does).
#include <memory>
#include <string>

#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"

namespace hostscreens {

struct TItemIndex {
    int ItemIndex = 0;
};
struct TChecked {
    bool Checked = false;
};
struct TKeyValue {
    rtl::Variant KeyValue = rtl::Variant::Null();
};

class TF_DevolucaoMercadoria {
public:
    TF_DevolucaoMercadoria();

    // 0 "Devolução", 1 "Refaturamento", 2 "Instruções", 3 "Bonificação", 4 "Retorno de Bonificação",
    // 5 "Devolução Rejeitada", 6 "Classificação", 7 "Devolução com Título a Pagar",
    // 8 "Devolução com Abatimento Outra Venda"
    TItemIndex RaruzoRadioGroup1;
    TItemIndex RaruzoRadioGroup2;  // 0 "Parcial", 1 "Integral"
    TChecked CheckBox1;            // "Quebra de Peso"
    TKeyValue DBLookupComboBox1;   // company of the return

    db::TClientDataSet Q_WorkItemPedido{"Q_WorkItemPedido"};  // the products being returned, with their totals
    db::TQuery Q_Parametros{"Q_Parametros"};          // the company's instruction codes
    db::TQuery Q_Representante{"Q_Representante"};    // COMPOSICAO of the agent's commission type
    db::TQuery Q_InstrucaoTitulo{"Q_InstrucaoTitulo"};  // open titles of an order (SEQUENCIAL_PEDIDO)
    db::TQuery Q_Titulo_Aberto{"Q_Titulo_Aberto"};    // open titles of the return (DATA_BASE, EMPRESA, LOCAL)

    // "Retira item": takes the current product out of Q_WorkItemPedido.
    void B_RetiraItemClick();

    // The order being returned: its company, client, invoice and grouped
    // delivery, the company's instruction codes and the agent's commission
    // type. Raises when there is no such order.
    void AbrePedido(double SequencialPedido);
    // A product of the order coming back: its unit and prices as the order
    // sold it; the value returned (quantity by unit price) is its discount.
    // Raises when the order has no item of the product.
    void AdicionaProduto(double SequencialProduto, double Quantidade, double QuantidadeCaixas);

    double pedido_devolvido = 0, nota_devolvida = 0, pedido_agrupado = 0;
    double cliente_devolucao = 0, fornecedor_devolucao = 0, valor_devolucao = 0;
    std::string placa_veiculo, numero_lacre;
    double sequencial_transportadora = 0;

    // written by the wizard
    double id_devolucao = 0;
    bool concluido = false;
    int assistente_ativo = 0;
};

// The payable-approval screen: its company and title rows and its refresh timer.
class TF_AprovacaoTituloPagar {
public:
    TF_AprovacaoTituloPagar();
    db::TClientDataSet Q_Empresa{"Q_Empresa"};  // CODIGO_EMPRESA
    db::TClientDataSet Q_Titulo{"Q_Titulo"};    // SEQUENCIAL_TITULO_RECEBER
    struct {
        bool Enabled = true;
    } Timer1;
};

// The client-history form: the current title.
class TF_Historico_Cliente_Detalhe {
public:
    TF_Historico_Cliente_Detalhe();
    db::TClientDataSet Q_Titulo{"Q_Titulo"};  // SEQUENCIAL_TITULO_RECEBER
};

extern TF_DevolucaoMercadoria* F_DevolucaoMercadoria;
extern TF_AprovacaoTituloPagar* F_AprovacaoTituloPagar;
extern TF_Historico_Cliente_Detalhe* F_Historico_Cliente_Detalhe;

}  // namespace hostscreens
