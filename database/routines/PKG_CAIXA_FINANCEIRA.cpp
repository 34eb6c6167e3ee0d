// The cashier of a receiving account (KORVA_FIN.PKG_CAIXA_FINANCEIRA): what
// its open cashier holds.
#include "database/Database.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

// The latest opening ('A') of the account and every event after it, unless a
// total closing ('F') came after it: then the cashier is closed and holds 0.
Variant Saldo(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant(0.0);
    auto st = c.connection.Prepare(
        "SELECT TIPO, VALOR FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :conta "
        "AND ID_CAIXA_FINANCEIRA >= (SELECT NVL(MAX(ID_CAIXA_FINANCEIRA), 0) FROM KORVA_FIN.CAIXA_FINANCEIRA "
        "WHERE SEQUENCIAL_CONTA_CORRENTE = :conta2 AND TIPO = 'A') ORDER BY ID_CAIXA_FINANCEIRA");
    st->Bind(0, c.args[0]);
    st->Bind(1, c.args[0]);
    int64_t saldo = 0;
    bool aberto = false;
    while (st->Step()) {
        const std::string tipo = st->Column(0).IsNull() ? std::string() : st->Column(0).AsString();
        const int64_t valor = st->Column(1).IsNull() ? 0 : rtl::AmountToCents(st->Column(1).AsFloat());
        if (tipo == "A") aberto = true;
        if (tipo == "F") aberto = false;
        if (tipo != "F" && tipo != "P") saldo += valor;
    }
    return Variant(aberto ? CentavosParaValor(saldo) : 0.0);
}

// The account's greatest number of a printed line (0 without any).
Variant UltimoSequencial(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant(int64_t{0});
    auto st = c.connection.Prepare(
        "SELECT NVL(MAX(SEQUENCIAL), 0) FROM KORVA_FIN.CAIXA_FINANCEIRA WHERE SEQUENCIAL_CONTA_CORRENTE = :conta");
    st->Bind(0, c.args[0]);
    return Variant(st->Step() && !st->Column(0).IsNull() ? static_cast<int64_t>(st->Column(0).AsFloat()) : int64_t{0});
}

}  // namespace

void RegisterCaixaFinanceiraRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_FIN.PKG_CAIXA_FINANCEIRA.SALDO", {ParamMode::In}, true, Saldo});
    r.Add({"KORVA_FIN.PKG_CAIXA_FINANCEIRA.ULTIMO_SEQUENCIAL", {ParamMode::In}, true, UltimoSequencial});
}

}  // namespace database
