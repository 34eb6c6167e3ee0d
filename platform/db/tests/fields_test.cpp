// Field sizes, conversions, edit masks and get-text handlers.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/MemData.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

using namespace db;

namespace {

// One in-memory record serves the tests that use this fixture. GoogleTest builds a new fixture for
// each test, so what one test stores in the record never reaches the next. VALOR and MASCARA are
// set in the same record because the get-text test formats the amount with the mask of its own
// row.
struct Payments : ::testing::Test {
    TClientDataSet cds{"Q_Pagamento"};
    void SetUp() override {
        cds.AddField("CODIGO", ftString, 5);
        cds.AddField("DOCUMENTO", ftString);  // no size: no limit
        cds.AddField("VALOR", ftFloat);
        cds.AddField("MASCARA", ftString, 20);
        // The dataset is created from the fields added above, so the fields have to be defined
        // first and the record appended after.
        cds.CreateDataSet();
        cds.Append();
        cds.FieldByName("VALOR").SetAsFloat(1234.5);
        cds.FieldByName("MASCARA").SetAsString("#,##0.000");
        cds.Post();
    }
};

TEST_F(Payments, StringFieldsKeepTheirSizeInCharacters) {
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;
    } cases[] = {
        {"CODIGO", "ABCDE", "ABCDE"},
        {"CODIGO", "ABCDEF", "ABCDE"},
        {"CODIGO", "ÇÃOÉÍX", "ÇÃOÉÍ"},  // characters, not bytes
        {"CODIGO", "AB", "AB"},
        {"DOCUMENTO", "0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789"},
    };
    // The cases run in order on the same record, so each assignment has to replace the whole
    // former value: "AB" follows a five-character code and nothing of that code may remain. The
    // accented case tells characters from bytes: in UTF-8, a cut at five bytes would already stop
    // after "ÇÃO".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.typed);
        cds.Edit();
        cds.FieldByName(c.field).SetAsString(c.typed);
        cds.Post();
        EXPECT_EQ(cds.FieldByName(c.field).AsString(), c.stored);
    }
    EXPECT_EQ(cds.FieldByName("CODIGO").Size(), 5);
}

TEST_F(Payments, IntegerReadingsOfFloatsAndTexts) {
    struct Case {
        const char* field;
        const char* value;  // assigned as text
        // INT32_MIN is a marker here, so no case can expect that number as a real result.
        int asInteger;      // INT32_MIN: raises EConvertError
    } cases[] = {
        {"VALOR", "2,5", 2},  // half to even
        {"VALOR", "3,5", 4},
        {"VALOR", "-2,5", -2},
        {"VALOR", "100,5", 100},
        {"VALOR", "100,51", 101},
        {"CODIGO", "25", 25},
        {"CODIGO", "2,5", INT32_MIN},
        {"CODIGO", "abc", INT32_MIN},
    };
    // The text is converted on assignment and the rounding happens on reading. 100,5 lies half way
    // and goes to the even 100, while 100,51 is past the half and goes to 101. A string field does
    // not round: "2,5" is not a whole number, so reading it raises.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        cds.Edit();
        cds.FieldByName(c.field).SetAsString(c.value);
        cds.Post();
        if (c.asInteger == INT32_MIN) {
            EXPECT_THROW(cds.FieldByName(c.field).AsInteger(), rtl::EConvertError);
        } else {
            EXPECT_EQ(cds.FieldByName(c.field).AsInteger(), c.asInteger);
            EXPECT_EQ(cds.FieldByName(c.field).AsLargeInt(), c.asInteger);
        }
    }
}

// Here the rounding happens on assignment, because the integer field stores a whole number. The
// source type decides: the double 2.5 is rounded to 2, but the text "2,5" is refused. 1e19 is
// refused as well, since the largest signed 64-bit integer is about 9.22e18.
TEST(IntegerField, ValuesAssignedAreWholeNumbersRoundedHalfToEven) {
    TClientDataSet cds{"Q_Parcela"};
    cds.AddField("PARCELA", ftInteger);
    cds.AddField("VALOR", ftFloat);
    cds.CreateDataSet();
    cds.Append();
    struct Case {
        const char* name;
        rtl::Variant value;
        const char* stored;  // or the error's text
    } cases[] = {
        {"a double half way", rtl::Variant(2.5), "2"},
        {"a double half way up", rtl::Variant(3.5), "4"},
        {"a negative double", rtl::Variant(-2.5), "-2"},
        {"a text with blanks", rtl::Variant(std::string(" 25 ")), "25"},
        {"a text with decimals", rtl::Variant(std::string("2,5")),
         "'2,5' não é um valor inteiro válido para o campo 'PARCELA'"},
        {"a double past 64 bits", rtl::Variant(1e19), "'1E19' não é um valor inteiro válido para o campo 'PARCELA'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds either the stored text or the error's text, so one comparison serves both kinds of
        // case. The record stays in insert state for the whole loop and is not posted.
        std::string stored;
        try {
            cds.FieldByName("PARCELA").SetValue(c.value);
            stored = cds.FieldByName("PARCELA").AsString();
        } catch (const rtl::EConvertError& e) {
            stored = e.what();
        }
        EXPECT_EQ(stored, c.stored);
    }
    // a float field read as a whole number follows the same rule
    cds.FieldByName("VALOR").SetAsFloat(1e19);
    try {
        cds.FieldByName("VALOR").AsLargeInt();
        ADD_FAILURE() << "read";
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1E19' não é um valor inteiro válido para o campo 'VALOR'");
    }
}

TEST_F(Payments, GetTextHandlerShowsAndEditMaskStays) {
    TField& valor = cds.FieldByName("VALOR");
    EXPECT_EQ(valor.DisplayText(), "1234,5");
    // The payment line's amount shown with the mask of its own row.
    valor.OnGetText = [&](TField& sender, std::string& text, bool displayText) {
        text = (displayText ? "" : "edit:") +
               rtl::FormatFloat(sender.DataSet()->FieldByName("MASCARA").AsString(), sender.AsFloat());
    };
    EXPECT_EQ(valor.DisplayText(), "1.234,500");
    EXPECT_EQ(valor.Text(), "edit:1.234,500");
    EXPECT_EQ(valor.AsString(), "1234,5") << "the value itself is untouched";
    valor.OnGetText = nullptr;
    EXPECT_EQ(valor.Text(), "1234,5");

    TField& codigo = cds.FieldByName("CODIGO");
    codigo.SetEditMask("99/99/0000;1;_");
    EXPECT_EQ(codigo.EditMask(), "99/99/0000;1;_");
    cds.Close();
    cds.Open();
    EXPECT_EQ(cds.FieldByName("CODIGO").EditMask(), "99/99/0000;1;_") << "a field defined in code keeps it";
}

}  // namespace
