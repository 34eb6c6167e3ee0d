/*
 * Exercises the routines for the Bradesco, Unibanco and Safra layouts without a database:
 * ReturnCase holds the lookup maps and the screen, and Go runs a routine over the given lines.
 * Small builders produce a valid record per layout, and a test overwrites single positions by
 * wrapping the result in Rec again. The maps must be filled before Go, as the rows depend on what
 * is found there. Expected rows show the classification, the source of each checked field and
 * which records are left out; other cases cover refused files.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/ReturnRoutines.h"
#include "returnfiles/tests/ReturnTestFiles.h"

namespace {

// Bradesco PAGFOR, 500 positions.
std::string PagforHeader(const std::string& mode) { return Rec(500).Put(1, "0").Put(68, mode).Put(106, "2"); }
std::string PagforTrailer() { return Rec(500).Put(1, "9"); }
// The amounts differ on purpose: 0000012345 at position 195 is the document's 123.45 and
// 000000000012000 at 205 the 120 paid. The due date (15/03) and payment date (16/03) differ too,
// so swapped fields would show. A number starting with T stands for a transfer.
std::string PagforDetail(const std::string& number, const std::string& codes, const std::string& pay = "20240316",
                         const std::string& modality = "31") {
    return Rec(500).Put(1, "1").Put(3, "012345678000199").Put(18, "FORNECEDOR PAGFOR").Put(96, "237")
        .Put(99, "01234").Put(104, "5").Put(105, "0000000012345").Put(118, "67").Put(120, number)
        .Put(166, "20240315").Put(195, "0000012345").Put(205, "000000000012000").Put(250, "01").Put(264, modality)
        .Put(266, pay).Put(279, codes).Put(416, "TIT-555");
}

TEST(PagforReturn, ClassificationByModeAndCodes) {
    struct Case { const char* mode; const char* codes; const char* situacao; bool enabled; };
    // Codes are read in pairs and one match anywhere in the list is enough: BW counts as the fifth
    // pair after blanks, and AAHA is accepted for its second pair. The mode decides which codes
    // are good: BW confirms a payment in mode 2 but is a rejection in mode 1, while HF is good in
    // both. Mode 1 enables processing just for the rejected row.
    const Case cases[] = {
        {"2", "BW", "OK", true},
        {"2", "00", "REJEITADO", true},
        {"2", "        BW", "OK", true},
        {"2", "HF", "OK", true},
        {"1", "BD", "OK", false},
        {"1", "AAHA", "OK", false},
        {"1", "HF", "OK", false},
        {"1", "BW", "REJEITADO", true},
    };
    for (const auto& c : cases) {
        ReturnCase r;
        r.items.items[42] = {555, 77};
        r.Go("bradesco", {PagforHeader(c.mode), PagforDetail("0000000000000042", c.codes), PagforTrailer()});
        const std::string row = std::string(c.mode) + "/" + c.codes;
        ASSERT_EQ(r.screen.Rows().size(), 1u) << row;
        EXPECT_EQ(r.Col(0, RetCol::SITUACAO), c.situacao) << row;
        // The record carries a payment date in all these cases, but a rejected row must leave it
        // blank.
        EXPECT_EQ(r.Col(0, RetCol::DATA_PAGAMENTO), std::string(c.situacao) == "OK" ? "16/03/2024" : "") << row;
        EXPECT_EQ(r.screen.ProcessEnabled(), c.enabled) << row;
        EXPECT_EQ(r.screen.Caption(), c.mode[0] == '1' ? "Confirmação de Agendamento" : "Confirmação de Pagamentos") << row;
    }
}

TEST(PagforReturn, RowFieldsAndKindsOfPayment) {
    ReturnCase r;
    r.items.items[42] = {555, 77};
    r.items.transfers[43] = true;
    r.items.tracking["0000000000000044"] = 88;
    // Four details give three rows. Number 45 is in none of the maps and its payment date is all
    // zeros, so that detail is not listed.
    r.Go("bradesco", {PagforHeader("2"), PagforDetail("0000000000000042", "BW"),
                      PagforDetail("T000000000000043", "BW"), PagforDetail("0000000000000044", "BW", "20240316", "30"),
                      PagforDetail("0000000000000045", "BW", "00000000"), PagforTrailer()});
    ASSERT_EQ(r.screen.Rows().size(), 3u);
    EXPECT_EQ(r.Col(0, RetCol::CAMPO_TOTAL), "237/01234-5/12345-67");
    EXPECT_EQ(r.Col(0, RetCol::CGC), "012345678000199");
    EXPECT_EQ(r.Col(0, RetCol::TIPO), "X");
    EXPECT_EQ(r.Col(0, RetCol::NUMERO_PAGAMENTO), "0000000000000042");
    EXPECT_EQ(r.Col(0, RetCol::VALOR_DOCUMENTO), "123.45");
    EXPECT_EQ(r.Col(0, RetCol::VALOR_PAGAMENTO), "120");
    EXPECT_EQ(r.Col(0, RetCol::DATA_VENCIMENTO), "15/03/2024");
    // The title number is the file's text at position 416, not the 555 of the lookup; the modality
    // 77 does come from the lookup.
    EXPECT_EQ(r.Col(0, RetCol::NUMERO_TITULO), "TIT-555");
    EXPECT_EQ(r.Col(0, RetCol::ID_TITULO_PAGAR_MODALIDADE), "77");
    // A transfer is listed although it has no modality, which then reads "0" instead of blank.
    EXPECT_EQ(r.Col(1, RetCol::TIPO), "T");
    EXPECT_EQ(r.Col(1, RetCol::ID_TITULO_PAGAR_MODALIDADE), "0");
    // Tracking code found, but no item sent for its modality.
    EXPECT_EQ(r.Col(2, RetCol::NUMERO_PAGAMENTO), "0");
    // The modality 88 found through the tracking code is kept even though the payment number stays
    // 0.
    EXPECT_EQ(r.Col(2, RetCol::ID_TITULO_PAGAR_MODALIDADE), "88");
    EXPECT_EQ(r.Col(2, RetCol::ID), "3");
}

TEST(PagforReturn, RemittanceAndEmptyReturns) {
    ReturnCase remessa;
    // Wrapping the finished header in Rec overwrites position 106 alone. The header still says
    // mode 2, yet the caption does not change, so the file is refused before its mode is applied
    // to the screen.
    remessa.Go("bradesco", {Rec(PagforHeader("2")).Put(106, "0"), PagforTrailer()});
    EXPECT_EQ(remessa.screen.Warnings().size(), 1u);
    EXPECT_EQ(remessa.screen.Caption(), "Confirmação de Agendamento");  // as the form was

    struct Case { const char* mode; bool enabled; };
    // With no rows to go by, the mode alone decides: an empty payment return can be processed, an
    // empty scheduling return cannot.
    for (const Case c : {Case{"2", true}, Case{"1", false}}) {
        ReturnCase r;
        r.Go("bradesco", {PagforHeader(c.mode), PagforTrailer()});
        EXPECT_TRUE(r.screen.Rows().empty());
        EXPECT_EQ(r.screen.ProcessEnabled(), c.enabled) << c.mode;
    }
}

// Unibanco's own records.
std::string UnibancoTax(const std::string& kindOfTax) {
    // The date at position 351 is year first here, 240315 for 15/03/2024, whereas the credit
    // record writes its dates day first. The key at 357 is matched to item 42.
    return Rec(500).Put(1, "2").Put(2, "1234").Put(6, "567890").Put(12, "1").Put(13, "RECEITA FEDERAL").Put(65, "6")
        .Put(66, "0000000010000").Put(334, kindOfTax).Put(351, "240315").Put(357, "00000000042").Put(376, "52");
}
std::string UnibancoCredit(const std::string& key, const std::string& status, const std::string& codes = "") {
    // Positions 253 and 351 hold different dates, 15/03 and 16/03. The expected payment date of
    // 15/03/2024 therefore shows that 253 is the one used.
    return Rec(500).Put(1, "2").Put(44, "0341").Put(48, "1234").Put(52, "0000012345").Put(65, "1")
        .Put(66, "0000000020000").Put(79, key).Put(106, "FORN CREDITO").Put(253, "150324").Put(324, "5")
        .Put(325, "6").Put(351, "160324").Put(376, status).Put(384, codes);
}

TEST(UnibancoReturn, RecordsAndClassification) {
    ReturnCase r;
    r.items.items[42] = {555, 77};
    r.items.items[43] = {556, 78};
    r.items.items[44] = {557, 79};
    const std::string header = Rec(500).Put(1, "02").Put(67, "409");
    // Kind "5" at position 65 is skipped even though its key is known and its status is good. It
    // still takes a number, so the credit after it has ID 3 and the last row has ID 6.
    const std::string kind5 = Rec(UnibancoCredit("000000000000043", "52")).Put(65, "5");
    const std::string typeOne = Rec(500).Put(1, "1").Put(165, "FORN TIPO 1").Put(195, "1234").Put(199, "123456")
        .Put(205, "7").Put(215, "409").Put(273, "0000000044").Put(376, "22").Put(378, "150324").Put(399, "150324")
        .Put(405, "0000000030000").Put(488, "0000000030000");
    r.Go("unibanco", {header, UnibancoTax("1"), kind5, UnibancoCredit("000000000000043", "52"),
                      UnibancoCredit("000000000000043", "53"), UnibancoCredit("000000000000043", "52", "XY"), typeOne,
                      Rec(500).Put(1, "9")});
    ASSERT_EQ(r.screen.Rows().size(), 5u);
    struct Expect { std::size_t row; RetCol col; const char* value; };
    // Status 52 without codes is OK, but the same status with code XY is rejected and loses its
    // payment date. Status 53 is neither: the row is listed with a blank situation and PROCESSAR
    // 0. The type 1 record finds its item through the ten digits at position 273 and is OK with
    // status 22.
    const Expect expected[] = {
        {0, RetCol::CAMPO_TOTAL, "409/DARF/RECEITA FEDERAL"}, {0, RetCol::SITUACAO, "OK"},
        {0, RetCol::DATA_VENCIMENTO, "15/03/2024"}, {0, RetCol::DATA_PAGAMENTO, "15/03/2024"},
        {0, RetCol::NUMERO_TITULO, "555"}, {0, RetCol::CODIGO_BANCO, "409"}, {0, RetCol::PROCESSAR, "1"},
        {1, RetCol::ID, "3"}, {1, RetCol::CAMPO_TOTAL, "341/1234-5/12345-6"}, {1, RetCol::SITUACAO, "OK"},
        {1, RetCol::DATA_PAGAMENTO, "15/03/2024"}, {1, RetCol::VALOR_PAGAMENTO, "200"},
        {2, RetCol::SITUACAO, ""}, {2, RetCol::PROCESSAR, "0"},
        {3, RetCol::SITUACAO, "REJEITADO"}, {3, RetCol::IR1, "XY"}, {3, RetCol::DATA_PAGAMENTO, ""},
        {4, RetCol::SITUACAO, "OK"}, {4, RetCol::CAMPO_TOTAL, "409/1234/123456-7/FORN TIPO 1"},
        {4, RetCol::VALOR_DOCUMENTO, "300"}, {4, RetCol::ID, "6"},
    };
    for (const auto& e : expected) EXPECT_EQ(r.Col(e.row, e.col), e.value) << e.row << " " << ColumnDef(e.col).name;

    // Tax kind "3" leaves CAMPO_TOTAL blank where kind "1" builds the DARF text. This file has no
    // trailer, and its row can still be processed.
    ReturnCase gps;
    gps.items.items[42] = {555, 77};
    gps.Go("unibanco", {header, UnibancoTax("3")});
    EXPECT_EQ(gps.Col(0, RetCol::CAMPO_TOTAL), "");
    EXPECT_TRUE(gps.screen.ProcessEnabled());
}

TEST(UnibancoReturn, OnlyItsOwnReturnIsRead) {
    struct Case {
        const char* name;
        std::string header;
        bool remittance;  // refused as a remittance; otherwise as another bank's
    };
    // A return of this bank needs both "02" at position 1 and "409" at position 67. Each header
    // breaks that in its own way: the first at position 1, the second at 67, the third at both.
    const Case cases[] = {
        {"its own remittance", Rec(500).Put(1, "01").Put(67, "409"), true},
        {"another bank's return", Rec(500).Put(1, "02").Put(67, "237"), false},
        {"a CNAB 240 file", Rec(500).Put(1, "34100000"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnCase r;
        // Item 42 is known and the tax record names it, so a file wrongly accepted would list a
        // row and be noticed below.
        r.items.items[42] = {555, 77};
        // A remittance is refused with a warning on the screen and a normal return, another bank's
        // file with an exception. Either way no row may remain and processing must stay disabled.
        if (c.remittance) {
            r.Go("unibanco", {c.header, UnibancoTax("1")});
            EXPECT_EQ(r.screen.Warnings().size(), 1u);
        } else {
            try {
                r.Go("unibanco", {c.header, UnibancoTax("1")});
                ADD_FAILURE() << "read as Unibanco's";
            } catch (const rtl::Exception& e) {
                EXPECT_NE(e.Message().find("Arquivo de retorno de outro banco"), std::string::npos) << e.Message();
            }
        }
        EXPECT_TRUE(r.screen.Rows().empty());
        EXPECT_FALSE(r.screen.ProcessEnabled());
    }
}

// Safra, 400 positions.
std::string SafraLine(char kind, const std::string& payNumber, const std::string& occurrence = "00") {
    // The number is padded on the left to 24 digits, so "42" gets 22 zeros. It must not be longer
    // than 24 characters, or the unsigned subtraction wraps round and the insert throws.
    std::string number = payNumber;
    number.insert(0, 24 - number.size(), '0');
    return Rec(400).Put(1, "1").Put(38, "D").Put(39, number).Put(63, "12345678000199").Put(80, "0000000555")
        .Put(108, std::string(1, kind)).Put(109, occurrence).Put(127, "001").Put(147, "311224")
        .Put(153, "0000000012345").Put(218, "0000000012000").Put(247, "422").Put(250, "0001234").Put(260, "0000054321")
        .Put(296, "FORN SAFRA").Put(346, "0004321").Put(353, "0000012345").Put(385, "311224");
}

TEST(SafraReturn, KindsDatesAndCodes) {
    ReturnCase r;
    r.items.items[42] = {555, 77};
    // The code list shares its positions with the amount paid of kind "L".
    const std::string rejected = Rec(SafraLine('L', "42", "12")).Put(166, "AB ").Put(169, "XY123" + std::string(100, ' '));
    // Kind "K" keeps its amount and payment date in positions that other kinds use for the
    // account. The account digits at 353 are blanked first; then 0000000007000 at 358 reads as 70
    // and 301224 at 371 as 30/12/2024.
    const std::string barCode = Rec(SafraLine('K', "42")).Put(353, std::string(10, ' ')).Put(358, "0000000007000").Put(371, "301224");
    r.Go("safra", {Rec(400).Put(1, "0").Put(2, "2"), SafraLine('L', "42"), rejected, barCode,
                   SafraLine('C', "42"), SafraLine('A', "0"), Rec(400).Put(1, "9")});
    ASSERT_EQ(r.screen.Rows().size(), 5u);
    struct Expect { std::size_t row; RetCol col; const char* value; };
    // The kind selects where the account comes from: "L" uses positions 247 to 260 and gives
    // 422/0001234/54321, "C" uses 127, 346 and 353 and gives 1/0004321/12345. The bar code row has
    // no account and shows the supplier instead. In the rejected row IR1 is the occurrence itself
    // and the code list starts at IR2, three characters a code with blanks trimmed. The kind "A"
    // line follows a listed detail, so it gets a row of its own, without a modality.
    const Expect expected[] = {
        {0, RetCol::SITUACAO, "OK"}, {0, RetCol::DATA_PAGAMENTO, "31/12/2024"}, {0, RetCol::DATA_VENCIMENTO, "31/12/2024"},
        {0, RetCol::CAMPO_TOTAL, "422/0001234/54321"}, {0, RetCol::VALOR_PAGAMENTO, "120"}, {0, RetCol::TIPO, "D"},
        {0, RetCol::IR5, "00"}, {0, RetCol::NUMERO_PAGAMENTO, "42"}, {0, RetCol::NUMERO_TITULO, "0000000555"},
        {1, RetCol::SITUACAO, "REJEITADO"}, {1, RetCol::IR1, "12"}, {1, RetCol::IR2, "AB"}, {1, RetCol::IR3, "XY1"},
        // occurrence 12 with a short code list: rejected all the same, the codes it lacks read "00"
        {1, RetCol::IR4, "00"}, {1, RetCol::IR5, "00"}, {1, RetCol::DATA_PAGAMENTO, ""},
        {2, RetCol::CAMPO_TOTAL, "/FORN SAFRA"}, {2, RetCol::DATA_PAGAMENTO, "30/12/2024"}, {2, RetCol::VALOR_DOCUMENTO, "70"},
        {3, RetCol::SITUACAO, ""}, {3, RetCol::CAMPO_TOTAL, "1/0004321/12345"},
        {4, RetCol::TIPO, "X"}, {4, RetCol::ID_TITULO_PAGAR_MODALIDADE, "0"}, {4, RetCol::ID, "5"},
    };
    for (const auto& e : expected) EXPECT_EQ(r.Col(e.row, e.col), e.value) << e.row << " " << ColumnDef(e.col).name;
    EXPECT_TRUE(r.screen.ProcessEnabled());

    // A kind "A" line as the first detail belongs to nothing listed.
    ReturnCase first;
    first.items.items[42] = {555, 77};
    first.Go("safra", {Rec(400).Put(2, "2"), SafraLine('A', "0"), Rec(400).Put(1, "9")});
    EXPECT_TRUE(first.screen.Rows().empty());

    // A transfer found among the transfers: listed without a modality.
    ReturnCase transfer;
    transfer.items.transfers[77] = true;
    // The transfer's key is at position 121 and runs over the "001" that SafraLine put at 127, so
    // it has to be written after it. The T at position 38 still gives type X, unlike the T of the
    // PAGFOR rows.
    transfer.Go("safra", {Rec(400).Put(2, "2"), Rec(SafraLine('L', "0")).Put(38, "T").Put(121, "000000000000077"),
                          Rec(400).Put(1, "9")});
    ASSERT_EQ(transfer.screen.Rows().size(), 1u);
    EXPECT_EQ(transfer.Col(0, RetCol::TIPO), "X");
    EXPECT_EQ(transfer.Col(0, RetCol::ID_TITULO_PAGAR_MODALIDADE), "0");

    ReturnCase remessa;
    // Position 2 tells the direction: "1" is a remittance and is refused with a warning, "2" a
    // return.
    remessa.Go("safra", {Rec(400).Put(2, "1"), Rec(400).Put(1, "9")});
    EXPECT_EQ(remessa.screen.Warnings().size(), 1u);
}

}  // namespace
