// Server routines of exchange-contract movements: the balances that bound a
// movement's amount, an invoice's sale value and the national value of the
// invoice receipt that settled a movement.
//
// Balances, each in the contract's (= the invoice's) currency, computed in
// cents and never below what the rows say:
//   RETORNA_SALDO_CONTRATO(mov, contrato)          = contract VALOR − Σ its other movements
//   RETORNA_SALDO_INVOICE_FINANC(mov, invoice, d)  = invoice sale value − Σ its other movements
//   RETORNA_SALDO_INVOICE(mov, invoice, d, op)     = the same as the financial balance
//   RETORNA_SALDO_APLICACAO(invoice, mov)          = invoice sale value − Σ its other applications
// "Other" leaves out the movement being edited (its key, null for none), so an
// edited movement may keep its own amount.
#include "database/Database.h"
#include "platform/rtl/Currency.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

int64_t Centavos(db::Connection& c, const std::string& sql, const std::vector<Variant>& params) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    if (!st->Step() || st->Column(0).IsNull()) return 0;
    return rtl::AmountToCents(st->Column(0).AsFloat());
}

Variant Reais(int64_t centavos) { return Variant(static_cast<double>(centavos) / 100.0); }

// The movement being edited as a key that matches no row when there is none.
Variant Movimento(const Variant& v) { return v.IsNullOrEmpty() ? Variant(-1) : v; }

// What the invoice sold in the order's currency: each container product's
// shipped quantity (the weight, truncated to two decimals, for weighed products; the
// ordered quantity until shipped) times its price, rounded per line.
int64_t ValorMoedaVenda(db::Connection& c, const Variant& invoice) {
    return Centavos(c,
                    "SELECT SUM(ROUND(NVL(CASE WHEN CP.TIPO_UNIDADE = 'P' THEN TRUNC(CP.PESO_EXPEDIDO, 2)\n"
                    "                          ELSE CP.QUANTIDADE_EXPEDIDO END, CP.QUANTIDADE) * CP.VALOR, 2))\n"
                    "  FROM KORVA_VEN.CONTAINER C JOIN KORVA_VEN.CONTAINER_PRODUTO CP ON CP.ID_CONTAINER = C.ID_CONTAINER\n"
                    " WHERE C.ID_INVOICE = :1",
                    {invoice});
}

int64_t OutrosDaInvoice(db::Connection& c, const Variant& invoice, const Variant& mov, bool soAplicacoes) {
    return Centavos(c,
                    std::string("SELECT SUM(VALOR) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
                                " WHERE ID_INVOICE = :1 AND ID_MOVIMENTO_CONTRATO_CAMBIO <> :2") +
                        (soAplicacoes ? " AND NVL(ADIANTAMENTO, 0) = 0" : ""),
                    {invoice, Movimento(mov)});
}

Variant SaldoInvoice(RoutineCall& c) {
    const Variant& mov = c.args[0];
    const Variant& invoice = c.args[1];
    if (invoice.IsNullOrEmpty()) return Variant(0.0);
    return Reais(ValorMoedaVenda(c.connection, invoice) - OutrosDaInvoice(c.connection, invoice, mov, false));
}

}  // namespace

void RegisterMovimentoContratoCambioRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_FIN.PKG_MOVIMENTO_CONTRATO_CAMBIO.";
    r.Add({p + "RETORNA_SALDO_CONTRATO", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
               const Variant& mov = c.args[0];
               const Variant& contrato = c.args[1];
               if (contrato.IsNullOrEmpty()) return Variant(0.0);
               const int64_t valor = Centavos(
                   c.connection, "SELECT VALOR FROM KORVA_FIN.CONTRATO_CAMBIO WHERE ID_CONTRATO_CAMBIO = :1", {contrato});
               const int64_t usado = Centavos(c.connection,
                                              "SELECT SUM(VALOR) FROM KORVA_FIN.MOVIMENTO_CONTRATO_CAMBIO\n"
                                              " WHERE ID_CONTRATO_CAMBIO = :1 AND ID_MOVIMENTO_CONTRATO_CAMBIO <> :2",
                                              {contrato, Movimento(mov)});
               return Reais(valor - usado);
           }});
    r.Add({p + "RETORNA_SALDO_INVOICE_FINANC", {ParamMode::In, ParamMode::In, ParamMode::In}, true, SaldoInvoice});
    r.Add({p + "RETORNA_SALDO_INVOICE", {ParamMode::In, ParamMode::In, ParamMode::In, ParamMode::In}, true,
           SaldoInvoice});
    r.Add({p + "RETORNA_SALDO_APLICACAO", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
               const Variant& invoice = c.args[0];
               const Variant& mov = c.args[1];
               if (invoice.IsNullOrEmpty()) return Variant(0.0);
               return Reais(ValorMoedaVenda(c.connection, invoice) -
                            OutrosDaInvoice(c.connection, invoice, mov, true));
           }});
    r.Add({"KORVA_VEN.PKG_INVOICE.VALOR_MOEDA_VENDA", {ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNullOrEmpty()) return Variant(0.0);
               return Reais(ValorMoedaVenda(c.connection, c.args[0]));
           }});
    // The national amount of an invoice receipt (what the bank credited).
    r.Add({"KORVA_FIN.PKG_RECEBIMENTO_FATURA.VALOR_RECEBIMENTO_MOEDA", {ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNullOrEmpty()) return Variant::Null();
               auto st = c.connection.Prepare(
                   "SELECT NVL(NULLIF(VALOR_LIQUIDO, 0), VALOR) FROM KORVA_FIN.RECEBIMENTO_FATURA "
                   "WHERE SEQUENCIAL_RECEBIMENTO_FATURA = :1");
               st->Bind(0, c.args[0]);
               return st->Step() ? st->Column(0) : Variant::Null();
           }});
}

}  // namespace database
