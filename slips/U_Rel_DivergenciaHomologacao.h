#pragma once
// The divergence report of the slip homologation check: the differences the
// connection's latest check recorded, with the account, bank, agency, company
// and species of the first row, and the company's logo, on a letter page
// shown in the preview.
#include <memory>

#include "common/forms/C_Filter.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"

class TF_Rel_DivergenciaHomologacao : public TFilter {
public:
    TF_Rel_DivergenciaHomologacao();
    ~TF_Rel_DivergenciaHomologacao() override;

    std::unique_ptr<db::TQuery> Q_DivergenciaHomologacaoBoleto;
    std::unique_ptr<print::TDBPipeline> ppDB_DivergenciaHomologacao;
    std::unique_ptr<print::TReport> ppR_DivergenciaHomologacao;
    print::TLabel* ppLabelTitulo = nullptr;
    print::TLabel* ppLabelUsuario = nullptr;
    print::TImage* ppImageLogo = nullptr;  // the current company's logo, read once per form

    // Opens the divergences, previews the report, closes the query (also on failure).
    void Pr_ImprimeDivergenciaHomologacao();
    // The report's pages for the divergences now recorded (opens and closes the query).
    print::TDocument GeraRelatorio();

private:
    void MontaRelatorio();
    void CarregaLogotipo();
    bool logotipoCarregado_ = false;
    // Opens the query and sets the labels, runs f, closes the query whatever happens.
    template <class F>
    auto ComDivergencias(F&& f);
};
