#pragma once
// Occurrence codes of a return line, as the result row's IR1 to IR5.
#include <algorithm>
#include <array>
#include <string>

#include "returnfiles/ReturnRow.h"

struct OccurrenceCodes {
    std::array<std::string, 5> codes;
    bool Has(const char* code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    void WriteTo(ReturnRow& row) const {
        static constexpr RetCol kIr[] = {RetCol::IR1, RetCol::IR2, RetCol::IR3, RetCol::IR4, RetCol::IR5};
        for (std::size_t k = 0; k < codes.size(); ++k) row.SetText(kIr[k], codes[k]);
    }
};

// The account form of CAMPO_TOTAL, each part as the row holds it.
inline std::string AccountTotal(const ReturnRow& row) {
    return row.AsText(RetCol::BANCO) + "/" + row.AsText(RetCol::AGENCIA) + "-" + row.AsText(RetCol::DIGITO_AGENCIA) +
           "/" + row.AsText(RetCol::CONTA_CORRENTE) + "-" + row.AsText(RetCol::DIGITO_CONTA_CORRENTE);
}
