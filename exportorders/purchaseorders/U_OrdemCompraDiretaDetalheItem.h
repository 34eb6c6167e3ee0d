#pragma once
// TF_OrdemCompraDiretaDetalheItem: the modal editor of one item of a direct
// purchase order, on the order editor's Q_ItemCompra: material, amounts and,
// for items of direct application, the financial distribution of the item.
#include <memory>
#include <string>

#include "platform/db/FireDAC.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "salesplug/C_DetailGridXE.h"

class TF_OrdemCompraDiretaDetalhe;
class TF_OrdemCompraDiretaDetalheItemDistribuicao;

class TF_OrdemCompraDiretaDetalheItem : public TCF_DetailGridXE {
public:
    explicit TF_OrdemCompraDiretaDetalheItem(TF_OrdemCompraDiretaDetalhe& Ordem);
    ~TF_OrdemCompraDiretaDetalheItem() override;
    void AfterConstruction() override;

    int tamanhoOriginalTela = 0;
    int tamanhoOriginalGrupoDistribuicao = 0;
    double Valor_Antigo_Distrib = 0;
    bool vNaoValidarDistribuicao = false;

    std::unique_ptr<db::TFDQuery> Q_TipoIPI;
    std::unique_ptr<db::TDataSource> DS_TipoIPI;
    std::unique_ptr<db::TFDQuery> Q_Distrib;
    std::unique_ptr<db::TDataSource> DS_Distrib;
    std::unique_ptr<db::TFDQuery> Q_TotalDistrib;
    std::unique_ptr<db::TDataSource> DS_TotalDistrib;
    std::unique_ptr<db::TFDQuery> Q_DadosPrimeiroItemIncluido;
    // Made for items of direct application only; this editor frees it.
    ui::TOwned<TF_OrdemCompraDiretaDetalheItemDistribuicao> Distribuicao;

    ui::TDBRadioGroup* rgAplicacao = nullptr;
    ui::TDBEdit* edtMaterial = nullptr;
    ui::TSpeedButton* btnMaterial = nullptr;
    ui::TDBText* lblMaterial = nullptr;
    ui::TDBText* lblUnidade = nullptr;
    ui::TDBEdit* edtQuantidade = nullptr;
    ui::TDBEdit* edtValorUnitario = nullptr;
    ui::TDBEdit* edtIPI = nullptr;
    ui::TDBLookupComboBox* cbxTipoIPI = nullptr;
    ui::TDBEdit* edtST = nullptr;
    ui::TDBEdit* edtAcrescimo = nullptr;
    ui::TDBEdit* edtDesconto = nullptr;
    ui::TDBEdit* edtValorTotal = nullptr;
    ui::TGroupBox* gbDistribuicao = nullptr;
    ui::TEdit* edtTabela = nullptr;
    ui::TSpeedButton* btnTabela = nullptr;
    ui::TLabel* lblTabela = nullptr;
    ui::TSpeedButton* btnGerarDistribuicao = nullptr;
    ui::TDBGrid* grdDistrib = nullptr;
    ui::TSpeedButton* btnIncluiDistrib = nullptr;
    ui::TSpeedButton* btnAlteraDistrib = nullptr;
    ui::TSpeedButton* btnExcluiDistrib = nullptr;

    void CalculaTotalItem();
    void ConfiguraDistribuicao();
    bool ValidaDistribuicao();
    bool PodeGravarAoFechar() override { return vNaoValidarDistribuicao || ValidaDistribuicao(); }
    void HabilitaEdicao();
    // The item's distribution rows and totals, reopened for the current item.
    void AbreDistribuicao();
    void AbreTotalDistribuicao();

    void FormShow(ui::TObject* Sender);
    void edtMaterialExit(ui::TObject* Sender);
    void btnMaterialClick(ui::TObject* Sender);
    void edtTabelaExit(ui::TObject* Sender);
    void btnTabelaClick(ui::TObject* Sender);
    void btnGerarDistribuicaoClick(ui::TObject* Sender);
    void btnIncluiDistribClick(ui::TObject* Sender);
    void btnAlteraDistribClick(ui::TObject* Sender);
    void btnExcluiDistribClick(ui::TObject* Sender);

    TF_OrdemCompraDiretaDetalhe& OrdemEditor() { return ordem_; }
    // The category's application rule of the order ('A' lets the user choose).
    std::string AplicacaoCategoria();
    bool AplicacaoDireta();

private:
    db::TFDQuery& Item();
    bool Editando();
    void GravaItemEEdita();
    // Add (nova) or alter a distribution row: the item is saved first.
    void EditaLinha(bool nova);
    // The materials a user may choose here, as the search's conditions.
    std::string CondicaoMaterial();
    TF_OrdemCompraDiretaDetalhe& ordem_;
};

extern TF_OrdemCompraDiretaDetalheItem* F_OrdemCompraDiretaDetalheItem;
