#pragma once
// "Detalhes da Devolução": a read-only view of a returned sale: the receivable
// title, its order and invoices, the instructions given on the title, the
// returned items with their discounts and reasons, and the agent's commission
// account of the order. Outside history mode it shows the title of the host's
// payable-approval screen; in history mode the client-history form's title
// and the return order entry's order.
#include <memory>

#include "common/forms/C_Consult_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_AprovacaoTituloPagarDetalhe : public TF_Consult_Form {
public:
    TF_AprovacaoTituloPagarDetalhe();
    ~TF_AprovacaoTituloPagarDetalhe() override;

    bool titulo_historico = false;

    std::unique_ptr<db::TQuery> Q_Detalhes, Q_Instrucao, Q_Comissao, Q_ContaCorrente;
    std::unique_ptr<db::TDataSource> DS_Detalhes, DS_Instrucao, DS_Comissao, DS_ContaCorrente;
    ui::TDBEdit *dbPedido = nullptr, *dbNotaFiscal = nullptr, *dbTitulo = nullptr, *dbAgente = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet *tsInstrucoes = nullptr, *tsItens = nullptr, *tsContaCorrente = nullptr;
    ui::TDBGrid *grdInstrucao = nullptr, *grdItens = nullptr, *grdContaCorrente = nullptr;
    ui::TDBEdit *dbValorPedido = nullptr, *dbValorComissao = nullptr, *dbExtornoComissao = nullptr;
    ui::TMenuItem* TituloReceber1 = nullptr;

    void FormShow(ui::TObject* Sender) override;
    void b_detalheClick();
    void b_imprimeClick();
    // Q_Detalhes and Q_Instrucao for a title; Q_Comissao and Q_ContaCorrente for an order.
    void AbreTitulo(const rtl::Variant& Titulo);
    void AbrePedido(const rtl::Variant& Pedido);
};

extern TF_AprovacaoTituloPagarDetalhe* F_AprovacaoTituloPagarDetalhe;
