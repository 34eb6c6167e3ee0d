#pragma once
// "Digitação Pedido": the order entry of a goods return. The wizard inserts
// the new order in its order record and opens this form on it; the user
// completes the header, adds the returned products as items in one step and
// prices each item against the price table. Closing deletes an order left
// without items (or, when the user agrees, with an unpriced item) and gives a
// saved order its loading list. The same form shows an existing order with
// its controls disabled (the return details).
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

class TF_DevolucaoDigitacaoPedido : public TF_DetailGrid2 {
public:
    TF_DevolucaoDigitacaoPedido();
    ~TF_DevolucaoDigitacaoPedido() override;

    // header
    ui::TPanel* Panel1 = nullptr;  // header panel
    ui::TDBEdit* dbEmpresa = nullptr;
    ui::TDBEdit* dbRazaoSocial = nullptr;
    ui::TDBEdit* dbNumeroPedido = nullptr;
    ui::TPanel* pnRegiao = nullptr;
    ui::TDBEdit* dbRegiao = nullptr;
    ui::TDBEdit* dbNomeRegiao = nullptr;
    ui::TDBEdit* dbEmissao = nullptr;
    ui::TCheckBox* CheckBox1 = nullptr;  // "Data Entrega"
    ui::TDBEdit* dbDataEntrega = nullptr;
    ui::TPanel* pnEquipe = nullptr;
    ui::TDBEdit* dbEquipeVenda = nullptr;
    ui::TDBEdit* dbRepresentante = nullptr;
    ui::TDBEdit* dbCliente = nullptr;
    ui::TPanel* pnSecao = nullptr;
    ui::TDBEdit* dbSecao = nullptr;
    ui::TDBEdit* dbCategoria = nullptr;
    ui::TDBEdit* dbTabelaPreco = nullptr;
    ui::TDBEdit* dbCondicao = nullptr;
    ui::TDBEdit* dbEspecie = nullptr;
    ui::TSpeedButton *B_Empresa = nullptr, *B_Regiao = nullptr, *B_EquipeVenda = nullptr, *B_Representante = nullptr,
                     *B_Cliente = nullptr, *B_Secao = nullptr, *B_Categoria = nullptr, *B_TabelaPreco = nullptr,
                     *B_Condicao = nullptr, *B_Especie = nullptr;
    ui::TSpeedButton* b_adiciona = nullptr;    // "&Adiciona Itens"
    ui::TSpeedButton* b_Composicao = nullptr;  // "&Composição"
    ui::TSpeedButton* b_devolucao = nullptr;   // "&Devolução"
    // pages
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet *tsProdutos = nullptr, *tsObservacoes = nullptr, *tsDescontos = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    ui::TSpeedButton* SpeedButton4 = nullptr;  // deletes the current item
    ui::TDBMemo* dbObsNota = nullptr;          // " Obs. Faturamento "
    ui::TDBMemo* dbObsExpedicao = nullptr;     // " Obs. Expedição "
    ui::TMemo* mmObsRomaneio = nullptr;        // " Obs. Romaneio "
    ui::TDBEdit *dbDescontoPromocional = nullptr, *dbDescontoEspecial = nullptr, *dbDescontoFinanceiro = nullptr;

    std::unique_ptr<db::TQuery> Q_Item_Pedido, Q_Peso, Q_Credito_Cliente, Q_Cliente, Q_VerificaPermissao, Q_Entidade,
        Q_TipoComissao, Q_Composicao, Q_PPL_TABELA_PRECO;
    std::unique_ptr<db::TUpdateSQL> UpdQ_Item_Pedido;
    std::unique_ptr<db::TDataSource> DS_Pedido, DS_Item_Pedido, DS_Peso, DS_Credito_Cliente;
    // the client situation box "Situação do Cliente " and the order's totals below the items
    ui::TGroupBox* gbSituacaoCliente = nullptr;
    ui::TDBText *dbLimiteCredito = nullptr, *dbLimiteDebito = nullptr, *dbLimitePedido = nullptr,
                *dbSituacaoCliente = nullptr, *dbPedidosPendentes = nullptr, *dbSaldo = nullptr;
    ui::TDBText *dbValorTotalPedido = nullptr, *dbPesoTotalPedido = nullptr;

    std::string vFiltro_digitacao_pedido;
    int vFiltroCategoriaVenda = 0;
    int tabela_preco_descentralizada = 0;
    int LimiteItensPedido = 0;
    int especie_pagamento_cliente = 0;
    bool vRepresentanteDigitando = false;
    double vCodigoRepresentanteConectado = 0;
    std::string vTipoRepresentante;
    int sequencial_linha = 0;
    bool efetivado = false;
    bool Historico_Pedido = false;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void Visualiza_Descontos();
    void CheckBox1Click();
    void b_devolucaoClick();

    // leaving the header fields
    void dbEmpresaExit();
    void dbRegiaoExit();
    void dbEquipeVendaExit();
    void dbRepresentanteExit();
    void dbClienteExit();
    void dbCategoriaExit();
    void dbTabelaPrecoExit();
    void dbCondicaoExit();
    void dbEspecieExit();
    void dbSecaoExit();

    // items and prices
    void b_adicionaClick();
    void b_ComposicaoClick();
    void SpeedButton4Click();
    void DBGrid1ColEnter();
    void DBGrid1ColExit();
    void DBGrid1KeyDown(ui::Word& Key);
    void Q_Item_PedidoAfterOpen(db::TDataSet& DataSet);
    void Q_Item_PedidoAfterInsert(db::TDataSet& DataSet);
    void Q_Item_PedidoBeforePost(db::TDataSet& DataSet);
    void Q_Item_PedidoAfterPost(db::TDataSet& DataSet);
    void Q_Item_PedidoAfterDelete(db::TDataSet& DataSet);
    bool ValidaTabelaPreco();
    // Valor × 10^Casas truncated toward zero, back to Casas decimals; on the
    // decimal value, so 1.15 stays 1.15.
    static double TruncaValor(unsigned char Casas, double Valor);

private:
    void CriaItens();
    db::TQuery& Pedido() const;
    double PedidoAtual() const;
    // The return's company, or the order's own when no return is under way.
    rtl::Variant EmpresaDevolucao() const;
    void Pesquisa(ui::TDBEdit* Edit, const std::string& Campo, const std::string& Sql, int Coluna,
                  void (TF_DevolucaoDigitacaoPedido::*Saida)());
    void ReabreItens(double Item);
    void AplicaItens();
    void EditaItem();
    void AbreCredito();
    void Reprova(ui::TDBEdit* Edit, const std::string& Texto, ui::TMsgDlgType Tipo);
};

extern TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido;
