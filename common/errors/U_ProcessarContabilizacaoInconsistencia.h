/*
 * Keeps the query, its two readers and the report together in one window. The smart pointers own
 * the data objects and the report, while the raw pointers refer to the form's controls and to
 * labels inside the report.
 */
#pragma once
// The accounting-inconsistency screen: what a failed posting could not post,
// listed and printable, shown by the error handler.
#include <memory>
#include <string>

#include "common/forms/C_Form5.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    TF_ProcessarContabilizacaoInconsistencia();
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Declared before the data source and the pipeline built on it: members are destroyed in
    // reverse order, so both go before the query.
    std::unique_ptr<db::TQuery> Q_Inconsistencia;
    std::unique_ptr<db::TDataSource> DS_Inconsistencia;
    ui::TSpeedButton* B_Imprime = nullptr;
    ui::TcxGrid* cxGrid1 = nullptr;
    ui::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;

    std::unique_ptr<print::TDBPipeline> Q_Relatorio;
    // Reads through Q_Relatorio and must stay declared after it; pplbEmpresa and pplbPeriodo are
    // valid only while this report lives.
    std::unique_ptr<print::TReport> Relatorio;
    print::TLabel* pplbEmpresa = nullptr;
    print::TLabel* pplbPeriodo = nullptr;

    std::string sEmpresaContabil;
    std::string sPeriodoContabil;

    void FormCreate(ui::TObject* Sender) override;
    void B_ImprimeClick(ui::TObject* Sender);
    void RelatorioBeforePrint(print::TReport& Sender);
    // The report's pages (what B_Imprime sends to the printer).
    print::TDocument GeraRelatorio();

    void AfterConstruction() override;

private:
    void MontaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
