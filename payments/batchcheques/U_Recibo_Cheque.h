#pragma once
// The cheque receipts: one A4 page per receipt that the payee signs.
#include <memory>
#include <vector>

#include "payments/batchcheques/ImpressaoChequeLote.h"
#include "platform/db/MemData.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"

class TF_Recibo_Cheque {
public:
    TF_Recibo_Cheque();
    // The receipts of the cheques (Q_Recibo reopened with them).
    void Abre(const std::vector<chequelote::TRecibo>& Recibos);

    std::unique_ptr<db::TClientDataSet> Q_Recibo;
    std::unique_ptr<print::TDBPipeline> PL_Recibo;
    print::TReport Relatorio;

private:
    // The three computed texts of the row being printed.
    void DetalheAntesDeImprimir();
};
