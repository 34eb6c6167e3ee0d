// What every field class shows and edits: DisplayFormat and EditFormat, the
// currency default, rounding into whole numbers and the class a result
// column gets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/MemData.h"
#include "platform/db/Query.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// Checks how numeric fields turn a stored number into text to show and text to edit, and which
// field class a number gets. The first tests build small memory datasets; the later ones create a
// database file of their own and read it through TDatabase and TQuery, which find each other by
// database name. A value goes in through a field setter or comes from a query, and is compared as
// DisplayText, Text or data type. In the database tests the query and the database are closed
// before the file is removed.
TEST(FieldFormats, DisplayAndEditTextOfEveryNumberClass) {
    struct Caso {
        TFieldType type;
        const char* displayFormat;
        // When empty, the editing text falls back to the plain number and does not borrow the
        // display format: 1234567 shown as "1.234.567" is edited as "1234567".
        const char* editFormat;
        // One type serves the whole table. A double holds whole numbers of this size exactly,
        // including 9876543210, which is too large for 32 bits.
        double value;
        const char* display;
        const char* edit;
    } casos[] = {
        {ftInteger, "#,##0", "", 1234567, "1.234.567", "1234567"},
        {ftInteger, "#,##0", "#,##0", 1234567, "1.234.567", "1.234.567"},
        {ftInteger, "", "", 2000, "2000", "2000"},
        {ftInteger, "#,##0.00", "", 2000, "2.000,00", "2000"},
        {ftLargeint, "#,##0", "", 9876543210.0, "9.876.543.210", "9876543210"},
        {ftFloat, "#,##0.00", "", 2000, "2.000,00", "2000"},
        {ftFloat, "#,##0.00", "0.00", 2000, "2.000,00", "2000,00"},
        {ftFloat, "", "", 2000.5, "2000,5", "2000,5"},
        {ftCurrency, "", "", 1234.5, "R$ 1.234,50", "1234,50"},
        {ftCurrency, "", "", -0.5, "-R$ 0,50", "-0,50"},
        {ftCurrency, "#,##0.00", "", 1234.5, "1.234,50", "1234,50"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(FieldTypeName(caso.type)) + " '" + caso.displayFormat + "' '" + caso.editFormat + "' " +
                     rtl::FloatToStr(caso.value));
        TClientDataSet cds("cdsValores");
        cds.AddField("VALOR", caso.type);
        cds.CreateDataSet();
        TField& f = cds.FieldByName("VALOR");
        f.SetDisplayFormat(caso.displayFormat);
        f.SetEditFormat(caso.editFormat);
        cds.Append();
        f.SetAsFloat(caso.value);
        cds.Post();
        // Currency has defaults of its own: without a format, -0.5 shows as "-R$ 0,50", with the
        // sign before the symbol. A display format replaces the symbol, but the editing text keeps
        // two decimals, "1234,50", where a float field gives "2000".
        EXPECT_EQ(f.DisplayText(), caso.display);
        EXPECT_EQ(f.Text(), caso.edit);
    }
}

// Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and -2.5 gives -2. Other
// values go to the nearest whole number, which makes 2.6 a 3 and not a cut-off 2.
TEST(FieldFormats, FloatsIntoWholeNumbersRoundAsThePlatformsRound) {
    struct Caso {
        double value;
        int stored;
    } casos[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.6, 3}, {0.5, 0}, {1.5, 2}};
    TClientDataSet cds("cdsInteiros");
    cds.AddField("N", ftInteger);
    cds.CreateDataSet();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.value);
        cds.Append();
        cds.FieldByName("N").SetAsFloat(caso.value);
        cds.Post();
        EXPECT_EQ(cds.FieldByName("N").AsInteger(), caso.stored);
    }
}

// BDE describes every NUMBER without a scale of 0 (a count, a sum, a literal)
// as a floating field: the class never depends on the first row's value.
TEST(FieldFormats, ResultColumnsGetTheClassOfTheirNumber) {
    // The process id in the name keeps test runs going on at the same time from sharing a file. A
    // leftover with the same name is removed below, as CREATE TABLE needs a fresh database.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("korva_field_formats_" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(path);
    {
        // The table is set up on a connection of its own, whose scope ends before TDatabase opens
        // the same file.
        auto conn = Connection::Open(path);
        conn->Execute("CREATE TABLE KORVA.V (ID NUMBER(5) PRIMARY KEY, VALOR NUMBER(15,2), QTD NUMBER(9))");
        conn->Execute("INSERT INTO KORVA.V (ID, VALOR, QTD) VALUES (1, 2000, 3)");
    }
    TDatabase base;
    base.SetDatabaseName("Data_Base_Formatos");
    base.Params().Add("SERVER NAME=" + path);
    base.Params().Add("USER NAME=korva_test");
    base.Open();
    // The declared columns of scale 0, ID and QTD, become integers. The count, the sum, the
    // literal 2 and ABS(QTD) also yield whole numbers here, yet they are expected as floats
    // because they come from expressions.
    struct Caso {
        const char* column;
        TFieldType type;
    } casos[] = {
        {"ID", ftInteger},       {"QTD", ftInteger},   {"VALOR", ftFloat}, {"CONTAGEM", ftFloat},
        {"SOMA", ftFloat},       {"LITERAL", ftFloat}, {"ROTINA", ftFloat},
    };
    TQuery q("Q_Formatos");
    q.SetDatabaseName("Data_Base_Formatos");
    q.SQL().SetText(
        "SELECT ID, QTD, VALOR, (SELECT COUNT(*) FROM KORVA.V) CONTAGEM, (SELECT SUM(QTD) FROM KORVA.V) SOMA, "
        "2 LITERAL, ABS(QTD) ROTINA FROM KORVA.V");
    q.Open();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.column);
        // Comparing names makes a mismatch readable in the output, and the std::string on one side
        // makes it a comparison of text.
        EXPECT_EQ(FieldTypeName(q.FieldByName(caso.column).DataType()), std::string(FieldTypeName(caso.type)));
    }
    // The row holds 2000, a whole number, and still takes the two decimals of the format because
    // the column is a float field.
    q.FieldByName("VALOR").SetDisplayFormat("#,##0.00");
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "2.000,00");
    q.Close();
    base.Close();
    std::filesystem::remove(path);
}

}  // namespace

namespace {

// A row just inserted and posted shows its numbers as a row read does, also
// after its cached update is applied and the query read again.
TEST(FieldFormats, ARowInsertedShowsItsNumbersAsARowRead) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("korva_field_formats_ins_" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(path);
    {
        auto conn = Connection::Open(path);
        conn->Execute("CREATE TABLE KORVA.M (ID NUMBER(5) PRIMARY KEY, VALOR NUMBER(15,2), QTD NUMBER(9))");
        conn->Execute("INSERT INTO KORVA.M (ID, VALOR, QTD) VALUES (1, 750, 3)");
    }
    TDatabase base;
    base.SetDatabaseName("Data_Base_Insercao");
    base.Params().Add("SERVER NAME=" + path);
    base.Params().Add("USER NAME=korva_test");
    base.Open();
    TQuery q("Q_Insercao");
    q.SetDatabaseName("Data_Base_Insercao");
    q.SQL().SetText("SELECT ID, VALOR, QTD FROM KORVA.M ORDER BY ID");
    q.SetRequestLive(true);
    // Posted rows wait in the cache until ApplyUpdates, so the loop below checks rows the database
    // has not yet received.
    q.SetCachedUpdates(true);
    // Attached before the first Open and run again at each later one, so the formats are in place
    // after the query is closed and reopened at the end.
    q.AfterOpen = [](TDataSet& d) {
        d.FieldByName("VALOR").SetDisplayFormat("##,###,##0.00");
        d.FieldByName("QTD").SetDisplayFormat("#,##0");
    };
    q.Open();
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "750,00");
    struct Caso {
        const char* como;
        // The same number arrives as an integer, a float and a text. The field must convert it to
        // its own type, or "250" given as text would miss the format and show without decimals.
        rtl::Variant valor;
        rtl::Variant qtd;
    } casos[] = {
        {"an integer", rtl::Variant(250), rtl::Variant(1200)},
        {"a float", rtl::Variant(250.0), rtl::Variant(1200.0)},
        {"a text", rtl::Variant(std::string("250")), rtl::Variant(std::string("1200"))},
    };
    // Row 1 is already in the table. The cases take 2, 3 and 4, and the searches below rely on 2
    // and 3.
    int id = 2;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        q.Insert();
        q.FieldByName("ID").SetValue(rtl::Variant(id++));
        q.FieldByName("VALOR").SetValue(c.valor);
        q.FieldByName("QTD").SetValue(c.qtd);
        // Checked before the post as well, as a grid shows the row while it is still being typed.
        EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "250,00");
        q.Post();
        EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "250,00");
        EXPECT_EQ(q.FieldByName("QTD").DisplayText(), "1.200");
        EXPECT_EQ(q.FieldByName("VALOR").FormatValue(q.FieldByName("VALOR").Value()), "250,00");
    }
    // ApplyUpdates sends the three inserts to the database, and CommitUpdates then clears the
    // cache. The other way round there would be nothing left to send.
    q.ApplyUpdates();
    q.CommitUpdates();
    // An assertion that stops the test, because a failed search would leave the cursor on another
    // row and make the next check meaningless.
    ASSERT_TRUE(q.Locate("ID", rtl::Variant(2)));
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "250,00");
    q.Close();
    q.Open();
    // After the reopening this row comes from the database and no longer from the cache. It is the
    // one entered as a float, and its text must be unchanged.
    ASSERT_TRUE(q.Locate("ID", rtl::Variant(3)));
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "250,00");
    q.Close();
    base.Close();
    std::filesystem::remove(path);
}

}  // namespace
