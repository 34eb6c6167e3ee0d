// Server routines of payable-title occurrences: whether the session user may
// use an occurrence type, and the title change a title-changing occurrence
// makes when it is stored and undoes when it is deleted.
#include "database/Database.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// The title column an occurrence type changes ("U" number, "R" bank number).
const char* ColunaDoCampo(const std::string& campo) {
    if (campo == "U") return "NUMERO_TITULO";
    if (campo == "R") return "NUMERO_TITULO_BANCO";
    return nullptr;
}

struct Ocorrencia {
    bool existe = false;
    Variant titulo, complemento, anterior;
    const char* coluna = nullptr;
};

// The history row and, when its type changes the title, the column it changes.
Ocorrencia Le(db::Connection& c, const Variant& id) {
    auto st = c.Prepare(
        "SELECT H.SEQUENCIAL_TITULO_PAGAR, H.COMPLEMENTO, H.VALOR_ANTERIOR, O.CAMPO_MODIFICACAO,"
        " NVL(O.ATUALIZA_TITULO, 0) FROM KORVA_FIN.HISTORICO_OCORRENCIA H"
        " JOIN KORVA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
        " WHERE H.ID_HISTORICO_OCORRENCIA = :1");
    st->Bind(0, id);
    Ocorrencia o;
    if (!st->Step()) return o;
    o.existe = true;
    o.titulo = st->Column(0);
    o.complemento = st->Column(1);
    o.anterior = st->Column(2);
    if (st->Column(4).AsFloat() == 1 && !st->Column(3).IsNull()) o.coluna = ColunaDoCampo(st->Column(3).AsString());
    return o;
}

}  // namespace

void RegisterOcorrenciaPagarRoutines(db::RoutineRegistry& r) {
    // 1 unless the type has a list of users and the session user is not on it.
    r.Add({"KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO", {ParamMode::In}, true, [](RoutineCall& c) {
               auto lista = c.connection.Prepare(
                   "SELECT COUNT(*), NVL(SUM(CASE WHEN UPPER(USUARIO) = UPPER(:1) THEN 1 ELSE 0 END), 0)"
                   " FROM KORVA_FIN.OCORRENCIA_PAGAR_USUARIO WHERE ID_OCORRENCIA_PAGAR = :2");
               lista->Bind(0, Variant(c.session.user));
               lista->Bind(1, c.args[0]);
               if (!lista->Step() || lista->Column(0).AsFloat() == 0) return Variant(1);
               return Variant(lista->Column(1).AsFloat() > 0 ? 1 : 0);
           }});
    // A stored occurrence of a title-changing type writes its complement into
    // the title and keeps the value it replaced.
    r.Add({"KORVA_FIN.PKG_OCORRENCIA_PAGAR.ATUALIZA_TITULO", {ParamMode::In}, false, [](RoutineCall& c) {
               const Ocorrencia o = Le(c.connection, c.args[0]);
               if (!o.existe || !o.coluna) return Variant::Null();
               const std::string coluna = o.coluna;
               auto st = c.connection.Prepare("SELECT " + coluna +
                                              " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
               st->Bind(0, o.titulo);
               const Variant anterior = st->Step() ? st->Column(0) : Variant::Null();
               c.connection.Execute("UPDATE KORVA_FIN.HISTORICO_OCORRENCIA SET VALOR_ANTERIOR = :1"
                                    " WHERE ID_HISTORICO_OCORRENCIA = :2",
                                    {anterior, c.args[0]});
               c.connection.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET " + coluna +
                                        " = :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                                    {o.complemento, o.titulo});
               return Variant::Null();
           }});
    // Before a title-changing occurrence is deleted: the value it replaced goes back.
    r.Add({"KORVA_FIN.PKG_OCORRENCIA_PAGAR.RESTAURA_TITULO", {ParamMode::In}, false, [](RoutineCall& c) {
               const Ocorrencia o = Le(c.connection, c.args[0]);
               if (!o.existe || !o.coluna) return Variant::Null();
               c.connection.Execute(std::string("UPDATE KORVA_FIN.TITULO_PAGAR SET ") + o.coluna +
                                        " = :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                                    {o.anterior, o.titulo});
               return Variant::Null();
           }});
}

}  // namespace database
