#pragma once
// Small builders of the rows the remittance tests feed to the generators.
#include <initializer_list>
#include <string>
#include <utility>

#include "paymentfiles/LinhaDados.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace dados {

inline rtl::Variant Dia(int a, int m, int d) { return rtl::Variant::FromDate(rtl::EncodeDate(a, m, d)); }

// A copy of the row with some columns set or replaced.
inline LinhaDados Com(LinhaDados linha, std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [c, v] : valores) linha.Define(c, v);
    return linha;
}

}  // namespace dados
