#pragma once
// Small helpers of the server routines: a refusal raised as the database
// raises application errors, the first column of a query's first row, and
// amounts to and from cents (the one rounding rule, rtl::AmountToCents).
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"

namespace database::servidor {

[[noreturn]] inline void Recusa(const std::string& mensagem) { throw rtl::EDatabaseError("ORA-20001: " + mensagem); }

inline rtl::Variant Primeiro(db::Connection& c, const std::string& sql, const std::vector<rtl::Variant>& params = {}) {
    auto st = c.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i) st->Bind(static_cast<int>(i), params[i]);
    return st->Step() ? st->Column(0) : rtl::Variant::Null();
}

inline int64_t Centavos(const rtl::Variant& v) { return v.IsNullOrEmpty() ? 0 : rtl::AmountToCents(v.AsFloat()); }
inline rtl::Variant Valor(int64_t centavos) { return rtl::Variant(static_cast<double>(centavos) / 100.0); }

}  // namespace database::servidor
