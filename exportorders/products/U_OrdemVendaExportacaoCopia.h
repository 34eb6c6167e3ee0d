#pragma once
// TF_OrdemVendaExportacaoCopia: copies chosen items of another export order
// of the same company into the order being edited. The chosen item keys go
// to KORVA.CLAUSULA_IN under key 1; the database routine makes the copies.
#include <functional>
#include <memory>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoCopia : public TF_DetailGrid5 {
public:
    TF_OrdemVendaExportacaoCopia();
    ~TF_OrdemVendaExportacaoCopia() override;

    ui::TEdit* edtOrdemOrigem = nullptr;
    ui::TSpeedButton* btnOrdemOrigem = nullptr;
    ui::TLabel* lblOrdemOrigem = nullptr;
    ui::TcxGridDBTableView* grdItens = nullptr;
    ui::TSpeedButton* btnMarcar = nullptr;
    ui::TSpeedButton* btnDesmarcar = nullptr;
    ui::TSpeedButton* btnInverter = nullptr;

    std::unique_ptr<db::TQuery> qryOrdemVendas;
    std::unique_ptr<db::TUpdateSQL> updOrdemVendas;  // no statements: the ticks are never written
    std::unique_ptr<db::TDataSource> dsOrdemVendas;

    // What the order editor provides: the edited order's key and company,
    // whether it is being inserted, and its save (save, then edit again).
    std::function<double()> IdOrdemDestino = [] { return 0.0; };
    std::function<double()> EmpresaDestino = [] { return 0.0; };
    std::function<bool()> OrdemInserindo = [] { return false; };
    std::function<void()> GravaOrdemVenda = [] {};

    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_SairClick(ui::TObject* Sender) override;
    void edtOrdemOrigemExit(ui::TObject* Sender);
    void btnOrdemOrigemClick(ui::TObject* Sender);
    // 1 ticks, 0 unticks, -1 inverts every row of the current row's order.
    void Marca(int Valor);

private:
    void AbreItens(double Origem);
    void Limpa();
};
