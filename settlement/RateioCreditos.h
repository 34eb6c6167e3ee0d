#pragma once
// How one title's (or cheque's) additions and discounts are shared among the
// credits that pay it: each credit's net is the amount taken from it, the
// shares are even (the last credit takes the rounding rest), and no credit's
// gross goes below zero: a credit whose share of additions exceeds its net
// plus discounts takes additions up to that, in proportion to the two
// shares, and the excess goes to the credits after it. Cents throughout.
#include <cstdint>
#include <optional>
#include <vector>

namespace rateio_creditos {

struct TEncargos {
    int64_t acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
};

struct TParteCredito {
    int64_t bruto = 0, liquido = 0;
    TEncargos encargos;
};

// The credits' nets in the order they are written; nothing when there is no
// credit or when the whole gross (nets plus discounts less additions) would
// be negative.
std::optional<std::vector<TParteCredito>> Reparte(const std::vector<int64_t>& Liquidos, const TEncargos& Totais);

}  // namespace rateio_creditos
