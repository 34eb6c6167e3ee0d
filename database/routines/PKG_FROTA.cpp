// Server routines of the fleet that the certificates and guides call.
#include "database/Database.h"

namespace database {

namespace {

using rtl::Variant;

// The description of a vehicle or other equipment by its code; Null for an
// unknown code.
Variant DescricaoEquipamento(db::RoutineCall& c) {
    if (c.args.empty() || c.args[0].IsNull()) return Variant::Null();
    auto st = c.connection.Prepare("SELECT DESCRICAO FROM KORVA_FRO.VEICULO WHERE CODIGO_VEICULO = :1");
    st->Bind(0, c.args[0]);
    if (!st->Step()) return Variant::Null();
    return st->Column(0);
}

}  // namespace

void RegisterFrotaRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_FRO.DESCRICAO_EQUIPAMENTO", {db::ParamMode::In}, true, DescricaoEquipamento});
}

}  // namespace database
