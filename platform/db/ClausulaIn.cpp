/*
 * Empties and fills key lists in KORVA.CLAUSULA_IN through queries obtained from a maker function.
 * A caller clears its key, inserts the values one by one and then runs the SQL that reads them,
 * using a maker on the same connection throughout.
 */
#include "platform/db/ClausulaIn.h"

#include "platform/rtl/SysUtils.h"

namespace db {

void LimpaClausulaIn(const NovaQuery& Nova, int Chave) {
    auto q = Nova("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave");
    q->ParamByName("Chave").SetAsInteger(Chave);
    q->ExecSQL();
}

void InsereClausulaIn(const NovaQuery& Nova, int Chave, const rtl::Variant& Valor, bool ComoTexto) {
    std::string coluna;
    // The type picks the one column that is filled, before a query is made, so an unsupported type
    // such as null raises without touching the table.
    switch (Valor.Type()) {
    case rtl::VarType::SmallInt:
    case rtl::VarType::Integer:
    case rtl::VarType::Int64:
    case rtl::VarType::Single:
    case rtl::VarType::Double:
    case rtl::VarType::Currency:
    case rtl::VarType::Byte: coluna = "NUMERO ) "; break;
    case rtl::VarType::Date: coluna = "DATA )"; break;
    case rtl::VarType::String: coluna = "CARACTER ) "; break;
    default: throw rtl::Exception("Tipo de dado inválido!");
    }
    auto q = Nova("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \n" + coluna + "\nVALUES ( :CHAVE , :DADOS )");
    q->ParamByName("CHAVE").SetAsInteger(Chave);
    if (ComoTexto) q->ParamByName("DADOS").SetAsString(Valor.AsString());
    else q->ParamByName("DADOS").SetValue(Valor);
    q->ExecSQL();
}

NovaQuery QueriesOn(const std::string& DatabaseName) {
    // The name is captured by value, so the maker can outlive the caller's string.
    return [DatabaseName](const std::string& sql) -> std::unique_ptr<TCustomQuery> {
        auto query = std::make_unique<TQuery>();
        query->SetDatabaseName(DatabaseName);
        query->SQL().SetText(sql);
        return query;
    };
}

}  // namespace db
