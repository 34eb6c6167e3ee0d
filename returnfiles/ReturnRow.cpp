#include "returnfiles/ReturnRow.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "returnfiles/ReturnFields.h"

const std::array<RetColumnDef, kRetColumnCount> kRetColumns = {{
    {"ID", RetColType::Number, 0},
    {"SITUACAO", RetColType::Text, 26},
    {"CGC", RetColType::Text, 26},
    {"FORNECEDOR", RetColType::Text, 26},
    {"BANCO", RetColType::Number, 0},
    {"AGENCIA", RetColType::Text, 26},
    {"DIGITO_AGENCIA", RetColType::Text, 26},
    {"CONTA_CORRENTE", RetColType::Number, 0},
    {"DIGITO_CONTA_CORRENTE", RetColType::Text, 26},
    {"CAMPO_TOTAL", RetColType::Text, 51},
    {"NUMERO_PAGAMENTO", RetColType::Text, 26},
    {"VALOR_DOCUMENTO", RetColType::Number, 0},
    {"VALOR_PAGAMENTO", RetColType::Number, 0},
    {"TIPO_DOCUMENTO", RetColType::Number, 0},
    {"FORMA_PAGAMENTO", RetColType::Number, 0},
    {"DATA_VENCIMENTO", RetColType::Date, 0},
    {"DATA_PAGAMENTO", RetColType::Date, 0},
    {"IR1", RetColType::Text, 26},
    {"IR2", RetColType::Text, 26},
    {"IR3", RetColType::Text, 26},
    {"IR4", RetColType::Text, 26},
    {"IR5", RetColType::Text, 26},
    {"NUMERO_TITULO", RetColType::Text, 26},
    {"TIPO", RetColType::Text, 1},
    {"CODIGO_BANCO", RetColType::Number, 0},
    {"ID_TITULO_PAGAR_MODALIDADE", RetColType::Number, 0},
    {"PROCESSAR", RetColType::Number, 0},
    {"AGENDAMENTO", RetColType::Number, 0},
}};

const RetColumnDef& ColumnDef(RetCol col) { return kRetColumns[static_cast<std::size_t>(col)]; }

void ReturnRow::SetText(RetCol col, std::string_view text) {
    Cell& cell = cells_[static_cast<std::size_t>(col)];
    if (text.empty()) {
        cell = std::monostate{};
        return;
    }
    const int width = ColumnDef(col).width;
    // Only a text longer in bytes than the width can be longer in characters.
    if (static_cast<int>(text.size()) > width && rtl::Length(text) > width) cell = rtl::Copy(text, 1, width);
    else cell = std::string(text);
}

void ReturnRow::SetNumberText(RetCol col, std::string_view text) {
    const std::string t = ReturnRecord(text, 0).Field(1, static_cast<int>(text.size()));
    if (t.empty()) {
        Clear(col);
        return;
    }
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digits = i < t.size();
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') digits = false;
    if (!digits)
        throw rtl::EConvertError("\"" + t + "\" não é um número válido para " + ColumnDef(col).name);
    // Up to 15 digits a double holds the number exactly; longer ones are
    // still numbers, as the host's numeric column takes them.
    SetNumber(col, std::strtod(t.c_str(), nullptr));
}

void ReturnRow::SetNumber(RetCol col, double value) { cells_[static_cast<std::size_t>(col)] = value; }

void ReturnRow::SetDate(RetCol col, std::optional<rtl::TDateTime> value) {
    Cell& cell = cells_[static_cast<std::size_t>(col)];
    if (value) cell = *value;
    else cell = std::monostate{};
}

void ReturnRow::Clear(RetCol col) { cells_[static_cast<std::size_t>(col)] = std::monostate{}; }

rtl::Variant ReturnRow::Get(RetCol col) const {
    const Cell& cell = cells_[static_cast<std::size_t>(col)];
    if (const auto* text = std::get_if<std::string>(&cell)) return rtl::Variant(*text);
    if (const auto* number = std::get_if<double>(&cell))
        return ColumnDef(col).type == RetColType::Date ? rtl::Variant::FromDate(*number) : rtl::Variant(*number);
    return rtl::Variant::Null();
}

std::string PlainNumber(double value) {
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value))
        return std::to_string(static_cast<int64_t>(value));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string ReturnRow::AsText(RetCol col) const {
    const Cell& cell = cells_[static_cast<std::size_t>(col)];
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    if (const auto* number = std::get_if<double>(&cell))
        return ColumnDef(col).type == RetColType::Date ? rtl::FormatDateTime("dd/mm/yyyy", *number) : PlainNumber(*number);
    return {};
}
