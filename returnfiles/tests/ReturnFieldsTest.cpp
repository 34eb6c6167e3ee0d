/*
 * Pins down how the fixed-width fields of a return record turn into amounts, dates, keys and text,
 * and how a result row stores them. Where a test walks a table of cases, the input is streamed
 * into the message, so a failure names its row. The parsers refuse bad input in different ways:
 * some throw, others give no value or 0.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "returnfiles/ReturnFields.h"
#include "returnfiles/ReturnRow.h"

namespace {

TEST(ReturnFields, AmountsInHundredths) {
    struct Case { const char* text; double expected; };
    // The last two digits are the cents: "000000000012345" is 12345 / 100 = 123.45. Outer blanks
    // are dropped first.
    const Case cases[] = {
        {"000000000012345", 123.45},
        {"000000000000001", 0.01},
        {"0000000000", 0.0},
        {"999999999999999", 9999999999999.99},
        {"  12345  ", 123.45},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CentsToAmount(c.text), c.expected) << c.text;
    // A blank field is an error, not zero; only written zeros give 0.0.
    for (const char* bad : {"", "   ", "12,34", "0000-1", "12a45"})
        EXPECT_THROW(CentsToAmount(bad), rtl::EConvertError) << '"' << bad << '"';
}

TEST(ReturnFields, DatesInTheBanksOrders) {
    struct Case { const char* text; DateOrder order; const char* expected; };  // "" = no date
    // A zero, short or impossible date gives no date instead of an exception. "15032024" read as
    // YYYYMMDD would be month 20 of the year 1503, so it gives none.
    const Case cases[] = {
        {"15032024", DateOrder::DDMMYYYY, "15/03/2024"},
        {"29022024", DateOrder::DDMMYYYY, "29/02/2024"},
        {"29022023", DateOrder::DDMMYYYY, ""},
        {"00000000", DateOrder::DDMMYYYY, ""},
        {"", DateOrder::DDMMYYYY, ""},
        {"1503202", DateOrder::DDMMYYYY, ""},
        {"20240315", DateOrder::YYYYMMDD, "15/03/2024"},
        {"15032024", DateOrder::YYYYMMDD, ""},
        {"311224", DateOrder::DDMMYY, "31/12/2024"},
        {"000000", DateOrder::DDMMYY, ""},
        {"320124", DateOrder::DDMMYY, ""},
        {"240315", DateOrder::YYMMDD, "15/03/2024"},
        {"150324", DateOrder::DDMMYYw, "15/03/2024"},
        {"15/03/24", DateOrder::DDMMYYw, ""},
    };
    for (const auto& c : cases) {
        const auto d = ReadDate(c.text, c.order);
        EXPECT_EQ(d ? rtl::FormatDateTime("dd/mm/yyyy", *d) : "", c.expected) << c.text;
    }
    EXPECT_THROW(StrictDate("31022024", DateOrder::DDMMYYYY), rtl::EConvertError);
}

TEST(ReturnFields, ItemKeys) {
    struct Case { const char* field; int64_t number; std::optional<int64_t> whole; };
    // NumberFromDigits gathers the digits and skips the rest, so "12 34" gives 1234, while
    // WholeNumber refuses a field with anything else between its outer blanks. A value too large
    // for int64_t gives 0 and no value; leading zeros do not count towards that limit.
    const Case cases[] = {
        {"D000000000000123", 123, std::nullopt},
        {"123", 123, 123},
        {"  0042 ", 42, 42},
        {"ABC", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"12 34", 1234, std::nullopt},
        {"9999999999999999999999", 0, std::nullopt},
        {"000000000000000000000042", 42, 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFromDigits(c.field), c.number) << c.field;
        EXPECT_EQ(WholeNumber(c.field), c.whole) << c.field;
    }
}

TEST(ReturnFields, SlicesNeverReadPastTheLine) {
    const std::string line = "ABCDE";
    const ReturnRecord rec(line, 1);
    EXPECT_EQ(rec.Raw(4, 10), "DE");
    EXPECT_EQ(rec.Raw(6, 3), "");
    EXPECT_EQ(rec.Raw(0, 3), "");
    EXPECT_EQ(rec.At(9), ' ');
    // Span takes the first and last position, both included; Raw takes a position and a length.
    EXPECT_EQ(rec.Span(2, 3), "BC");
    // A cp1252 name reads as UTF-8.
    const std::string cp = "JO\xC3O";
    EXPECT_EQ(ReturnRecord(cp, 1).Field(1, 4), "JOÃO");
}

TEST(ReturnRow, ColumnsKeepTheirTypesAndWidths) {
    ReturnRow row;
    row.SetText(RetCol::FORNECEDOR, "FORNECEDOR COM NOME MUITO COMPRIDO LTDA");
    EXPECT_EQ(row.AsText(RetCol::FORNECEDOR), "FORNECEDOR COM NOME MUITO ");
    row.SetText(RetCol::TIPO, "DX");
    EXPECT_EQ(row.AsText(RetCol::TIPO), "D");

    struct Case { const char* text; const char* expected; };
    const Case numbers[] = {{"001", "1"}, {"000000123456", "123456"}, {"", ""}, {"  7 ", "7"}};
    for (const auto& c : numbers) {
        // Leading zeros and blanks go, but an empty text stays empty and does not become 0.
        row.SetNumberText(RetCol::BANCO, c.text);
        EXPECT_EQ(row.AsText(RetCol::BANCO), c.expected) << c.text;
    }
    EXPECT_THROW(row.SetNumberText(RetCol::CONTA_CORRENTE, "12A"), rtl::EConvertError);
    row.SetNumber(RetCol::VALOR_PAGAMENTO, 123.45);
    EXPECT_EQ(row.AsText(RetCol::VALOR_PAGAMENTO), "123.45");
}

}  // namespace
