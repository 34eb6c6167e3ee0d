// Server routines of payable titles: the company rights of the session user,
// currency values, the title's description, the supplier's situation and the
// settled, open and updated values of a title.
#include <cmath>
#include <functional>
#include <map>
#include <memory>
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
    std::optional<int64_t> fornecedor, cliente;  // whom it is owed to
};

const char* const ColunasTitulo =
    "VALOR, ABATIMENTO, MULTA, MORA_DIARIA, VALOR_JUROS, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO, DESCONTO_DIARIO, "
    "TAXA_BOLETO, DATA_VENCIMENTO_ORIGINAL, DATA_BAIXA, CODIGO_FORNECEDOR, CODIGO_CLIENTE";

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

// A number or a day of the statement's row as read, without a Variant (a
// list reads every title's terms at once); other kinds go the Variant way.
double NumDaLinha(const db::Statement& st, int i) {
    const db::ColumnValue v = st.ColumnRaw(i);
    switch (v.kind) {
        case db::ColumnValue::Kind::Integer: return static_cast<double>(v.integer);
        case db::ColumnValue::Kind::Float:
        case db::ColumnValue::Kind::Date: return v.number;
        default: return Num(st.Column(i));
    }
}
std::optional<rtl::TDateTime> DiaDaLinha(const db::Statement& st, int i) {
    const db::ColumnValue v = st.ColumnRaw(i);
    if (v.kind == db::ColumnValue::Kind::Date) return rtl::DateOf(v.number);
    return Dia(st.Column(i));
}

std::optional<int64_t> CodigoDaLinha(const db::Statement& st, int i) {
    const db::ColumnValue v = st.ColumnRaw(i);
    if (v.kind == db::ColumnValue::Kind::Integer) return v.integer;
    return ChaveNumerica(st.Column(i));
}

// The terms of the title on the statement's row, from column `de` on (ColunasTitulo).
Titulo TituloDaLinha(const db::Statement& st, int de) {
    Titulo t;
    t.existe = true;
    auto& m = t.termos;
    m.valor = NumDaLinha(st, de + 0);
    m.abatimento = NumDaLinha(st, de + 1);
    m.multa = NumDaLinha(st, de + 2);
    m.moraDiaria = NumDaLinha(st, de + 3);
    m.valorJuros = NumDaLinha(st, de + 4);
    m.desconto = NumDaLinha(st, de + 5);
    const Variant tipo = st.Column(de + 6);
    m.descontoPercentual = tipo.IsNull() || tipo.AsString() == "P";
    m.dataDesconto = DiaDaLinha(st, de + 7);
    m.descontoDiario = NumDaLinha(st, de + 8);
    m.taxaBoleto = NumDaLinha(st, de + 9);
    m.vencimentoOriginal = DiaDaLinha(st, de + 10);
    m.dataBaixa = DiaDaLinha(st, de + 11);
    t.fornecedor = CodigoDaLinha(st, de + 12);
    t.cliente = CodigoDaLinha(st, de + 13);
    return t;
}

Titulo LeTitulo(db::Connection& c, const Variant& chave) {
    auto st = c.Prepare(std::string("SELECT ") + ColunasTitulo +
                        " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
    st->Bind(0, chave);
    return st->Step() ? TituloDaLinha(*st, 0) : Titulo{};
}

// Past this many titles read one by one, a statement reads every title (and
// every settlement up to the day) at once: a list of many titles then costs
// two queries, not two a title. A list reads its first hundred rows at
// open, under this: its first window does not read every title of the table.
constexpr int UmAUm = 150;

// Rows of a table by their key, read one by one at first (`um`), then all of
// them at once (`todos`, which fills the map) past UmAUm.
template <class T>
struct PorChave {
    std::unordered_map<int64_t, T> lidos;
    bool todos = false;  // every row of the table is in `lidos`
    int umAUm = 0;

    // The row of the key; nullptr for a key the table lacks once all were read.
    template <class Um, class Todos>
    const T* Busca(int64_t chave, Um&& um, Todos&& todosDeUmaVez) {
        if (auto it = lidos.find(chave); it != lidos.end()) return &it->second;
        if (!todos && ++umAUm > UmAUm) {
            todosDeUmaVez(lidos);
            todos = true;
        }
        if (todos) {
            const auto it = lidos.find(chave);
            return it == lidos.end() ? nullptr : &it->second;
        }
        return &lidos.emplace(chave, um(chave)).first->second;
    }
};

// What the value routines of one statement share: each title read once, its
// balance once a day and each currency's value once a day, however many
// columns and rows ask (a list asks for several values of every title).
struct LidosNaConsulta {
    PorChave<Titulo> titulos;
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
    // the names of the suppliers and clients the titles are owed to
    PorChave<Variant> fornecedores, clientes;
};

LidosNaConsulta& Lidos(RoutineCall& c) {
    static const std::string chave = "KORVA_FIN.PKG_TITULO_PAGAR";
    return c.memo->Item<LidosNaConsulta>(chave);
}

std::string Chave(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }

const Titulo& TituloDaConsulta(RoutineCall& c, int64_t chave) {
    static const Titulo nenhum;  // not in the table: a title that does not exist
    const Titulo* t = Lidos(c).titulos.Busca(
        chave, [&](int64_t k) { return LeTitulo(c.connection, Variant(k)); },
        [&](std::unordered_map<int64_t, Titulo>& todos) {
            auto st = c.connection.Prepare(std::string("SELECT SEQUENCIAL_TITULO_PAGAR, ") + ColunasTitulo +
                                           " FROM KORVA_FIN.TITULO_PAGAR");
            while (st->Step())
                if (const std::optional<int64_t> k = CodigoDaLinha(*st, 0)) todos.emplace(*k, TituloDaLinha(*st, 1));
        });
    return t ? *t : nenhum;
}

// The title's terms; a key that names no whole number names no title.
Titulo TituloPedido(RoutineCall& c, const Variant& chave) {
    const std::optional<int64_t> k = ChaveNumerica(chave);
    return k ? TituloDaConsulta(c, *k) : Titulo{};
}

// The name of a supplier or client (`tabela` by its key `coluna`).
Variant NomeDe(RoutineCall& c, PorChave<Variant>& nomes, const char* tabela, const char* coluna, int64_t codigo) {
    const Variant* nome = nomes.Busca(
        codigo,
        [&](int64_t k) {
            return First(c.connection, std::string("SELECT RAZAO_SOCIAL FROM ") + tabela + " WHERE " + coluna + " = :1",
                         {Variant(k)});
        },
        [&](std::unordered_map<int64_t, Variant>& todos) {
            auto st = c.connection.Prepare(std::string("SELECT ") + coluna + ", RAZAO_SOCIAL FROM " + tabela);
            while (st->Step())
                if (const std::optional<int64_t> k = CodigoDaLinha(*st, 0)) todos.emplace(*k, st->Column(1));
        });
    return nome ? *nome : Variant::Null();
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

// The rows of VALORES_ABERTOS(_PAGAMENTO): each title's open value as the
// statement reads it.
class LinhasAbertas : public db::RowSource {
public:
    explicit LinhasAbertas(std::unique_ptr<AbertosEmOrdem> abertos) : abertos_(std::move(abertos)) {}
    bool Next(std::vector<Variant>& row) override {
        AbertoDoLote a;
        if (!abertos_->Proximo(a)) return false;
        row = {Variant(a.titulo), Variant(CentavosParaValor(a.aberto))};
        return true;
    }

private:
    std::unique_ptr<AbertosEmOrdem> abertos_;
};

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
    // Who the title is owed to: its client's or its supplier's name. A list
    // reads it from the titles its values read, and each name once.
    r.Add({"KORVA_FIN.DESCRICAO_TITULO", {ParamMode::In}, true, [](RoutineCall& c) {
               const std::optional<int64_t> chave = ChaveNumerica(c.args[0]);
               // a key in another form is matched as the database matches it
               const Titulo outro = chave ? Titulo{} : LeTitulo(c.connection, c.args[0]);
               const Titulo& t = chave ? TituloDaConsulta(c, *chave) : outro;
               if (!t.existe) return Variant::Null();
               LidosNaConsulta& l = Lidos(c);
               if (t.cliente) {
                   Variant nome = NomeDe(c, l.clientes, "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE", *t.cliente);
                   if (!nome.IsNull()) return nome;
               }
               return t.fornecedor ? NomeDe(c, l.fornecedores, "KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR", *t.fornecedor)
                                   : Variant::Null();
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
    // Net settled, in the title's currency: what TITULO_PAGAR.VALOR_PAGO holds.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO_LIQUIDO", {ParamMode::In}, true, [](RoutineCall& c) {
               return Variant(CentavosParaValor(Saldo(c, c.args[0], Variant::Null()).liquido));
           }, {}, true});
    // title, payment transaction: the net of the settlements the transaction
    // effected for the title, in the title's currency.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO_TRANSACAO", {ParamMode::In, ParamMode::In}, true,
           [](RoutineCall& c) {
               return Variant(CentavosParaValor(LiquidoTransacaoTituloPagar(c.connection, c.args[0], c.args[1])));
           }, {}, true});
    // title, VALOR_PAGO_LIQUIDO before its settlements were written or
    // removed: the stored paid value follows what they changed.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.SOMA_VALOR_PAGO", {ParamMode::In, ParamMode::In}, false, [](RoutineCall& c) {
               SomaValorPagoTituloPagar(c.connection, c.args[0], c.args[1].IsNullOrEmpty()
                                                                     ? 0
                                                                     : rtl::AmountToCents(c.args[1].AsFloat()));
               return Variant::Null();
           }});
    // The net the title's terms give on its liquidation day (today while it
    // is open): what the receipts call the title's net value.
    r.Add({"KORVA_FIN.VALOR_LIQUIDO_PAGAR", {ParamMode::In}, true, [](RoutineCall& c) {
               Titulo t = LeTitulo(c.connection, c.args[0]);
               if (!t.existe) return Variant::Null();
               const double dia = t.termos.dataBaixa ? *t.termos.dataBaixa : rtl::Date();
               t.termos.dataBaixa.reset();
               return Variant(CalculaEncargos(t.termos, dia));
           }, {}, true});
    // pagamento, day: the open value up to the day (today without one) of
    // each title of the electronic payment batch, as VALOR_ABERTO gives it,
    // read for the whole batch at once.
    db::RoutineDef lote{"KORVA_FIN.PKG_TITULO_PAGAR.VALORES_ABERTOS_PAGAMENTO", {ParamMode::In, ParamMode::In}, true, {}};
    lote.columns = {"SEQUENCIAL_TITULO_PAGAR NUMBER(10)", "VALOR_ABERTO NUMBER(15,2)"};
    lote.source = [](RoutineCall& c) -> std::unique_ptr<db::RowSource> {
        return std::make_unique<LinhasAbertas>(AbertosDoLoteEletronico(c.connection, c.args[0], DiaPedido(c.args[1])));
    };
    r.Add(lote);
    // day, nacional: VALOR_ABERTO(title, day, nacional) of every title not
    // liquidated, in title order, read for all of them at once: what a list
    // sums over its titles costs two queries, not a call a title.
    db::RoutineDef abertos{"KORVA_FIN.PKG_TITULO_PAGAR.VALORES_ABERTOS", {ParamMode::In, ParamMode::In}, true, {}};
    abertos.source = [](RoutineCall& c) -> std::unique_ptr<db::RowSource> {
        const bool nacional = !c.args[1].IsNullOrEmpty() && c.args[1].AsFloat() == 1;
        return std::make_unique<LinhasAbertas>(
            AbertosTitulosPagar(c.connection, DiaPedido(c.args[0]), nacional, c.args[0]));
    };
    abertos.columns = lote.columns;
    r.Add(abertos);
    // Value less the principal settled up to the day, in the title's
    // currency; 0 once the title is liquidated. A third argument of 1 gives
    // it in the national currency, at the day's rate of the title's currency.
    r.Add({"KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO", {ParamMode::In, ParamMode::In, ParamMode::In}, true,
           [](RoutineCall& c) {
               const Titulo t = TituloPedido(c, c.args[0]);
               if (!t.existe) return Variant(0.0);
               const int64_t aberto = AbertoTituloPagar(t.termos.dataBaixa.has_value(),
                                                        [&] { return Saldo(c, c.args[0], c.args[1]); });
               if (c.args[2].IsNullOrEmpty() || c.args[2].AsFloat() != 1) return Variant(CentavosParaValor(aberto));
               const Variant taxa = First(c.connection,
                                          std::string("SELECT ") + TaxaNacionalTituloPagar +
                                              " FROM KORVA_FIN.TITULO_PAGAR T LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1 "
                                              "WHERE T.SEQUENCIAL_TITULO_PAGAR = :2",
                                          {c.args[1], c.args[0]});
               return Variant(CentavosParaValor(NaMoedaNacional(aberto, Num(taxa))));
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
