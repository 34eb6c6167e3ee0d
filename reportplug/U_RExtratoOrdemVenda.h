#pragma once
// TF_RExtratoOrdemVenda: the sales-order statement. The user picks a company
// and an export order; the statement's queries are opened for it, only the
// sections that have rows are printed, one under the other, and the A4
// report goes to the preview or to the printer (or a PDF file).
#include <memory>
#include <string>

#include "platform/ui/NumEdit.h"
#include "common/forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_RExtratoOrdemVenda : public TF_Print_Form5 {
public:
    TF_RExtratoOrdemVenda();
    ~TF_RExtratoOrdemVenda() override;

    ui::TLabel* lblEmpresa = nullptr;
    ui::TDBLookupComboBox* cmbEmpresa = nullptr;
    ui::TLabel* lblOrdemVenda = nullptr;
    ui::TNumEdit* edtOrdemVenda = nullptr;
    ui::TSpeedButton* btnOrdemVenda = nullptr;
    ui::TLabel* txtOrdemVenda = nullptr;

    std::unique_ptr<db::TQuery> Q_Empresa, Q_Relatorio, Q_Produtos, Q_Faturas, Q_ComprasEfetuadas, Q_OrdensCompra,
        Q_Despesas, Q_Creditos;
    std::unique_ptr<db::TDataSource> DS_Empresa, DS_Relatorio, DS_Produtos, DS_Faturas, DS_ComprasEfetuadas,
        DS_OrdensCompra, DS_Despesas, DS_Creditos;
    std::unique_ptr<print::TDBPipeline> ppBDERelatorio, ppBDEProdutos, ppBDEFaturas, ppBDEComprasEfetuadas,
        ppBDEOrdensCompra, ppBDEDespesas, ppBDECreditos;

    // The statement (ppRelatorio of the base points at it) and the parts the
    // screen moves or fills.
    std::unique_ptr<print::TReport> Relatorio;
    print::TSubReport* ppSubReport1 = nullptr;
    print::TSubReport* ppSubReport2 = nullptr;
    print::TSubReport* ppSubReport3 = nullptr;
    print::TSubReport* ppSubReport4 = nullptr;
    print::TSubReport* ppSubReport5 = nullptr;
    print::TSubReport* ppSubReport6 = nullptr;
    print::TRegion* ppRegion1 = nullptr;
    print::TRegion* ppRegion2 = nullptr;
    print::TRegion* ppRegion3 = nullptr;
    print::TImage* ppImage1 = nullptr;
    print::TLabel* ppNomeUsuario = nullptr;

    void FormShow(ui::TObject* Sender) override;
    virtual void btnOrdemVendaClick(ui::TObject* Sender);
    virtual void edtOrdemVendaKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);
    virtual void edtOrdemVendaExit(ui::TObject* Sender);
    void B_VisualizaClick(ui::TObject* Sender) override;
    virtual void ppRelatorioBeforePrint(ui::TObject* Sender);

private:
    void MontaRelatorio();
    void PosicionaSecoes(double ordem);
};

extern TF_RExtratoOrdemVenda* F_RExtratoOrdemVenda;
