#pragma once
// TF_OrdemVendaExportacaoDetalheContraMarca ("Detalhes Contra Marca"): the
// editor of one counter-mark. It edits the tab's Q_ContraMarca row in place
// (record-editor protocol) and keeps the mark's items in Q_ContraMarcaItem,
// rebuilt from the order's items each time it shows; a ticked item belongs
// to the mark, an unticked one is removed when the mark is saved. The mark
// and its items are written in one transaction.
#include <memory>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"

class TAbaContraMarcaOrdemVenda;

class TF_OrdemVendaExportacaoDetalheContraMarca : public TF_DetailGrid5 {
public:
    explicit TF_OrdemVendaExportacaoDetalheContraMarca(TAbaContraMarcaOrdemVenda& Aba);
    ~TF_OrdemVendaExportacaoDetalheContraMarca() override;

    TAbaContraMarcaOrdemVenda& Aba;

    ui::TDBEdit* edtContraMarca = nullptr;
    ui::TGroupBox* gbItens = nullptr;
    ui::TcxGridDBBandedTableView* grdItens = nullptr;
    std::unique_ptr<db::TQuery> Q_ContraMarcaItem;
    std::unique_ptr<db::TUpdateSQL> UPD_ContraMarcaItem;
    std::unique_ptr<db::TDataSource> DS_ContraMarcaItem;

    // Builds the mark's item list from the order's items.
    void CarregaItensContraMarca();
    // The checks of a mark's save (before its post): quantities, production
    // orders, other marks and the destination market's maxima.
    void VerificaItens();
    // The name is editable for a new mark, or while no item is ticked.
    void AtualizaNome();

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;

private:
    // the quantity column, whose caption names the items' unit
    ui::TColumn* colQuantidade_ = nullptr;
    bool Novo() const;
};
