// Server routines of payable titles: the company rights of the session user,
// currency values, the title's description, the supplier's situation and the
// settled, open and updated values of a title.
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "database/Database.h"
#include "database/routines/EncargosTitulo.h"
#include "database/routines/ValorTituloPagar.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"

namespace database {

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

Variant First(db::Connection& c, const std::string& sql, const std::vector<Variant>& params) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : Variant::Null();
}

double Num(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }
std::optional<rtl::TDateTime> Dia(const Variant& v) {
    if (v.IsNullOrEmpty()) return std::nullopt;
    return rtl::DateOf(v.AsDateTime());
}

// The day a value routine is asked for: its date argument, or today.
std::optional<rtl::TDateTime> DiaPedido(const Variant& dia) {
    return dia.IsNullOrEmpty() ? rtl::Date() : rtl::DateOf(dia.AsDateTime());
}

struct Titulo {
    bool existe = false;
    TermosTitulo termos;
};

const char* const ColunasTitulo =
    "VALOR, ABATIMENTO, MULTA, MORA_DIARIA, VALOR_JUROS, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO, DESCONTO_DIARIO, "
    "TAXA_BOLETO, DATA_VENCIMENTO_ORIGINAL, DATA_BAIXA";

// The terms of the title on the statement's row, from column `de` on (ColunasTitulo).
Titulo TituloDaLinha(const db::Statement& st, int de) {
    Titulo t;
    t.existe = true;
    auto& m = t.termos;
    m.valor = Num(st.Column(de + 0));
    m.abatimento = Num(st.Column(de + 1));
    m.multa = Num(st.Column(de + 2));
    m.moraDiaria = Num(st.Column(de + 3));
    m.valorJuros = Num(st.Column(de + 4));
    m.desconto = Num(st.Column(de + 5));
    m.descontoPercentual = st.Column(de + 6).IsNull() || st.Column(de + 6).AsString() == "P";
    m.dataDesconto = Dia(st.Column(de + 7));
    m.descontoDiario = Num(st.Column(de + 8));
    m.taxaBoleto = Num(st.Column(de + 9));
    m.vencimentoOriginal = Dia(st.Column(de + 10));
    m.dataBaixa = Dia(st.Column(de + 11));
    return t;
}

Titulo LeTitulo(db::Connection& c, const Variant& chave) {
    auto st = c.Prepare(std::string("SELECT ") + ColunasTitulo +
                        " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
    st->Bind(0, chave);
    return st->Step() ? TituloDaLinha(*st, 0) : Titulo{};
}

// A title's key as a whole number, when it names one (a number or the text of one).
std::optional<int64_t> ChaveNumerica(const Variant& v) {
    if (v.IsNullOrEmpty()) return std::nullopt;
    if (v.Type() == rtl::VarType::String) {
        // as the database reads a text compared with a number: blanks around it do not count
        const std::string s = rtl::Trim(v.AsString());
        const size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
        if (i >= s.size() || s.size() > 18) return std::nullopt;
        for (size_t k = i; k < s.size(); ++k)
            if (s[k] < '0' || s[k] > '9') return std::nullopt;
        return std::stoll(s);
    }
    const double d = v.AsFloat();
    if (d != std::floor(d) || std::fabs(d) > 1e15) return std::nullopt;
    return static_cast<int64_t>(d);
}

// Past this many titles read one by one, a statement reads every title (and
// every settlement up to the day) at once: a list of many titles then costs
// two queries, not two a title.
constexpr int UmAUm = 64;

// What the value routines of one statement share: each title read once, its
// balance once a day and each currency's value once a day, however many
// columns and rows ask (a list asks for several values of every title).
struct LidosNaConsulta {
    std::unordered_map<int64_t, Titulo> titulos;
    bool todosTitulos = false;  // every title of the table is in `titulos`
    int titulosUmAUm = 0;
    struct PorTituloEDia {
        size_t operator()(const std::pair<int64_t, double>& k) const noexcept {
            return std::hash<int64_t>()(k.first) * 31 + std::hash<double>()(k.second);
        }
    };
    std::unordered_map<std::pair<int64_t, double>, SaldoTituloPagar, PorTituloEDia> saldos;
    // every title's settlements up to a day, once read at once; and the titles read one by one per day
    std::map<double, std::unordered_map<int64_t, std::vector<BaixaTituloPagar>>> baixasDoDia;
    std::map<double, int> baixasUmAUm;
    std::map<std::pair<std::string, std::string>, Variant> indices;
    // each title's payee, and whether every title's was read at once
    std::unordered_map<int64_t, Variant> descricoes;
    bool todasDescricoes = false;
    int descricoesUmAUm = 0;
};

LidosNaConsulta& Lidos(RoutineCall& c) {
    static const std::string chave = "KORVA_FIN.PKG_TITULO_PAGAR";
    return c.memo->Item<LidosNaConsulta>(chave);
}

std::string Chave(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }

const Titulo& TituloDaConsulta(RoutineCall& c, int64_t chave) {
    LidosNaConsulta& l = Lidos(c);
    if (auto it = l.titulos.find(chave); it != l.titulos.end()) return it->second;
    if (l.todosTitulos) return l.titulos[chave];  // not in the table: a title that does not exist
    if (++l.titulosUmAUm > UmAUm) {
        auto st = c.connection.Prepare(std::string("SELECT SEQUENCIAL_TITULO_PAGAR, ") + ColunasTitulo +
                                       " FROM KORVA_FIN.TITULO_PAGAR");
        while (st->Step()) l.titulos.emplace(st->Column(0).AsInt64(), TituloDaLinha(*st, 1));
        l.todosTitulos = true;
        return l.titulos[chave];
    }
    return l.titulos.emplace(chave, LeTitulo(c.connection, Variant(chave))).first->second;
}

// The title's terms; a key that names no whole number names no title.
Titulo TituloPedido(RoutineCall& c, const Variant& chave) {
    const std::optional<int64_t> k = ChaveNumerica(chave);
    return k ? TituloDaConsulta(c, *k) : Titulo{};
}

std::vector<BaixaTituloPagar> BaixasDaConsulta(RoutineCall& c, int64_t chave, rtl::TDateTime ate) {
    LidosNaConsulta& l = Lidos(c);
    auto dia = l.baixasDoDia.find(ate);
    if (dia == l.baixasDoDia.end() && ++l.baixasUmAUm[ate] > UmAUm)
        dia = l.baixasDoDia.emplace(ate, LeBaixasTitulosPagar(c.connection, ate)).first;
    if (dia == l.baixasDoDia.end()) return LeBaixasTituloPagar(c.connection, Variant(chave), ate);
    const auto it = dia->second.find(chave);
    return it == dia->second.end() ? std::vector<BaixaTituloPagar>{} : it->second;
}

// The title's balance up to the day asked for (today without one).
SaldoTituloPagar Saldo(RoutineCall& c, const Variant& chave, const Variant& dia) {
    const std::optional<int64_t> titulo = ChaveNumerica(chave);
    if (!titulo) return SaldoTituloPagar{};
    const rtl::TDateTime ate = *DiaPedido(dia);
    auto& saldos = Lidos(c).saldos;
    const auto k = std::make_pair(*titulo, ate);
    if (auto it = saldos.find(k); it != saldos.end()) return it->second;
    const Titulo& t = TituloDaConsulta(c, *titulo);
    const SaldoTituloPagar s = t.existe ? CalculaSaldoTituloPagar(rtl::AmountToCents(t.termos.valor),
                                                                  BaixasDaConsulta(c, *titulo, ate))
                                        : SaldoTituloPagar{};
    saldos.emplace(k, s);
    return s;
}

}  // namespace

void RegisterRoutinesTituloPagar(db::RoutineRegistry& r) {
    // 1 when the session user may see the company (as KORVA.EMPRESAS_PERMITIDAS).
    r.Add({"KORVA.PERMISSAO_EMPRESA", {ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNull()) return Variant(0);
               const Variant v = First(c.connection,
                                       "SELECT 1 FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :1",
                                       {c.args[0]});
               return Variant(v.IsNull() ? 0 : 1);
           }});
    // The currency's value on the day: the latest value up to that day; 1 for
    // the national currency or none recorded.
    r.Add({"KORVA_FIN.VALOR_INDICE", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
               if (c.args[0].IsNull()) return Variant(1.0);
               auto& indices = Lidos(c).indices;
               const auto k = std::make_pair(Chave(c.args[0]), Chave(c.args[1]));
               if (auto it = indices.find(k); it != indices.end()) return it->second;
               const Variant v = First(c.connection,
                                       "SELECT VALOR FROM KORVA_FIN.VALOR_INDICE WHERE CODIGO_INDICE = :1 "
                                       "AND DATA <= TRUNC(:2) ORDER BY DATA DESC",
                                       {c.args[0], c.args[1]});
               return indices.emplace(k, v.IsNull() ? Variant(1.0) : v).first->second;
           }, {}, true});
    // Who the title is owed to: its client's or its supplier's name.
    r.Add({"KORVA_FIN.DESCRICAO_TITULO", {ParamMode::In}, true, [](RoutineCall& c) {
               const std::string sql =
                   "SELECT NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL), T.SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.TITULO_PAGAR T "
                   "LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR "
                   "LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE";
               const std::optional<int64_t> chave = ChaveNumerica(c.args[0]);
               if (!chave) return First(c.connection, sql + " WHERE T.SEQUENCIAL_TITULO_PAGAR = :1", {c.args[0]});
               LidosNaConsulta& l = Lidos(c);
               if (auto it = l.descricoes.find(*chave); it != l.descricoes.end()) return it->second;
               if (l.todasDescricoes) return Variant::Null();  // no such title
               if (++l.descricoesUmAUm > UmAUm) {
                   auto st = c.connection.Prepare(sql);
                   while (st->Step()) l.descricoes.emplace(st->Column(1).AsInt64(), st->Column(0));
                   l.todasDescricoes = true;
                   const auto it = l.descricoes.find(*chave);
                   return it == l.descricoes.end() ? Variant::Null() : it->second;
               }
               return l.descricoes
                   .emplace(*chave, First(c.connection, sql + " WHERE T.SEQUENCIAL_TITULO_PAGAR = :1", {Variant(*chave)}))
                   .first->second;
           }, {}, true});
    // "B" for a blocked supplier, otherwise its situation.
    r.Add({"KORVA_MAT.SITUACAO_FORNECEDOR", {ParamMode::In}, true, [](RoutineCall& c) {
               return First(c.connection,
                            "SELECT CASE WHEN NVL(BLOQUEADO, 0) = 1 THEN 'B' ELSE SITUACAO END FROM KORVA_MAT.FORNECEDOR "
                            "WHERE CODIGO_FORNECEDOR = :1",
                            {c.args[0]});
           }, {}, true});
    // Principal settled up to the day, in the title's currency (the currency
    // argument names that unit: the callers pass the title's own).
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO", {ParamMode::In, ParamMode::In, ParamMode::In}, true,
           [](RoutineCall& c) { return Variant(CentavosParaValor(Saldo(c, c.args[0], c.args[1]).principal)); }, {}, true});
    // Charges settled up to the day (the net the parts paid above their
    // principal), in the title's currency: what a further part no longer owes.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.ENCARGOS_PAGOS", {ParamMode::In, ParamMode::In}, true,
           [](RoutineCall& c) { return Variant(CentavosParaValor(Saldo(c, c.args[0], c.args[1]).encargos)); }, {}, true});
    // Principal settled up to today: what the lists show beside the open value.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(CentavosParaValor(Saldo(c, c.args[0], Variant::Null()).principal));
           }, {}, true});
    // The net the title's terms give on its liquidation day (today while it
    // is open): what the receipts call the title's net value.
    r.Add({"KORVA_FIN.VALOR_LIQUIDO_PAGAR", {ParamMode::In}, true, [](RoutineCall& c) {
               Titulo t = LeTitulo(c.connection, c.args[0]);
               if (!t.existe) return Variant::Null();
               const double dia = t.termos.dataBaixa ? *t.termos.dataBaixa : rtl::Date();
               t.termos.dataBaixa.reset();
               return Variant(CalculaEncargos(t.termos, dia));
           }, {}, true});
    // Value less the principal settled up to the day, in the title's
    // currency; 0 once the title is liquidated. A third argument of 1 gives
    // it in the national currency, at the day's rate of the title's currency.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO", {ParamMode::In, ParamMode::In, ParamMode::In}, true,
           [](RoutineCall& c) {
               const Titulo t = TituloPedido(c, c.args[0]);
               if (!t.existe || t.termos.dataBaixa) return Variant(0.0);
               const int64_t aberto = Saldo(c, c.args[0], c.args[1]).aberto;
               if (c.args[2].IsNullOrEmpty() || c.args[2].AsFloat() != 1) return Variant(CentavosParaValor(aberto));
               const Variant taxa = First(c.connection,
                                          "SELECT CASE WHEN T.CODIGO_INDICE IS NULL OR T.CODIGO_INDICE = "
                                          "K.MOEDA_NACIONAL THEN 1 ELSE KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, "
                                          "NVL(:1, SYSDATE)) END FROM KORVA_FIN.TITULO_PAGAR T LEFT JOIN "
                                          "KORVA.CONFIG_KORVA K ON 1 = 1 WHERE T.SEQUENCIAL_TITULO_PAGAR = :2",
                                          {c.args[1], c.args[0]});
               return Variant(CentavosParaValor(rtl::AmountToCents(CentavosParaValor(aberto) * Num(taxa))));
           }, {}, true});
    // The net the title's terms give on the day, less the net settled (in
    // the title's currency): the charges a part paid are not owed again.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO", {ParamMode::In, ParamMode::In}, true, [](RoutineCall& c) {
               const Titulo t = TituloPedido(c, c.args[0]);
               if (!t.existe || t.termos.dataBaixa) return Variant(0.0);
               const double dia = c.args[1].IsNullOrEmpty() ? rtl::Date() : c.args[1].AsDateTime();
               const int64_t devido = rtl::AmountToCents(CalculaEncargos(t.termos, dia));
               return Variant(CentavosParaValor(devido - Saldo(c, c.args[0], c.args[1]).liquido));
           }, {}, true});
}

}  // namespace database
