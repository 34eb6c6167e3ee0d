#pragma once
// The upper grid of the export order editor's "Produção" tab: every company
// of the group with an active production line and its "Liberado" box. A
// tick releases the order to the company (a row of
// KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO written at once); an untick withdraws
// it and, after confirmation, the production already distributed to that
// company. The editor hosts it: Monta once, Abre for the order shown.
#include <functional>
#include <memory>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TAbaProducaoOrdemVenda {
public:
    TAbaProducaoOrdemVenda();
    ~TAbaProducaoOrdemVenda();

    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    void Abre(double IdOrdemVenda);

    // What the editor provides: the products tab's item change (double click).
    std::function<void()> AlteraItem = [] {};

    std::unique_ptr<db::TQuery> Q_OrdemLinhaOP;
    std::unique_ptr<db::TUpdateSQL> UPD_OrdemLinhaOP;
    std::unique_ptr<db::TDataSource> DS_OrdemLinhaOP;
    ui::TPanel* pnlLiberacao = nullptr;
    ui::TcxGridDBTableView* DbtvProducao = nullptr;

    double IdOrdemVenda = 0;

    // Deletes the production of the order distributed to the company.
    void ExcluiDistribuicaoProducao(double IdOrdemVenda, double CodigoEmpresa);
    // "Liberado" changed in the grid: the untick question, then the row's post.
    void LiberadoChange();
    // Posts a pending tick (leaving the tab's grids).
    void Posta();

private:
    void Q_OrdemLinhaOPBeforePost(db::TDataSet& DataSet);
};
