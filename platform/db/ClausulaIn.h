#pragma once
// KORVA.CLAUSULA_IN: the key lists (one CHAVE per list) a screen fills with
// the rows chosen, for the SQL that reads them next ("IN (SELECT NUMERO FROM
// KORVA.CLAUSULA_IN WHERE CHAVE = n)"). The engine keeps the rows private to
// the connection that wrote them.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"

namespace db {

// A query without owner holding the text, on the connection the maker serves.
using NovaQuery = std::function<std::unique_ptr<TCustomQuery>(const std::string& SQL)>;

void LimpaClausulaIn(const NovaQuery& Nova, int Chave);
// The column by the value's type (NUMERO, DATA, CARACTER); the value bound as
// text or with its own type.
void InsereClausulaIn(const NovaQuery& Nova, int Chave, const rtl::Variant& Valor, bool ComoTexto);

// The maker of queries on the database of that name.
NovaQuery QueriesOn(const std::string& DatabaseName = "Data_Base");

}  // namespace db
