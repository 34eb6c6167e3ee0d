#pragma once
// The lower grid of the export order editor's "Produção" tab: the order's
// production labels not yet shipped (Q_EtqOv, the union of the four ways a
// label belongs to an order), grouped by production line and date, with
// their ticks (kept in memory only) and the transfer to another order.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TAbaEtiquetasOrdemVenda {
public:
    TAbaEtiquetasOrdemVenda();
    ~TAbaEtiquetasOrdemVenda();

    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    // The order shown: reloads its labels (ticks lost).
    void Abre(double IdOrdemVenda);

    std::unique_ptr<db::TQuery> Q_EtqOv;
    std::unique_ptr<db::TUpdateSQL> UPD_EtqOv;
    std::unique_ptr<db::TDataSource> DS_EtqOv;
    ui::TcxGridDBTableView* DbtvEtiquetas = nullptr;
    ui::TSpeedButton* b_SelecionarTodosEtqOV = nullptr;
    ui::TSpeedButton* b_DesmarcarTodosEtqOv = nullptr;
    ui::TSpeedButton* b_InverterSelecaoEtqOV = nullptr;
    ui::TSpeedButton* btnTransfEtqOV = nullptr;

    double IdOrdemVenda = 0;

    // Ticks (1), unticks (0) or inverts (-1) every label of the current row's production line.
    void MarcaLinha(int Valor);
    void btnTransfEtqOVClick(ui::TObject* Sender);
    // Posts a pending tick.
    void Posta();

private:
    ui::TCustomForm* editor_ = nullptr;
};
