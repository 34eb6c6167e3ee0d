/*
 * Declares the editor of one direct purchase order together with the state that its item editor
 * borrows. The order's own row is edited on the list's MainTable, while items, payment conditions,
 * occurrences and history each have their own query here. Control flows from the list into this
 * editor and on into ItemEditor, which works on Q_ItemCompra and DS_ItemCompra directly and reads
 * permiteAlteracao and Lista(). Those queries therefore have to exist before the item editor is
 * built, and permiteAlteracao has to be settled before it is shown.
 */
#pragma once
// TF_OrdemCompraDiretaDetalhe: the modal editor of one direct purchase order,
// on the list's MainTable: header look-ups, totals and instalments, the
// checks before saving, closing (approval by competence or release to the
// workflow) and reopening.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/FireDAC.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "salesplug/C_DetailGridXE.h"

// Forward declarations are enough because the class holds the list by reference and the item
// editor by pointer. They also keep the headers from needing each other, since the item editor's
// source includes this one.
class TF_OrdemCompraDireta;
class TF_OrdemCompraDiretaDetalheItem;

class TF_OrdemCompraDiretaDetalhe : public TCF_DetailGridXE {
public:
    // The list is kept as a reference in lista_, so it must outlive this editor.
    explicit TF_OrdemCompraDiretaDetalhe(TF_OrdemCompraDireta& Lista);
    ~TF_OrdemCompraDiretaDetalhe() override;
    void AfterConstruction() override;

    // Shared with the item editor, which reads it when shown, when recalculating a total and when
    // checking a distribution. While it is false the item fields are read-only, totals are left as
    // stored and a direct-application item is accepted without comparing its distributed sum.
    bool permiteAlteracao = true;
    double condicaoPagamentoCompraOld = 0;
    int FItensRastreados = -1;

    // The item editor takes this pointer as its own MainTable in its constructor, so the object
    // must not be replaced while ItemEditor exists. Each data source below is declared after its
    // query, so default member destruction releases the source before the dataset it points to.
    std::unique_ptr<db::TFDQuery> Q_ItemCompra;
    // The item editor's data-aware controls bind to this source, so moving the current row here
    // changes what that editor shows.
    std::unique_ptr<db::TDataSource> DS_ItemCompra;
    std::unique_ptr<db::TFDQuery> Q_ListaCondicaoPagamento;
    std::unique_ptr<db::TDataSource> DS_ListaCondicaoPagamento;
    std::unique_ptr<db::TFDQuery> Q_CondicaoPagamento;
    std::unique_ptr<db::TDataSource> DS_CondicaoPagamento;
    std::unique_ptr<db::TFDQuery> Q_GeraParcelasPagamento;
    std::unique_ptr<db::TFDQuery> Q_TipoAcrescimoDesconto;
    std::unique_ptr<db::TDataSource> DS_TipoAcrescimoDesconto;
    std::unique_ptr<db::TFDQuery> Q_FornecedorHomologBRC;
    std::unique_ptr<db::TFDQuery> Q_TipoMaterialHomologBRC;
    std::unique_ptr<db::TFDQuery> Q_DadosPrimeiroItemIncluido;
    std::unique_ptr<db::TFDQuery> Q_ItensOcorencias;
    std::unique_ptr<db::TDataSource> DS_ItensOcorencias;
    std::unique_ptr<db::TFDQuery> Q_Historico;
    std::unique_ptr<db::TDataSource> DS_Historico;
    // Owned by this editor (created in AfterConstruction).
    TF_OrdemCompraDiretaDetalheItem* ItemEditor = nullptr;

    // The control pointers start as null and can be used only once the controls have been created.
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
    ui::TDBEdit* edtFaturamento = nullptr;
    ui::TDBEdit* edtLocalEntrega = nullptr;
    ui::TDBEdit* edtTransportadora = nullptr;
    ui::TDBText* lblLocalEntrega = nullptr;
    ui::TDBText* lblTransportadora = nullptr;
    ui::TDBRadioGroup* rgFretePorConta = nullptr;
    ui::TDBLookupComboBox* cbxTipoDesconto = nullptr;
    ui::TDBLookupComboBox* cbxTipoAcrescimo = nullptr;
    ui::TDBCheckBox* chkRedespacho = nullptr;
    ui::TLabel* lblDestino = nullptr;
    ui::TImage* imgRastreado = nullptr;  // the order holds traceable items
    ui::TSpeedButton* btnFornecedor = nullptr;
    ui::TSpeedButton* btnCategoria = nullptr;
    ui::TSpeedButton* btnMoeda = nullptr;
    ui::TSpeedButton* btnLocalEntrega = nullptr;
    ui::TSpeedButton* btnTransportadora = nullptr;
    ui::TSpeedButton* btnIncluiItem = nullptr;
    ui::TSpeedButton* btnAlteraItem = nullptr;
    ui::TSpeedButton* btnExcluiItem = nullptr;
    ui::TSpeedButton* btnAlteraParcela = nullptr;
    ui::TDBGrid* grdOcorrencias = nullptr;
    ui::TDBGrid* grdHistorico = nullptr;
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
    // The base class asks this question before saving on close. Answering with ValidaOrdemCompra
    // keeps the order's checks in one place, so a new rule added there applies to closing too.
    bool PodeGravarAoFechar() override { return ValidaOrdemCompra(); }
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
    void edtLocalEntregaExit(ui::TObject* Sender);
    void edtTransportadoraExit(ui::TObject* Sender);
    void btnFornecedorClick(ui::TObject* Sender);
    void btnCategoriaClick(ui::TObject* Sender);
    void btnMoedaClick(ui::TObject* Sender);
    void btnLocalEntregaClick(ui::TObject* Sender);
    void btnTransportadoraClick(ui::TObject* Sender);
    void btnIncluiItemClick(ui::TObject* Sender);
    void btnAlteraItemClick(ui::TObject* Sender);
    void btnExcluiItemClick(ui::TObject* Sender);
    void btnAlteraParcelaClick(ui::TObject* Sender);
    void chkRedespachoClick(ui::TObject* Sender);
    void tsDivergenciasShow(ui::TObject* Sender);
    void AbreDivergencias();

    // Item dataset events: defaults, traceability and approval-rule checks.
    void Q_ItemCompraAfterInsert(db::TDataSet& DataSet);
    void Q_ItemCompraAfterOpen(db::TDataSet& DataSet);
    void Q_ItemCompraBeforePost(db::TDataSet& DataSet);
    void Q_ItemCompraBeforeDelete(db::TDataSet& DataSet);
    void Q_CondicaoPagamentoAfterPost(db::TDataSet& DataSet);
    // The company's materials parameter (0 when empty or missing).
    int ParametroMateriais(const char* coluna);
    // The item editor uses this to reach the list's MainTable, where it reads APLICACAO to decide
    // whether the user may choose an item's application.
    TF_OrdemCompraDireta& Lista() { return lista_; }

    // The instalments total and the order total, for the divergence check.
    double TotalParcelas();

private:
    db::TFDQuery& Ordem();
    void Fecha();
    void Reabre();
    void GravaEEdita();
    // Item buttons: the order is saved first when it is being edited.
    void GravaOrdemSeEditando();
    void ComandoItem(ui::TSpeedButton& botao, bool sobreItem, const std::function<void()>& comando);
    // The header's search dialog: stores the chosen code and runs the exit look-up.
    void Pesquisa(ui::TDBEdit& edit, const char* campo, const std::string& sql, const std::string& ordem);
    void RegrasAlcadaItemEstoque(db::TDataSet& item);
    // Not owned. Being a reference, it is bound in the constructor and cannot be pointed at
    // another list later.
    TF_OrdemCompraDireta& lista_;
};

extern TF_OrdemCompraDiretaDetalhe* F_OrdemCompraDiretaDetalhe;
