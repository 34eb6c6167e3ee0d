// Server routines of the export invoices: an entry note's cost apportioned to
// the invoices it served.
#include <cmath>
#include <vector>

#include "database/Database.h"
#include "platform/rtl/Currency.h"

namespace database {

namespace {

using rtl::Variant;

// The note's cost on the account is shared among the note's invoices in
// proportion to what each invoice sold (its shipped notes); invoices that sold
// nothing yet share it equally. The shares are in cents and the last invoice
// takes what rounding left, so the parts add up to the cost.
Variant RateioDespesasInvoice(db::RoutineCall& c) {
    if (c.args.size() < 3 || c.args[0].IsNull() || c.args[1].IsNull() || c.args[2].IsNull()) return Variant::Null();
    auto custo = c.connection.Prepare(
        "SELECT SUM(VALOR) FROM KORVA_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :1 "
        "AND CODIGO_CONTA_CONTABIL = :2");
    custo->Bind(0, c.args[2]);
    custo->Bind(1, c.args[1]);
    if (!custo->Step() || custo->Column(0).IsNull()) return Variant::Null();
    const int64_t total = rtl::AmountToCents(custo->Column(0).AsFloat());
    struct Parte {
        int64_t invoice;
        double vendido;
    };
    std::vector<Parte> partes;
    auto invoices = c.connection.Prepare(
        "SELECT N.ID_INVOICE, (SELECT NVL(SUM(NS.VALOR_TOTAL), 0) FROM KORVA_VEN.CONTAINER CT "
        "JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = CT.SEQUENCIAL_PEDIDO AND NS.SITUACAO = 'I' "
        "WHERE CT.ID_INVOICE = N.ID_INVOICE) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE N "
        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1 ORDER BY N.ID_INVOICE");
    invoices->Bind(0, c.args[2]);
    while (invoices->Step()) partes.push_back({invoices->Column(0).AsInt64(), invoices->Column(1).AsFloat()});
    const int64_t invoice = c.args[0].AsInt64();
    double vendido = 0;
    bool pertence = false;
    for (const Parte& p : partes) {
        vendido += p.vendido;
        pertence = pertence || p.invoice == invoice;
    }
    if (!pertence) return Variant::Null();
    int64_t distribuido = 0;
    for (size_t i = 0; i < partes.size(); ++i) {
        const int64_t parte =
            i + 1 == partes.size()
                ? total - distribuido
                : (vendido > 0 ? std::llround(static_cast<double>(total) * partes[i].vendido / vendido)
                               : total / static_cast<int64_t>(partes.size()));
        if (partes[i].invoice == invoice) return Variant(static_cast<double>(parte) / 100.0);
        distribuido += parte;
    }
    return Variant::Null();
}

}  // namespace

void RegisterInvoiceRoutines(db::RoutineRegistry& r) {
    r.Add({"KORVA_VEN.PKG_INVOICE.RATEIO_DESPESAS_INVOICE",
           {db::ParamMode::In, db::ParamMode::In, db::ParamMode::In},
           true,
           RateioDespesasInvoice});
}

}  // namespace database
