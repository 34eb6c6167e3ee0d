// Server routines of the receivable side: the balances of a title
// (KORVA_FIN.PKG_TITULO_RECEBER), business-day due dates, the converted value
// and the leaf test of ledger accounts.
#include <cmath>

#include "database/Database.h"
#include "database/ValorTituloReceber.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace database {

int64_t DivideArredondado(__int128 n, __int128 d) {
    const bool negativo = n < 0;
    if (negativo) n = -n;
    const __int128 q = (2 * n + d) / (2 * d);
    return static_cast<int64_t>(negativo ? -q : q);
}

namespace {

// Four-decimal figures (rates, percentages) as ten-thousandths, read the way their decimal text reads.
int64_t DezMilesimos(double v) { return rtl::Currency::FromDouble(v).Raw(); }

}  // namespace

SaldoTituloReceber CalculaSaldoTituloReceber(const TituloReceberValores& t, int64_t recebidoBruto, rtl::TDateTime data) {
    SaldoTituloReceber s;
    const rtl::TDateTime dia = rtl::DateOf(data);
    s.aberto = t.valor - recebidoBruto;
    if (s.aberto > 0 && dia > rtl::DateOf(t.vencimento)) {
        s.diasAtraso = static_cast<int>(std::lround(dia - rtl::DateOf(t.vencimento)));
        const int64_t multa = DezMilesimos(t.multa);
        const int64_t mora = DezMilesimos(t.moraDiaria);
        if (t.multaMetodoC)  // an amount on the whole value, in proportion to what is open
            s.multa = t.valor > 0 ? DivideArredondado(static_cast<__int128>(multa) * s.aberto, static_cast<__int128>(100) * t.valor) : 0;
        else
            s.multa = DivideArredondado(static_cast<__int128>(s.aberto) * multa, 1000000);
        if (t.moraMetodoC)
            s.mora = DivideArredondado(static_cast<__int128>(s.diasAtraso) * s.aberto * mora, 1000000);
        else
            s.mora = t.valor > 0 ? DivideArredondado(static_cast<__int128>(s.diasAtraso) * mora * s.aberto,
                                                     static_cast<__int128>(100) * t.valor)
                                 : 0;
    }
    if (s.aberto > 0 && t.desconto != 0 && t.dataDesconto && dia <= rtl::DateOf(*t.dataDesconto))
        s.desconto = DivideArredondado(static_cast<__int128>(s.aberto) * DezMilesimos(t.desconto), 1000000);
    s.atualizado = std::max<int64_t>(s.aberto + s.multa + s.mora - s.desconto - t.abatimento, 0);
    return s;
}

namespace {

using db::ParamMode;
using db::RoutineCall;
using rtl::Variant;

double Cents(int64_t c) { return static_cast<double>(c) / 100.0; }

rtl::TDateTime Hoje(RoutineCall& c) {
    auto st = c.connection.Prepare("SELECT TRUNC(SYSDATE) FROM DUAL");
    st->Step();
    return st->Column(0).AsFloat();
}

// The date argument, or today when it is not given.
rtl::TDateTime DataOuHoje(RoutineCall& c, size_t i) {
    return i < c.args.size() && !c.args[i].IsNull() ? rtl::DateOf(c.args[i].AsFloat()) : Hoje(c);
}

bool MetodoC(RoutineCall& c, const char* coluna) {
    try {
        auto st = c.connection.Prepare(std::string("SELECT ") + coluna + " FROM KORVA.CONFIG_KORVA");
        return st->Step() && rtl::UpperCase(rtl::Trim(st->Column(0).AsString())) == "METODO_C";
    } catch (const std::exception&) {
        return false;  // a setting that cannot be read is the ordinary method
    }
}

struct Titulo {
    TituloReceberValores valores;
    bool existe = false;
};

Titulo LeTitulo(RoutineCall& c, const Variant& chave) {
    Titulo t;
    if (chave.IsNull()) return t;
    auto st = c.connection.Prepare(
        "SELECT VALOR, DATA_VENCIMENTO, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, ABATIMENTO "
        "FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, chave);
    if (!st->Step()) return t;
    t.existe = true;
    TituloReceberValores& v = t.valores;
    v.valor = rtl::AmountToCents(st->Column(0).AsFloat());
    v.vencimento = st->Column(1).IsNull() ? 0 : st->Column(1).AsFloat();
    v.multa = st->Column(2).AsFloat();
    v.moraDiaria = st->Column(3).AsFloat();
    v.desconto = st->Column(4).AsFloat();
    if (!st->Column(5).IsNull()) v.dataDesconto = st->Column(5).AsFloat();
    v.abatimento = rtl::AmountToCents(st->Column(6).AsFloat());
    if (st->Column(1).IsNull()) v.vencimento = 1e9;  // no due date: never late
    v.multaMetodoC = MetodoC(c, "CALCULO_MULTA");
    v.moraMetodoC = MetodoC(c, "CALCULO_MORA");
    return t;
}

// Sum of a receipt column, in cents, of the rows up to the date (all when no date).
int64_t SomaRecebimentos(RoutineCall& c, const Variant& chave, const char* coluna, std::optional<rtl::TDateTime> ate,
                         const char* condicao = "") {
    std::string sql = std::string("SELECT R.") + coluna + " FROM KORVA_FIN.RECEBIMENTO_TITULO R "
                      "LEFT JOIN KORVA_FIN.TIPO_BAIXA T ON T.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA "
                      "WHERE R.SEQUENCIAL_TITULO_RECEBER = :chave AND TRUNC(R.DATA) <= :ate" + condicao;
    auto st = c.connection.Prepare(sql);
    st->Bind(0, chave);
    st->Bind(1, Variant(ate ? *ate : 1e9));
    int64_t soma = 0;
    while (st->Step()) soma += rtl::AmountToCents(st->Column(0).AsFloat());
    return soma;
}

Variant BuscaIndiceTitulo(RoutineCall& c, const Variant& chave) {
    auto st = c.connection.Prepare("SELECT CODIGO_INDICE FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, chave);
    return st->Step() ? st->Column(0) : Variant::Null();
}

SaldoTituloReceber Saldo(RoutineCall& c, rtl::TDateTime data, bool& existe) {
    const Titulo t = LeTitulo(c, c.args.at(0));
    existe = t.existe;
    if (!t.existe) return {};
    return CalculaSaldoTituloReceber(t.valores, SomaRecebimentos(c, c.args[0], "VALOR_BRUTO", data), data);
}

template <int64_t SaldoTituloReceber::*Campo>
Variant ValorNaData(RoutineCall& c) {
    bool existe = false;
    const SaldoTituloReceber s = Saldo(c, DataOuHoje(c, 1), existe);
    return existe ? Variant(Cents(s.*Campo)) : Variant::Null();
}

double Taxa(RoutineCall& c, const Variant& indice, rtl::TDateTime dia) {
    auto st = c.connection.Prepare("SELECT KORVA_FIN.VALOR_INDICE(:indice, :dia) FROM DUAL");
    st->Bind(0, indice);
    st->Bind(1, Variant::FromDate(dia));
    return st->Step() && !st->Column(0).IsNull() ? st->Column(0).AsFloat() : 1.0;
}

// Receipts are in the title's currency; asked in another index they are
// converted through the national currency at the rates of that day.
Variant ValorLiquidado(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant::Null();
    const rtl::TDateTime dia = DataOuHoje(c, 1);
    const int64_t liquidado = SomaRecebimentos(c, c.args[0], "VALOR_LIQUIDO", dia);
    const Variant pedido = c.args.size() > 2 ? c.args[2] : Variant::Null();
    if (pedido.IsNull() || liquidado == 0) return Variant(Cents(liquidado));
    const Variant indiceTitulo =
        BuscaIndiceTitulo(c, c.args[0]);
    if (indiceTitulo.IsNull() || indiceTitulo.AsFloat() == pedido.AsFloat()) return Variant(Cents(liquidado));
    const int64_t origem = rtl::Currency::FromDouble(Taxa(c, indiceTitulo, dia)).Raw();
    const int64_t destino = rtl::Currency::FromDouble(Taxa(c, pedido, dia)).Raw();
    if (destino == 0) return Variant(Cents(liquidado));
    return Variant(Cents(DivideArredondado(static_cast<__int128>(liquidado) * origem, destino)));
}

Variant ValorCancelado(RoutineCall& c) {
    if (c.args.at(0).IsNull()) return Variant::Null();
    return Variant(Cents(SomaRecebimentos(c, c.args[0], "VALOR_BRUTO", std::nullopt, " AND T.TIPO = 'N'")));
}

// The due date moved past weekends and the holidays of KORVA_FIN.FERIADO.
Variant VencimentoProrrogado(RoutineCall& c) {
    const Variant& data = c.args.at(1);
    if (data.IsNull()) return Variant::Null();
    rtl::TDateTime dia = rtl::DateOf(data.AsFloat());
    auto feriado = c.connection.Prepare("SELECT 1 FROM KORVA_FIN.FERIADO WHERE TRUNC(DATA) = :dia");
    for (int guarda = 0; guarda < 366; ++guarda) {
        const int semana = rtl::DayOfWeek(dia);
        bool util = semana != 1 && semana != 7;
        if (util) {
            feriado->Reset();
            feriado->Bind(0, Variant(dia));
            util = !feriado->Step();
        }
        if (util) break;
        dia += 1;
    }
    return Variant::FromDate(dia);
}

// The value converted with the gain or loss booked on the title.
Variant ValorTituloLucroPerda(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT VALOR, VALOR_LUCRO_PERDA FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    st->Bind(0, c.args.at(0));
    if (!st->Step()) return Variant::Null();
    return Variant(Cents(rtl::AmountToCents(st->Column(0).AsFloat()) + rtl::AmountToCents(st->Column(1).AsFloat())));
}

Variant PossuiFilhos(RoutineCall& c) {
    auto st = c.connection.Prepare(
        "SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL F, KORVA_FIS.CONTA_CONTABIL P "
        "WHERE P.CODIGO_CONTA_CONTABIL = :conta AND F.CONTA_PAI = P.CONTA AND F.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
    st->Bind(0, c.args.at(0));
    st->Step();
    return Variant(st->Column(0).AsInt64() > 0 ? 1 : 0);
}

}  // namespace

void RegisterTituloReceberRoutines(db::RoutineRegistry& r) {
    const std::vector<ParamMode> um{ParamMode::In};
    const std::vector<ParamMode> dois{ParamMode::In, ParamMode::In};
    const std::vector<ParamMode> tres{ParamMode::In, ParamMode::In, ParamMode::In};
    const std::string p = "KORVA_FIN.PKG_TITULO_RECEBER.";
    r.Add({p + "VALOR_ABERTO", dois, true, ValorNaData<&SaldoTituloReceber::aberto>});
    r.Add({p + "VALOR_ATUALIZADO", dois, true, ValorNaData<&SaldoTituloReceber::atualizado>});
    r.Add({p + "VALOR_MULTA", dois, true, ValorNaData<&SaldoTituloReceber::multa>});
    r.Add({p + "VALOR_MORA", dois, true, ValorNaData<&SaldoTituloReceber::mora>});
    r.Add({p + "VALOR_DESCONTO", dois, true, ValorNaData<&SaldoTituloReceber::desconto>});
    r.Add({p + "VALOR_LIQUIDADO", tres, true, ValorLiquidado});
    r.Add({p + "VALOR_CANCELADO", um, true, ValorCancelado});
    r.Add({"KORVA_FIN.VALOR_TITULO_LUCRO_PERDA", dois, true, ValorTituloLucroPerda});
    r.Add({"KORVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO", dois, true, VencimentoProrrogado});
    r.Add({"KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS", um, true, PossuiFilhos});
}

}  // namespace database
