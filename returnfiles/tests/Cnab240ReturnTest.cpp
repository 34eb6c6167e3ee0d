/*
 * Runs the CNAB 240 return routines on small files built in memory and checks the table rows,
 * caption, mode and process button they leave on the screen. The record builders write fields at
 * positions counted from 1, and File puts the details between headers and trailers. A ReturnCase
 * holds the sent items and the screen of one run; its items must be filled before Go, because the
 * look-ups decide which details become rows. The first tests cover the generic layout and the
 * differences between banks, the later ones single banks and then failures.
 */
#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"
#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/ReturnRoutines.h"
#include "returnfiles/tests/ReturnTestFiles.h"

namespace {

std::string Header(const std::string& bank) { return Rec(240).Put(1, bank).Put(4, "0000").Put(8, "0"); }
// The payment form at 12 reaches the rows as a number, "01" as "1". The service at 10 matters to
// HSBC, where "50" makes the batch one of transfers.
std::string Batch(const std::string& bank, const std::string& service = "20", const std::string& forma = "01") {
    return Rec(240).Put(1, bank).Put(4, "0001").Put(8, "1").Put(10, service).Put(12, forma);
}
std::string BatchTrailer(const std::string& bank) { return Rec(240).Put(1, bank).Put(8, "5"); }
std::string FileTrailer(const std::string& bank) { return Rec(240).Put(1, bank).Put(4, "9999").Put(8, "9"); }

// The defaults are the worked example: key 123 of type "D", paid on 15/03/2024, 123.45 in cents. A
// test changes just the fields it is about.
struct A {
    std::string key = "D123";
    std::string codes = "00";
    std::string pay = "15032024";
    std::string amount = "000000000012345";
    std::string name = "FORN X";
};
// The amount goes in twice, as the document's (120) and as the paid one (163). The due date at 94
// is fixed, so changing pay moves the payment date at 155 alone. The payee's bank stays 341
// whatever bank the file is from.
std::string SegA(const std::string& fileBank, const A& d) {
    return Rec(240).Put(1, fileBank).Put(8, "3").Put(14, "A").Put(21, "341").Put(24, "01234").Put(29, "5")
        .Put(30, "000000123456").Put(42, "7").Put(44, d.name).Put(74, d.key).Put(94, "15032024")
        .Put(120, d.amount).Put(155, d.pay).Put(163, d.amount).Put(231, d.codes);
}
// The key of a J stands at 183, not at 74 as in an A, and the bank at 18 is the one that issued
// the slip.
std::string SegJ(const std::string& fileBank, const std::string& key, const std::string& codes = "00") {
    return Rec(240).Put(1, fileBank).Put(8, "3").Put(14, "J").Put(18, "237").Put(62, "BOLETO SA").Put(92, "10042024")
        .Put(100, "000000000050000").Put(145, "10042024").Put(153, "000000000050000").Put(183, key).Put(231, codes);
}
// Has "52" where a J has the bank's first two digits, and neither key nor occurrence code.
std::string SegJ52(const std::string& fileBank) { return Rec(240).Put(1, fileBank).Put(8, "3").Put(14, "J").Put(18, "52"); }

std::vector<std::string> File(const std::string& bank, const std::vector<std::string>& details,
                              const std::string& header = "") {
    std::vector<std::string> lines{header.empty() ? Header(bank) : header, Batch(bank)};
    lines.insert(lines.end(), details.begin(), details.end());
    lines.push_back(BatchTrailer(bank));
    lines.push_back(FileTrailer(bank));
    return lines;
}

TEST(Cnab240Return, WorkedGenericExample) {
    ReturnCase r;
    // The look-up's two values end up in the row: 555 as the title number and 77 as the modality's
    // id.
    r.items.items[123] = {555, 77};
    r.Go("cnab240", File("341", {SegA("341", {})}));
    ASSERT_EQ(r.screen.Rows().size(), 1u);
    struct Expect { RetCol col; const char* value; };
    // The account loses its leading zeros ("000000123456" gives "123456") while the branch keeps
    // its own ("01234"). CAMPO_TOTAL joins bank, branch and account with their digits.
    const Expect expected[] = {
        {RetCol::ID, "1"}, {RetCol::SITUACAO, "OK"}, {RetCol::DATA_VENCIMENTO, "15/03/2024"},
        {RetCol::DATA_PAGAMENTO, "15/03/2024"}, {RetCol::NUMERO_PAGAMENTO, "123"}, {RetCol::BANCO, "341"},
        {RetCol::AGENCIA, "01234"}, {RetCol::DIGITO_AGENCIA, "5"}, {RetCol::CONTA_CORRENTE, "123456"},
        {RetCol::DIGITO_CONTA_CORRENTE, "7"}, {RetCol::CAMPO_TOTAL, "341/01234-5/123456-7"},
        {RetCol::VALOR_DOCUMENTO, "123.45"}, {RetCol::VALOR_PAGAMENTO, "123.45"}, {RetCol::IR1, "00"},
        {RetCol::IR2, ""}, {RetCol::FORNECEDOR, "FORN X"}, {RetCol::TIPO, "D"}, {RetCol::TIPO_DOCUMENTO, "0"},
        {RetCol::FORMA_PAGAMENTO, "1"}, {RetCol::NUMERO_TITULO, "555"}, {RetCol::ID_TITULO_PAGAR_MODALIDADE, "77"},
        {RetCol::CODIGO_BANCO, "341"}, {RetCol::AGENDAMENTO, "0"}, {RetCol::PROCESSAR, ""},
    };
    for (const auto& e : expected) EXPECT_EQ(r.Col(0, e.col), e.value) << ColumnDef(e.col).name;
    EXPECT_EQ(r.screen.Caption(), "Confirmação de Pagamentos");
    EXPECT_EQ(r.screen.Mode(), 0);
    EXPECT_TRUE(r.screen.ProcessEnabled());
}

TEST(Cnab240Return, GenericClassificationByFirstCode) {
    struct Case { const char* codes; const char* pay; const char* situacao; const char* dataPag; const char* agend; };
    // Just the first two positions decide: "AB00" is rejected in spite of the "00" behind it, and
    // so is "  BD", whose first code is blank. A zero or blank payment date leaves situation, date
    // and schedule flag empty, even with "00".
    const Case cases[] = {
        {"00", "15032024", "OK", "15/03/2024", "0"},
        {"BD", "20032024", "OK", "20/03/2024", "1"},
        {"AB00", "15032024", "REJEITADO", "", "0"},
        {"  BD", "15032024", "REJEITADO", "", "0"},
        {"00", "00000000", "", "", ""},
        {"00", "        ", "", "", ""},
    };
    for (const auto& c : cases) {
        ReturnCase r;
        r.items.items[123] = {555, 77};
        A a;
        a.codes = c.codes;
        a.pay = c.pay;
        r.Go("cnab240", File("341", {SegA("341", a)}));
        // A rejected or undated detail still gives its row; the classification changes columns,
        // not the number of rows.
        ASSERT_EQ(r.screen.Rows().size(), 1u) << c.codes;
        EXPECT_EQ(r.Col(0, RetCol::SITUACAO), c.situacao) << c.codes << " " << c.pay;
        EXPECT_EQ(r.Col(0, RetCol::DATA_PAGAMENTO), c.dataPag) << c.codes << " " << c.pay;
        EXPECT_EQ(r.Col(0, RetCol::AGENDAMENTO), c.agend) << c.codes << " " << c.pay;
    }
}

TEST(Cnab240Return, ItemKeyPerBank) {
    // The remittance writes the type letter before the zero-filled key.
    struct Case { const char* bank; const char* fileBank; bool found; const char* numero; };
    // The item is stored as 123 and the file says "D000000000000123". Bradesco shows the number
    // without its zeros, the generic layout, Brasil and Santander as it stands in the file. Real,
    // Itaú and HSBC do not match a key with the letter, so the detail gives no row.
    const Case cases[] = {
        {"cnab240", "341", true, "000000000000123"},
        {"brasil", "001", true, "000000000000123"},
        {"bradescocnab240", "237", true, "123"},
        {"santander", "033", true, "000000000000123"},
        {"real", "356", false, ""},
        {"itau", "341", false, ""},
        {"hsbc", "399", false, ""},
    };
    for (const auto& c : cases) {
        ReturnCase r;
        r.items.items[123] = {555, 77};
        A a;
        a.key = "D000000000000123";
        // The "0" at 181 is there for HSBC, which refuses a header without a mode; the other banks
        // get it too and must not mind.
        r.Go(c.bank, File(c.fileBank, {SegA(c.fileBank, a)}, Rec(240).Put(1, c.fileBank).Put(8, "0").Put(181, "0")));
        ASSERT_EQ(r.screen.Rows().size(), c.found ? 1u : 0u) << c.bank;
        if (c.found) {
            EXPECT_EQ(r.Col(0, RetCol::NUMERO_PAGAMENTO), c.numero) << c.bank;
        }
    }
}

TEST(Cnab240Return, SupplementOfABarCodePayment) {
    // J, its J-52 and an A: no bank counts the J-52 as a payment of its own
    // (read as a J it would list the same payment twice).
    struct Case { const char* bank; const char* fileBank; const char* lastId; const char* mode; };
    // The A comes third in the file but must have ID 2: the J-52 may not use up a number. Counted
    // as a detail, it would push the A to 3.
    const Case cases[] = {
        {"cnab240", "341", "2", nullptr},
        {"real", "356", "2", nullptr},
        {"itau", "341", "2", nullptr},
        {"hsbc", "399", "2", "0"},  // HSBC's header tells the return's mode at 181
    };
    for (const auto& c : cases) {
        ReturnCase r;
        r.items.items[7] = {70, 700};
        r.items.items[123] = {555, 77};
        A a;
        a.key = "123";
        // An empty string makes File write the bank's plain header.
        const std::string header = c.mode ? Rec(Header(c.fileBank)).Put(181, c.mode).str() : "";
        r.Go(c.bank, File(c.fileBank, {SegJ(c.fileBank, "7"), SegJ52(c.fileBank), SegA(c.fileBank, a)}, header));
        ASSERT_EQ(r.screen.Rows().size(), 2u) << c.bank;
        EXPECT_EQ(r.Col(0, RetCol::CAMPO_TOTAL), "237/BOLETO SA") << c.bank;
        EXPECT_EQ(r.Col(1, RetCol::ID), c.lastId) << c.bank;
    }
    // Bradesco takes any J reading "52" at 18-19 for the supplement.
    ReturnCase r;
    // The "X" at 15 makes this differ from the plain J-52 above. The check is on the look-ups,
    // since an empty table could also mean that the record was looked up and not found.
    r.items.items[7] = {70, 700};
    r.Go("bradescocnab240", File("237", {Rec(SegJ52("237")).Put(15, "X")}));
    EXPECT_EQ(r.items.lookups, 0);
}

TEST(Cnab240Return, OtherSegmentsOfTheGenericLayout) {
    ReturnCase r;
    r.items.items[11] = {1, 1};
    r.items.items[12] = {2, 2};
    r.items.items[13] = {3, 3};
    // An O has its key at 123. For bank 356 the row shows branch 1234 and account 12345, taken
    // from 38 and 42, with blank digits; the copy for 237 shows the payee's name and no branch.
    const std::string o356 = Rec(240).Put(1, "341").Put(8, "3").Put(14, "O").Put(18, "356").Put(38, "1234")
        .Put(42, "0012345").Put(62, "CONCESSIONARIA").Put(92, "01042024").Put(100, "01042024")
        .Put(108, "000000000001000").Put(123, "11").Put(231, "00");
    const std::string o237 = Rec(o356).Put(18, "237").Put(123, "12");
    // An N has its key at 18, here 13, and no payee account, so CAMPO_TOTAL is just "1" and
    // separators. Its 2000 cents read as "20".
    const std::string n = Rec(240).Put(1, "001").Put(8, "3").Put(14, "N").Put(18, "13").Put(58, "RECEITA")
        .Put(88, "05042024").Put(96, "000000000002000").Put(231, "00");
    r.Go("cnab240", File("341", {o356, o237, n}));
    ASSERT_EQ(r.screen.Rows().size(), 3u);
    EXPECT_EQ(r.Col(0, RetCol::CAMPO_TOTAL), "356/1234-/12345-");
    EXPECT_EQ(r.Col(1, RetCol::CAMPO_TOTAL), "237/CONCESSIONARIA");
    EXPECT_EQ(r.Col(1, RetCol::AGENCIA), "");
    EXPECT_EQ(r.Col(2, RetCol::CAMPO_TOTAL), "1/-/-");
    EXPECT_EQ(r.Col(2, RetCol::VALOR_PAGAMENTO), "20");
    EXPECT_EQ(r.Col(2, RetCol::DATA_PAGAMENTO), "05/04/2024");
}

TEST(Cnab240Return, IdsFollowTheDetailsRead) {
    ReturnCase r;
    // Item 2 is left out on purpose: its detail gives no row but still takes ID 2, so the row
    // after it must show 3.
    r.items.items[1] = {10, 100};
    r.items.items[3] = {30, 300};
    A a1, a2, a3;
    a1.key = "1";
    a2.key = "2";
    a3.key = "3";
    // A detail before any batch header has no payment form.
    std::vector<std::string> lines{Header("341"), SegA("341", a1), Batch("341", "20", "41"), SegA("341", a2),
                                   SegA("341", a3), BatchTrailer("341"), FileTrailer("341")};
    r.Go("cnab240", lines);
    ASSERT_EQ(r.screen.Rows().size(), 2u);
    EXPECT_EQ(r.Col(0, RetCol::ID), "1");
    EXPECT_EQ(r.Col(0, RetCol::FORMA_PAGAMENTO), "");
    EXPECT_EQ(r.Col(1, RetCol::ID), "3");
    EXPECT_EQ(r.Col(1, RetCol::FORMA_PAGAMENTO), "41");
}

TEST(Cnab240Return, ItauModeFollowsTheCodes) {
    struct Case { std::vector<const char*> codes; int mode; const char* caption; bool enabled; const char* lastSituacao; };
    // A "00" in either detail means a return of payments (mode 0), whatever the order, and also
    // behind another code as in "BD00". With "BD" and no "00" it is a schedule confirmation (mode
    // 1), where the button stays off unless a detail was rejected.
    const Case cases[] = {
        {{"BD", "BD"}, 1, "Confirmação de Agendamento", false, "OK"},
        {{"BD", "00"}, 0, "Confirmação de Pagamentos", true, "OK"},
        {{"00", "BD"}, 0, "Confirmação de Pagamentos", true, "OK"},
        {{"BD", "AB"}, 1, "Confirmação de Agendamento", true, "REJEITADO"},
        {{"AB", "BD00"}, 0, "Confirmação de Pagamentos", true, "OK"},
    };
    for (const auto& c : cases) {
        ReturnCase r;
        // Set beforehand, so that the mode 1 cases have to replace it and the mode 0 cases must
        // end with this text.
        r.screen.SetCaption("Confirmação de Pagamentos");
        r.items.items[1] = {10, 100};
        std::vector<std::string> details;
        for (const char* code : c.codes) {
            A a;
            // Both details name the same item, and two rows are expected: a repeated key is not
            // merged.
            a.key = "1";
            a.codes = code;
            details.push_back(SegA("341", a));
        }
        r.Go("itau", File("341", details));
        const std::string row = std::string(c.codes[0]) + "," + c.codes[1];
        EXPECT_EQ(r.screen.Mode(), c.mode) << row;
        EXPECT_EQ(r.screen.Caption(), c.caption) << row;
        EXPECT_EQ(r.screen.ProcessEnabled(), c.enabled) << row;
        ASSERT_EQ(r.screen.Rows().size(), 2u) << row;
        EXPECT_EQ(r.Col(1, RetCol::SITUACAO), c.lastSituacao) << row;
    }
}

TEST(Cnab240Return, SantanderRefusesARemittanceAndNeedsAConfirmation) {
    ReturnCase r;
    r.items.items[1] = {10, 100};
    // Switched on first, so that the refusal has to switch it off. A remittance ("1" at 143) is
    // refused with a warning on the screen, not with an exception.
    r.screen.SetProcessEnabled(true);
    A a;
    a.key = "1";
    r.Go("santander", File("033", {SegA("033", a)}, Rec(Header("033")).Put(143, "1")));
    EXPECT_TRUE(r.screen.Rows().empty());
    ASSERT_EQ(r.screen.Warnings().size(), 1u);
    EXPECT_EQ(r.screen.Warnings()[0], "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!");
    EXPECT_FALSE(r.screen.ProcessEnabled());

    ReturnCase s;
    s.items.items[1] = {10, 100};
    // Santander reads past the first code: "BDAB" is a rejected schedule (mode 1, button off),
    // while "AB00" below counts as paid, though the generic layout rejects that same text.
    a.codes = "BDAB";
    s.Go("santander", File("033", {SegA("033", a)}));
    ASSERT_EQ(s.screen.Rows().size(), 1u);
    EXPECT_EQ(s.Col(0, RetCol::SITUACAO), "REJEITADO");
    EXPECT_EQ(s.screen.Mode(), 1);
    EXPECT_FALSE(s.screen.ProcessEnabled());

    ReturnCase t;
    t.items.items[1] = {10, 100};
    a.codes = "AB00";
    t.Go("santander", File("033", {SegA("033", a)}));
    EXPECT_EQ(t.Col(0, RetCol::SITUACAO), "OK");
    EXPECT_EQ(t.screen.Mode(), 0);
    EXPECT_TRUE(t.screen.ProcessEnabled());
}

TEST(Cnab240Return, HsbcModeTransfersAndButton) {
    // HSBC takes the mode from position 181 of the header, not from the details' codes: "1" gives
    // mode 1 with its own caption. The codes still set the situation, and in this mode a rejection
    // is what enables the button.
    const std::string consistency = Rec(Header("399")).Put(181, "1");
    struct Case { const char* codes; bool enabled; const char* situacao; };
    const Case cases[] = {{"BD", false, "OK"}, {"AB", true, "REJEITADO"}};
    for (const auto& c : cases) {
        ReturnCase r;
        r.items.items[1] = {10, 100};
        A a;
        a.key = "1";
        a.codes = c.codes;
        r.Go("hsbc", File("399", {SegA("399", a)}, consistency));
        EXPECT_EQ(r.screen.Mode(), 1) << c.codes;
        EXPECT_EQ(r.screen.Caption(), "Consistência de Arquivo") << c.codes;
        EXPECT_EQ(r.screen.ProcessEnabled(), c.enabled) << c.codes;
        EXPECT_EQ(r.Col(0, RetCol::SITUACAO), c.situacao) << c.codes;
    }
    // A transfer batch after a payment batch.
    ReturnCase r;
    // Key 1 exists just as a payment item and 9 just as a transfer. Neither key has a type letter,
    // so the batch's service (20, then 50) must choose the look-up; a service kept from the first
    // batch would lose the second row.
    r.items.items[1] = {10, 100};
    r.items.transfers[9] = true;
    A pay, transfer;
    pay.key = "1";
    transfer.key = "9";
    r.Go("hsbc", {Rec(Header("399")).Put(181, "0"), Batch("399", "20"), SegA("399", pay), BatchTrailer("399"),
                  Batch("399", "50"), SegA("399", transfer), BatchTrailer("399"), FileTrailer("399")});
    ASSERT_EQ(r.screen.Rows().size(), 2u);
    EXPECT_EQ(r.Col(0, RetCol::TIPO), "D");
    EXPECT_EQ(r.Col(1, RetCol::TIPO), "T");
    EXPECT_EQ(r.Col(1, RetCol::NUMERO_TITULO), "9");
    EXPECT_EQ(r.Col(1, RetCol::ID_TITULO_PAGAR_MODALIDADE), "0");
    EXPECT_EQ(r.Col(1, RetCol::TIPO_DOCUMENTO), "50");
    EXPECT_EQ(r.Col(1, RetCol::CAMPO_TOTAL), "341/01234-/123456-7");
    // A header without a mode is refused with a clear message.
    ReturnCase bad;
    EXPECT_THROW(bad.Go("hsbc", File("399", {}, Rec(Header("399")).Put(181, "X"))), rtl::EConvertError);
}

// With "T" in front, 123 must not fall back to the payment item of the same number, so the first
// run gives no row. In the second both exist, and the row shows 123, the transfer's own key,
// instead of title 555.
TEST(Cnab240Return, TransferMarkerMatchesOnlyATransfer) {
    ReturnCase r;
    r.items.items[123] = {555, 77};
    A a;
    a.key = "T123";
    r.Go("cnab240", File("341", {SegA("341", a)}));
    EXPECT_TRUE(r.screen.Rows().empty());

    ReturnCase t;
    t.items.items[123] = {555, 77};
    t.items.transfers[123] = true;
    t.Go("bradescocnab240", File("237", {SegA("237", a)}));
    ASSERT_EQ(t.screen.Rows().size(), 1u);
    EXPECT_EQ(t.Col(0, RetCol::TIPO), "T");
    EXPECT_EQ(t.Col(0, RetCol::NUMERO_TITULO), "123");
    EXPECT_EQ(t.Col(0, RetCol::ID_TITULO_PAGAR_MODALIDADE), "0");
}

TEST(Cnab240Return, FailuresLeaveAnEmptyTableAndNoButton) {
    A good, badAmount;
    good.key = "1";
    badAmount.key = "1";
    badAmount.amount = "0000000000ABCDE";
    struct Case { const char* name; std::vector<std::string> lines; const char* bank; const char* message; };
    const Case cases[] = {
        {"empty file", {}, "cnab240", "Arquivo de retorno vazio"},
        {"short record", {Header("341"), "3410001300001A"}, "cnab240", "a linha 2 tem 14 posições, o layout pede 240"},
        {"another bank", File("341", {SegA("341", good)}), "brasil", "o arquivo é do banco 341, esta rotina lê o banco 001"},
        {"not a return", {Batch("341")}, "cnab240", "não é um retorno CNAB 240"},
        {"bad amount after a good row", File("341", {SegA("341", good), SegA("341", badAmount)}), "cnab240",
         "Linha 4 do arquivo de retorno"},
    };
    for (const auto& c : cases) {
        ReturnCase r;
        r.items.items[1] = {10, 100};
        // Both the button and the item are in place beforehand, so an empty table and a disabled
        // button can come from the failure alone.
        r.screen.SetProcessEnabled(true);
        try {
            r.Go(c.bank, c.lines);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.name << ": " << e.Message();
        }
        EXPECT_TRUE(r.screen.Rows().empty()) << c.name;
        EXPECT_FALSE(r.screen.ProcessEnabled()) << c.name;
    }
    ReturnCase missing;
    // The routine is called directly, on a path with no file. No line has been read, so the whole
    // message is compared, without a line number.
    missing.screen.SetFileName("/nonexistent/retorno.ret");
    try {
        FindReturnRoutine("cnab240")(missing.screen);
        ADD_FAILURE() << "a missing file was read";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Arquivo de retorno não encontrado: /nonexistent/retorno.ret");
    }
}

// A look-up that fails must not pass for an item not found, which would silently drop the payment
// from the table. The exception keeps its database type and gains the detail's line: header 1,
// batch 2, detail 3.
TEST(Cnab240Return, DatabaseErrorEndsTheRun) {
    ReturnCase r;
    r.items.failing = true;
    A a;
    a.key = "1";
    try {
        r.Go("cnab240", File("341", {SegA("341", a)}));
        ADD_FAILURE() << "a failing look-up was taken for not found";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_NE(e.Message().find("Linha 3"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(r.screen.Rows().empty());
    EXPECT_FALSE(r.screen.ProcessEnabled());
}

}  // namespace
