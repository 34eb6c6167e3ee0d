// Payment of payable titles on the database side: the payment transaction's
// header and its cancellation, the days a title is late, what an advance
// has already covered or got back, and a title's IVA withholding.
#include "database/Database.h"
#include "database/routines/EncargosTitulo.h"
#include "platform/rtl/Strings.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

Variant Primeiro(db::Connection& c, const std::string& sql, const std::vector<Variant>& params) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

double Numero(const Variant& v) { return v.IsNullOrEmpty() ? 0.0 : v.AsFloat(); }

// id, company, local company, base date, settlement type: the header of a new payment.
Variant GeraTransacaoPagamento(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "INSERT INTO KORVA_FIN.TRANSACAO_PAGAMENTO (ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "DATA, DATA_BAIXA, CODIGO_TIPO_BAIXA, USUARIO) VALUES (:1, :2, :3, TRUNC(:4), TRUNC(:5), :6, :7)");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    st->Bind(2, c.args.at(2));
    st->Bind(3, c.args.at(3));
    st->Bind(4, c.args.at(3));
    st->Bind(5, c.args.at(4));
    st->Bind(6, Variant(rtl::UpperCase(rtl::Trim(c.session.user))));
    st->Step();
    return Variant::Null();
}

// Removes a transaction that was not executed: its work lines and its header.
// A transaction with final lines is a payment made and stays.
Variant CancelaTransacaoPagamento(RoutineCall& c) {
    const Variant feita = Primeiro(c.connection,
                                   "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1",
                                   {c.args.at(0)});
    if (Numero(feita) > 0) return Variant::Null();
    for (const char* sql : {"DELETE FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1",
                            "DELETE FROM KORVA_FIN.TRANSACAO_PAGAMENTO WHERE ID_TRANSACAO_PAGAMENTO = :1"}) {
        auto st = c.connection.Prepare(sql);
        st->Bind(0, c.args.at(0));
        st->Step();
    }
    return Variant::Null();
}

}  // namespace

void RegisterTransacaoPagamentoRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_FIN.PKG_TRANSACAO_PAGAMENTO.";
    r.Add({p + "GERA_TRANSACAO_PAGAMENTO", std::vector<ParamMode>(5, ParamMode::In), false, GeraTransacaoPagamento});
    r.Add({p + "CANCELA_TRANSACAO_PAGAMENTO", {ParamMode::In}, false, CancelaTransacaoPagamento});
    // Days from the original due date to the day (the payment screens' one rule); 0 without a date.
    r.Add({"KORVA_FIN.DIAS_ATRASO", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNullOrEmpty()) return Variant(0);
               const double dia = c.args[1].IsNullOrEmpty() ? rtl::Date() : c.args[1].AsDateTime();
               return Variant(DiasAtraso(c.args[0].AsDateTime(), dia));
           }});
    // What other titles were paid with the advance title.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(Numero(Primeiro(c.connection,
                                              "SELECT SUM(VALOR_PAGO) FROM KORVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO "
                                              "WHERE SEQUENCIAL_TITULO_ADIANTAMENTO = :1",
                                              {c.args.at(0)})));
           }});
    // What the supplier gave back of the advance: the receivable titles that reimburse it.
    r.Add({"KORVA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO", {ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args.at(0).IsNullOrEmpty()) return Variant(0.0);
               return Variant(Numero(Primeiro(c.connection,
                                              "SELECT SUM(T.VALOR) FROM KORVA_FIN.ADIANTAMENTO_RESARCIMENTO R "
                                              "JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = "
                                              "R.SEQUENCIAL_TITULO_RECEBER WHERE R.ID_ADIANTAMENTO_FORNECEDOR = :1",
                                              {c.args.at(0)})));
           }});
    // The title's IVA withholding (a column of the title).
    r.Add({"KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.VALOR_RETENCAO_TITULO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(Numero(Primeiro(c.connection,
                                              "SELECT VALOR_RETENCAO FROM KORVA_FIN.TITULO_PAGAR WHERE "
                                              "SEQUENCIAL_TITULO_PAGAR = :1",
                                              {c.args.at(0)})));
           }});
}

}  // namespace database
