#pragma once
// The "Contra Marca" tab of the export order editor: the order's
// counter-marks with their items in the grouped banded grid grdContraMarca
// over Q_ContraMarca, and the three commands that open the mark editor.
// Marks are frozen once the order has labelled production. The editor hosts
// it: Monta once, Abre for the order shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDetalheContraMarca;

class TAbaContraMarcaOrdemVenda {
public:
    TAbaContraMarcaOrdemVenda();
    ~TAbaContraMarcaOrdemVenda();

    // Places the grid and the commands on the tab and creates the mark editor; Editor owns them.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    // The order shown: reopens the marks and expands every group.
    void Abre(double IdOrdemVenda);

    // What the editor provides: the order record (its maxima and
    // destination), its post before a mark changes (storing an order that is
    // not stored yet), and the order's items (opened once when needed).
    std::function<db::TDataSet&()> Ordem;
    std::function<void()> PostaOrdem = [] {};
    std::function<db::TDataSet&()> Itens;
    std::function<void()> AbreItens = [] {};

    std::unique_ptr<db::TQuery> Q_ContraMarca;
    std::unique_ptr<db::TUpdateSQL> UPD_ContraMarca;
    std::unique_ptr<db::TDataSource> DS_ContraMarca;
    ui::TcxGridDBBandedTableView* grdContraMarca = nullptr;
    ui::TSpeedButton* AddContraMarca = nullptr;
    ui::TSpeedButton* AltContraMarca = nullptr;
    ui::TSpeedButton* ExclContraMarca = nullptr;
    TF_OrdemVendaExportacaoDetalheContraMarca* F_OrdemVendaExportacaoDetalheContraMarca = nullptr;

    double IdOrdemVenda = 0;
    // the mark being deleted: its items leave in the same transaction
    rtl::Variant MarcaExcluida;

    // Refuses with Mensagem while the order has labelled production batches.
    void VerificaProducao(const std::string& Mensagem);
    void AddContraMarcaClick(ui::TObject* Sender);
    void AltContraMarcaClick(ui::TObject* Sender);
    void ExclContraMarcaClick(ui::TObject* Sender);

private:
    void Prepara();
    ui::TCustomForm* editor_ = nullptr;
};
