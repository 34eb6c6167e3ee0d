#pragma once
// The goods-return screens' own queries on "Data_Base": a statement made in
// code, and a look-up opened with bound values.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"

namespace devolucao {

using Valores = std::initializer_list<std::pair<const char*, rtl::Variant>>;

// A query on "Data_Base" holding the text, not open.
std::unique_ptr<db::TQuery> NovaQuery(const char* Nome, const std::string& Sql);
// The text opened with the values bound by name; a value the text does not
// use is left out (the texts differ by mode).
std::unique_ptr<db::TQuery> Consulta(const std::string& Sql, Valores Parametros);
bool Existe(const std::string& Sql, Valores Parametros);

}  // namespace devolucao
