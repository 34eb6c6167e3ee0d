#pragma once
// "Relação Cheques Emitidos": the cheques of the last batch, one row per paid
// title (or the cheque itself when it pays none), grouped by supplier.
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"

class TF_Rel_Cheque_Emitido {
public:
    // The movements' keys, comma-separated; the bank's name for the header.
    TF_Rel_Cheque_Emitido(const std::string& Movimentos, const std::string& NomeBanco);
    std::unique_ptr<db::TQuery> Q_Cheque;
    std::unique_ptr<print::TDBPipeline> PL_Cheque;
    print::TReport Relatorio;
};
