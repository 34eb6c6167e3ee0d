#pragma once
// The "Ordem Compra" tab of the export order editor: the purchase orders tied
// to the export order, read through the host's connection, and the commands
// that create, alter and delete them through the purchase-order list on its
// own session, or tie and untie existing ones when the export parameters ask
// for it. The editor hosts it: Monta once, Abre for the order shown.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemCompraDireta;

class TAbaOrdemCompraOrdemVenda {
public:
    TAbaOrdemCompraOrdemVenda();
    ~TAbaOrdemCompraOrdemVenda();

    // Places the grid and the three buttons on the tab; Editor owns them.
    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    // The export order shown: its key and company; reads informar_ordem_compra and reopens the grid.
    void Abre(double IdOrdemVenda, double CodigoEmpresa);

    // The editor's save of the export order being edited or inserted (save, then edit again).
    std::function<void()> GravaOrdemVenda = [] {};

    std::unique_ptr<db::TQuery> Q_OrdemCompra;
    std::unique_ptr<db::TDataSource> DS_OrdemCompra;
    ui::TDBGrid* grdOrdemCompra = nullptr;
    ui::TSpeedButton* btnIncluirOrdemCompra = nullptr;
    ui::TSpeedButton* btnAlteraOrdemCompra = nullptr;
    ui::TSpeedButton* btnExcluiOrdemCompra = nullptr;

    double IdOrdemVenda = 0;
    double CodigoEmpresa = 0;
    bool InformarOrdemCompra = false;

    void btnIncluirOrdemCompraClick(ui::TObject* Sender);
    void btnAlteraOrdemCompraClick(ui::TObject* Sender);
    void btnExcluiOrdemCompraClick(ui::TObject* Sender);
    // Ties the purchase order of that document number to the export order.
    void VinculaOrdemCompra(const rtl::Variant& NumeroOrdem);
    // The search over the purchase orders tied to no export order (Part of the tie).
    static const char* const SqlOrdensLivres;

private:
    // The purchase-order list of this export order on its own session, shown to nobody.
    ui::TOwned<TF_OrdemCompraDireta> AbreLista();
    // The same, standing on the grid's selected order, located by year and
    // number (never left on the newest one); empty when it is gone.
    ui::TOwned<TF_OrdemCompraDireta> AbreListaNaSelecionada();
    void Reabre();
    ui::TCustomForm* editor_ = nullptr;
};
