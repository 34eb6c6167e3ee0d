#pragma once
// "Identificação Crédito Fornecedor": the supplier credits of a period, of
// one supplier or all, pending, identified or both; pending ones red,
// identified ones blue; "&Detalhes" opens the credit's detail; "&Imprime"
// sums the credits found per currency.
#include <memory>
#include <string>

#include "common/forms/C_EntryGrid2.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_IdentificacaoCreditoPagarDetalhe;

class TF_IdentificacaoCreditoPagar : public TF_EntryGrid2 {
public:
    TF_IdentificacaoCreditoPagar();
    ~TF_IdentificacaoCreditoPagar() override;

    ui::TEdit* EdFornecedor = nullptr;
    ui::TSpeedButton* b_fornecedor = nullptr;
    ui::TLabel* lbRazaoFornecedor = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit1 = nullptr;
    ui::TDateEdit* RaruzoDateTimeEdit2 = nullptr;
    ui::TCheckBox* CheckBox1 = nullptr;  // "Pendentes"
    ui::TCheckBox* CheckBox2 = nullptr;  // "Identificados"
    ui::TSpeedButton* b_executa = nullptr;
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<db::TQuery> Q_Credito, Q_Resumo;
    std::unique_ptr<db::TUpdateSQL> Upd_Credito;
    std::unique_ptr<db::TDataSource> DS_Credito;

    TF_IdentificacaoCreditoPagarDetalhe* Detalhe = nullptr;
    std::unique_ptr<print::TDBPipeline> ppDBPipeline1, ppDBPipeline2;
    std::unique_ptr<print::TReport> ppReport1;

    void FormShow(ui::TObject* Sender) override;
    void b_executaClick();
    void ClickCheck(ui::TCheckBox* Clicado);
    void EdFornecedorExit();
    void b_fornecedorClick();
    void B_AlteraClick(ui::TObject* Sender) override;
    void B_PrintClick(ui::TObject* Sender) override;
    // The summary per currency of what the list shows, with the list's bound values.
    void AbreResumo();
    // "Identificação Crédito Fornecedor": the credits by supplier and
    // currency with their sums, and the summary per currency.
    print::TReport& Relatorio();
    // Red for a pending credit, blue for an identified one, white when selected.
    ui::TColor CorLinha(bool selecionada) const;
};

extern TF_IdentificacaoCreditoPagar* F_IdentificacaoCreditoPagar;

// A supplier credit's identified total as SQL: the net values of the
// settlements linked to the credit whose key credito names (a column or a
// parameter), 0 when none. What is pending of the credit is its VALOR less it.
std::string TotalIdentificadoCredito(const std::string& credito);
