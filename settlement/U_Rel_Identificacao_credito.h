#pragma once
// "Relatório Identificação de Crédito": the list's current result printed
// "Analítico" (each credit with its title, cheque and refund lines) or
// "Sintético" (one line per credit), to the preview or the printer.
#include <memory>

#include "common/forms/C_Print_Form.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/StdCtrls.h"

// The two layouts over the list's query and the three line queries.
class TRelatoriosIdentificacaoCredito {
public:
    explicit TRelatoriosIdentificacaoCredito(db::TQuery& Creditos);
    std::unique_ptr<db::TQuery> Q_Rel_Titulo, Q_Rel_Cheque, Q_Rel_Devolucao;
    // The layout, built afresh over the list's rows.
    print::TReport& Relatorio(bool Analitico);

private:
    db::TQuery& creditos_;
    std::unique_ptr<print::TDBPipeline> ppBDEPipeline1, ppBDEPipeline2, ppBDEPipeline3, ppBDEPipeline5;
    std::unique_ptr<print::TReport> relatorio_;
};

class TF_Rel_Identificacao_credito : public TF_Print_Form {
public:
    TF_Rel_Identificacao_credito();
    ~TF_Rel_Identificacao_credito() override;
    ui::TRadioButton* RbAnalitico = nullptr;
    ui::TRadioButton* RbSintetico = nullptr;
    void B_VisualizaClick(ui::TObject* Sender) override;
    void B_ImprimeClick(ui::TObject* Sender) override;
    // The chosen layout over the list's current rows.
    print::TReport& Relatorio();

private:
    std::unique_ptr<TRelatoriosIdentificacaoCredito> relatorios_;
};
