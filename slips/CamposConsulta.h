#pragma once
// A row's fields as the printed slips and duplicates read them (text,
// number and short date, each empty or 0 for a null), and the duplicates'
// printed mark.
#include <string>

#include "platform/db/DataSet.h"

namespace camposconsulta {

std::string Texto(const db::TDataSet& Dados, const std::string& Nome);
double Numero(const db::TDataSet& Dados, const std::string& Nome);
// The date in the workstation's short date format.
std::string Data(const db::TDataSet& Dados, const std::string& Nome);

}  // namespace camposconsulta

#include "platform/db/Query.h"

// The duplicate of a title marked printed ('G' -> 'I'); a title in another
// state is left as it is. Both duplicate printers mark through it.
class TMarcaDuplicata {
public:
    TMarcaDuplicata();
    void Marca(const rtl::Variant& SequencialTitulo);
    // The connection the marks are written on (for the caller's unit of work).
    db::TCustomConnection& Conexao() { return *marca_.Database(); }

private:
    db::TQuery marca_{"Q_MarcaDuplicata"};
};
