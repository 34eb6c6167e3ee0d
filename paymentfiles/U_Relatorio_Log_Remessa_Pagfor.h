#pragma once
// The validation-log report of a remittance: the batch's rows of
// KORVA_FIN.LOG_REMESSA_PAGFOR with their title's number and supplier, under
// the company, batch number and payment date of the run.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"

class TF_Relatorio_Log_Remessa_Pagfor {
public:
    TF_Relatorio_Log_Remessa_Pagfor();
    ~TF_Relatorio_Log_Remessa_Pagfor();

    print::TReport Report;
    db::TQuery Q_Relatorio;
    print::TLabel& QRLabel1;   // title
    print::TLabel& QRLabel2;   // "Empresa: ..."
    print::TLabel& QRLabel11;  // "Número Pagamento: ..."
    print::TLabel& QRLabel3;   // "Data Pagamento: ..."
    double SequencialPagamento = 0;  // the batch whose rows are listed

    // Lays the pages out (opens Q_Relatorio again first).
    print::TDocument Gera();
    void SalvaPdf(const std::string& caminho);
    // Hands the pages to the preview installed by the application and waits
    // for it; without one the pages are only laid out.
    void Preview();
    static std::function<void(const print::TDocument&)>& MostraPreview();

private:
    std::unique_ptr<print::TDBPipeline> pipeline_;
};
