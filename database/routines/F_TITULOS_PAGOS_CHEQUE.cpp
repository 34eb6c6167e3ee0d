// The titles a cheque pays, as its receipt names them: each title's species
// code and number, joined by ", " in the order of the title keys.
#include <string>

#include "database/Database.h"

namespace database {

void RegisterTitulosPagosChequeRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_FIN.F_TITULOS_PAGOS_CHEQUE", {db::ParamMode::In}, true, [](db::RoutineCall& c) {
               auto st = c.connection.Prepare(
                   "SELECT TRIM(NVL(E.CODIGO_ESPECIE, '') || ' ' || T.NUMERO_TITULO) FROM KORVA_FIN.PAGAMENTO_TITULO P "
                   "JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
                   "LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
                   "WHERE P.SEQUENCIAL_MOVIMENTO = :1 ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
               st->Bind(0, c.args[0]);
               std::string texto;
               while (st->Step()) {
                   if (!texto.empty()) texto += ", ";
                   texto += st->Column(0).AsString();
               }
               return texto.empty() ? rtl::Variant::Null() : rtl::Variant(texto);
           }});
}

}  // namespace database
