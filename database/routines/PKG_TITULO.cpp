// Server routines of the title packages: the due-date release of a payable
// title and the formatted number of a receivable title.
#include <cmath>

#include "database/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// 1 when a release row matches company, supplier, number, user and due day; else 0.
Variant LiberacaoVencimentoPagar(RoutineCall& c) {
    const std::vector<Variant>& a = c.args;
    for (size_t i = 0; i < 5; ++i)
        if (a.at(i).IsNull()) return Variant(0);
    auto st = c.connection.Prepare(
        "SELECT COUNT(*) FROM KORVA_FIN.LIBERACAO_VENCIMENTO_PAGAR WHERE CODIGO_EMPRESA = :empresa "
        "AND CODIGO_FORNECEDOR = :fornecedor AND NUMERO_TITULO = :numero AND UPPER(USUARIO_LIBERADO) = UPPER(:usuario) "
        "AND TRUNC(DATA_VENCIMENTO) = TRUNC(:vencimento)");
    st->Bind(0, a[0]);
    st->Bind(1, a[1]);
    st->Bind(2, Variant(a[2].AsString()));
    st->Bind(3, Variant(a[3].AsString()));
    st->Bind(4, a[4]);
    return Variant(st->Step() && st->Column(0).AsInt64() > 0 ? 1 : 0);
}

// The prefix, the separator (the company's SEPARADOR_SUFIXO_PARCELA when none
// is given) and the instalment, laid into the format when there is one ("00").
Variant FormataNumeroTituloReceber(RoutineCall& c) {
    const std::vector<Variant>& a = c.args;
    const std::string prefixo = a.at(1).IsNull() ? std::string() : a[1].AsString();
    std::string separador = a.at(3).IsNull() ? std::string() : a[3].AsString();
    const std::string formato = a.at(4).IsNull() ? std::string() : a[4].AsString();
    if (separador.empty() && !a.at(0).IsNull()) {
        auto st = c.connection.Prepare(
            "SELECT SEPARADOR_SUFIXO_PARCELA FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa");
        st->Bind(0, a[0]);
        if (st->Step() && !st->Column(0).IsNull()) separador = st->Column(0).AsString();
    }
    std::string parcela;
    if (!a.at(2).IsNull()) {
        const double valor = a[2].AsFloat();
        parcela = formato.empty() ? rtl::FloatToStr(valor) : rtl::FormatFloat(formato, valor);
    }
    return Variant(prefixo + separador + parcela);
}

}  // namespace

void RegisterTituloRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR",
           {ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In}, true, LiberacaoVencimentoPagar});
    r.Add({"KORVA_FIN.PKG_TITULO_RECEBER.FORMATANUMEROTITULORECEBER",
           {ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In}, true, FormataNumeroTituloReceber});
}

}  // namespace database
