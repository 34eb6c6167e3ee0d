#pragma once
// Filter texts of datasets: "(IMPRIME = 1) and (CONTA = 12)". Comparisons of a
// field with a literal or another field (= <> < <= > >=, "= NULL", "IS [NOT]
// NULL"), joined by AND, OR, NOT and parentheses. Texts compare exactly
// ('AB*' compares the beginning), numbers by value, dates with literals
// written 'dd/mm/yyyy'.
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Variant.h"

namespace db {

// Order of two field values for filters and sorting: null first, numbers and
// dates by value, texts byte by byte. -1, 0 or 1.
int CompareFieldValues(const rtl::Variant& a, const rtl::Variant& b);

class FilterExpression {
public:
    // Raises EDatabaseError naming what it could not read.
    explicit FilterExpression(const std::string& text);
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Field values by name; the callback raises for an unknown field.
    using FieldReader = std::function<rtl::Variant(const std::string& fieldName)>;
    bool Matches(const FieldReader& read) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

}  // namespace db
