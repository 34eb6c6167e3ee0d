// Server routines the export orders call: which companies the user may see.
#include "database/Database.h"

namespace database {

void RegisterOrdemVendaRoutines(db::RoutineRegistry& r) {
    // The finance registers may define the company rights with their own table;
    // without them every existing company is open to the user.
    if (!r.Find("KORVA.PERMISSAO_EMPRESA"))
        r.Add({"KORVA.PERMISSAO_EMPRESA", {db::ParamMode::In}, true, [](db::RoutineCall& c) {
                   if (c.args.empty() || c.args[0].IsNull()) return rtl::Variant(int64_t{0});
                   auto st = c.connection.Prepare("SELECT 1 FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1");
                   st->Bind(0, c.args[0]);
                   return rtl::Variant(int64_t{st->Step() ? 1 : 0});
               }});
}

}  // namespace database
