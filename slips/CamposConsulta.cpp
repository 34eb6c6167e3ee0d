#include "slips/CamposConsulta.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace camposconsulta {

std::string Texto(const db::TDataSet& Dados, const std::string& Nome) {
    const db::TField& f = Dados.FieldByName(Nome);
    return f.IsNull() ? std::string() : f.AsString();
}

double Numero(const db::TDataSet& Dados, const std::string& Nome) {
    const db::TField& f = Dados.FieldByName(Nome);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

std::string Data(const db::TDataSet& Dados, const std::string& Nome) {
    const db::TField& f = Dados.FieldByName(Nome);
    return f.IsNull() ? std::string() : rtl::FormatDateTime(rtl::FormatSettings().ShortDateFormat, f.AsDateTime());
}

}  // namespace camposconsulta
