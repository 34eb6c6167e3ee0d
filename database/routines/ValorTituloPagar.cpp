/*
 * Computes what is still open and what was paid on a payable title, in whole cents, from its
 * settlement rows. One SQL builder yields the settlements with a conversion factor per row; these
 * become plain records, and a pure function sums them into a balance without touching the
 * database. Single-title reads do this on demand, while the set-wise reads first load the
 * settlements into a map by title and then step through the titles, looking each one up. The
 * remaining routines use the balance to adjust the stored paid value, or refuse a payment while an
 * electronic batch holds the title.
 */
#include "database/routines/ValorTituloPagar.h"

#include <cmath>
#include <memory>
#include <string>

#include "database/routines/RotinaServidor.h"
#include "database/routines/ValorTituloReceber.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/Currency.h"

namespace database {

namespace {

using rtl::Variant;

// Null or empty counts as zero, so a missing amount adds nothing to a sum.
int64_t Centavos(const Variant& v) { return v.IsNullOrEmpty() ? 0 : rtl::AmountToCents(v.AsFloat()); }

// A column of the statement's row as read, without a Variant where it is a
// number (a list reads every open title): null or empty, and as a number.
bool Vazio(const db::ColumnValue& v) {
    // An empty text counts as missing too, as Variant's IsNullOrEmpty does in the other reads.
    return v.kind == db::ColumnValue::Kind::Null || (v.kind == db::ColumnValue::Kind::Text && v.size == 0);
}
double NumeroDaLinha(const db::Statement& st, int i) {
    const db::ColumnValue v = st.ColumnRaw(i);
    if (v.kind == db::ColumnValue::Kind::Integer) return static_cast<double>(v.integer);
    if (v.kind == db::ColumnValue::Kind::Float) return v.number;
    // A value that is neither integer nor float goes through Variant, which converts it; null and
    // empty end as 0.
    const Variant x = st.Column(i);
    return x.IsNullOrEmpty() ? 0.0 : x.AsFloat();
}

}  // namespace

// Divides by the factor, since it counts payment units per title unit: 10000 cents at 5.25 give
// 10000 x 1000000 / 5250000 = 1904.76, so 1905. The product is taken in 128 bits because large
// amounts times a million would not fit in 64.
int64_t NaMoedaDoTitulo(int64_t centavos, double fator) {
    // the factor is kept with six decimals (VALOR_COTACAO); read it as its decimal text reads
    const int64_t milionesimos = std::llround(fator * 1e6);
    // A zero or negative factor, or one that rounds to zero at six decimals, leaves the amount
    // unconverted; this also keeps the divisor above zero, as DivideArredondado requires.
    if (milionesimos <= 0 || milionesimos == 1000000) return centavos;
    return DivideArredondado(static_cast<__int128>(centavos) * 1000000, milionesimos);
}

// With a value of 10000 and one settlement of gross 6000 and net 6300 at factor 1, principal is
// 6000, open 4000 and charges 300.
SaldoTituloPagar CalculaSaldoTituloPagar(int64_t valor, const std::vector<BaixaTituloPagar>& baixas) {
    SaldoTituloPagar s;
    for (const BaixaTituloPagar& b : baixas) {
        // Each settlement is converted and rounded to cents on its own before it is added, so rows
        // paid at different rates can be summed.
        s.principal += NaMoedaDoTitulo(b.bruto, b.fator);
        s.liquido += NaMoedaDoTitulo(b.liquido, b.fator);
    }
    // A title settled beyond its value has nothing open; the excess is not reported as a negative.
    s.aberto = valor > s.principal ? valor - s.principal : 0;
    // Compares the totals, not each row: a discount on one settlement offsets charges on another.
    s.encargos = s.liquido > s.principal ? s.liquido - s.principal : 0;
    return s;
}

namespace {

// Whose settlements a query reads.
enum class DeQuem { Todos, UmTitulo, LoteEletronico, EmAberto };

// The titles of an electronic payment batch, by the batch's key.
const char* const TitulosDoLote =
    " IN (SELECT I.SEQUENCIAL_TITULO_PAGAR FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I "
    "WHERE I.SEQUENCIAL_PAGAMENTO = :";

// A settlement (of P or F) of a title of that batch: asked of each settlement,
// so that a large batch never probes the settlements once per title.
std::string BaixaDoLote(const char* baixa, const char* parametro) {
    // The caller passes the alias of the settlement table and the placeholder's number. The text
    // ends in AND because it is put in front of the date condition.
    return std::string("EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I WHERE I.SEQUENCIAL_PAGAMENTO = :") +
           parametro + " AND I.SEQUENCIAL_TITULO_PAGAR = " + baixa + ".SEQUENCIAL_TITULO_PAGAR) AND ";
}

// The settlements as the rule reads them, of one title or of the titles of
// one electronic payment batch (:1 and :4 name it), or of every title; with a
// transaction, only the rows it effected (:7, :8). M: the title's currency
// (the national one when it has none), P: the payment's.
std::string SqlBaixas(DeQuem de, bool daTransacao = false) {
    std::string titulo, fatura;
    if (de == DeQuem::UmTitulo) {
        titulo = "P.SEQUENCIAL_TITULO_PAGAR = :1 AND ";
        fatura = "F.SEQUENCIAL_TITULO_PAGAR = :4 AND ";
    } else if (de == DeQuem::LoteEletronico) {
        titulo = BaixaDoLote("P", "1");
        fatura = BaixaDoLote("F", "4");
    } else if (de == DeQuem::EmAberto) {
        // The same text serves both halves of the union, because each joins TITULO_PAGAR under the
        // alias T.
        titulo = "T.DATA_BAIXA IS NULL AND ";
        fatura = titulo;
    }
    if (daTransacao) {
        titulo += "P.SEQUENCIAL_PAGAMENTO_TITULO IN (SELECT E.ID_PAGAMENTO_TITULO FROM "
                  "KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E WHERE E.ID_TRANSACAO_PAGAMENTO = :7) AND ";
        fatura += "F.ID_PAGAMENTO_FATURA IN (SELECT E.ID_PAGAMENTO_FATURA FROM "
                  "KORVA_FIN.TRANSACAO_PAGAR_EFETUADA E WHERE E.ID_TRANSACAO_PAGAMENTO = :8) AND ";
    }
    // Column order is a contract with BaixaDaLinha and PorTitulo: gross, net, factor, title. The
    // factor is 1 within one currency, then the stored rate when positive and not 1, else the
    // title's index over the payment's: 5.00 over 1.00 gives 5. Invoice rows carry a null rate, so
    // between two currencies they take the index path. The outer join on 1 = 1 keeps settlements
    // when the configuration table is empty, but a second configuration row would repeat each
    // settlement.
    return "SELECT B.VALOR_BRUTO, B.VALOR_LIQUIDO, "
           "       CASE WHEN B.MOEDA = B.MOEDA_TITULO THEN 1 "
           "            WHEN NVL(B.VALOR_COTACAO, 0) > 0 AND B.VALOR_COTACAO <> 1 THEN B.VALOR_COTACAO "
           "            ELSE KORVA_FIN.VALOR_INDICE(B.MOEDA_TITULO, B.DATA_PAGAMENTO) / "
           "                 KORVA_FIN.VALOR_INDICE(B.MOEDA, B.DATA_PAGAMENTO) END, B.SEQUENCIAL_TITULO_PAGAR "
           "  FROM (SELECT P.SEQUENCIAL_TITULO_PAGAR, P.VALOR_BRUTO, P.VALOR_LIQUIDO, P.VALOR_COTACAO, "
           "               P.DATA_PAGAMENTO, NVL(P.CODIGO_INDICE, NVL(T.CODIGO_INDICE, K.MOEDA_NACIONAL)) MOEDA, "
           "               NVL(T.CODIGO_INDICE, K.MOEDA_NACIONAL) MOEDA_TITULO "
           "          FROM KORVA_FIN.PAGAMENTO_TITULO P "
           "          JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
           "          LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1 "
           "         WHERE " + titulo + "(:2 IS NULL OR TRUNC(P.DATA_PAGAMENTO) <= :3) "
           "        UNION ALL "
           "        SELECT F.SEQUENCIAL_TITULO_PAGAR, F.VALOR_BRUTO, F.VALOR_LIQUIDO, NULL, F.DATA_PAGAMENTO, "
           "               NVL(K.MOEDA_NACIONAL, T.CODIGO_INDICE), NVL(T.CODIGO_INDICE, K.MOEDA_NACIONAL) "
           "          FROM KORVA_FIN.PAGAMENTO_FATURA F "
           "          JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR "
           "          LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1 "
           "         WHERE " + fatura + "(:5 IS NULL OR TRUNC(F.DATA_PAGAMENTO) <= :6)) B";
}

// Returns the statement bound but not yet stepped. With doLote, titulo holds the batch key instead
// of a title key. emAberto takes precedence over both and is meant to go with a null titulo, since
// its text has no :1 or :4.
std::unique_ptr<db::Statement> AbreBaixas(db::Connection& c, const Variant* titulo, std::optional<rtl::TDateTime> ate,
                                          const Variant* transacao = nullptr, bool doLote = false,
                                          bool emAberto = false) {
    auto st = c.Prepare(SqlBaixas(emAberto ? DeQuem::EmAberto
                                  : !titulo ? DeQuem::Todos
                                  : doLote  ? DeQuem::LoteEletronico
                                            : DeQuem::UmTitulo,
                                  transacao != nullptr));
    // The time of day is cut off because the SQL compares truncated dates; without a day the null
    // makes the :2 and :5 tests let every date through.
    const Variant dia = ate ? Variant::FromDate(rtl::DateOf(*ate)) : Variant::Null();
    // Binds go by name: the filters change which placeholders exist, and :7 comes before :2 in the
    // text, so positions would not match the numbers.
    for (const char* p : {"2", "3", "5", "6"}) st->Bind(p, dia);
    if (titulo) {
        st->Bind("1", *titulo);
        st->Bind("4", *titulo);
    }
    if (transacao) {
        st->Bind("7", *transacao);
        st->Bind("8", *transacao);
    }
    return st;
}

// Reads the current row, so Step must have returned true first.
BaixaTituloPagar BaixaDaLinha(const db::Statement& st) {
    BaixaTituloPagar b;
    b.bruto = Centavos(st.Column(0));
    b.liquido = Centavos(st.Column(1));
    // When no factor can be worked out, the amount is taken as already in the title's currency.
    b.fator = st.Column(2).IsNullOrEmpty() ? 1.0 : st.Column(2).AsFloat();
    return b;
}

// The settlements on the statement's rows, by title.
std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> PorTitulo(db::Statement& st) {
    // A title without settlements gets no entry, so a lookup must allow for a missing key.
    std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> baixas;
    while (st.Step()) baixas[st.Column(3).AsInt64()].push_back(BaixaDaLinha(st));
    return baixas;
}

std::vector<BaixaTituloPagar> LeBaixas(db::Statement& st) {
    std::vector<BaixaTituloPagar> baixas;
    while (st.Step()) baixas.push_back(BaixaDaLinha(st));
    return baixas;
}

}  // namespace

std::vector<BaixaTituloPagar> LeBaixasTituloPagar(db::Connection& c, const Variant& titulo,
                                                  std::optional<rtl::TDateTime> ate) {
    // The temporary statement lives until the full expression ends, so the reference stays valid
    // while LeBaixas steps through it.
    return LeBaixas(*AbreBaixas(c, &titulo, ate));
}

std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> LeBaixasTitulosPagar(db::Connection& c,
                                                                                std::optional<rtl::TDateTime> ate) {
    // A null title selects all titles, liquidated ones included, unlike the read in
    // AbertosTitulosPagar.
    return PorTitulo(*AbreBaixas(c, nullptr, ate));
}

// The balance comes as a function so that it is not computed at all for a liquidated title.
int64_t AbertoTituloPagar(bool liquidado, const std::function<SaldoTituloPagar()>& saldo) {
    return liquidado ? 0 : saldo().aberto;
}

// A query that embeds this text must supply the aliases T and K and bind the :1 it brings along.
const char* const TaxaNacionalTituloPagar =
    "CASE WHEN T.CODIGO_INDICE IS NULL OR T.CODIGO_INDICE = K.MOEDA_NACIONAL THEN 1 "
    "ELSE KORVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, NVL(:1, SYSDATE)) END";

// Multiplies, where NaMoedaDoTitulo divides: 10000 cents at 5.25 become 100.00 x 5.25 = 525.00, so
// 52500 cents.
int64_t NaMoedaNacional(int64_t centavos, double taxa) {
    return rtl::AmountToCents(CentavosParaValor(centavos) * taxa);
}

// Takes ownership of both. The titles' statement must arrive bound and unstepped, with its fourth
// column present when nacional is set.
AbertosEmOrdem::AbertosEmOrdem(std::unordered_map<int64_t, std::vector<BaixaTituloPagar>> baixas,
                               std::unique_ptr<db::Statement> titulos, bool nacional)
    : baixas_(std::move(baixas)), titulos_(std::move(titulos)), nacional_(nacional) {}

// Defined here because destroying the unique_ptr needs the full Statement type, which the header
// only forward-declares.
AbertosEmOrdem::~AbertosEmOrdem() = default;

// The titles' rows are (key, VALOR, DATA_BAIXA[, rate]).
bool AbertosEmOrdem::Proximo(AbertoDoLote& a) {
    // One shared empty list lets the lookup below yield a reference in both cases, instead of
    // copying a vector for each title.
    static const std::vector<BaixaTituloPagar> nenhuma;
    db::Statement& st = *titulos_;
    // Past the last row, the caller's record is left as it was.
    if (!st.Step()) return false;
    const int64_t titulo = st.ColumnRaw(0).kind == db::ColumnValue::Kind::Integer ? st.ColumnRaw(0).integer
                                                                                : st.Column(0).AsInt64();
    const auto b = baixas_.find(titulo);
    // A filled DATA_BAIXA means liquidated: the result is 0 and the lambda never runs.
    int64_t aberto = AbertoTituloPagar(!Vazio(st.ColumnRaw(2)), [&] {
        return CalculaSaldoTituloPagar(rtl::AmountToCents(NumeroDaLinha(st, 1)),
                                       b == baixas_.end() ? nenhuma : b->second);
    });
    // The fourth column exists only in national mode. A missing rate counts as 0 and so turns the
    // open value into 0.
    if (nacional_) aberto = NaMoedaNacional(aberto, st.Column(3).IsNullOrEmpty() ? 0.0 : st.Column(3).AsFloat());
    a = {titulo, aberto};
    return true;
}

std::unique_ptr<AbertosEmOrdem> AbertosDoLoteEletronico(db::Connection& c, const Variant& pagamento,
                                                        std::optional<rtl::TDateTime> ate) {
    // The settlements are read to the end before the titles are queried; from then on only the
    // titles' statement stays open.
    auto baixas = PorTitulo(*AbreBaixas(c, &pagamento, ate, nullptr, true));
    // The shared fragment ends in a colon, so the "1)" added here completes the placeholder and
    // closes the subquery. Liquidated titles of the batch are returned too, with 0 open.
    auto st = c.Prepare(std::string("SELECT T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.DATA_BAIXA FROM KORVA_FIN.TITULO_PAGAR T "
                                    "WHERE T.SEQUENCIAL_TITULO_PAGAR") +
                        TitulosDoLote + "1) ORDER BY T.SEQUENCIAL_TITULO_PAGAR");
    st->Bind(0, pagamento);
    return std::make_unique<AbertosEmOrdem>(std::move(baixas), std::move(st), false);
}

std::unique_ptr<AbertosEmOrdem> AbertosTitulosPagar(db::Connection& c, std::optional<rtl::TDateTime> ate,
                                                    bool nacional, const Variant& diaDaTaxa) {
    // Uses the same DATA_BAIXA condition as the titles' query below, so the map is not filled with
    // settlements of titles that will not be visited.
    auto baixas = PorTitulo(*AbreBaixas(c, nullptr, ate, nullptr, false, true));
    std::string sql = "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.VALOR, T.DATA_BAIXA";
    if (nacional) sql += std::string(", ") + TaxaNacionalTituloPagar;
    sql += " FROM KORVA_FIN.TITULO_PAGAR T LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1 WHERE T.DATA_BAIXA IS NULL "
           "ORDER BY T.SEQUENCIAL_TITULO_PAGAR";
    auto st = c.Prepare(sql);
    // The placeholder exists only when the rate column was added; a null day falls back to SYSDATE
    // inside that column.
    if (nacional) st->Bind(0, diaDaTaxa);
    return std::make_unique<AbertosEmOrdem>(std::move(baixas), std::move(st), nacional);
}

// DATA_BAIXA is not consulted here: a liquidated title still gets the balance its settlements
// give. Callers that want 0 for it go through AbertoTituloPagar.
std::optional<SaldoTituloPagar> SaldoTituloPagarNaData(db::Connection& c, const Variant& titulo,
                                                       std::optional<rtl::TDateTime> ate) {
    auto st = c.Prepare("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
    st->Bind(0, titulo);
    // Keeps a title that does not exist apart from one whose balance is zero.
    if (!st->Step()) return std::nullopt;
    return CalculaSaldoTituloPagar(Centavos(st->Column(0)), LeBaixasTituloPagar(c, titulo, ate));
}

int64_t LiquidoPagoTituloPagar(db::Connection& c, const Variant& titulo) {
    // No day is given, so settlements dated in the future count as well.
    const std::optional<SaldoTituloPagar> saldo = SaldoTituloPagarNaData(c, titulo, std::nullopt);
    return saldo ? saldo->liquido : 0;
}

// The caller must take `antes` before it changes the settlement rows. From 10000 to 15000 cents
// this adds 50.00; removing that settlement later gives -5000 and takes 50.00 off.
void SomaValorPagoTituloPagar(db::Connection& c, const Variant& titulo, int64_t antes) {
    const int64_t diferenca = LiquidoPagoTituloPagar(c, titulo) - antes;
    c.Execute("UPDATE KORVA_FIN.TITULO_PAGAR SET VALOR_PAGO = GREATEST(NVL(VALOR_PAGO, 0) + :1, 0) "
              "WHERE SEQUENCIAL_TITULO_PAGAR = :2",
              {Variant(static_cast<double>(diferenca) / 100.0), titulo});
}

int64_t LiquidoTransacaoTituloPagar(db::Connection& c, const Variant& titulo, const Variant& transacao) {
    // The title's value is passed as 0 because only the net is used; the open value of this
    // balance means nothing.
    return CalculaSaldoTituloPagar(0, LeBaixas(*AbreBaixas(c, &titulo, std::nullopt, &transacao))).liquido;
}

std::optional<int64_t> LoteEletronicoDoTituloPagar(db::Connection& c, const Variant& titulo) {
    auto st = c.Prepare(
        "SELECT MIN(P.SEQUENCIAL_PAGAMENTO) FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I "
        "JOIN KORVA_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO "
        "WHERE I.SEQUENCIAL_TITULO_PAGAR = :1 AND I.RETORNO IS NULL AND P.SITUACAO IN ('A', 'E')");
    st->Bind(0, titulo);
    // MIN without GROUP BY yields a row even when nothing matches, so the null test is what
    // detects a title that no batch holds. With several batches, the lowest key is returned.
    if (!st->Step() || st->Column(0).IsNullOrEmpty()) return std::nullopt;
    return st->Column(0).AsInt64();
}

void RecusaTituloPagarEmLoteEletronico(db::Connection& c, const Variant& titulo) {
    const std::optional<int64_t> lote = LoteEletronicoDoTituloPagar(c, titulo);
    if (!lote) return;
    // The title's number is looked up only for the message, after a batch was found.
    const Variant numero = servidor::Primeiro(
        c, "SELECT NUMERO_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1", {titulo});
    servidor::Recusa("O título " + numero.AsString() + " está no pagamento eletrônico " + std::to_string(*lote) +
                     " e não pode ser liquidado por outro meio!");
}

}  // namespace database
