#pragma once
// A row's fields as the printed slips and duplicates read them: text, number
// and short date, each empty (or 0) for a null.
#include <string>

#include "platform/db/DataSet.h"

namespace camposconsulta {

std::string Texto(const db::TDataSet& Dados, const std::string& Nome);
double Numero(const db::TDataSet& Dados, const std::string& Nome);
// The date in the workstation's short date format.
std::string Data(const db::TDataSet& Dados, const std::string& Nome);

}  // namespace camposconsulta
