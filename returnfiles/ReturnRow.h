#pragma once
// One row of the return screen's result table, with the columns, types and
// widths the host defines for it.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

enum class RetCol {
    ID, SITUACAO, CGC, FORNECEDOR, BANCO, AGENCIA, DIGITO_AGENCIA, CONTA_CORRENTE,
    DIGITO_CONTA_CORRENTE, CAMPO_TOTAL, NUMERO_PAGAMENTO, VALOR_DOCUMENTO, VALOR_PAGAMENTO,
    TIPO_DOCUMENTO, FORMA_PAGAMENTO, DATA_VENCIMENTO, DATA_PAGAMENTO, IR1, IR2, IR3, IR4, IR5,
    NUMERO_TITULO, TIPO, CODIGO_BANCO, ID_TITULO_PAGAR_MODALIDADE, PROCESSAR, AGENDAMENTO,
};

enum class RetColType { Number, Text, Date };

struct RetColumnDef {
    const char* name;
    RetColType type;
    int width;  // text columns only
};

inline constexpr std::size_t kRetColumnCount = 28;
extern const std::array<RetColumnDef, kRetColumnCount> kRetColumns;

const RetColumnDef& ColumnDef(RetCol col);

class ReturnRow {
public:
    // Stores a text cut to the column's width; an empty text leaves the column empty.
    void SetText(RetCol col, std::string_view text);
    // A text given to a numeric column: "001" is 1, "" leaves it empty, anything
    // else that is not a number raises EConvertError naming the column.
    void SetNumberText(RetCol col, std::string_view text);
    void SetNumber(RetCol col, double value);
    void SetDate(RetCol col, std::optional<rtl::TDateTime> value);
    void Clear(RetCol col);

    // The value as the column holds it: Null, a number, a date or a text.
    rtl::Variant Get(RetCol col) const;
    bool IsEmpty(RetCol col) const { return std::holds_alternative<std::monostate>(cells_[static_cast<std::size_t>(col)]); }
    // The value read back as text: numbers without leading zeros or needless
    // decimals ("." as the separator), dates dd/mm/yyyy, empty for an empty column.
    std::string AsText(RetCol col) const;

private:
    // Numbers and dates as doubles (the column says which), texts as texts:
    // a return of many thousand rows stays small.
    using Cell = std::variant<std::monostate, double, std::string>;
    std::array<Cell, kRetColumnCount> cells_{};
};

// Number written the way a plain number reads back: 123, 123.45, -5.
std::string PlainNumber(double value);
