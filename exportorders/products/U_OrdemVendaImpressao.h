#pragma once
// The export order printed as a sales contract in English: the editor's
// dataset Q_Relatorio (one row per item, the order's columns on each) and its
// two layouts, RB_Relatorio (A4, with the trader block) and ppRep_LayoutB
// (Letter), chosen by the configuration value "Layout_Ordem_Venda"; and the
// dialog TF_OrdemVendaImpressao ("Impressão Ordem Venda Exportação"), which
// previews or prints it and can add the technical sheets of the products.
#include <functional>
#include <memory>

#include "common/forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/StdCtrls.h"

class TRelatoriosOrdemVenda {
public:
    TRelatoriosOrdemVenda();
    ~TRelatoriosOrdemVenda();

    std::unique_ptr<db::TQuery> Q_Relatorio;
    std::unique_ptr<print::TReport> RB_Relatorio;   // layout A
    std::unique_ptr<print::TReport> ppRep_LayoutB;  // layout B

    // The layout the configuration chooses.
    print::TReport& Layout();

private:
    std::unique_ptr<print::TDBPipeline> pipeline_;
    void Monta(print::TReport& r, bool layoutA);
};

class TF_OrdemVendaImpressao : public TF_Print_Form5 {
public:
    // Itens: the editor's items of the order, opened for the order.
    TF_OrdemVendaImpressao(TRelatoriosOrdemVenda& Relatorios, double IdOrdemVenda, std::function<db::TDataSet&()> Itens);

    ui::TCheckBox* chkFichaTecnica = nullptr;  // "Imprimir Ficha Técnica dos Produtos"

    void B_VisualizaClick(ui::TObject* Sender) override;

private:
    TRelatoriosOrdemVenda& relatorios_;
    double idOrdemVenda_;
    std::function<db::TDataSet&()> itens_;
};
