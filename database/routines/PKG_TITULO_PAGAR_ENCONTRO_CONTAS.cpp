// The offset of payable titles against receivable titles of the same
// supplier and client ("encontro de contas"): the receivables are received
// under a settlement of kind CD, the payables paid without a bank movement,
// and every pair of receipt and payment is linked.
#include <algorithm>

#include "database/routines/ValorTituloPagar.h"
#include "database/Database.h"
#include "database/routines/EncontroContas.h"
#include "database/routines/RotinaServidor.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Centavos;
using servidor::Recusa;
using servidor::Valor;

// Gives the first column of the first row, binding the parameters by position from 0. No row and a
// null column both come back as Null, so callers can't tell them apart.
Variant Um(db::Connection& c, const std::string& sql, const std::vector<Variant>& params) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// A receivable of the offset with its open value in cents; only those above zero get into the
// list.
struct Parte {
    Variant titulo;
    int64_t valor = 0;
};

// `I`: the payables of CLAUSULA_IN key 10 against the receivables of key 7,
// up to the smaller of both sums, each list in its order. The payables are
// taken for what their payment lines pay (their open value without a line).
// Receipts and payments carry the origin "LTP" (written by the payment side).
Variant TituloPagarEncontroContas(RoutineCall& c) {
    db::Connection& k = c.connection;
    // The mode is trimmed and upper-cased first, so " i " passes as "I"; any other text is refused
    // before anything is read or written.
    if (rtl::UpperCase(rtl::Trim(c.args.at(0).AsString())) != "I")
        Recusa("Modo de compensação inválido: " + c.args.at(0).AsString());
    const Variant usuario(rtl::UpperCase(rtl::Trim(c.session.user)));

    // the payment transaction being prepared for these payables, if any
    Variant transacao = Um(k,
                           "SELECT MAX(L.ID_TRANSACAO_PAGAMENTO) FROM KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR L "
                           "WHERE L.SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)",
                           {});
    // Today and a null kind are only defaults: the payment transaction's own date and kind replace
    // them below when it has them.
    Variant data = Variant::FromDate(rtl::Date()), tipo = Variant::Null();
    if (!transacao.IsNull()) {
        auto h = k.Prepare("SELECT DATA_BAIXA, CODIGO_TIPO_BAIXA FROM KORVA_FIN.TRANSACAO_PAGAMENTO "
                           "WHERE ID_TRANSACAO_PAGAMENTO = :1");
        h->Bind(0, transacao);
        if (h->Step()) {
            // A transaction without a settlement date keeps today, while its kind is taken even
            // when null and then falls to the lookup below.
            if (!h->Column(0).IsNull()) data = h->Column(0);
            tipo = h->Column(1);
        }
    }
    // Reached without a transaction or with one that names no kind. MIN returns a row even when
    // nothing matches, so a missing kind shows up as Null and is refused next.
    if (tipo.IsNull())
        tipo = Um(k, "SELECT MIN(CODIGO_TIPO_BAIXA) FROM KORVA_FIN.TIPO_BAIXA WHERE TIPO = 'CD' AND NVL(PAGAR, 0) = 1",
                  {});
    if (tipo.IsNull()) Recusa("Não há tipo de baixa de Compensação Financeira cadastrado!");

    // With no transaction the line join matches nothing, and every payable then counts for its
    // open value on the day.
    const std::vector<encontro::TituloPagar> pagar =
        encontro::TitulosPagar(k, 10, data, transacao, "T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR");
    std::vector<Parte> receber;
    {
        auto r = k.Prepare(
            "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.DATA_BAIXA, KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO("
            "T.SEQUENCIAL_TITULO_RECEBER, :data) FROM KORVA.CLAUSULA_IN C JOIN KORVA_FIN.TITULO_RECEBER T "
            "ON T.SEQUENCIAL_TITULO_RECEBER = C.NUMERO WHERE C.CHAVE = 7 ORDER BY T.DATA_VENCIMENTO, "
            "T.SEQUENCIAL_TITULO_RECEBER");
        r->Bind(0, data);
        while (r->Step()) {
            // One receivable already liquidated refuses the whole offset, and this happens before
            // the first insert.
            if (!r->Column(1).IsNull()) Recusa("O título a receber " + r->Column(0).AsString() + " já está liquidado!");
            Parte p;
            p.titulo = r->Column(0);
            p.valor = Centavos(r->Column(2));
            if (p.valor > 0) receber.push_back(p);
        }
    }
    int64_t totalPagar = 0, totalReceber = 0;
    for (const auto& p : pagar) totalPagar += p.valor;
    for (const Parte& p : receber) totalReceber += p.valor;
    // Payables of 100 and 50 against receivables of 80 and 70 give min(150, 150) = 150; with
    // receivables of 80 and 40 the offset is 120 and the second payable is paid only in part. A
    // side with nothing open gives 0, and the routine returns without writing.
    int64_t total = std::min(totalPagar, totalReceber);
    if (total <= 0) return Variant::Null();

    // the receivable side: one settlement of kind CD for the whole offset
    const Variant liquidacao = Um(k, "SELECT KORVA_FIN.SQ_TRANSACAO_LIQUIDACAO.NEXTVAL FROM DUAL", {});
    const Variant empresa = c.args.size() > 1 ? c.args.at(1) : Variant::Null();
    k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_LIQUIDACAO (ID_TRANSACAO_LIQUIDACAO, DATA, DATA_BAIXA, USUARIO, "
              "CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, SITUACAO) VALUES (:1, TRUNC(:2), TRUNC(:3), :4, :5, :6, 'E')",
              {liquidacao, data, data, usuario, empresa, empresa});
    // Must be written before the loop below, which counts `total` down to 0: this row holds the
    // full value of the offset.
    k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_TIPO_BAIXA, ID_TRANSACAO_LIQUIDACAO, "
              "CODIGO_TIPO_BAIXA, VALOR) VALUES (KORVA_FIN.SQ_TRANSACAO_TIPO_BAIXA.NEXTVAL, :1, :2, :3)",
              {liquidacao, tipo, Valor(total)});

    // the receivables in order, each for what is left of the offset
    std::vector<encontro::Recibo> recibos;
    std::vector<Variant> recebidos;
    for (const Parte& r : receber) {
        // Receivables past the end of the offset get no receipt and no ATUALIZA_BAIXA call.
        if (total == 0) break;
        // Only the last receipt can be partial: an offset of 120 over 80 and 70 gives receipts of
        // 80 and 40. Since `total` never exceeds the sum of the receivables, the receipts add up
        // to exactly the offset.
        const int64_t v = std::min(r.valor, total);
        const Variant recebimento = Um(k, "SELECT KORVA_FIN.SQ_RECEBIMENTO_FATURA.NEXTVAL FROM DUAL", {});
        k.Execute("INSERT INTO KORVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, "
                  "DATA_RECEBIMENTO, DATA, VALOR, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_TIPO_BAIXA, "
                  "ID_TRANSACAO_LIQUIDACAO, ORIGEM) VALUES (:1, :2, TRUNC(:3), TRUNC(:4), :5, :6, :7, :8, :9, 'LTP')",
                  {recebimento, r.titulo, data, data, Valor(v), Valor(v), Valor(v), tipo, liquidacao});
        recibos.push_back({recebimento, v});
        recebidos.push_back(r.titulo);
        total -= v;
    }
    encontro::PagaTitulos(k, {data, tipo, usuario, liquidacao, transacao}, pagar, recibos);
    // Runs once the receipts, payments and links are all written, for the receivables that got a
    // receipt.
    for (const Variant& t : recebidos) k.Execute("BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:t); END;", {t});
    return Variant::Null();
}

// One payment of an offset: the payable's line amounts when it is paid
// whole by its line, else the plain value; the title settled when covered.
Variant NovoPagamento(db::Connection& k, const encontro::Compensacao& c, const encontro::TituloPagar& p,
                      int64_t v) {
    RecusaTituloPagarEmLoteEletronico(k, p.titulo);
    // Read before the insert, since SomaValorPagoTituloPagar at the end needs the net paid as it
    // stood without this payment.
    const int64_t pagoAntes = LiquidoPagoTituloPagar(k, p.titulo);
    // The line's gross, additions and discounts only fit its full net. With a net of 95, a gross
    // of 100 and a discount of 5, paying 95 copies them all; paying 60 writes gross and net of 60
    // with zero adjustments and no accounts. A null gross, as when there is no line, also takes
    // the plain way.
    const bool inteiro = v == p.valor && !p.bruto.IsNull();
    const Variant pagamento = Um(k, "SELECT KORVA_FIN.SQ_PAGAMENTO_FATURA.NEXTVAL FROM DUAL", {});
    k.Execute("INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
              "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, "
              "CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, ORIGEM_LANCAMENTO, USUARIO, "
              "DATA_CRIACAO, ID_TRANSACAO_PAGAMENTO) VALUES (:1, :2, TRUNC(:3), :4, :5, :6, :7, :8, :9, :10, :11, "
              ":12, :13, :14, 'LTP', :15, SYSDATE, :16)",
              {pagamento, p.titulo, c.data, c.tipo, inteiro ? p.bruto : Valor(v), Valor(v),
               inteiro ? p.a1 : Variant(0.0), inteiro ? p.a2 : Variant(0.0), inteiro ? p.d1 : Variant(0.0),
               inteiro ? p.d2 : Variant(0.0), inteiro ? p.ca1 : Variant::Null(), inteiro ? p.ca2 : Variant::Null(),
               inteiro ? p.cd1 : Variant::Null(), inteiro ? p.cd2 : Variant::Null(), c.usuario, c.transacao});
    const int64_t bruto = inteiro ? Centavos(p.bruto) : v;
    // Cover is judged by the gross, not the net: with 100 open, the whole line above settles the
    // title though only 95 is paid, and the part of 60 leaves it open.
    if (bruto >= p.aberto) {
        const int64_t n = k.Execute(
            "UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TRUNC(:1), USUARIO_BAIXA = :2, CODIGO_TIPO_BAIXA = :3 "
            "WHERE SEQUENCIAL_TITULO_PAGAR = :4 AND DATA_BAIXA IS NULL",
            {c.data, c.usuario, c.tipo, p.titulo});
        // The update matches only a title still open, so a count other than 1 means it was
        // liquidated after TitulosPagar read it.
        if (n != 1) Recusa("O título " + p.titulo.AsString() + " já está liquidado!");
    }
    SomaValorPagoTituloPagar(k, p.titulo, pagoAntes);
    return pagamento;
}

}  // namespace

namespace encontro {

// Reads the open payables listed in CLAUSULA_IN under `chave`, with the amounts of their line in
// `transacao` if there is one. `ordem` is joined to the statement as SQL text, so it must name
// columns by the aliases used there; it also decides which titles are paid first.
std::vector<TituloPagar> TitulosPagar(db::Connection& k, int chave, const Variant& data, const Variant& transacao,
                                      const std::string& ordem) {
    auto q = k.Prepare(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.DATA_BAIXA, KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, "
        ":data), L.VALOR_LIQUIDO, L.VALOR_BRUTO, L.ACRESCIMO1, L.ACRESCIMO2, L.DESCONTO1, L.DESCONTO2, "
        "L.CONTA_ACRESCIMO1, L.CONTA_ACRESCIMO2, L.CONTA_DESCONTO1, L.CONTA_DESCONTO2 "
        "FROM KORVA.CLAUSULA_IN C JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = C.NUMERO "
        "LEFT JOIN KORVA_FIN.TEMP_TRANSACAO_TITULO_PAGAR L ON L.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR "
        "AND L.ID_TRANSACAO_PAGAMENTO = :transacao WHERE C.CHAVE = :chave ORDER BY " +
        ordem);
    // Bound by the order in which the placeholders appear in the text: :data, :transacao, :chave.
    // Moving one in the statement means moving its bind.
    q->Bind(0, data);
    q->Bind(1, transacao);
    q->Bind(2, Variant(static_cast<double>(chave)));
    std::vector<TituloPagar> r;
    while (q->Step()) {
        if (!q->Column(1).IsNull()) Recusa("O título " + q->Column(0).AsString() + " já está liquidado!");
        TituloPagar p;
        p.titulo = q->Column(0);
        p.aberto = Centavos(q->Column(2));
        // `valor` is the net to pay and `aberto` what must be covered to settle; they differ when
        // the line has additions or discounts, or pays only a part.
        p.valor = q->Column(3).IsNull() ? p.aberto : Centavos(q->Column(3));
        p.bruto = q->Column(4), p.a1 = q->Column(5), p.a2 = q->Column(6), p.d1 = q->Column(7);
        p.d2 = q->Column(8), p.ca1 = q->Column(9), p.ca2 = q->Column(10), p.cd1 = q->Column(11);
        p.cd2 = q->Column(12);
        // PagaTitulos counts on values above zero: a zero would create an empty payment and a link
        // that covers nothing.
        if (p.valor > 0) r.push_back(p);
    }
    return r;
}

// Walks receipts and payables side by side, writing one link for each stretch they share. Receipts
// of 80 and 40 against payables of 100 and 50 give payments of 100 and 20 and three links: 80 and
// 20 on the first payment, 20 on the second.
void PagaTitulos(db::Connection& k, const Compensacao& c, const std::vector<TituloPagar>& pagar,
                 const std::vector<Recibo>& recibos) {
    int64_t total = 0;
    for (const Recibo& r : recibos) total += r.valor;
    size_t ip = 0;
    // What is left of the current payment. It lives outside the loop over the receipts, as does
    // `pagamento`, because one payment may span several receipts.
    int64_t restoPagar = 0;
    Variant pagamento = Variant::Null();
    for (const Recibo& r : recibos) {
        int64_t restoReceber = r.valor;
        while (restoReceber > 0) {
            if (restoPagar == 0) {
                // Can't happen from TituloPagarEncontroContas, whose receipts never add up to more
                // than the payables; it guards callers that build the receipts otherwise.
                if (ip >= pagar.size()) Recusa("Os títulos a pagar não cobrem o valor da compensação!");
                const TituloPagar& p = pagar[ip++];
                // A new payment starts only when the previous one is used up, so `total` is then
                // exactly what the receipts still need. The cap can make the last payment smaller
                // than its title's value, which NovoPagamento writes as a plain part.
                restoPagar = std::min(p.valor, total);
                pagamento = NovoPagamento(k, c, p, restoPagar);
            }
            k.Execute("INSERT INTO KORVA_FIN.TRANSACAO_RECEBER_PAGAR (ID_TRANSACAO_RECEBER_PAGAR, "
                      "SEQUENCIAL_RECEBIMENTO_FATURA, ID_TRANSACAO_LIQUIDACAO, ID_TRANSACAO_PAGAMENTO, "
                      "ID_PAGAMENTO_FATURA) VALUES (KORVA_FIN.SQ_TRANSACAO_RECEBER_PAGAR.NEXTVAL, :1, :2, :3, :4)",
                      {r.recebimento, c.liquidacao, c.transacao, pagamento});
            // Both remainders are above zero here, so each pass uses up the receipt, the payment
            // or both, and the loop ends.
            const int64_t parte = std::min(restoPagar, restoReceber);
            restoPagar -= parte;
            restoReceber -= parte;
            total -= parte;
        }
    }
}

}  // namespace encontro

void RegisterEncontroContasRoutines(db::RoutineRegistry& r) {
    // The arguments are the mode and the company. The false matches SOMA_VALOR_PAGO, which also
    // writes; the routines that only read pass true.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.TITULOPAGARENCONTROCONTAS", {ParamMode::In, ParamMode::In}, false,
           TituloPagarEncontroContas});
}

}  // namespace database
