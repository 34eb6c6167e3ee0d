#pragma once
// The "Produtos" tab of the export order editor: the order's items in the
// grid DTVProduto over Q_Produto (each posted or deleted row written at
// once), the line total, the produced-quantity check and the advance amount
// of the order's export payment form. The editor hosts it: Monta once, Abre
// for the order shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TAbaProdutoOrdemVenda {
public:
    TAbaProdutoOrdemVenda();
    ~TAbaProdutoOrdemVenda();

    // Places the grid, the advance label and the commands on the tab; Editor owns them.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    // The order shown: reopens the unit list and the items.
    void Abre(double IdOrdemVenda);
    // FOB basis: FOB and freight columns shown, sale unit value computed.
    void AplicaBaseFOB(bool Utiliza);

    // What the editor provides: the order record is being inserted; is being
    // edited or inserted; its save (save, then edit again); its proforma.
    std::function<bool()> OrdemInserindo = [] { return false; };
    std::function<bool()> OrdemEditando = [] { return false; };
    std::function<void()> GravaOrdemVenda = [] {};
    std::function<rtl::Variant()> ProformaOrdem = [] { return rtl::Variant(); };

    std::unique_ptr<db::TClientDataSet> Q_LookupProduto;
    std::unique_ptr<db::TDataSource> DS_LookupProduto;
    std::unique_ptr<db::TQuery> Q_Produto;
    std::unique_ptr<db::TUpdateSQL> UPD_Produto;
    std::unique_ptr<db::TDataSource> DS_Produto;
    ui::TcxGridDBTableView* DTVProduto = nullptr;
    ui::TLabel* lblAdiantamento = nullptr;
    ui::TDBText* dbAdiantamento = nullptr;
    ui::TSpeedButton* b_AdicionaProduto = nullptr;
    ui::TSpeedButton* SpeedButton8 = nullptr;
    ui::TSpeedButton* b_ExcluiProduto = nullptr;

    double IdOrdemVenda = 0;
    bool UtilizaValorBaseFOB = false;

    // Recomputes the current item (sale unit value on the FOB basis, line total); only while it is edited.
    void CalculaTotalProdutoOrdem();
    // Refuses (and undoes) a stored item's quantity below what was already produced for it.
    void VerificaQuantidadeProduzida();

    void b_AdicionaProdutoClick(ui::TObject* Sender);
    void SpeedButton8Click(ui::TObject* Sender);
    void b_ExcluiProdutoClick(ui::TObject* Sender);
    void PesquisaProduto(ui::TObject* Sender);

    static const char* const SqlProduto;

private:
    void Q_ProdutoBeforeInsert(db::TDataSet& DataSet);
    void Q_ProdutoAfterInsert(db::TDataSet& DataSet);
    void Q_ProdutoBeforePost(db::TDataSet& DataSet);
    void Q_ProdutoAfterOpen(db::TDataSet& DataSet);
    // Writes the cached change of the row just posted or deleted.
    void Grava();
    bool EmEdicao() const;
    ui::TCustomForm* editor_ = nullptr;
};
