#include "settlement/RateioCreditos.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Currency.h"

namespace rateio_creditos {

namespace {

// The shares of one total: even, the last taking what the others leave.
std::vector<int64_t> Quotas(int64_t total, size_t n) {
    return rtl::SpreadCents(total, std::vector<double>(n, 1.0), static_cast<double>(n));
}

// An amount split in proportion to two others (the first when both are 0).
std::pair<int64_t, int64_t> Proporcao(int64_t valor, int64_t x1, int64_t x2) {
    if (x1 + x2 <= 0) return {valor, 0};
    const std::vector<int64_t> p =
        rtl::SpreadCents(valor, {static_cast<double>(x1), static_cast<double>(x2)}, static_cast<double>(x1 + x2));
    return {p[0], p[1]};
}

}  // namespace

std::optional<std::vector<TParteCredito>> Reparte(const std::vector<int64_t>& Liquidos, const TEncargos& Totais) {
    const size_t n = Liquidos.size();
    if (n == 0) return std::nullopt;
    int64_t liquido = 0;
    for (int64_t l : Liquidos) liquido += l;
    if (liquido + Totais.desconto1 + Totais.desconto2 - Totais.acrescimo1 - Totais.acrescimo2 < 0) return std::nullopt;
    const std::vector<int64_t> d1 = Quotas(Totais.desconto1, n), d2 = Quotas(Totais.desconto2, n);
    const std::vector<int64_t> a1 = Quotas(Totais.acrescimo1, n), a2 = Quotas(Totais.acrescimo2, n);
    std::vector<TParteCredito> partes(n);
    int64_t resto1 = 0, resto2 = 0;  // additions the credits before could not take
    for (size_t i = 0; i < n; ++i) {
        TParteCredito& p = partes[i];
        p.liquido = Liquidos[i];
        p.encargos.desconto1 = d1[i];
        p.encargos.desconto2 = d2[i];
        int64_t x1 = a1[i] + resto1, x2 = a2[i] + resto2;
        const int64_t limite = p.liquido + d1[i] + d2[i];
        if (x1 + x2 > limite && i + 1 < n) {
            // up to the credit's own value, in proportion to the two additions
            const auto [c1, c2] = Proporcao(limite, x1, x2);
            resto1 = x1 - c1;
            resto2 = x2 - c2;
            x1 = c1;
            x2 = c2;
        } else {
            resto1 = resto2 = 0;
        }
        p.encargos.acrescimo1 = x1;
        p.encargos.acrescimo2 = x2;
        p.bruto = limite - x1 - x2;
    }
    // the last credit took the rest; what it cannot carry goes back to the
    // credits before it that still have room
    for (size_t i = n - 1; partes[n - 1].bruto < 0 && i-- > 0;) {
        TParteCredito& ultimo = partes[n - 1];
        TParteCredito& p = partes[i];
        const int64_t passa = std::min(p.bruto, -ultimo.bruto);
        if (passa <= 0) continue;
        const auto [p1, p2] = Proporcao(passa, ultimo.encargos.acrescimo1, ultimo.encargos.acrescimo2);
        ultimo.encargos.acrescimo1 -= p1;
        ultimo.encargos.acrescimo2 -= p2;
        p.encargos.acrescimo1 += p1;
        p.encargos.acrescimo2 += p2;
        p.bruto -= passa;
        ultimo.bruto += passa;
    }
    return partes;
}

}  // namespace rateio_creditos
