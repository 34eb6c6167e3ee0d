/*
 * Runs small CNAB 240 files through the "cnab240" routine with the lookups answered by a database
 * instead of by maps in memory, and checks which keys give a row. The fixture opens a connection
 * for each test; the tests put one detail line between a file header and a trailer, and read the
 * result from an in-memory screen. The lookups by tracking code and by modality are also called
 * directly, and a failing database must surface as an exception.
 */
#include <gtest/gtest.h>

#include "database/Database.h"
#include "platform/rtl/SysUtils.h"
#include "returnfiles/EngineSentItems.h"
#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/ReturnRoutines.h"
#include "returnfiles/tests/ReturnTestDatabase.h"
#include "returnfiles/tests/ReturnTestFiles.h"

namespace {

class EngineSentItemsTest : public ::testing::Test {
protected:
    void SetUp() override { connection = OpenReturnTestDatabase(); }
    std::unique_ptr<db::Connection> connection;
};

// Only the key at position 74 varies, so a row missing in these tests comes from the lookup and
// not from a difference in layout.
std::string Detail(const std::string& key) {
    return Rec(240).Put(1, "341").Put(8, "3").Put(14, "A").Put(21, "341").Put(24, "01234").Put(29, "5")
        .Put(30, "000000123456").Put(42, "7").Put(44, "FORN X").Put(74, key).Put(94, "15032024")
        .Put(155, "15032024").Put(163, "000000000012345").Put(231, "00");
}

TEST_F(EngineSentItemsTest, LooksUpOnlyItemsNotYetReturned) {
    EngineSentItems items(*connection);
    struct Case { const char* key; bool found; const char* tipo; };
    const Case cases[] = {
        {"D123", true, "D"},   // sent, not returned
        {"D124", false, ""},   // already confirmed by an earlier return
        {"D999", false, ""},   // never sent
        {"T9", true, "T"},     // a transfer
        {"T123", false, ""},   // the digits of a payment item, but marked as a transfer
    };
    for (const auto& c : cases) {
        TempReturnFile file({Rec(240).Put(1, "341").Put(8, "0"), Detail(c.key), Rec(240).Put(1, "341").Put(8, "9")});
        MemoryReturnScreen screen(items, file.Path());
        FindReturnRoutine("cnab240")(screen);
        // A key that is not found gives no row at all, so the row count alone tells the two
        // outcomes apart. It is asserted because Rows()[0] is read next.
        ASSERT_EQ(screen.Rows().size(), c.found ? 1u : 0u) << c.key;
        if (c.found) {
            EXPECT_EQ(screen.Rows()[0].AsText(RetCol::TIPO), c.tipo) << c.key;
        }
    }
    // The two lookups form a chain: tracking code 44 gives modality 77, and modality 77 gives item
    // 123, the one that key D123 names directly.
    EXPECT_EQ(items.ModalityByTrackingCode("0000000000000044",
                                           "Select id_titulo_pagar_modalidade from korva_fin.titulo_pagar_modalidade "
                                           "where codigo_rastreamento = :codigo"),
              77);
    EXPECT_EQ(items.ItemOfModality(77), 123);
    EXPECT_EQ(items.ItemOfModality(1), std::nullopt);
}

TEST_F(EngineSentItemsTest, DatabaseFailureIsNotNotFound) {
    // The key D123 is found while the table exists. With the table gone the lookup must throw,
    // since an empty answer would look like an item never sent and its payment would be dropped
    // silently.
    connection->Execute("DROP TABLE KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO");
    EngineSentItems items(*connection);
    TempReturnFile file({Rec(240).Put(1, "341").Put(8, "0"), Detail("D123"), Rec(240).Put(1, "341").Put(8, "9")});
    MemoryReturnScreen screen(items, file.Path());
    EXPECT_THROW(FindReturnRoutine("cnab240")(screen), rtl::EDatabaseError);
    EXPECT_TRUE(screen.Rows().empty());
}

}  // namespace
