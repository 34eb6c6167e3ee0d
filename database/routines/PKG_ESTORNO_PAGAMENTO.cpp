// Reversal of payments made by a bank movement and its undo: the reversal's
// credit movement, the settlement rows it takes from the titles (kept whole
// in ESTORNO_PAGAMENTO_TITULO) and the titles opened again; a cancelled
// payment row opens its title again the same way.
#include "database/Database.h"
#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloPagar.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Primeiro;
using servidor::Recusa;

// Trimmed and upper-cased, so the reversal's USUARIO has one form however the login was typed.
Variant Usuario(RoutineCall& c) { return Variant(rtl::UpperCase(rtl::Trim(c.session.user))); }

// A title that lost settlement rows is open again: its paid value less their
// net in the title's currency (`antes`: LiquidoPagoTituloPagar before the
// rows went), its settlement cleared (a settled title lacking a payment is
// not settled any more).
void ReabreTitulo(db::Connection& k, const Variant& titulo, int64_t antes) {
    // The settlement rows must be gone by now, while `antes` still holds the net from before they
    // went.
    SomaValorPagoTituloPagar(k, titulo, antes);
    k.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL, USUARIO_BAIXA = NULL, CODIGO_TIPO_BAIXA = NULL "
              "WHERE SEQUENCIAL_TITULO_PAGAR = :1",
              {titulo});
}

// Shared by the reads and inserts of both routines, which address the values by position: 0 is the
// settlement row, 1 the title, 7 the net value, 8 to 11 the additions and discounts. The list has
// 21 columns, so CODIGO_INDICE, read right after it, is at 21. Adding or moving a column changes
// these indexes, the loop bounds and the numbered placeholders.
const char* const kColunasPagamento =
    "SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_MOVIMENTO, ID_TITULO_PAGAR_MODALIDADE, "
    "DATA_PAGAMENTO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, "
    "CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, NUMERO_RECIBO, OBSERVACAO, USUARIO, "
    "DATA_CRIACAO, VALOR_COTACAO";

// movement, title, date, history, net value, settlement row, movement species:
// reverses the payment on the date with a credit movement of the same
// account. A cheque takes every title it paid; any other movement the one row.
Variant EstornarPagamento(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant movimento = c.args.at(0), titulo = c.args.at(1), data = c.args.at(2), historico = c.args.at(3);
    const Variant pagamento = c.args.at(5), especie = c.args.at(6);
    if (data.IsNullOrEmpty()) Recusa("Informe a data do estorno!");
    auto m = k.Prepare("SELECT SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, NOMINAL, CODIGO_EMPRESA "
                       "FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :1");
    m->Bind(0, movimento);
    if (!m->Step()) Recusa("Movimento bancário " + movimento.AsString() + " inexistente!");
    const Variant conta = m->Column(0), documento = m->Column(2), nominal = m->Column(3), empresa = m->Column(4);
    const bool cheque = rtl::Trim(m->Column(1).AsString()) == "CHE";
    // NVL falls back on the code as text, so a species 12 without SIGLA gives "12" and null is
    // left to mean that the species does not exist. The movement stores this text, the reversal
    // the code itself.
    const Variant sigla = Primeiro(k,
                                   "SELECT NVL(SIGLA, TO_CHAR(CODIGO_ESPECIE_MOVIMENTO)) FROM KORVA_FIN.ESPECIE_MOVIMENTO "
                                   "WHERE CODIGO_ESPECIE_MOVIMENTO = :1",
                                   {especie});
    if (sigla.IsNull()) Recusa("Espécie " + especie.AsString() + " não cadastrada!");

    // The rows are copied out, and the statement ends with the block, before the loop further down
    // deletes from the same table.
    std::vector<std::vector<Variant>> linhas;
    {
        // Placeholders 2 and 3 exist only when the movement is not a cheque, so they are bound
        // only then. Row and title must both match within the movement, else nothing is found and
        // the call is refused.
        auto p = k.Prepare(std::string("SELECT ") + kColunasPagamento +
                           ", CODIGO_INDICE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO = :1" +
                           (cheque ? "" : " AND SEQUENCIAL_PAGAMENTO_TITULO = :2 AND SEQUENCIAL_TITULO_PAGAR = :3") +
                           " ORDER BY SEQUENCIAL_PAGAMENTO_TITULO");
        p->Bind(0, movimento);
        if (!cheque) p->Bind(1, pagamento), p->Bind(2, titulo);
        while (p->Step()) {
            std::vector<Variant> l;
            for (int i = 0; i < 22; ++i) l.push_back(p->Column(i));
            linhas.push_back(std::move(l));
        }
    }
    if (linhas.empty()) Recusa("Não há pagamento a estornar neste movimento!");
    // Summed in whole cents, so no binary fractions pile up: 100.10 and 50.25 give 10010 + 5025 =
    // 15035, written as 150.35. A null net counts as zero.
    int64_t total = 0;
    for (const auto& l : linhas) total += l[7].IsNullOrEmpty() ? 0 : rtl::AmountToCents(l[7].AsFloat());

    const Variant usuario = Usuario(c);
    const Variant gerado = Primeiro(k, "SELECT KORVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL", {});
    // Account, document, NOMINAL and company come from the reversed movement; date, history and
    // species come from the call. TRUNC drops the time of day.
    k.Execute("INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
              "DATA_MOVIMENTO, CODIGO_HISTORICO, ESPECIE, DOCUMENTO, NOMINAL, VALOR, ORIGEM, CODIGO_EMPRESA, SITUACAO) "
              "VALUES (:1, :2, TRUNC(:3), :4, :5, :6, :7, :8, 'E', :9, 'N')",
              {gerado, conta, data, historico, sigla, documento, nominal, Variant(static_cast<double>(total) / 100.0),
               empresa});
    const Variant estorno = Primeiro(k, "SELECT KORVA_FIN.SQ_ESTORNO_PAGAMENTO.NEXTVAL FROM DUAL", {});
    // Ties the reversed movement to the generated one; DesfazerEstornoPagamento finds the movement
    // to remove through this row.
    k.Execute("INSERT INTO KORVA_FIN.ESTORNO_PAGAMENTO (ID_ESTORNO_PAGAMENTO, ID_MOVIMENTO_ESTORNADO, "
              "ID_MOVIMENTO_GERADO, DATA, CODIGO_HISTORICO_BANCARIO, CODIGO_ESPECIE_MOVIMENTO, VALOR, USUARIO, "
              "DATA_CRIACAO) VALUES (:1, :2, :3, TRUNC(:4), :5, :6, :7, :8, SYSDATE)",
              {estorno, movimento, gerado, data, historico, especie, Variant(static_cast<double>(total) / 100.0),
               usuario});
    for (const auto& l : linhas) {
        // the row as the title's history reads a reversal too (its reversal movement, date and totals)
        std::vector<Variant> p = {estorno};
        // Bind order: :1 is the reversal, :2 to :23 the 22 values read, :24 and :25 the new
        // movement and the date, :26 and :27 the summed additions and discounts, :28 the title for
        // the WHERE.
        p.insert(p.end(), l.begin(), l.end());
        // Adds two amounts in cents, null or empty as zero: 10.25 and 0.10 give 1035, so 10.35.
        auto soma = [](const Variant& a, const Variant& b) {
            return Variant(static_cast<double>((a.IsNullOrEmpty() ? 0 : rtl::AmountToCents(a.AsFloat())) +
                                               (b.IsNullOrEmpty() ? 0 : rtl::AmountToCents(b.AsFloat()))) /
                           100.0);
        };
        p.insert(p.end(), {gerado, data, soma(l[8], l[9]), soma(l[10], l[11]), l[1]});
        // Selects from the title to save its settlement date, user and type with the copy. This
        // has to run before ReabreTitulo clears them, or the undo would have nothing to restore.
        k.Execute(std::string("INSERT INTO KORVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, "
                              "ID_ESTORNO_PAGAMENTO, ") +
                      kColunasPagamento +
                      ", CODIGO_INDICE, SEQUENCIAL_MOVIMENTO_ESTORNO, DATA_ESTORNO, ACRESCIMO, DESCONTO, "
                      "DATA_BAIXA_TITULO, USUARIO_BAIXA_TITULO, TIPO_BAIXA_TITULO) "
                      "SELECT KORVA_FIN.SQ_ESTORNO_PAGAMENTO_TITULO.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, "
                      ":11, :12, :13, :14, :15, :16, :17, :18, :19, :20, :21, :22, :23, :24, TRUNC(:25), :26, :27, "
                      "T.DATA_BAIXA, T.USUARIO_BAIXA, T.CODIGO_TIPO_BAIXA FROM KORVA_FIN.TITULO_PAGAR T "
                      "WHERE T.SEQUENCIAL_TITULO_PAGAR = :28",
                  p);
        // Read while the row is still there; after the delete this net could no longer be had.
        const int64_t pagoAntes = LiquidoPagoTituloPagar(k, l[1]);
        // The row may have gone since it was read; a count other than 1 stops the call before the
        // title's paid value is lowered for it again.
        if (k.Execute("DELETE FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_PAGAMENTO_TITULO = :1", {l[0]}) != 1)
            Recusa("O pagamento " + l[0].AsString() + " já foi estornado ou cancelado!");
        ReabreTitulo(k, l[1], pagoAntes);
    }
    return Variant::Null();
}

// Puts a reversal's settlement rows back, settles again the titles it had
// opened and removes its movement. A title paid again since, or a reversal
// movement already conciliated, refuses the undo.
Variant DesfazerEstornoPagamento(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant estorno = c.args.at(0);
    // NVL turns a missing movement number into 0, so null here means that the reversal itself does
    // not exist.
    const Variant gerado = Primeiro(
        k, "SELECT NVL(ID_MOVIMENTO_GERADO, 0) FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_ESTORNO_PAGAMENTO = :1",
        {estorno});
    if (gerado.IsNull()) Recusa("Estorno " + estorno.AsString() + " inexistente!");
    if (!Primeiro(k,
                  "SELECT 1 FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :1 "
                  "AND (SITUACAO = 'C' OR DATA_CONCILIACAO IS NOT NULL)",
                  {gerado})
             .IsNull())
        Recusa("O movimento do estorno está conciliado!");
    std::vector<std::vector<Variant>> linhas;
    {
        auto p = k.Prepare(std::string("SELECT ") + kColunasPagamento +
                           ", CODIGO_INDICE, DATA_BAIXA_TITULO, USUARIO_BAIXA_TITULO, TIPO_BAIXA_TITULO "
                           "FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE ID_ESTORNO_PAGAMENTO = :1 "
                           "ORDER BY ID_ESTORNO_PAGAMENTO_TITULO");
        p->Bind(0, estorno);
        while (p->Step()) {
            std::vector<Variant> l;
            // Positions 0 to 21 are the settlement row, 22 to 24 the title's settlement date, user
            // and type as saved by the reversal.
            for (int i = 0; i < 25; ++i) l.push_back(p->Column(i));
            linhas.push_back(std::move(l));
        }
    }
    for (const auto& l : linhas) {
        const Variant titulo = l[1];
        // Tested row by row inside the writing loop, so a refusal can come after earlier titles
        // were put back; the routine itself neither commits nor rolls back.
        if (!Primeiro(k, "SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo})
                 .IsNull() ||
            !Primeiro(k, "SELECT 1 FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1 "
                         "AND DATA_BAIXA IS NOT NULL",
                      {titulo})
                 .IsNull())
            Recusa("O título " +
                   Primeiro(k, "SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1",
                            {titulo})
                       .AsString() +
                   " foi pago novamente!");
        // Takes just the 22 values that belong to PAGAMENTO_TITULO; the row returns with its
        // former key, user and creation date.
        std::vector<Variant> p(l.begin(), l.begin() + 21);
        p.push_back(l[21]);
        // Mirrors the reversal's order: the net is read first, then the row changes, then the paid
        // value follows.
        const int64_t pagoAntes = LiquidoPagoTituloPagar(k, titulo);
        k.Execute(std::string("INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (") + kColunasPagamento +
                      ", CODIGO_INDICE) VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, :12, :13, :14, :15, "
                      ":16, :17, :18, :19, :20, :21, :22)",
                  p);
        SomaValorPagoTituloPagar(k, titulo, pagoAntes);
        // A title that was still open when its payment was reversed gets nulls here and stays
        // open.
        k.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = :1, USUARIO_BAIXA = :2, CODIGO_TIPO_BAIXA = :3 "
                  "WHERE SEQUENCIAL_TITULO_PAGAR = :4",
                  {l[22], l[23], l[24], titulo});
    }
    // Deleted only after the loop has put the rows back, since these copies are its source. With
    // the reversal gone too, a second undo is refused as nonexistent.
    k.Execute("DELETE FROM KORVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE ID_ESTORNO_PAGAMENTO = :1", {estorno});
    k.Execute("DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO = :1", {gerado});
    k.Execute("DELETE FROM KORVA_FIN.ESTORNO_PAGAMENTO WHERE ID_ESTORNO_PAGAMENTO = :1", {estorno});
    return Variant::Null();
}

}  // namespace

void RegisterEstornoPagamentoRoutines(db::RoutineRegistry& r) {
    const std::string p = "KORVA_FIN.PKG_TITULO_PAGAR.";
    r.Add({p + "ESTORNAR_PAGAMENTO", std::vector<ParamMode>(7, ParamMode::In), false, EstornarPagamento});
    r.Add({p + "DESFAZER_ESTORNO_PAGAMENTO", {ParamMode::In}, false, DesfazerEstornoPagamento});
    // title, its VALOR_PAGO_LIQUIDO before its settlement rows were removed
    r.Add({p + "REABRE_TITULO", {ParamMode::In, ParamMode::In}, false, [](RoutineCall& c) {
               // Arrives as an amount and is turned into the cents ReabreTitulo works in: 150.35
               // becomes 15035, null or empty becomes 0.
               const Variant antes = c.args.at(1);
               ReabreTitulo(c.connection, c.args.at(0), antes.IsNullOrEmpty() ? 0 : rtl::AmountToCents(antes.AsFloat()));
               return Variant::Null();
           }});
}

}  // namespace database
