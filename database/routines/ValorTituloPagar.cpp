#include "database/routines/ValorTituloPagar.h"

#include <cmath>

#include "database/routines/ValorTituloReceber.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/Currency.h"

namespace database {

namespace {

using rtl::Variant;

int64_t Centavos(const Variant& v) { return v.IsNullOrEmpty() ? 0 : rtl::AmountToCents(v.AsFloat()); }

}  // namespace

int64_t NaMoedaDoTitulo(int64_t centavos, double fator) {
    // the factor is kept with six decimals (VALOR_COTACAO); read it as its decimal text reads
    const int64_t milionesimos = std::llround(fator * 1e6);
    if (milionesimos <= 0 || milionesimos == 1000000) return centavos;
    return DivideArredondado(static_cast<__int128>(centavos) * 1000000, milionesimos);
}

SaldoTituloPagar CalculaSaldoTituloPagar(int64_t valor, const std::vector<BaixaTituloPagar>& baixas) {
    SaldoTituloPagar s;
    for (const BaixaTituloPagar& b : baixas) {
        s.principal += NaMoedaDoTitulo(b.bruto, b.fator);
        s.liquido += NaMoedaDoTitulo(b.liquido, b.fator);
    }
    s.aberto = valor > s.principal ? valor - s.principal : 0;
    s.encargos = s.liquido > s.principal ? s.liquido - s.principal : 0;
    return s;
}

std::vector<BaixaTituloPagar> LeBaixasTituloPagar(db::Connection& c, const Variant& titulo,
                                                  std::optional<rtl::TDateTime> ate) {
    // M: the title's currency (the national one when it has none), P: the payment's.
    auto st = c.Prepare(
        "SELECT B.VALOR_BRUTO, B.VALOR_LIQUIDO, "
        "       CASE WHEN B.MOEDA = B.MOEDA_TITULO THEN 1 "
        "            WHEN NVL(B.VALOR_COTACAO, 0) > 0 AND B.VALOR_COTACAO <> 1 THEN B.VALOR_COTACAO "
        "            ELSE KORVA_FIN.VALOR_INDICE(B.MOEDA_TITULO, B.DATA_PAGAMENTO) / "
        "                 KORVA_FIN.VALOR_INDICE(B.MOEDA, B.DATA_PAGAMENTO) END "
        "  FROM (SELECT P.VALOR_BRUTO, P.VALOR_LIQUIDO, P.VALOR_COTACAO, P.DATA_PAGAMENTO, "
        "               NVL(P.CODIGO_INDICE, NVL(T.CODIGO_INDICE, K.MOEDA_NACIONAL)) MOEDA, "
        "               NVL(T.CODIGO_INDICE, K.MOEDA_NACIONAL) MOEDA_TITULO "
        "          FROM KORVA_FIN.PAGAMENTO_TITULO P "
        "          JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR "
        "          LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1 "
        "         WHERE P.SEQUENCIAL_TITULO_PAGAR = :1 AND (:2 IS NULL OR TRUNC(P.DATA_PAGAMENTO) <= :3) "
        "        UNION ALL "
        "        SELECT F.VALOR_BRUTO, F.VALOR_LIQUIDO, NULL, F.DATA_PAGAMENTO, "
        "               NVL(K.MOEDA_NACIONAL, T.CODIGO_INDICE), NVL(T.CODIGO_INDICE, K.MOEDA_NACIONAL) "
        "          FROM KORVA_FIN.PAGAMENTO_FATURA F "
        "          JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR "
        "          LEFT JOIN KORVA.CONFIG_KORVA K ON 1 = 1 "
        "         WHERE F.SEQUENCIAL_TITULO_PAGAR = :4 AND (:5 IS NULL OR TRUNC(F.DATA_PAGAMENTO) <= :6)) B");
    const Variant dia = ate ? Variant::FromDate(rtl::DateOf(*ate)) : Variant::Null();
    st->Bind(0, titulo);
    st->Bind(1, dia);
    st->Bind(2, dia);
    st->Bind(3, titulo);
    st->Bind(4, dia);
    st->Bind(5, dia);
    std::vector<BaixaTituloPagar> baixas;
    while (st->Step()) {
        BaixaTituloPagar b;
        b.bruto = Centavos(st->Column(0));
        b.liquido = Centavos(st->Column(1));
        b.fator = st->Column(2).IsNullOrEmpty() ? 1.0 : st->Column(2).AsFloat();
        baixas.push_back(b);
    }
    return baixas;
}

std::optional<SaldoTituloPagar> SaldoTituloPagarNaData(db::Connection& c, const Variant& titulo,
                                                       std::optional<rtl::TDateTime> ate) {
    auto st = c.Prepare("SELECT VALOR FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :1");
    st->Bind(0, titulo);
    if (!st->Step()) return std::nullopt;
    return CalculaSaldoTituloPagar(Centavos(st->Column(0)), LeBaixasTituloPagar(c, titulo, ate));
}

}  // namespace database
