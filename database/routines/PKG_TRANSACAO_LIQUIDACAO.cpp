// The settlement transaction of receivable titles on the database side
// (KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO): the provisional transaction with its
// proposed title lines, the settlement-type lines, the validation and the run
// that turns the lines into receipts, and the discard. No routine commits:
// the callers do, so a confirmation is one transaction.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/routines/EncontroContas.h"
#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;
using servidor::Recusa;

// Amounts are handled as whole cents, so totals can be compared for equality. Null counts as 0.
int64_t Centavos(const Variant& v) { return v.IsNull() ? 0 : rtl::AmountToCents(v.AsFloat()); }
// Null and 0 both mean "not given" in the arguments and keys of these routines, so key checks and
// fallbacks go through here.
bool Zero(const Variant& v) { return v.IsNull() || v.AsFloat() == 0; }
std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : rtl::Trim(v.AsString()); }

// Answers the first column of the first row. A missing row and a Null column look the same to the
// caller. Parameters are bound by position, so their order must follow the placeholders in the
// text; the names do not matter.
Variant Um(db::Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

// The count of affected rows matters to two callers: GeraTransacaoTipoBaixa inserts when its
// update hits nothing, and LiquidacaoTitulos uses it to claim the header.
int64_t Executa(db::Connection& c, const std::string& sql, const std::vector<Variant>& params = {}) {
    return c.Execute(sql, params);
}

// The sequence name is joined into the SQL text, since an identifier cannot be bound; callers pass
// literals.
Variant Proximo(db::Connection& c, const char* sequencia) {
    return Um(c, std::string("SELECT ") + sequencia + ".NEXTVAL FROM DUAL");
}

std::string Usuario(RoutineCall& c) { return rtl::UpperCase(rtl::Trim(c.session.user)); }

// ---------------------------------------------------------------------------
// Title lines

struct Valores {
    // All five amounts are in cents. Surcharges and discounts are both kept as positive figures,
    // and the signs are applied in Liquido.
    int64_t bruto = 0, acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
    // For example, a gross of 10000 with a surcharge of 500 and a discount of 200 gives a net of
    // 10300.
    int64_t Liquido() const { return bruto + acrescimo1 + acrescimo2 - desconto1 - desconto2; }
};

Variant MoedaNacional(db::Connection& c) { return Um(c, "SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA"); }

// What one unit of the title's currency is worth in the transaction's.
double Fator(db::Connection& c, const Variant& moedaTitulo, const Variant& moedaTransacao,
             rtl::TDateTime dia) {
    // A title without a currency is taken to be in the national one.
    const Variant de = moedaTitulo.IsNull() ? MoedaNacional(c) : moedaTitulo;
    const Variant f = Um(c, "SELECT KORVA_FIN.CONVERSAO_MOEDAS(:de, :para, :dia, 'R') FROM DUAL",
                         {de, moedaTransacao, Variant::FromDate(dia)});
    // When the database gives no conversion, the factor is 1.0 and the amounts pass unchanged.
    return f.IsNull() ? 1.0 : f.AsFloat();
}

// A factor of exactly 1.0 bypasses floating point, so amounts in the same currency keep their
// cents. Otherwise the result is rounded to cents: 10000 at 5.25 becomes 52500.
int64_t Converte(int64_t centavos, double fator) {
    return fator == 1.0 ? centavos : rtl::AmountToCents(CentavosParaValor(centavos) * fator);
}

// What PropoeLinha works out for one title, already in the transaction's currency, and what
// ParametrosLinha turns into the bind list of the line update.
struct Proposta {
    Valores v;
    // This order is shared by the valores array and the PARAMETROS columns in PropoeLinha, by the
    // account columns in LinhasTitulo and by the indexes in ValoresRecebimento. Changing one means
    // changing all of them.
    Variant contas[4];  // acrescimo1, acrescimo2, desconto1, desconto2
};

// The line proposed for a title on the day, in the transaction's currency by
// the factor; the parameter accounts go where an amount is not 0.
std::optional<Proposta> PropoeLinha(db::Connection& c, const Variant& titulo, rtl::TDateTime dia,
                                    double fator) {
    // Without a balance there is nothing to propose. GeraTransacaoLiquidacao then creates no line,
    // and RepropoeLinhas leaves the existing one as it is.
    const auto saldo = SaldoTituloReceberNaData(c, titulo, dia);
    if (!saldo) return std::nullopt;
    const Variant empresa =
        Um(c, "SELECT CODIGO_EMPRESA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
           {titulo});
    // A company without a proposal rule of its own gets the default-constructed one.
    const RegraPropostaBaixa regra = LeRegraPropostaBaixa(c, empresa).value_or(RegraPropostaBaixa{});
    const auto t = LeTituloReceberValores(c, titulo);
    const PropostaBaixaValores p = PropostaBaixa(*saldo, t->abatimento, regra);
    Proposta r;
    // Each amount is converted and rounded by itself, and the net is later derived from the
    // rounded parts. The stored net therefore agrees with the stored components, though it may
    // differ by a cent from a directly converted net.
    r.v.acrescimo1 = Converte(p.acrescimo1, fator);
    r.v.acrescimo2 = Converte(p.acrescimo2, fator);
    r.v.desconto1 = Converte(p.desconto1, fator);
    r.v.desconto2 = Converte(p.desconto2, fator);
    r.v.bruto = Converte(p.bruto, fator);
    auto st = c.Prepare(
        "SELECT REC_ACRESCIMO1, REC_ACRESCIMO2, REC_DESCONTO1, REC_DESCONTO2 FROM KORVA_FIN.PARAMETROS "
        "WHERE CODIGO_EMPRESA = :empresa");
    st->Bind(0, empresa);
    // Without a parameter row for the company, the amounts are still proposed and only their
    // accounts stay Null.
    const bool temParametros = st->Step();
    const int64_t valores[4] = {r.v.acrescimo1, r.v.acrescimo2, r.v.desconto1, r.v.desconto2};
    for (int i = 0; i < 4; ++i)
        r.contas[i] = temParametros && valores[i] != 0 ? st->Column(i) : Variant::Null();
    return r;
}

// Shared by the first proposal and by every re-proposal. The placeholders are filled by position
// from ParametrosLinha, so a column added here needs its value at the same place there, with the
// line key last.
constexpr const char* kAtualizaLinha =
    "UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET VALOR_BRUTO = :bruto, ACRESCIMO1 = :a1, ACRESCIMO2 = :a2, "
    "DESCONTO1 = :d1, DESCONTO2 = :d2, CONTA_ACRESCIMO1 = :ca1, CONTA_ACRESCIMO2 = :ca2, CONTA_DESCONTO1 = "
    ":cd1, "
    "CONTA_DESCONTO2 = :cd2, VALOR_LIQUIDO = :liquido WHERE ID_TRANSACAO_TITULO_RECEBER = :id";

std::vector<Variant> ParametrosLinha(const Proposta& p, const Variant& id) {
    return {Variant(CentavosParaValor(p.v.bruto)),
            Variant(CentavosParaValor(p.v.acrescimo1)),
            Variant(CentavosParaValor(p.v.acrescimo2)),
            Variant(CentavosParaValor(p.v.desconto1)),
            Variant(CentavosParaValor(p.v.desconto2)),
            p.contas[0],
            p.contas[1],
            p.contas[2],
            p.contas[3],
            Variant(CentavosParaValor(p.v.Liquido())),
            id};
}

// A working copy of the header row. The conversion routines change its day or currency in memory
// before they re-propose the lines with it.
struct Cabecalho {
    Variant id, contaCorrente, indice, empresa, local;
    double taxa = 1;  // TC_VALOR: receipt-currency units of a title in another currency
    rtl::TDateTime dataBaixa = 0;
    std::string situacao;
};

// A key of 0 or Null and an unknown key all answer nullopt, which Provisoria turns into a refusal
// and CancelaTransacaoLiquidacao into doing nothing. A header with a Null SITUACAO is read as 'E',
// so it never passes for a provisional one.
std::optional<Cabecalho> LeCabecalho(db::Connection& c, const Variant& id) {
    if (Zero(id)) return std::nullopt;
    auto st = c.Prepare(
        "SELECT SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, DATA_BAIXA, "
        "NVL(SITUACAO, 'E'), TC_VALOR FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = "
        ":id");
    st->Bind(0, id);
    if (!st->Step()) return std::nullopt;
    Cabecalho h;
    h.id = id;
    h.contaCorrente = st->Column(0);
    h.indice = st->Column(1);
    h.empresa = st->Column(2);
    h.local = st->Column(3);
    h.dataBaixa = st->Column(4).IsNull() ? 0 : rtl::DateOf(st->Column(4).AsFloat());
    h.situacao = Texto(st->Column(5));
    // A missing or zero rate becomes 1.0. NaMoedaDosTitulos divides by the factor taken from here,
    // so it must not be 0.
    h.taxa = Zero(st->Column(6)) ? 1.0 : st->Column(6).AsFloat();
    return h;
}

// The gate for every routine that changes or runs a provisional settlement. Recusa must not
// return, because the line after it dereferences h. The status is read without a lock, which is
// why LiquidacaoTitulos tests it again in its last update.
Cabecalho Provisoria(db::Connection& c, const Variant& id) {
    const auto h = LeCabecalho(c, id);
    if (!h || h->situacao != "P") Recusa("Transação de liquidação inexistente ou já efetuada!");
    return *h;
}

// Header under the editor's key; a line per open title of key list 2.
Variant GeraTransacaoLiquidacao(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant id = c.args.at(0);
    if (Zero(id)) Recusa("Transação de liquidação inexistente ou já efetuada!");
    // With no day given, the database's current day is used, cut to midnight like a day passed in.
    const rtl::TDateTime dia = c.args.at(3).IsNull()
                                   ? rtl::DateOf(Um(k, "SELECT SYSDATE FROM DUAL").AsFloat())
                                   : rtl::DateOf(c.args[3].AsFloat());
    // the titles' common receipt currency, else the national one
    std::vector<Variant> moedas;
    // The currencies come from a temporary table that must be filled before this call, restricted
    // to the titles in key list 2. Null currencies are left out and do not count as a difference.
    auto m = k.Prepare(
        "SELECT DISTINCT M.MOEDA FROM KORVA_FIN.TEMP_MOEDA_LIQUIDACAO M WHERE M.MOEDA IS NOT NULL AND "
        "M.CHAVE IN "
        "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2)");
    while (m->Step()) moedas.push_back(m->Column(0));
    // One distinct currency is adopted as it is. With two or more, or with none, the settlement is
    // in the national currency and each line is converted to it.
    const Variant indice = moedas.size() == 1 ? moedas[0] : MoedaNacional(k);
    // A screen left on "<Todas>" sends 0: the settlement then belongs to the
    // company of its titles, as what it writes does.
    const auto daLista = [&](const char* coluna, const Variant& escolhida) {
        // A company chosen on the screen wins. Otherwise MIN reduces the titles' companies to a
        // single one, even when the list spans several.
        if (!Zero(escolhida)) return escolhida;
        return Um(k, std::string("SELECT MIN(T.") + coluna +
                         ") FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER IN "
                         "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2)");
    };
    const Variant empresa = daLista("CODIGO_EMPRESA", c.args.at(1));
    const Variant local = daLista("CODIGO_EMPRESA_LOCAL", c.args.at(2));
    // The header starts provisional, with a rate of 1 that the loop below replaces when a title
    // needs conversion. It goes in before the lines that carry its key.
    Executa(k,
            "INSERT INTO KORVA_FIN.TRANSACAO_LIQUIDACAO (ID_TRANSACAO_LIQUIDACAO, USUARIO, DATA, DATA_BAIXA, "
            "CODIGO_INDICE, TC_VALOR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, SITUACAO) "
            "VALUES (:id, :usuario, SYSDATE, :dia, :indice, 1, :empresa, :local, 'P')",
            {id, Variant(Usuario(c)), Variant::FromDate(dia), indice, empresa, local});
    // Titles already settled are dropped here without a message. The order by key makes the first
    // converted title, whose factor goes to the header, the same on every run.
    auto titulos = k.Prepare(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_INDICE FROM KORVA_FIN.TITULO_RECEBER T "
        "WHERE T.DATA_BAIXA IS NULL AND T.SEQUENCIAL_TITULO_RECEBER IN "
        "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 2) ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    // The list is read to its end first, because the loop runs further queries and writes on the
    // same connection.
    std::vector<std::pair<Variant, Variant>> lista;
    while (titulos->Step()) lista.emplace_back(titulos->Column(0), titulos->Column(1));
    bool taxaGravada = false;
    for (const auto& [titulo, moeda] : lista) {
        const double fator = Fator(k, moeda, indice, dia);
        // The header has room for one rate, so the first factor other than 1.0 is kept. With
        // factors 1.0 and then 5.2, TC_VALOR becomes 5.2.
        if (fator != 1.0 && !taxaGravada) {
            Executa(k,
                    "UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET TC_VALOR = :taxa WHERE "
                    "ID_TRANSACAO_LIQUIDACAO = :id",
                    {Variant(fator), id});
            taxaGravada = true;
        }
        const auto p = PropoeLinha(k, titulo, dia, fator);
        if (!p) continue;
        // The line key is drawn only once a proposal exists, so a skipped title leaves no empty
        // line behind.
        const Variant linha = Proximo(k, "KORVA_FIN.SQ_TRANSACAO_TITULO_RECEBER");
        Executa(k,
                "INSERT INTO KORVA_FIN.TRANSACAO_TITULO_RECEBER (ID_TRANSACAO_TITULO_RECEBER, "
                "ID_TRANSACAO_LIQUIDACAO, "
                "SEQUENCIAL_TITULO_RECEBER) VALUES (:linha, :id, :titulo)",
                {linha, id, titulo});
        // The insert above writes only the keys. The amounts go in through the statement that
        // RepropoeLinhas also uses, so both paths fill the same columns.
        Executa(k, kAtualizaLinha, ParametrosLinha(*p, linha));
    }
    return Variant::Null();
}

// Every line re-proposed at the settlement date; fator answers the factor of a title's currency.
template <typename F>
void RepropoeLinhas(db::Connection& k, const Cabecalho& h, F fator) {
    auto st = k.Prepare(
        "SELECT L.ID_TRANSACAO_TITULO_RECEBER, L.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_INDICE "
        "FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER L JOIN KORVA_FIN.TITULO_RECEBER T "
        "ON T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER WHERE L.ID_TRANSACAO_LIQUIDACAO = :id");
    st->Bind(0, h.id);
    // The lines are collected before any is updated, since each proposal runs its own queries. The
    // update replaces all amounts and accounts of a line, including any changed since the first
    // proposal.
    std::vector<std::vector<Variant>> linhas;
    while (st->Step()) linhas.push_back({st->Column(0), st->Column(1), st->Column(2)});
    for (const auto& l : linhas)
        if (const auto p = PropoeLinha(k, l[1], h.dataBaixa, fator(l[2])))
            Executa(k, kAtualizaLinha, ParametrosLinha(*p, l[0]));
}

// A new rate between the titles' currency and the receipt currency.
Variant AtualizaConversao(RoutineCall& c) {
    db::Connection& k = c.connection;
    Cabecalho h = Provisoria(k, c.args.at(0));
    // A rate of 0 or Null is taken as 1.0, so a blank field cannot turn the lines into zeros.
    const double taxa = Zero(c.args.at(1)) ? 1.0 : c.args[1].AsFloat();
    if (!c.args.at(2).IsNull()) h.dataBaixa = rtl::DateOf(c.args[2].AsFloat());
    Executa(k,
            "UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET TC_VALOR = :taxa WHERE ID_TRANSACAO_LIQUIDACAO = :id",
            {Variant(taxa), h.id});
    // a title already in the receipt currency keeps its amounts
    RepropoeLinhas(k, h, [&](const Variant& moeda) {
        // The factor is 1.0 when the title's currency, with Null read as the national one, equals
        // the receipt currency. Every other title gets the rate that was passed in, not one looked
        // up for the day.
        const Variant de = moeda.IsNull() ? MoedaNacional(k) : moeda;
        return !h.indice.IsNull() && de.AsFloat() == h.indice.AsFloat() ? 1.0 : taxa;
    });
    return Variant::Null();
}

// A new receipt currency: the lines in it at the day's rates.
Variant AtualizaConversaoValores(RoutineCall& c) {
    db::Connection& k = c.connection;
    Cabecalho h = Provisoria(k, c.args.at(0));
    // A Null currency asks for the national one. The copy has to be changed before the lines are
    // re-proposed, because the factor is looked up towards h.indice.
    h.indice = c.args.at(1).IsNull() ? MoedaNacional(k) : c.args[1];
    if (!c.args.at(2).IsNull()) h.dataBaixa = rtl::DateOf(c.args[2].AsFloat());
    // Stays 1.0 when the settlement has no lines, as the callback below is then never run.
    double taxa = 1.0;
    bool primeira = true;
    RepropoeLinhas(k, h, [&](const Variant& moeda) {
        const double f = Fator(k, moeda, h.indice, h.dataBaixa);
        if (primeira) taxa = f, primeira = false;
        return f;
    });
    // This comes after the lines because the rate it stores is only known once RepropoeLinhas has
    // called the lambda.
    Executa(k,
            "UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET CODIGO_INDICE = :indice, TC_VALOR = :taxa "
            "WHERE ID_TRANSACAO_LIQUIDACAO = :id",
            {h.indice, Variant(taxa), h.id});
    return Variant::Null();
}

// ---------------------------------------------------------------------------
// Settlement-type lines

void ExcluiDetalhes(db::Connection& k, const Variant& linha) {
    // The details refer to the type line by its key, so GeraTransacaoTipoBaixa calls this before
    // it deletes the line.
    Executa(k, "DELETE FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_TIPO_BAIXA = :linha", {linha});
}

// Key 0 does nothing; a value writes the line under its key; 0 removes it with its details.
Variant GeraTransacaoTipoBaixa(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Variant linha = c.args.at(0);
    if (Zero(linha)) return Variant::Null();
    // The settlement has to be provisional even for a removal, so the lines of an executed one
    // cannot be changed through here.
    const Cabecalho h = Provisoria(k, c.args.at(1));
    if (Zero(c.args.at(3))) {
        ExcluiDetalhes(k, linha);
        Executa(k, "DELETE FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_TIPO_BAIXA = :linha",
                {linha});
        return Variant::Null();
    }
    const Variant data =
        c.args.at(6).IsNull() ? Variant::Null() : Variant::FromDate(rtl::DateOf(c.args[6].AsFloat()));
    // The order serves two statements: the update takes the list as it is, with the line key last
    // as its condition, and the insert takes the same list with the settlement key appended.
    // Amounts are rounded to cents on the way, and a Null change amount is stored as 0.
    const std::vector<Variant> valores{c.args.at(2),
                                       Variant(CentavosParaValor(Centavos(c.args[3]))),
                                       Variant(CentavosParaValor(Centavos(c.args.at(4)))),
                                       c.args.at(5),
                                       data,
                                       c.args.at(7),
                                       linha};
    // Update first, and insert only when no row has the key. The editor can thus send the same
    // line repeatedly without knowing whether it is stored, and the details already attached to
    // the key stay in place.
    if (Executa(k,
                "UPDATE KORVA_FIN.TRANSACAO_TIPO_BAIXA SET CODIGO_TIPO_BAIXA = :tipo, VALOR = :valor, "
                "VALOR_TROCO_CHEQUE = :troco, NUMERO_COMPROVANTE_RETENCAO = :comprovante, DATA_PAGAMENTO = "
                ":data, "
                "NUMERO_FATURA = :fatura WHERE ID_TRANSACAO_TIPO_BAIXA = :linha",
                valores) == 0) {
        std::vector<Variant> p = valores;
        p.push_back(h.id);
        Executa(k,
                "INSERT INTO KORVA_FIN.TRANSACAO_TIPO_BAIXA (CODIGO_TIPO_BAIXA, VALOR, VALOR_TROCO_CHEQUE, "
                "NUMERO_COMPROVANTE_RETENCAO, DATA_PAGAMENTO, NUMERO_FATURA, ID_TRANSACAO_TIPO_BAIXA, "
                "ID_TRANSACAO_LIQUIDACAO) VALUES (:tipo, :valor, :troco, :comprovante, :data, :fatura, "
                ":linha, :id)",
                p);
    }
    return Variant::Null();
}

// ---------------------------------------------------------------------------
// Validation

struct LinhaTitulo {
    Variant id, titulo;
    Valores v;
    Variant contas[4];
    double fator = 1;          // receipt-currency units of one unit of the title's currency
    int64_t abertoTitulo = 0;  // open value in the title's currency, every receipt counted
};

// One stored settlement-type line. The kind in tipo comes from TIPO_BAIXA and decides both the
// checks in ValidaDetalhes and the branch taken in LiquidacaoTitulos; codigo is what gets written
// on the receipts.
struct LinhaTipo {
    Variant id, codigo;
    std::string tipo;
    int64_t valor = 0, troco = 0;
    Variant comprovante, dataPagamento, fatura, observacao;
};

std::vector<LinhaTitulo> LinhasTitulo(db::Connection& k, const Variant& id) {
    // The ordering is part of the result: Reparte pays the lines in this sequence, so another
    // order would split the settlement types differently among the titles.
    auto st = k.Prepare(
        "SELECT ID_TRANSACAO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, "
        "DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2 "
        "FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE ID_TRANSACAO_LIQUIDACAO = :id "
        "ORDER BY SEQUENCIAL_TITULO_RECEBER, ID_TRANSACAO_TITULO_RECEBER");
    st->Bind(0, id);
    std::vector<LinhaTitulo> r;
    while (st->Step()) {
        LinhaTitulo l;
        l.id = st->Column(0);
        l.titulo = st->Column(1);
        // The braces fill Valores in the order its members are declared, which is also the column
        // order of the query.
        l.v = {Centavos(st->Column(2)), Centavos(st->Column(3)), Centavos(st->Column(4)),
               Centavos(st->Column(5)), Centavos(st->Column(6))};
        for (int i = 0; i < 4; ++i) l.contas[i] = st->Column(7 + i);
        r.push_back(l);
    }
    return r;
}

std::vector<LinhaTipo> LinhasTipo(db::Connection& k, const Variant& id) {
    // The outer join keeps a line whose code has no row in TIPO_BAIXA. Its kind is then an empty
    // text, which needs no details and ends up in the direct-receipt branch.
    auto st = k.Prepare(
        "SELECT L.ID_TRANSACAO_TIPO_BAIXA, L.CODIGO_TIPO_BAIXA, T.TIPO, L.VALOR, L.VALOR_TROCO_CHEQUE, "
        "L.NUMERO_COMPROVANTE_RETENCAO, L.DATA_PAGAMENTO, L.NUMERO_FATURA, L.OBSERVACAO "
        "FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA L LEFT JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = "
        "L.CODIGO_TIPO_BAIXA "
        "WHERE L.ID_TRANSACAO_LIQUIDACAO = :id ORDER BY L.CODIGO_TIPO_BAIXA, L.ID_TRANSACAO_TIPO_BAIXA");
    st->Bind(0, id);
    std::vector<LinhaTipo> r;
    while (st->Step()) {
        LinhaTipo l;
        l.id = st->Column(0);
        l.codigo = st->Column(1);
        l.tipo = rtl::UpperCase(Texto(st->Column(2)));
        l.valor = Centavos(st->Column(3));
        l.troco = Centavos(st->Column(4));
        l.comprovante = st->Column(5);
        l.dataPagamento = st->Column(6);
        l.fatura = st->Column(7);
        l.observacao = st->Column(8);
        // Lines of value 0 are left out, so they are neither checked for details nor given a
        // share.
        if (l.valor != 0) r.push_back(l);
    }
    return r;
}

std::string Codigo(const Variant& v) {
    return v.IsNull() ? std::string() : rtl::FormatFloat("0", v.AsFloat());
}

// The check depends on the kind. A bank line needs a detail that names an account, while cheques
// and new titles must add up to the line's value. Other kinds have no details to compare here; the
// CD ones are checked against the payables in Valida.
void ValidaDetalhes(db::Connection& k, const LinhaTipo& l) {
    const auto recusa = [&] {
        Recusa("Os detalhes do tipo de baixa " + Codigo(l.codigo) + " não conferem com o seu valor!");
    };
    // MovimentoBancario later reads the first detail with an account and does not test whether
    // there is one, so it depends on this check.
    if (l.tipo == "B") {
        if (Zero(Um(
                k,
                "SELECT COUNT(*) FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_TIPO_BAIXA = :linha "
                "AND SEQUENCIAL_CONTA_CORRENTE IS NOT NULL",
                {l.id})))
            Recusa("O tipo de baixa " + Codigo(l.codigo) +
                   " não tem a Conta Corrente do Recebimento Banco informada!");
    } else if (l.tipo == "C" || l.tipo == "V" || l.tipo == "P") {
        auto st = k.Prepare(
            "SELECT VALOR FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_TIPO_BAIXA = :linha");
        st->Bind(0, l.id);
        int64_t soma = 0;
        while (st->Step()) soma += Centavos(st->Column(0));
        // Only cheques may exceed the line, by the change handed back. Cheques of 11000 cents with
        // 1000 of change settle a line of 10000. For kinds V and P the sum has to match without
        // any allowance.
        if (soma - (l.tipo == "C" ? l.troco : 0) != l.valor) recusa();
    }
}

// Used for messages. A title without a number is named by its key, so the refusal still points to
// something.
std::string NumeroTitulo(db::Connection& k, const Variant& titulo) {
    const Variant n =
        Um(k, "SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
           {titulo});
    return n.IsNull() ? Codigo(titulo) : Texto(n);
}

// The state that Valida has checked and LiquidacaoTitulos then executes, so the run does not read
// the lines a second time. The shares point into titulos, so that vector must not be changed or
// moved while they are in use.
struct Transacao {
    Cabecalho h;
    std::vector<LinhaTitulo> titulos;
    std::vector<LinhaTipo> tipos;
    std::vector<encontro::TituloPagar> pagar;  // the payables a CD line offsets (key list 99)
};

// The payables chosen for the offset, in the order of the editor's list.
std::vector<encontro::TituloPagar> TitulosCompensacao(db::Connection& k, const Cabecalho& h) {
    return encontro::TitulosPagar(k, 99, Variant::FromDate(h.dataBaixa), Variant::Null(),
                                  "T.DATA_EMISSAO, T.SEQUENCIAL_TITULO_PAGAR");
}

// Everything checked before anything is written; the second of two drafts
// holding a title finds it settled here, inside the confirmation's transaction.
Transacao Valida(db::Connection& k, const Variant& id) {
    // A braced list is evaluated from left to right, so the status is tested before any line is
    // read.
    Transacao t{Provisoria(k, id), LinhasTitulo(k, id), LinhasTipo(k, id), {}};
    int64_t totalTitulos = 0, totalTipos = 0;
    for (const auto& l : t.titulos) totalTitulos += l.v.Liquido();
    for (const auto& l : t.tipos) totalTipos += l.valor;
    // Both totals are whole cents in the receipt currency, so the comparison is exact and one cent
    // of difference refuses the settlement.
    if (totalTitulos != totalTipos) Recusa("Total dos títulos difere do total dos tipos de baixa!");
    for (auto& l : t.titulos) {
        const auto valores = LeTituloReceberValores(k, l.titulo);
        auto st = k.Prepare(
            "SELECT DATA_BAIXA, CODIGO_INDICE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER "
            "= :t");
        st->Bind(0, l.titulo);
        // A title has to be found by both reads; one that no longer exists is refused below with
        // the same message as a settled one.
        const bool achou = valores && st->Step();
        const bool aberto = achou && st->Column(0).IsNull();
        const Variant moeda = achou && !st->Column(1).IsNull() ? st->Column(1) : MoedaNacional(k);
        // The rate applies only to a title in another currency than the receipts. When either
        // currency is unknown, the amounts are taken to be in the same one.
        l.fator =
            moeda.IsNull() || t.h.indice.IsNull() || moeda.AsFloat() == t.h.indice.AsFloat() ? 1.0 : t.h.taxa;
        // The title's value less the gross of all its receipts, with no cut-off day, so a receipt
        // dated after the settlement also reduces it. The floor of 0 covers titles that received
        // more than their value: 10000 less 12000 gives 0.
        l.abertoTitulo =
            valores ? std::max<int64_t>(
                          valores->valor - SomaRecebidoTituloReceber(k, l.titulo, std::nullopt).bruto, 0)
                    : 0;
        // The open value is brought into the receipt currency, where the line's gross is. With
        // 10000 open at a factor of 5.2 the limit is 52000: a gross of 52000 passes and 52001 is
        // refused.
        if (!aberto || Converte(l.abertoTitulo, l.fator) < l.v.bruto)
            Recusa("O título " + NumeroTitulo(k, l.titulo) +
                   " já foi liquidado ou tem saldo menor que o valor bruto!");
    }
    for (const auto& l : t.tipos) ValidaDetalhes(k, l);
    // CD lines are paid by the chosen payables, which must cover them
    int64_t compensacao = 0;
    for (const auto& l : t.tipos)
        if (l.tipo == "CD") compensacao += l.valor;
    if (compensacao > 0) {
        t.pagar = TitulosCompensacao(k, t.h);
        if (t.pagar.empty()) Recusa("Não existe Titulos a Pagar selecionados, verifique!");
        // The payables may be worth more than the CD lines but not less. For 8000 of compensation,
        // payables of 10000 pass and payables of 7000 are refused.
        int64_t pagar = 0;
        for (const auto& p : t.pagar) pagar += p.valor;
        if (pagar < compensacao)
            Recusa("O total dos títulos a pagar selecionados é menor que o valor da compensação!");
    }
    return t;
}

// Runs the checks that LiquidacaoTitulos repeats before it writes, and drops what they return. A
// caller learns of a problem only through the refusal.
Variant ValidaTransacaoLiquidacao(RoutineCall& c) {
    Valida(c.connection, c.args.at(0));
    return Variant::Null();
}

// ---------------------------------------------------------------------------
// Execution

// The part of a title line one settlement type pays.
struct Parcela {
    const LinhaTitulo* titulo;
    Valores v;
    bool ultima = false;  // completes its title line
};

// Type lines in code order pay the title lines in key order, each title
// taking what it still lacks. A share is its title line scaled by its part
// of the net; the title's last share takes the cents left, so the shares
// add up to the line exactly.
std::map<size_t, std::vector<Parcela>> Reparte(const std::vector<LinhaTitulo>& titulos,
                                               const std::vector<LinhaTipo>& tipos) {
    // Keyed by the position in tipos. An entry is created only when a share is added, so every
    // vector holds at least one share, which the front() call in LiquidacaoTitulos depends on.
    std::map<size_t, std::vector<Parcela>> r;
    // What the earlier shares of each title line have taken, amount by amount here and as a net in
    // recebido. The last share is worked out from these.
    std::vector<Valores> pago(titulos.size());
    std::vector<int64_t> recebido(titulos.size(), 0);
    // The title index is not reset between type lines, so a type goes on where the previous one
    // stopped. With title nets of 6000 and 4000 and types of 7000 and 3000, the first type pays
    // 6000 and 1000, and the second pays the remaining 3000.
    size_t i = 0;
    for (size_t j = 0; j < tipos.size(); ++j) {
        int64_t resta = tipos[j].valor;
        while (resta > 0 && i < titulos.size()) {
            const Valores& linha = titulos[i].v;
            const int64_t liquido = linha.Liquido();
            const int64_t falta = liquido - recebido[i];
            // A line whose net is 0 or negative gets no share. This also keeps a zero net from
            // becoming the divisor in the scaling below.
            if (falta <= 0) {
                ++i;
                continue;
            }
            const int64_t parte = std::min(resta, falta);
            Valores v;
            if (parte == falta) {  // the last share: what is left of each amount
                v.acrescimo1 = linha.acrescimo1 - pago[i].acrescimo1;
                v.acrescimo2 = linha.acrescimo2 - pago[i].acrescimo2;
                v.desconto1 = linha.desconto1 - pago[i].desconto1;
                v.desconto2 = linha.desconto2 - pago[i].desconto2;
                v.bruto = linha.bruto - pago[i].bruto;
            } else {
                const auto escala = [&](int64_t x) {
                    // The product of two amounts in cents is formed in 128 bits, so large titles
                    // do not overflow before the division.
                    return DivideArredondado(static_cast<__int128>(x) * parte, liquido);
                };
                v.acrescimo1 = escala(linha.acrescimo1);
                v.acrescimo2 = escala(linha.acrescimo2);
                v.desconto1 = escala(linha.desconto1);
                v.desconto2 = escala(linha.desconto2);
                // The gross is derived, not scaled, so the share's net is exactly parte whatever
                // the rounding did. Take a gross of 10000 and a surcharge of 1000, net 11000. A
                // share of 5000 gets a surcharge of 455 and a gross of 4545; the last share of
                // 6000 gets the remaining 545 and 5455.
                v.bruto = parte - v.acrescimo1 - v.acrescimo2 + v.desconto1 + v.desconto2;
            }
            pago[i].bruto += v.bruto;
            pago[i].acrescimo1 += v.acrescimo1;
            pago[i].acrescimo2 += v.acrescimo2;
            pago[i].desconto1 += v.desconto1;
            pago[i].desconto2 += v.desconto2;
            recebido[i] += parte;
            resta -= parte;
            // The address stays valid because titulos belongs to the caller and is not copied.
            // Shares are appended in payment order, so the one marked as last is also the last of
            // its title in the map.
            r[j].push_back({&titulos[i], v, parte == falta});
            if (recebido[i] >= liquido) ++i;
        }
    }
    return r;
}

// The receipt columns of a share, in the order of kColunasRecebimento.
constexpr const char* kColunasRecebimento =
    "SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, "
    "DESCONTO2, "
    "VALOR_LIQUIDO, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, "
    "ID_TRANSACAO_LIQUIDACAO";
// One placeholder for each column above, in the same order. ValoresRecebimento has to return its
// values in that order too.
constexpr const char* kValoresRecebimento =
    ":titulo, :tipo, :data, :bruto, :a1, :a2, :d1, :d2, :liquido, :ca1, :ca2, :cd1, :cd2, :transacao";

std::vector<Variant> ValoresRecebimento(const Parcela& p, const LinhaTipo& tipo, const Cabecalho& h) {
    // An account goes with a receipt only where the share has an amount. A small surcharge on the
    // line can round to 0 in one of its shares, and that receipt then carries no account for it.
    const auto conta = [&](int i, int64_t valor) {
        return valor != 0 ? p.titulo->contas[i] : Variant::Null();
    };
    return {p.titulo->titulo,
            tipo.codigo,
            Variant::FromDate(h.dataBaixa),
            Variant(CentavosParaValor(p.v.bruto)),
            Variant(CentavosParaValor(p.v.acrescimo1)),
            Variant(CentavosParaValor(p.v.acrescimo2)),
            Variant(CentavosParaValor(p.v.desconto1)),
            Variant(CentavosParaValor(p.v.desconto2)),
            Variant(CentavosParaValor(p.v.Liquido())),
            conta(0, p.v.acrescimo1),
            conta(1, p.v.acrescimo2),
            conta(2, p.v.desconto1),
            conta(3, p.v.desconto2),
            h.id};
}

// Common insert of the receipt tables, which share the columns of kColunasRecebimento and differ
// in key, sequence and extra columns. The values are bound as key, shared columns, extras. The
// extra texts must begin with a comma, and their placeholders must match the extra list in number
// and order. The new key is returned for rows that link to the receipt.
Variant InsereRecebimento(db::Connection& k, const char* tabela, const char* chave, const char* sequencia,
                          const Parcela& p, const LinhaTipo& tipo, const Cabecalho& h,
                          const std::string& extraColunas = "", const std::string& extraValores = "",
                          const std::vector<Variant>& extra = {}) {
    const Variant id = Proximo(k, sequencia);
    std::vector<Variant> valores{id};
    for (const Variant& v : ValoresRecebimento(p, tipo, h)) valores.push_back(v);
    for (const Variant& v : extra) valores.push_back(v);
    Executa(k,
            std::string("INSERT INTO ") + tabela + " (" + chave + ", " + kColunasRecebimento + extraColunas +
                ") VALUES (:id, " + kValoresRecebimento + extraValores + ")",
            valores);
    return id;
}

// Only the bank branch passes a movement; receipts of the other kinds written here leave that
// column Null.
Variant RecebimentoTitulo(db::Connection& k, const Parcela& p, const LinhaTipo& tipo, const Cabecalho& h,
                          const Variant& movimento = Variant::Null()) {
    return InsereRecebimento(k, "KORVA_FIN.RECEBIMENTO_TITULO", "SEQUENCIAL_RECEBIMENTO",
                             "KORVA_FIN.SQ_RECEBIMENTO_TITULO", p, tipo, h, ", SEQUENCIAL_MOVIMENTO_BANCARIO",
                             ", :movimento", {movimento});
}

// The net is stored a second time in VALOR and the day a second time in DATA_RECEBIMENTO. Only
// receipts of CD lines carry an origin.
Variant RecebimentoFatura(db::Connection& k, const Parcela& p, const LinhaTipo& tipo, const Cabecalho& h,
                          const Variant& origem = Variant::Null()) {
    return InsereRecebimento(
        k, "KORVA_FIN.RECEBIMENTO_FATURA", "SEQUENCIAL_RECEBIMENTO_FATURA", "KORVA_FIN.SQ_RECEBIMENTO_FATURA",
        p, tipo, h, ", DATA_RECEBIMENTO, VALOR, OBSERVACAO, ORIGEM", ", :data2, :valor, :observacao, :origem",
        {Variant::FromDate(h.dataBaixa), Variant(CentavosParaValor(p.v.Liquido())), tipo.observacao, origem});
}

// One credit movement for a bank line: its value and the undefined credit
// that came with it, which is recorded on the movement.
Variant MovimentoBancario(RoutineCall& c, const LinhaTipo& tipo, const Cabecalho& h) {
    db::Connection& k = c.connection;
    auto st = k.Prepare(
        "SELECT SEQUENCIAL_CONTA_CORRENTE, CODIGO_HISTORICO_BANCARIO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, "
        "SEQUENCIAL_MOVIMENTO_BANCARIO, VALOR_CREDITO_INDEFINIDO, ID_TRANSACAO_RECEBIMENTO "
        "FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_TIPO_BAIXA = :linha "
        "AND SEQUENCIAL_CONTA_CORRENTE IS NOT NULL ORDER BY ID_TRANSACAO_RECEBIMENTO");
    st->Bind(0, tipo.id);
    // Only the first detail with an account is used, so a type line yields one movement. The row
    // exists because ValidaDetalhes has required it.
    st->Step();
    std::vector<Variant> l;
    for (int i = 0; i < 7; ++i) l.push_back(st->Column(i));
    // A movement key already reserved on the detail is kept; otherwise a new one is drawn.
    const Variant movimento = Zero(l[4]) ? Proximo(k, "KORVA_FIN.SQ_MOVIMENTO_BANCARIO") : l[4];
    // the movement is the account's, whichever company the screen showed
    const Variant daConta =
        Um(k, "SELECT CODIGO_EMPRESA FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :c", {l[0]});
    // The header's company is only the fallback for an account that has none.
    const Variant empresa = Zero(daConta) ? h.empresa : daConta;
    // A negative undefined credit is treated as none, so it cannot lower the movement.
    const int64_t indefinido = std::max<int64_t>(Centavos(l[5]), 0);
    // The bank sees the whole sum: a line of 10000 with an undefined credit of 500 makes a
    // movement of 10500. The receipts still add up to 10000, and the other 500 goes to
    // CREDITO_INDEFINIDO below. A missing document number is replaced by the movement's key.
    Executa(k,
            "INSERT INTO KORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO, SEQUENCIAL_CONTA_CORRENTE, "
            "DATA_MOVIMENTO, "
            "CODIGO_HISTORICO, ESPECIE, DOCUMENTO, ORIGEM, VALOR, CODIGO_EMPRESA) "
            "VALUES (:movimento, :conta, :data, :historico, :especie, :documento, 'R', :valor, :empresa)",
            {movimento, l[0], Variant::FromDate(h.dataBaixa), l[1],
             l[2].IsNull() ? Variant::Null() : Variant(Codigo(l[2])),
             l[3].IsNull() ? Variant(Codigo(movimento)) : l[3],
             Variant(CentavosParaValor(tipo.valor + indefinido)), empresa});
    // Stored on the detail because DesfazLiquidacao finds the movements to delete through this
    // column.
    Executa(k,
            "UPDATE KORVA_FIN.TRANSACAO_RECEBIMENTO SET SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento "
            "WHERE ID_TRANSACAO_RECEBIMENTO = :id",
            {movimento, l[6]});
    if (indefinido > 0)
        Executa(
            k,
            "INSERT INTO KORVA_FIN.CREDITO_INDEFINIDO (ID_CREDITO_INDEFINIDO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
            "CODIGO_TIPO_BAIXA, VALOR, ORIGEM, TIPO, TIPO_CRIACAO, ID_TRANSACAO_LIQUIDACAO, USUARIO, "
            "DATA_CRIACAO) "
            "VALUES (KORVA_FIN.SQ_CREDITO_INDEFINIDO.NEXTVAL, :movimento, :tipo, :valor, 'L', 'I', 'I', :id, "
            ":usuario, "
            "SYSDATE)",
            {movimento, tipo.codigo, Variant(CentavosParaValor(indefinido)), h.id, Variant(Usuario(c))});
    return movimento;
}

// The cheques of a cheque line, as the receipt writes them. A cheque is
// always collected on a day: the due date typed, else the one written on the
// cheque, which the dialog proposes as the settlement's day.
std::vector<Variant> Cheques(db::Connection& k, const LinhaTipo& tipo, const Cabecalho& h,
                             const Variant& cliente) {
    auto st = k.Prepare(
        "SELECT ID_TRANSACAO_RECEBIMENTO FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_TIPO_BAIXA "
        "= :linha "
        "ORDER BY ID_TRANSACAO_RECEBIMENTO");
    st->Bind(0, tipo.id);
    // The detail keys are read in full before the loop draws sequences and inserts on the same
    // connection.
    std::vector<Variant> detalhes;
    while (st->Step()) detalhes.push_back(st->Column(0));
    std::vector<Variant> cheques;
    for (const Variant& d : detalhes) {
        const Variant cheque = Proximo(k, "KORVA_FIN.SQ_CHEQUE_PRE");
        // The bank data is copied inside the database from the detail row. The issuer named on the
        // detail goes before the title's client. The settlement day is bound three times under
        // different names because binding goes by position: once as the cheque's date and once as
        // the last resort of each due date.
        Executa(k,
                "INSERT INTO KORVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_CLIENTE, CODIGO_TIPO_BAIXA, "
                "CODIGO_BANCO, "
                "CODIGO_AGENCIA, NUMERO_CONTA, NUMERO_CHEQUE, VALOR, DATA, VENCIMENTO_ORIGINAL, VENCIMENTO, "
                "PORTADOR, "
                "SEQUENCIAL_ESPECIE_TITULO, CODIGO_BARRA, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
                "CODIGO_EMPRESA_LOCAL, "
                "CODIGO_INDICE, ID_TRANSACAO_LIQUIDACAO) "
                "SELECT :cheque, NVL(R.CODIGO_CLIENTE_EMITENTE, :cliente), :tipo, R.CODIGO_BANCO, "
                "R.CODIGO_AGENCIA, "
                "R.NUMERO_CONTA, R.NUMERO_CHEQUE, R.VALOR, :data, "
                "NVL(R.DATA_VENCIMENTO_ORIGINAL, NVL(R.DATA_VENCIMENTO, :dia_original)), "
                "NVL(R.DATA_VENCIMENTO, NVL(R.DATA_VENCIMENTO_ORIGINAL, :dia_vencimento)), "
                "R.PORTADOR, R.SEQUENCIAL_ESPECIE_TITULO, R.CODIGO_BARRA, "
                "R.SEQUENCIAL_AGENCIA, "
                ":empresa, :local, :indice, :id FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R "
                "WHERE R.ID_TRANSACAO_RECEBIMENTO = :detalhe",
                {cheque, cliente, tipo.codigo, Variant::FromDate(h.dataBaixa), Variant::FromDate(h.dataBaixa),
                 Variant::FromDate(h.dataBaixa), h.empresa, h.local, h.indice, h.id, d});
        cheques.push_back(cheque);
    }
    return cheques;
}

// The new titles of a conversion or promissory-note line.
void NovosTitulos(db::Connection& k, const LinhaTipo& tipo, const Cabecalho& h, const Variant& cliente) {
    auto st = k.Prepare(
        "SELECT ID_TRANSACAO_RECEBIMENTO, SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TRANSACAO_RECEBIMENTO "
        "WHERE ID_TRANSACAO_TIPO_BAIXA = :linha ORDER BY ID_TRANSACAO_RECEBIMENTO");
    st->Bind(0, tipo.id);
    std::vector<std::pair<Variant, Variant>> detalhes;
    while (st->Step()) detalhes.emplace_back(st->Column(0), st->Column(1));
    for (auto& [d, titulo] : detalhes) {
        // A title key reserved on the detail is kept. A new one is written back to the detail,
        // since DesfazLiquidacao finds the created titles through it.
        if (Zero(titulo)) {
            titulo = Proximo(k, "KORVA_FIN.SQ_TITULO_RECEBER");
            Executa(k,
                    "UPDATE KORVA_FIN.TRANSACAO_RECEBIMENTO SET SEQUENCIAL_TITULO_RECEBER = :t "
                    "WHERE ID_TRANSACAO_RECEBIMENTO = :d",
                    {titulo, d});
        }
        // What the detail leaves blank is filled from the settlement: company, place, currency and
        // issue date. Without an origin of its own the title gets the letter of the settlement
        // kind, and its received value starts at 0.
        Executa(k,
                "INSERT INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
                "CODIGO_EMPRESA_LOCAL, "
                "NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_CLIENTE, "
                "CODIGO_CLIENTE_EMITENTE, "
                "CODIGO_REPRESENTANTE, CODIGO_EMPENHO, ID_ESPECIE_COBRANCA, CODIGO_BANCO, CODIGO_INDICE, "
                "DATA_EMISSAO, "
                "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, "
                "DATA_DESCONTO, DESPESAS, "
                "OBSERVACAO, ORIGEM, VALOR_RECEBIDO) "
                "SELECT :titulo, NVL(R.CODIGO_EMPRESA, :empresa), NVL(R.CODIGO_EMPRESA_LOCAL, :local), "
                "R.NUMERO_TITULO, "
                "R.NUMERO_TITULO_BANCO, R.SEQUENCIAL_ESPECIE_TITULO, :cliente, R.CODIGO_CLIENTE_EMITENTE, "
                "R.CODIGO_REPRESENTANTE, R.CODIGO_EMPENHO, R.ID_ESPECIE_COBRANCA, R.CODIGO_BANCO, "
                "NVL(R.CODIGO_INDICE, :indice), "
                "NVL(R.DATA_EMISSAO, :data), NVL(R.DATA_VENCIMENTO_ORIGINAL, R.DATA_VENCIMENTO), "
                "R.DATA_VENCIMENTO, R.VALOR, "
                "R.MULTA, R.MORA_DIARIA, R.DESCONTO, R.DATA_DESCONTO, R.DESPESAS, R.OBSERVACAO, "
                "NVL(R.ORIGEM, :origem), 0 "
                "FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R WHERE R.ID_TRANSACAO_RECEBIMENTO = :d",
                {titulo, h.empresa, h.local, cliente, h.indice, Variant::FromDate(h.dataBaixa),
                 Variant(tipo.tipo), d});
    }
}

// Approval is needed only when the company's parameter is exactly 1. A missing row, a Null or
// another number lets the cancellation take effect at once.
bool AprovaCancelamento(db::Connection& k, const Variant& empresa) {
    const Variant v =
        Um(k, "SELECT APROVACAO_LIQ_CANCEL_RECEBER FROM KORVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :e",
           {empresa});
    return !v.IsNull() && v.AsFloat() == 1;
}

// Has to run after the title's receipts are written or deleted, as the run and the undo both do,
// so that the title is brought up to date from the final set.
void AtualizaBaixa(db::Connection& k, const Variant& titulo) {
    Executa(k, "BEGIN KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:t); END;", {titulo});
}

// The opening of the cashier still open on the account, if any.
Variant CaixaAberto(db::Connection& k, const Variant& conta) {
    // An opening counts as open while no closing on the same account has a higher key. With
    // openings 10 and 15 and a closing 12 the answer is 15; a further closing 18 makes it Null.
    if (conta.IsNull()) return Variant::Null();
    return Um(k,
              "SELECT MAX(A.ID_CAIXA_FINANCEIRA) FROM KORVA_FIN.CAIXA_FINANCEIRA A "
              "WHERE A.SEQUENCIAL_CONTA_CORRENTE = :conta AND A.TIPO = 'A' AND NOT EXISTS (SELECT 1 FROM "
              "KORVA_FIN.CAIXA_FINANCEIRA F WHERE F.SEQUENCIAL_CONTA_CORRENTE = A.SEQUENCIAL_CONTA_CORRENTE "
              "AND F.TIPO = 'F' AND F.ID_CAIXA_FINANCEIRA > A.ID_CAIXA_FINANCEIRA)",
              {conta});
}

// Receipts are in the title's currency: a share of a line in another
// currency is converted back, and the share that completes a line settling
// the whole title takes what is left open, so no cent of rate stays open.
std::map<size_t, std::vector<Parcela>> NaMoedaDosTitulos(std::map<size_t, std::vector<Parcela>> partes) {
    // The gross already converted for each title line, needed by its last share. It relies on the
    // map visiting the type lines in ascending order, so the earlier shares of a line are counted
    // before the last one. The argument is a copy, and the caller keeps the division in the
    // receipt currency.
    std::map<const LinhaTitulo*, int64_t> brutoGravado;
    for (auto& [j, parcelas] : partes)
        for (Parcela& p : parcelas) {
            const double f = p.titulo->fator;
            if (f == 1.0) continue;
            const auto volta = [&](int64_t x) { return Converte(x, 1.0 / f); };
            // Tells whether the line pays everything still open, compared in the receipt currency,
            // where the line's gross was entered.
            const bool quitaTitulo = Converte(p.titulo->abertoTitulo, f) == p.titulo->v.bruto;
            p.v.acrescimo1 = volta(p.v.acrescimo1);
            p.v.acrescimo2 = volta(p.v.acrescimo2);
            p.v.desconto1 = volta(p.v.desconto1);
            p.v.desconto2 = volta(p.v.desconto2);
            // With 100 cents open at a factor of 3, the line is 300. Three shares of 100 convert
            // to 33 each and would leave one cent open, so the last takes 100 - 66 = 34. A partial
            // payment has no such target and is simply converted.
            p.v.bruto =
                p.ultima && quitaTitulo ? p.titulo->abertoTitulo - brutoGravado[p.titulo] : volta(p.v.bruto);
            brutoGravado[p.titulo] += p.v.bruto;
        }
    return partes;
}

Variant LiquidacaoTitulos(RoutineCall& c) {
    db::Connection& k = c.connection;
    const Transacao t = Valida(k, c.args.at(0));
    const Cabecalho& h = t.h;
    // The approval rule is that of the company passed in, or of the header's when none is given.
    const bool aprovacao = AprovaCancelamento(k, Zero(c.args.at(1)) ? h.empresa : c.args[1]);
    const auto divisao = Reparte(t.titulos, t.tipos);
    // From here on there are two views of the same shares. Receipts are written from partes, in
    // each title's currency, while divisao stays in the receipt currency for the settled totals
    // and the payables. Both have the same keys and the same order of shares.
    const auto partes = NaMoedaDosTitulos(divisao);
    // Keyed by the addresses of the lines in t.titulos, the same ones the shares carry. Every line
    // starts at 0, so a line that receives nothing is still written below.
    std::map<const LinhaTitulo*, int64_t> liquidado;
    for (const auto& l : t.titulos) liquidado[&l] = 0;
    std::vector<encontro::Recibo> compensados;  // the receipts of CD lines, which the payables pay
    Variant tipoCompensacao = Variant::Null();
    for (const auto& [j, parcelas] : partes) {
        const LinhaTipo& tipo = t.tipos[j];
        // The client of the first title paid by this type line stands for the whole line: cheques
        // without an issuer and the new titles are assigned to it.
        const Variant cliente =
            Um(k, "SELECT CODIGO_CLIENTE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :t",
               {parcelas.front().titulo->titulo});
        bool recebe = true;
        if (tipo.tipo == "B") {
            // One movement is made for the whole line and shared by all of its receipts.
            const Variant movimento = MovimentoBancario(c, tipo, h);
            for (const Parcela& p : parcelas) RecebimentoTitulo(k, p, tipo, h, movimento);
        } else if (tipo.tipo == "C") {
            const std::vector<Variant> cheques = Cheques(k, tipo, h, cliente);
            for (const Parcela& p : parcelas) {
                const Variant linha = InsereRecebimento(k, "KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE",
                                                        "ID_RECEBIMENTO_TITULO_CHEQUE",
                                                        "KORVA_FIN.SQ_RECEBIMENTO_TITULO_CHEQUE", p, tipo, h);
                // Every receipt of the line is linked to every cheque, as no cheque is assigned to
                // a particular title. Two shares and three cheques give six links.
                for (const Variant& cheque : cheques)
                    Executa(k,
                            "INSERT INTO KORVA_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE, "
                            "ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_CHEQUE_PRE) "
                            "VALUES (KORVA_FIN.SQ_LINK_RECEBIMENTO_CHEQUE.NEXTVAL, :linha, :cheque)",
                            {linha, cheque});
            }
        } else if (tipo.tipo == "V" || tipo.tipo == "P") {
            // The old titles are settled by receipts while the new ones are created, so the debt
            // moves from one to the other.
            NovosTitulos(k, tipo, h, cliente);
            for (const Parcela& p : parcelas) RecebimentoFatura(k, p, tipo, h);
        } else if (tipo.tipo == "N" && aprovacao) {
            // Only a pending row is written, not a receipt. The flag also keeps these shares out
            // of liquidado, so VALOR_LIQUIDADO does not count them.
            recebe = false;  // the cancellation waits for its approval
            for (const Parcela& p : parcelas)
                Executa(
                    k,
                    "INSERT INTO KORVA_GER.RECEBIMENTO_FATURA_WF (ID_RECEBIMENTO_FATURA_WF, "
                    "SEQUENCIAL_TITULO_RECEBER, "
                    "CODIGO_TIPO_BAIXA, DATA_RECEBIMENTO, VALOR, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, "
                    "DESCONTO1, "
                    "DESCONTO2, VALOR_LIQUIDO, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1, "
                    "CONTA_DESCONTO2, "
                    "NUMERO_FATURA, NUMERO_COMPROVANTE_RETENCAO, OBSERVACAO, SITUACAO, USUARIO, "
                    "DATA_CRIACAO, "
                    "ID_TRANSACAO_LIQUIDACAO) VALUES (KORVA_GER.SQ_RECEBIMENTO_FATURA_WF.NEXTVAL, :titulo, "
                    ":tipo, "
                    ":data, :bruto, :bruto2, :a1, :a2, :d1, :d2, :liquido, :ca1, :ca2, :cd1, :cd2, :fatura, "
                    ":comprovante, :observacao, 'P', :usuario, SYSDATE, :transacao)",
                    {p.titulo->titulo, tipo.codigo, Variant::FromDate(h.dataBaixa),
                     Variant(CentavosParaValor(p.v.bruto)), Variant(CentavosParaValor(p.v.bruto)),
                     Variant(CentavosParaValor(p.v.acrescimo1)), Variant(CentavosParaValor(p.v.acrescimo2)),
                     Variant(CentavosParaValor(p.v.desconto1)), Variant(CentavosParaValor(p.v.desconto2)),
                     Variant(CentavosParaValor(p.v.Liquido())),
                     p.v.acrescimo1 ? p.titulo->contas[0] : Variant::Null(),
                     p.v.acrescimo2 ? p.titulo->contas[1] : Variant::Null(),
                     p.v.desconto1 ? p.titulo->contas[2] : Variant::Null(),
                     p.v.desconto2 ? p.titulo->contas[3] : Variant::Null(), tipo.fatura, tipo.comprovante,
                     tipo.observacao, Variant(Usuario(c)), h.id});
        } else if (tipo.tipo == "N") {
            for (const Parcela& p : parcelas) RecebimentoFatura(k, p, tipo, h);
        } else if (tipo.tipo == "CD") {
            // The payment side takes a single settlement code, so the first CD line supplies it
            // for all of them.
            if (tipoCompensacao.IsNull()) tipoCompensacao = tipo.codigo;
            // Read beside parcelas by index: the receipt is written in the title's currency, but
            // the amount handed to the payables is the share's net in the receipt currency.
            const auto& recebido = divisao.at(j);
            for (size_t i = 0; i < parcelas.size(); ++i)
                compensados.push_back(
                    {RecebimentoFatura(k, parcelas[i], tipo, h, Variant(std::string("LTR"))), recebido[i].v.Liquido()});
        } else {  // D, R, F and any other kind: a direct receipt line
            for (const Parcela& p : parcelas) RecebimentoTitulo(k, p, tipo, h);
        }
        if (recebe)
            for (const Parcela& p : divisao.at(j)) liquidado[p.titulo] += p.v.Liquido();
    }
    // Called once after the loop, because the payables are paid against the keys of all the CD
    // receipts and those exist only now.
    if (!compensados.empty())
        encontro::PagaTitulos(k, {Variant::FromDate(h.dataBaixa), tipoCompensacao, Variant(Usuario(c)), h.id},
                              t.pagar, compensados);
    // Done after all receipts are in place, since one title line may be paid by several settlement
    // types. VALOR_LIQUIDADO is in the receipt currency, like the other amounts of the line.
    for (const auto& l : t.titulos) {
        Executa(k,
                "UPDATE KORVA_FIN.TRANSACAO_TITULO_RECEBER SET VALOR_LIQUIDADO = :v WHERE "
                "ID_TRANSACAO_TITULO_RECEBER = :id",
                {Variant(CentavosParaValor(liquidado[&l])), l.id});
        AtualizaBaixa(k, l.titulo);
    }
    // the header is the claim: a run that finds it executed meanwhile writes nothing
    if (Executa(k,
                "UPDATE KORVA_FIN.TRANSACAO_LIQUIDACAO SET SITUACAO = 'E', ID_CAIXA_ABERTURA = :caixa "
                "WHERE ID_TRANSACAO_LIQUIDACAO = :id AND SITUACAO = 'P'",
                {CaixaAberto(k, h.contaCorrente), h.id}) != 1)
        Recusa("Transação de liquidação inexistente ou já efetuada!");
    return Variant::Null();
}

// ---------------------------------------------------------------------------
// Discard

void ExcluiTransacao(db::Connection& k, const Variant& id) {
    // Goes from the details up to the header. The details are found through the type lines, so
    // they must be deleted while those rows still exist.
    Executa(k,
            "DELETE FROM KORVA_FIN.TRANSACAO_RECEBIMENTO WHERE ID_TRANSACAO_TIPO_BAIXA IN "
            "(SELECT ID_TRANSACAO_TIPO_BAIXA FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE "
            "ID_TRANSACAO_LIQUIDACAO = :id)",
            {id});
    Executa(k, "DELETE FROM KORVA_FIN.TRANSACAO_TIPO_BAIXA WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_FIN.TRANSACAO_LIQUIDACAO WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
}

// Undoes an executed settlement: its receipts, cheques, new titles,
// movements and approval rows, then the titles follow what is left.
void DesfazLiquidacao(db::Connection& k, const Variant& id) {
    // The titles are noted first and brought up to date at the end, when the receipts are gone.
    std::vector<Variant> titulos;
    auto st = k.Prepare(
        "SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER WHERE "
        "ID_TRANSACAO_LIQUIDACAO = :id");
    st->Bind(0, id);
    while (st->Step()) titulos.push_back(st->Column(0));
    // The links have no settlement key of their own and are reached through the cheque receipts,
    // so they go before them.
    Executa(k,
            "DELETE FROM KORVA_FIN.LINK_RECEBIMENTO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE IN (SELECT "
            "ID_RECEBIMENTO_TITULO_CHEQUE FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE "
            "ID_TRANSACAO_LIQUIDACAO = :id)",
            {id});
    Executa(k, "DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_FIN.CHEQUE_PRE WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_FIN.RECEBIMENTO_TITULO WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_FIN.RECEBIMENTO_FATURA WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_GER.RECEBIMENTO_FATURA_WF WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    Executa(k, "DELETE FROM KORVA_FIN.CREDITO_INDEFINIDO WHERE ID_TRANSACAO_LIQUIDACAO = :id", {id});
    // A pattern with two gaps, the column wanted and the list of kinds. It reads the keys that
    // NovosTitulos and MovimentoBancario stored on the details, so the undo has to run before
    // ExcluiTransacao deletes those details.
    const std::string detalhes =
        "SELECT R.%s FROM KORVA_FIN.TRANSACAO_RECEBIMENTO R JOIN KORVA_FIN.TRANSACAO_TIPO_BAIXA L "
        "ON L.ID_TRANSACAO_TIPO_BAIXA = R.ID_TRANSACAO_TIPO_BAIXA JOIN KORVA_FIN.TIPO_BAIXA T "
        "ON T.CODIGO_TIPO_BAIXA = L.CODIGO_TIPO_BAIXA WHERE L.ID_TRANSACAO_LIQUIDACAO = :id AND T.TIPO IN "
        "(%s)";
    const auto sub = [&](const char* coluna, const char* tipos) {
        std::string s = detalhes;
        // Each replacement fills the first gap left, so the column goes in before the kinds. Both
        // come from literals in this function.
        s.replace(s.find("%s"), 2, coluna);
        s.replace(s.find("%s"), 2, tipos);
        return s;
    };
    // Restricted to kinds V and P, the ones for which the run creates titles.
    Executa(k,
            "DELETE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (" +
                sub("SEQUENCIAL_TITULO_RECEBER", "'V', 'P'") + ")",
            {id});
    Executa(k,
            "DELETE FROM KORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO IN (" +
                sub("SEQUENCIAL_MOVIMENTO_BANCARIO", "'B'") + ")",
            {id});
    // With the receipts deleted, each title is recalculated from whatever other settlements have
    // left on it.
    for (const Variant& t : titulos) AtualizaBaixa(k, t);
}

// 0 or an unknown key: nothing. A provisional transaction goes with all its
// lines; an executed one only when the payment side undoes it ('LTP'), since
// an editor may still hold the key of a settlement it confirmed.
Variant CancelaTransacaoLiquidacao(RoutineCall& c) {
    db::Connection& k = c.connection;
    const auto h = LeCabecalho(k, c.args.at(0));
    if (!h) return Variant::Null();
    if (h->situacao != "P") {
        if (rtl::UpperCase(Texto(c.args.at(1))) != "LTP") return Variant::Null();
        DesfazLiquidacao(k, h->id);
    }
    // Comes last for both cases, because the undo still reads the title lines, type lines and
    // details that are removed here.
    ExcluiTransacao(k, h->id);
    return Variant::Null();
}

// ---------------------------------------------------------------------------
// Texts and balances

// The numbers (or issue dates) of a transaction's titles of one client, joined by ", ".
Variant Concatena(RoutineCall& c, const char* coluna) {
    // The column name is joined into the text and comes from the two lambdas at registration. The
    // client is bound twice because placeholders are filled by position; a Null client lets the
    // titles of every client through.
    auto st = c.connection.Prepare(
        std::string("SELECT T.") + coluna +
        " FROM KORVA_FIN.TRANSACAO_TITULO_RECEBER L JOIN KORVA_FIN.TITULO_RECEBER T "
        "ON T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER WHERE L.ID_TRANSACAO_LIQUIDACAO = :id "
        "AND (:cliente IS NULL OR T.CODIGO_CLIENTE = :cliente2) ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    st->Bind(0, c.args.at(0));
    st->Bind(1, c.args.at(1));
    st->Bind(2, c.args.at(1));
    std::string r;
    while (st->Step()) {
        const Variant v = st->Column(0);
        if (v.IsNull()) continue;
        // The issue date arrives as a number and needs its own formatting; the title number is
        // only trimmed.
        const std::string texto =
            std::string(coluna) == "DATA_EMISSAO" ? rtl::DateToStr(v.AsFloat()) : Texto(v);
        r += (r.empty() ? "" : ", ") + texto;
    }
    return r.empty() ? Variant::Null() : Variant(r);
}

// The payer of a title: its client, or its commitment when it has none.
Variant DescricaoTituloReceber(RoutineCall& c) {
    return Um(c.connection,
              "SELECT NVL(C.RAZAO_SOCIAL, E.DESCRICAO) FROM KORVA_FIN.TITULO_RECEBER T "
              "LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE "
              "LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = T.CODIGO_EMPENHO "
              "WHERE T.SEQUENCIAL_TITULO_RECEBER = :t",
              {c.args.at(0)});
}

// The account's balance before the day: its credits less its debits.
Variant SaldoAnterior(RoutineCall& c) {
    // No account gives a balance of 0, not Null, so a report can go on adding to it.
    if (c.args.at(0).IsNull()) return Variant(0.0);
    auto st = c.connection.Prepare(
        "SELECT VALOR_CREDITO, VALOR_DEBITO FROM KORVA_FIN.SALDO_CONTA WHERE SEQUENCIAL_CONTA_CORRENTE = "
        ":conta "
        "AND DATA < TRUNC(:dia)");
    st->Bind(0, c.args[0]);
    // Without a day, the balance is taken up to today. TRUNC drops the time, so movements of the
    // day itself are left out in either case.
    st->Bind(1, c.args.at(1).IsNull() ? Um(c.connection, "SELECT SYSDATE FROM DUAL") : c.args[1]);
    // Summed in cents row by row, so a long history of daily balances adds no rounding drift. An
    // account without earlier rows answers 0.
    int64_t saldo = 0;
    while (st->Step()) saldo += Centavos(st->Column(0)) - Centavos(st->Column(1));
    return Variant(CentavosParaValor(saldo));
}

}  // namespace

// Each count must cover the arguments its routine reads by position. The flag is false for the
// routines that act on the settlement and answer Null, and true for those that answer a value.
void RegisterTransacaoLiquidacaoRoutines(db::RoutineRegistry& r) {
    const auto in = [](size_t n) { return std::vector<ParamMode>(n, ParamMode::In); };
    const std::string p = "KORVA_FIN.PKG_TRANSACAO_LIQUIDACAO.";
    r.Add({p + "GERA_TRANSACAO_LIQUIDACAO", in(4), false, GeraTransacaoLiquidacao});
    r.Add({p + "GERA_TRANSACAO_TIPO_BAIXA", in(8), false, GeraTransacaoTipoBaixa});
    r.Add({p + "VALIDA_TRANSACAO_LIQUIDACAO", in(1), false, ValidaTransacaoLiquidacao});
    r.Add({p + "LIQUIDACAO_TITULOS", in(4), false, LiquidacaoTitulos});
    r.Add({p + "CANCELA_TRANSACAO_LIQUIDACAO", in(2), false, CancelaTransacaoLiquidacao});
    r.Add({p + "ATUALIZA_CONVERSAO", in(4), false, AtualizaConversao});
    r.Add({p + "ATUALIZA_CONVERSAO_VALORES", in(4), false, AtualizaConversaoValores});
    r.Add({"KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_NUMERO_TITULO", in(2), true,
           [](RoutineCall& c) { return Concatena(c, "NUMERO_TITULO"); }});
    r.Add({"KORVA_FIN.PKG_TRANSACAO_TITULO_RECEBER.CONCATENA_DATA_TITULO", in(2), true,
           [](RoutineCall& c) { return Concatena(c, "DATA_EMISSAO"); }});
    r.Add({"KORVA_FIN.DESCRICAO_TITULO_RECEBER", in(1), true, DescricaoTituloReceber});
    r.Add({"KORVA_FIN.SALDO_ANTERIOR", in(2), true, SaldoAnterior});
}

}  // namespace database
