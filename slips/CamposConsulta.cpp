/*
 * Reads query fields with nulls replaced by a neutral value, so callers can join and calculate
 * without testing each field, and marks duplicates as printed through one reusable update.
 */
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

TMarcaDuplicata::TMarcaDuplicata() {
    marca_.SetDatabaseName("Data_Base");
    // The state test in the WHERE clause makes a repeated mark harmless, since the second update
    // matches no row.
    marca_.SQL().SetText(
        "UPDATE KORVA_FIN.TITULO_RECEBER tr SET tr.situacao_duplicata = 'I' "
        "WHERE tr.sequencial_titulo_receber = :p_sequencial_titulo_receber AND tr.situacao_duplicata = 'G'");
}

void TMarcaDuplicata::Marca(const rtl::Variant& SequencialTitulo) {
    // The number of rows changed is not checked, so a title that does not match raises no error
    // here.
    marca_.ParamByName("p_sequencial_titulo_receber").SetValue(SequencialTitulo);
    marca_.ExecSQL();
}
