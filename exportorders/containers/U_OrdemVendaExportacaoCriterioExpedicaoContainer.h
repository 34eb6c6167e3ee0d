#pragma once
// TF_OrdemVendaExportacaoCriterioExpedicaoContainer ("Critério Expedição
// Container"): the shipping criteria of the product row that is current in the
// container editor's product list (windows of production dates with the
// quantity each may give), the three switches of the row, and the copy of a
// criterion to the container's other products. Each criterion is written as
// soon as it is posted or deleted.
#include <memory>

#include "common/forms/C_Form5.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheContainer;

// The quantity of a container product's criteria but the one of key
// `excetoCriterio` (none counts 0).
double SomaCriteriosProduto(db::Connection& c, const rtl::Variant& idContainerProduto, const rtl::Variant& excetoCriterio);

class TF_OrdemVendaExportacaoCriterioExpedicaoContainer : public TF_Single_Form5 {
public:
    explicit TF_OrdemVendaExportacaoCriterioExpedicaoContainer(TF_OrdemVendaExportacaoDetalheContainer& Container);
    ~TF_OrdemVendaExportacaoCriterioExpedicaoContainer() override;

    TF_OrdemVendaExportacaoDetalheContainer& Container;

    ui::TDBCheckBox* ckbPermiteCarregarProducaoDia = nullptr;
    ui::TDBCheckBox* ckbDesativarContrato = nullptr;
    ui::TDBCheckBox* ckbDesativarTolerancia = nullptr;
    ui::TcxGridDBTableView* DTVCriterio = nullptr;
    ui::TSpeedButton* b_adiciona = nullptr;  // "Inclui Item"
    ui::TSpeedButton* b_exclui = nullptr;    // "Exclui Item"
    ui::TGroupBox* gbProdutos = nullptr;     // "Produtos do Container"
    ui::TcxGridDBTableView* DTVProdutos = nullptr;

    std::unique_ptr<db::TQuery> Q_CriterioExpedicao;
    std::unique_ptr<db::TUpdateSQL> Upd_CriterioExpedicao;
    std::unique_ptr<db::TDataSource> DS_CriterioExpedicao;
    std::unique_ptr<db::TQuery> Q_Produtos;
    std::unique_ptr<db::TUpdateSQL> Upd_Produtos;  // never applied: a tick writes the criterion itself
    std::unique_ptr<db::TDataSource> DS_Produtos;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
    void b_adicionaClick(ui::TObject* Sender);
    void b_excluiClick(ui::TObject* Sender);

private:
    db::TField& Produto(const char* Nome);
    void AbreProdutos();
    void Q_CriterioExpedicaoAfterInsert();
    void Q_CriterioExpedicaoBeforePost();
    void Q_ProdutosBeforePost();
    std::unique_ptr<db::TDataSource> DS_Produto_;
};

extern TF_OrdemVendaExportacaoCriterioExpedicaoContainer* F_OrdemVendaExportacaoCriterioExpedicaoContainer;
