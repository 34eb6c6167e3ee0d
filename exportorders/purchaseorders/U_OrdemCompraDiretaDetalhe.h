#pragma once
// TF_OrdemCompraDiretaDetalhe: the modal editor of one direct purchase order,
// on the list's MainTable: header look-ups, totals and instalments, the
// checks before saving, closing (approval by competence or release to the
// workflow) and reopening.
#include <memory>
#include <string>

#include "platform/db/FireDAC.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "salesplug/C_DetailGridXE.h"

class TF_OrdemCompraDireta;

class TF_OrdemCompraDiretaDetalhe : public TCF_DetailGridXE {
public:
    explicit TF_OrdemCompraDiretaDetalhe(TF_OrdemCompraDireta& Lista);
    ~TF_OrdemCompraDiretaDetalhe() override;
    void AfterConstruction() override;

    bool permiteAlteracao = true;
    double condicaoPagamentoCompraOld = 0;
    int FItensRastreados = -1;

    std::unique_ptr<db::TFDQuery> Q_ItemCompra;
    std::unique_ptr<db::TDataSource> DS_ItemCompra;
    std::unique_ptr<db::TFDQuery> Q_ListaCondicaoPagamento;
    std::unique_ptr<db::TDataSource> DS_ListaCondicaoPagamento;
    std::unique_ptr<db::TFDQuery> Q_CondicaoPagamento;
    std::unique_ptr<db::TDataSource> DS_CondicaoPagamento;
    std::unique_ptr<db::TFDQuery> Q_GeraParcelasPagamento;

    ui::TPageControl* pgcOrdemCompra = nullptr;
    ui::TTabSheet* tsItens = nullptr;
    ui::TTabSheet* tsCondicoes = nullptr;
    ui::TTabSheet* tsEntrega = nullptr;
    ui::TTabSheet* tsObservacao = nullptr;
    ui::TTabSheet* tsDivergencias = nullptr;
    ui::TDBEdit* edtFornecedor = nullptr;
    ui::TDBEdit* edtCategoria = nullptr;
    ui::TDBEdit* edtMoeda = nullptr;
    ui::TDBEdit* edtEmissao = nullptr;
    ui::TDBEdit* edtPrevisaoEntrega = nullptr;
    ui::TDBEdit* edtDesconto = nullptr;
    ui::TDBEdit* edtAcrescimo = nullptr;
    ui::TDBEdit* edtFrete = nullptr;
    ui::TDBLookupComboBox* cbxCondicaoPagamento = nullptr;
    ui::TDBMemo* mmoJustificativa = nullptr;
    ui::TDBText* lblSituacao = nullptr;
    ui::TDBText* lblOrdemVenda = nullptr;
    ui::TLabel* lblTituloOrdemVenda = nullptr;
    ui::TDBGrid* grdItens = nullptr;
    ui::TDBGrid* grdParcelas = nullptr;
    ui::TSpeedButton* btnFecharReabrir = nullptr;
    ui::TSpeedButton* btnRegerarParcelas = nullptr;

    bool ValidaOrdemCompra();
    bool UsuarioPossuiAlcada();
    bool PendenciaFormaPagamento(const rtl::Variant& Fornecedor);
    void ValidaDadosPagamentoFornecedor(const rtl::Variant& Fornecedor);
    void HabilitaEdicao();
    void AtualizaCorSituacao();
    void AtualizaTotaisOrdemCompra();
    void AbreCondicoesPagamento();
    void GeraParcelas();
    // The condition box closed: another condition asks to regenerate.
    void CondicaoPagamentoAlterada();

    void FormShow(ui::TObject* Sender);
    void B_FecharReabrirClick(ui::TObject* Sender);
    void btnRegerarParcelasClick(ui::TObject* Sender);
    void edtFornecedorExit(ui::TObject* Sender);
    void edtCategoriaExit(ui::TObject* Sender);
    void edtMoedaExit(ui::TObject* Sender);

    // The instalments total and the order total, for the divergence check.
    double TotalParcelas();

private:
    db::TFDQuery& Ordem();
    void Fecha();
    void Reabre();
    void GravaEEdita();
    TF_OrdemCompraDireta& lista_;
};

extern TF_OrdemCompraDiretaDetalhe* F_OrdemCompraDiretaDetalhe;
