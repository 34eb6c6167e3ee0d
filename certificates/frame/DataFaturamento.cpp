/*
 * Asks the database for a company's billing date through a fresh query on each call, falling back
 * to today when there is none.
 */
#include "certificates/frame/DataFaturamento.h"

#include <memory>

#include "platform/db/Query.h"

namespace certificados {

namespace {

std::unique_ptr<db::TQuery> Consulta(int64_t empresa) {
    auto q = std::make_unique<db::TQuery>("Q_DataFaturamento");
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "SELECT KORVA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO(:CODIGO_EMPRESA) Data_Faturamento FROM DUAL");
    q->ParamByName("CODIGO_EMPRESA").SetAsInteger(static_cast<int>(empresa));
    q->Open();
    return q;
}

}  // namespace

rtl::TDateTime DataFaturamento(int64_t empresa) {
    auto q = Consulta(empresa);
    // The function can answer with a row whose value is null, so both cases are tested.
    if (q->IsEmpty() || q->FieldByName("Data_Faturamento").IsNull()) return rtl::Date();
    return q->FieldByName("Data_Faturamento").AsDateTime();
}

// A row with a null date still counts as an answer here.
bool DataFaturamentoResponde(int64_t empresa) { return !Consulta(empresa)->IsEmpty(); }

}  // namespace certificados
