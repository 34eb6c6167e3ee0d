#pragma once
// The values of one dataset row by column name: what a generator reads of the
// batch, the account parameters, a lote or an item. The host screens copy
// their current rows into it, so record composition needs no open dataset.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

class LinhaDados {
public:
    LinhaDados() = default;
    LinhaDados(std::initializer_list<std::pair<std::string, rtl::Variant>> valores);

    void Define(std::string_view coluna, rtl::Variant valor);
    bool Tem(std::string_view coluna) const;
    // Null for a column the row does not carry (the item query leaves many
    // columns null on transfer rows).
    const rtl::Variant& Valor(std::string_view coluna) const;
    bool Nulo(std::string_view coluna) const;
    // The value as text; "" for null.
    std::string Texto(std::string_view coluna) const;
    // Null or nothing left after trimming blanks.
    bool Vazio(std::string_view coluna) const;
    // The value as a number; 0 for null or blank text. Raises
    // rtl::EConvertError for text that is no number.
    double Numero(std::string_view coluna) const;
    // A date column; 0 for null.
    rtl::TDateTime Data(std::string_view coluna) const;

    const std::map<std::string, rtl::Variant>& Valores() const { return valores_; }

private:
    std::map<std::string, rtl::Variant> valores_;  // keys in upper case
};
