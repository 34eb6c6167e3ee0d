// Payment of payable titles with cheques received from third persons
// (KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ): the cheque settlement transaction
// of the payment in KORVA.CLAUSULA_IN key 10, the cheques of key 2 settled
// under it for their updated value, the payable titles their effected
// payments cover marked as settled, and the cancel that puts all of it back.
#include "database/Database.h"
#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloPagar.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Centavos;
using servidor::Primeiro;
using servidor::Recusa;
using servidor::Valor;
// Formats an id for the refusal messages with no decimals; a null or empty id comes out as "0", so
// the message can still be built.
std::string Texto(const Variant& v) { return v.IsNullOrEmpty() ? std::string("0") : rtl::FormatFloat("0", v.AsFloat()); }
// Trimmed and upper-cased, so the same login typed differently is stored as one user in USUARIO
// and USUARIO_BAIXA.
Variant Usuario(RoutineCall& c) { return Variant(rtl::UpperCase(rtl::Trim(c.session.user))); }

// What the later steps need from the settlement header: the payment it belongs to, the base date
// that values and dates the cheques, and the state, "A" until settled and "L" afterwards.
struct Cabecalho {
    Variant pagamento, data;
    std::string situacao;
};

// Reads the header without locking it. Callers test situacao themselves, since this refuses only a
// missing id or row.
Cabecalho LeCabecalho(db::Connection& k, const Variant& id) {
    auto st = k.Prepare(
        "SELECT ID_TRANSACAO_PAGAMENTO, DATA_BASE, SITUACAO FROM KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE "
        "WHERE ID_TRANSACAO_LIQUIDACAO_CHEQUE = :1");
    st->Bind(0, id);
    if (id.IsNullOrEmpty() || !st->Step()) Recusa("Transação de liquidação de cheques " + Texto(id) + " inexistente!");
    // A null SITUACAO becomes an empty string, which is not "A", so callers refuse such a header
    // just like a settled one.
    return {st->Column(0), st->Column(1), st->Column(2).IsNull() ? std::string() : st->Column(2).AsString()};
}

// id, company, local company, base date: the header, for the payment of key 10.
Variant GeraTransacaoLiquidacao(RoutineCall& c) {
    db::Connection& k = c.connection;
    // MIN yields one row even when key 10 is empty, so a missing payment arrives as null and is
    // refused below. With several rows, the lowest number is taken.
    const Variant pagamento = Primeiro(k, "SELECT MIN(NUMERO) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10");
    if (pagamento.IsNullOrEmpty()) Recusa("Nenhuma transação de pagamento informada para a liquidação dos cheques!");
    // The header starts in state 'A', which both GeraTransacaoTipoBaixa and LiquidacaoCheques
    // demand. Without a base date today's date is used, and TRUNC drops any time of day.
    k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE (ID_TRANSACAO_LIQUIDACAO_CHEQUE, "
              "ID_TRANSACAO_PAGAMENTO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, DATA_BASE, SITUACAO, USUARIO, "
              "DATA_CRIACAO) VALUES (:1, :2, :3, :4, TRUNC(:5), 'A', :6, SYSDATE)",
              {c.args.at(0), pagamento, c.args.at(1), c.args.at(2),
               c.args.at(3).IsNullOrEmpty() ? Variant::FromDate(rtl::Date()) : c.args[3], Usuario(c)});
    return Variant::Null();
}

// id, settlement transaction, settlement type, value, change.
Variant GeraTransacaoTipoBaixa(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Cabecalho cab = LeCabecalho(k, c.args.at(1));
    if (cab.situacao != "A") Recusa("A transação de liquidação de cheques " + Texto(c.args[1]) + " já foi liquidada!");
    // LiquidacaoCheques does not read these rows; they hang on the header id, by which the cancel
    // deletes them.
    k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA_CHEQUE (ID_TRANSACAO_TIPO_BAIXA, "
              "ID_TRANSACAO_LIQUIDACAO_CHEQUE, CODIGO_TIPO_BAIXA, VALOR, VALOR_TROCO_CHEQUE) VALUES (:1, :2, :3, :4, :5)",
              {c.args.at(0), c.args[1], c.args.at(2), Valor(Centavos(c.args.at(3))), Valor(Centavos(c.args.at(4)))});
    return Variant::Null();
}

// The cheques of key 2 settled for their updated value on the base date,
// each claimed while still unsettled (another workstation may use it too);
// they must add up to the payment's effected payments. The titles those
// payments cover are then settled.
Variant LiquidacaoCheques(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant id = c.args.at(0);
    const Cabecalho cab = LeCabecalho(k, id);
    if (cab.situacao != "A") Recusa("A transação de liquidação de cheques " + Texto(id) + " já foi liquidada!");
    // The list is read in full before any cheque is updated. DISTINCT matters: a cheque listed
    // twice would find its own DATA_BAIXA already set on the second pass and be refused. The
    // ordering makes sessions with overlapping lists update the rows in the same sequence.
    std::vector<Variant> cheques;
    {
        auto st = k.Prepare("SELECT DISTINCT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2 AND NUMERO IS NOT NULL "
                            "ORDER BY NUMERO");
        while (st->Step()) cheques.push_back(st->Column(0));
    }
    if (cheques.empty()) Recusa("Nenhum cheque informado para a liquidação!");
    int64_t totalCheques = 0;
    for (const Variant& q : cheques) {
        auto st = k.Prepare(
            "SELECT DATA_BAIXA, NVL(VALOR_BAIXADO, 0), KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(SEQUENCIAL_CHEQUE_PRE, :1), "
            "KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ATUALIZADO(SEQUENCIAL_CHEQUE_PRE, :2) FROM KORVA_FIN.CHEQUE_PRE "
            "WHERE SEQUENCIAL_CHEQUE_PRE = :3");
        st->Bind(0, cab.data);
        st->Bind(1, cab.data);
        st->Bind(2, q);
        if (!st->Step()) Recusa("Cheque " + Texto(q) + " inexistente!");
        const int64_t aberto = Centavos(st->Column(2));
        const int64_t atualizado = Centavos(st->Column(3));
        // Taken before the update below, with null read as 0; this is the figure the cancel writes
        // back.
        const Variant anterior = st->Column(1);
        if (!st->Column(0).IsNull() || aberto <= 0) Recusa("O cheque " + Texto(q) + " já foi liquidado!");
        // The IS NULL condition repeats the check above at the moment of writing, so a cheque
        // settled in between gives n = 0 and is refused. With 20.00 already in VALOR_BAIXADO and
        // an updated value of 105.00, the cheque ends at 125.00 and 20.00 is kept as the previous
        // amount.
        const int64_t n = k.Execute(
            "UPDATE KORVA_FIN.CHEQUE_PRE SET DATA_BAIXA = TRUNC(:1), VALOR_BAIXADO = NVL(VALOR_BAIXADO, 0) + :2 "
            "WHERE SEQUENCIAL_CHEQUE_PRE = :3 AND DATA_BAIXA IS NULL",
            {cab.data, Valor(atualizado), q});
        if (n != 1) Recusa("O cheque " + Texto(q) + " já foi liquidado!");
        k.Execute("INSERT INTO KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO (ID_TRANSACAO_LIQUIDACAO_CHEQUE, "
                  "SEQUENCIAL_CHEQUE_PRE, VALOR_ABERTO, VALOR_ATUALIZADO, VALOR_BAIXADO_ANTERIOR) "
                  "VALUES (:1, :2, :3, :4, :5)",
                  {id, q, Valor(aberto), Valor(atualizado), anterior});
        // The updated value counts towards the payment, not the open one, in whole cents so that
        // the comparison with totalPago is exact.
        totalCheques += atualizado;
    }
    // what the payment effected without a movement, per title (the cheques pay
    // in the national currency; the title keeps its paid value in its own)
    struct Pago {
        // One title's share of the payment: bruto against aberto decides whether it is settled,
        // while liquido is what the cheques must cover.
        Variant titulo, tipo;
        int64_t bruto = 0, liquido = 0, aberto = 0;
    };
    std::vector<Pago> pagos;
    {
        // The join repeats a title's row for each effected payment, so amounts are summed but the
        // open value takes MAX. Two payments of 60.00 and 40.00 gross on a title open at 100.00
        // give bruto 100.00 and aberto 100.00; summing the open value would give 200.00 and leave
        // the title unsettled.
        auto st = k.Prepare(
            "SELECT L.SEQUENCIAL_TITULO_PAGAR, MIN(L.CODIGO_TIPO_BAIXA), SUM(F.VALOR_BRUTO), SUM(F.VALOR_LIQUIDO), "
            "MAX(L.VALOR_ABERTO) FROM KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E "
            "JOIN KORVA_FIN.PAGAMENTO_FATURA F ON F.ID_PAGAMENTO_FATURA = E.ID_PAGAMENTO_FATURA "
            "JOIN KORVA_FIN.TRANSACAO_TITULO_PAGAR L ON L.ID_TRANSACAO_TITULO_PAGAR = E.ID_TRANSACAO_TITULO_PAGAR "
            "WHERE E.ID_TRANSACAO_PAGAMENTO = :1 GROUP BY L.SEQUENCIAL_TITULO_PAGAR "
            "ORDER BY L.SEQUENCIAL_TITULO_PAGAR");
        st->Bind(0, cab.pagamento);
        while (st->Step()) {
            Pago p;
            p.titulo = st->Column(0), p.tipo = st->Column(1);
            p.bruto = Centavos(st->Column(2)), p.liquido = Centavos(st->Column(3)), p.aberto = Centavos(st->Column(4));
            pagos.push_back(p);
        }
    }
    int64_t totalPago = 0;
    for (const Pago& p : pagos) totalPago += p.liquido;
    if (pagos.empty()) Recusa("Não há pagamentos efetuados na transação " + Texto(cab.pagamento) + "!");
    // No tolerance: cheques of 300.00 against 299.99 paid are refused. The cheques have already
    // been updated by now and this routine does no rollback itself, so undoing them is up to the
    // caller's transaction.
    if (totalPago != totalCheques)
        Recusa("O valor dos cheques " + rtl::FormatFloat("#,##0.00", Valor(totalCheques).AsFloat()) +
               " não confere com o valor pago " + rtl::FormatFloat("#,##0.00", Valor(totalPago).AsFloat()) + "!");
    const Variant usuario = Usuario(c);
    for (const Pago& p : pagos) {
        // Gross rather than net, so a title open at 100.00 with 100.00 gross and 95.00 net is
        // settled, while 60.00 gross leaves it open.
        const bool liquida = p.bruto >= p.aberto;
        // kept as added, so the cancel takes back just this
        const Variant pago = Valor(LiquidoTransacaoTituloPagar(k, p.titulo, cab.pagamento));
        if (liquida) {
            const int64_t n = k.Execute(
                "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TRUNC(:1), USUARIO_BAIXA = :2, CODIGO_TIPO_BAIXA = :3, "
                "VALOR_PAGO = NVL(VALOR_PAGO, 0) + :4 WHERE SEQUENCIAL_TITULO_PAGAR = :5 AND DATA_BAIXA IS NULL",
                {cab.data, usuario, p.tipo, pago, p.titulo});
            if (n != 1) Recusa("O título " + Texto(p.titulo) + " já está liquidado!");
        } else {
            // A partial payment only raises the paid value; DATA_BAIXA stays as it is, so the
            // title can still be settled later.
            k.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = NVL(VALOR_PAGO, 0) + :1 "
                      "WHERE SEQUENCIAL_TITULO_PAGAR = :2",
                      {pago, p.titulo});
        }
        // LIQUIDOU tells the cancel whether this transaction closed the title and must reopen it.
        k.Execute("INSERT INTO KORVA_FIN.LIQUIDACAO_CHEQUE_TITULO (ID_TRANSACAO_LIQUIDACAO_CHEQUE, "
                  "SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO, LIQUIDOU) VALUES (:1, :2, :3, :4)",
                  {id, p.titulo, pago, Variant(liquida ? 1 : 0)});
    }
    // From here a second run for the same header is refused.
    k.Execute("UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO_CHEQUE SET SITUACAO = 'L' WHERE ID_TRANSACAO_LIQUIDACAO_CHEQUE = :1",
              {id});
    k.Execute("DELETE FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR WHERE ID_TRANSACAO_PAGAMENTO = :1", {cab.pagamento});
    // Leftover rows would be picked up by the next settlement: key 10 through MIN, key 2 as extra
    // cheques.
    k.Execute("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE IN (2, 10)");
    return Variant::Null();
}

// Everything of the settlement transaction undone: the cheques get their
// settled value back and are open again, the titles lose what it paid.
// Nothing for a transaction that was never made (0).
Variant CancelaTransacaoLiquidacao(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant id = c.args.at(0);
    if (id.IsNullOrEmpty() || id.AsFloat() == 0) return Variant::Null();
    // Puts back the stored previous amount instead of subtracting, so it must run before the
    // detail rows are deleted below. The same id is bound twice, once for each subquery.
    k.Execute("UPDATE KORVA_FIN.CHEQUE_PRE SET DATA_BAIXA = NULL, VALOR_BAIXADO = (SELECT L.VALOR_BAIXADO_ANTERIOR "
              "FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO L WHERE L.ID_TRANSACAO_LIQUIDACAO_CHEQUE = :1 AND "
              "L.SEQUENCIAL_CHEQUE_PRE = KORVA_FIN.CHEQUE_PRE.SEQUENCIAL_CHEQUE_PRE) WHERE SEQUENCIAL_CHEQUE_PRE IN "
              "(SELECT SEQUENCIAL_CHEQUE_PRE FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TERCEIRO WHERE "
              "ID_TRANSACAO_LIQUIDACAO_CHEQUE = :2)",
              {id, id});
    auto st = k.Prepare("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO, LIQUIDOU FROM KORVA_FIN.LIQUIDACAO_CHEQUE_TITULO "
                        "WHERE ID_TRANSACAO_LIQUIDACAO_CHEQUE = :1");
    st->Bind(0, id);
    std::vector<std::vector<Variant>> titulos;
    while (st->Step()) titulos.push_back({st->Column(0), st->Column(1), st->Column(2)});
    for (const auto& t : titulos) {
        // Titles paid only in part were not closed here, so their settlement date is left alone.
        if (!t[2].IsNullOrEmpty() && t[2].AsInt64() == 1)
            k.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, USUARIO_BAIXA = NULL WHERE "
                      "SEQUENCIAL_TITULO_PAGAR = :1",
                      {t[0]});
        // Subtracts instead of restoring a snapshot, so amounts paid by other transactions since
        // then remain: 150.00 less 100.00 leaves 50.00. GREATEST stops at zero if less than the
        // recorded amount is left.
        k.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = GREATEST(NVL(VALOR_PAGO, 0) - NVL(:1, 0), 0) WHERE "
                  "SEQUENCIAL_TITULO_PAGAR = :2",
                  {t[1], t[0]});
    }
    // Detail tables go first and the header last, so no detail row is left without its header. The
    // names are joined into the text because a table name cannot be a bind parameter.
    for (const char* tabela : {"LIQUIDACAO_CHEQUE_TITULO", "LIQUIDACAO_CHEQUE_TERCEIRO", "TRANSACAO_TIPO_BAIXA_CHEQUE",
                               "TRANSACAO_LIQUIDACAO_CHEQUE"})
        k.Execute(std::string("DELETE FROM KORVA_FIN.") + tabela + " WHERE ID_TRANSACAO_LIQUIDACAO_CHEQUE = :1", {id});
    return Variant::Null();
}

}  // namespace

// Callers reach the routines by these names, some of which differ from the C++ function names. The
// number of In parameters must match the c.args positions each function reads.
void RegisterTransacaoLiquidacaoChqRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO_CHQ.";
    r.Add({p + "GERA_TRANSACAO_LIQUIDACAO_CHQ", std::vector<ParamMode>(4, ParamMode::In), false, GeraTransacaoLiquidacao});
    r.Add({p + "GERA_TRANSACAO_TIPO_BAIXA_CHQ", std::vector<ParamMode>(5, ParamMode::In), false, GeraTransacaoTipoBaixa});
    r.Add({p + "LIQUIDACAO_CHEQUES", {ParamMode::In}, false, LiquidacaoCheques});
    r.Add({p + "CANCEL_TRANSACAOLIQUIDACAO_CHQ", {ParamMode::In}, false, CancelaTransacaoLiquidacao});
}

}  // namespace database
