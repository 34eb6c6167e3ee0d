/*
 * Builds queries on one database and opens them with values bound by name before the open.
 */
#include "receivables/ConsultasDevolucao.h"

namespace devolucao {

std::unique_ptr<db::TQuery> NovaQuery(const char* Nome, const std::string& Sql) {
    auto q = std::make_unique<db::TQuery>(Nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(Sql);
    return q;
}

std::unique_ptr<db::TQuery> Consulta(const std::string& Sql, Valores Parametros) {
    auto q = NovaQuery("Q_Consulta", Sql);
    for (const auto& [nome, valor] : Parametros)
        if (db::TParam* p = q->Params().FindParam(nome)) p->SetValue(valor);
    q->Open();
    return q;
}

// The temporary query lives until the end of the expression, so IsEmpty reads it before it is
// freed.
bool Existe(const std::string& Sql, Valores Parametros) { return !Consulta(Sql, Parametros)->IsEmpty(); }

}  // namespace devolucao
