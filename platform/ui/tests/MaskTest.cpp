// Edit masks: laying values into masks and typing into masked edits.
#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ScriptedInteraction.h"
#include "platform/ui/tests/TestForms.h"

using namespace ui;

namespace {

// Every row lays a raw value into a mask and compares the whole text. The mask has up to three
// parts split by semicolons: the positions, whether the literals are saved, and the blank. Too
// short a value is padded with the blank, so "1234567" under 00000-000 gives "12345-67 ". A value
// that already holds its literals, such as "15/03/2024", comes out the same as "15032024". An
// empty mask gives empty text, whatever the value.
TEST(Mask, FormatMaskText) {
    struct Row {
        const char* mask;
        const char* value;
        const char* expected;
    };
    const Row rows[] = {
        {"!000\\.000\\.000\\-00;0; ", "12345678901", "123.456.789-01"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678000195", "12.345.678/0001-95"},
        {"00000-000;0; ", "12345678", "12345-678"},
        {"00000-000;0; ", "1234567", "12345-67 "},
        {"#####\\-##;0; ", "12345678", "12345-67"},  // seven positions: the last digit is left out
        {"!99/99/0000;1; ", "", "  /  /    "},
        {"!99/99/0000;1; ", "15/03/2024", "15/03/2024"},
        {"!99/99/0000;1; ", "15032024", "15/03/2024"},
        {"!99/99/9999;1;_", "1503", "15/03/____"},
        {">LL-0000", "ab1234", "AB-1234"},
        {">L<ll", "ABC", "Abc"},
        {"(00) 0000-0000;0;_", "1133334444", "(11) 3333-4444"},
        {"", "livre", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(FormatMaskText(r.mask, r.value), r.expected) << r.mask << " <- " << r.value;
}

TEST(Mask, ParsedParts) {
    TEditMaskSpec spec = ParseEditMask("!99/99/0000;0;*");
    EXPECT_FALSE(spec.saveLiterals);
    EXPECT_EQ(spec.blank, U'*');
    EXPECT_EQ(spec.positions.size(), 10u);
    EXPECT_EQ(MaskInputText(spec, "15/0*/****"), "150");
}

// Gives the tests a shown form with one masked edit added to it, found by the driver under the
// name E_CNPJ. The pointers are borrowed: DestroyComponents takes the form away after the test.
class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &Application().CreateForm<uitest::TF_TresCampos>("F_Mask");
        edit = &CreateControl<TMaskEdit>(*form, "E_CNPJ", form);
        edit->SetEditMask("!00\\.000\\.000\\/0000\\-00;0;_");
        edit->SetTabOrder(0);
        form->Show();
    }
    void TearDown() override { Application().DestroyComponents(); }
    uitest::TF_TresCampos* form = nullptr;
    TMaskEdit* edit = nullptr;
    // Used by the grid suite test alone. ExitRefusesAnIncompleteValue builds one script per row,
    // as it verifies each row by itself.
    TScriptedInteraction script;
};

TEST_F(MaskEditTest, TypingFillsTheInputPositions) {
    // Text drops the literals (the mask does not save them) and reads blanks as spaces.
    struct Row {
        const char* typed;
        const char* editText;
        const char* text;
        const char* fieldText;
    };
    // The mask has 14 input positions (2+3+3+4+2), so Text is 14 characters long even when little
    // is typed, while FieldText drops the trailing blanks. In "12.345" the typed point falls on
    // the literal and uses up no input position. The empty row comes last and shows that SetText
    // clears what the former row left.
    const Row rows[] = {
        {"12345678000195", "12.345.678/0001-95", "12345678000195", "12345678000195"},
        {"12.345", "12.345.___/____-__", "12345         ", "12345"},
        {"12a3", "12.3__.___/____-__", "123           ", "123"},  // a letter does not fit a digit
        {"", "__.___.___/____-__", "              ", ""},
    };
    TFormDriver d(*form);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        d.SetText("E_CNPJ", r.typed);
        EXPECT_EQ(edit->EditText(), r.editText);
        EXPECT_EQ(edit->Text(), r.text);
        EXPECT_EQ(edit->FieldText(), r.fieldText);
    }
}

// Deleting blanks a position and shifts nothing, so the literals stay where they are.
TEST_F(MaskEditTest, BackspaceAndDeleteBlankPositions) {
    TFormDriver d(*form);
    d.SetText("E_CNPJ", "123");
    d.Key("BkSp");
    EXPECT_EQ(edit->EditText(), "12.___.___/____-__");
    // The caret stands after the point here, so it has to step over that literal to blank the 2.
    d.Key("BkSp");
    EXPECT_EQ(edit->EditText(), "1_.___.___/____-__");
    d.Key("Home");
    d.Key("Del");
    EXPECT_EQ(edit->EditText(), "__.___.___/____-__");
}

// An empty date edit still has ten characters of text, so emptiness is told by IsEmpty and by a
// date of 0, not by the text's length.
TEST_F(MaskEditTest, DateEditShowsTheEmptyMask) {
    auto& de = CreateControl<TDateEdit>(*form, "E_Data", form);
    EXPECT_EQ(de.Text(), "  /  /    ");
    EXPECT_TRUE(de.IsEmpty());
    EXPECT_EQ(de.Date(), 0);
    TFormDriver d(*form);
    d.SetText("E_Data", "29022024");
    EXPECT_EQ(de.Text(), "29/02/2024");
    EXPECT_EQ(de.Date(), rtl::EncodeDate(2024, 2, 29));
    // A half-typed date is neither empty nor a date: Date throws instead of giving 0, which would
    // read as no date.
    d.SetText("E_Data", "2902");
    EXPECT_EQ(de.Text(), "29/02/    ");
    EXPECT_THROW(de.Date(), rtl::EConvertError);
    de.SetDate(0);
    EXPECT_EQ(de.Text(), "  /  /    ");
}

TEST_F(MaskEditTest, ExitRefusesAnIncompleteValue) {
    struct Row {
        const char* mask;
        const char* typed;
        bool leaves;
        int caret;  // where the caret goes when refused
    };
    // The caret goes to the first required position still blank, counted from 0 with the literals.
    // "12345" shows as "12.345.___/____-__", where the first blank is at 7; "1503" shows as
    // "15/03/____", where it is at 6.
    const Row rows[] = {
        {"!00\\.000\\.000\\/0000\\-00;0;_", "12345678000195", true, 0},
        {"!00\\.000\\.000\\/0000\\-00;0;_", "12345", false, 7},
        {"00/00/0000;1;_", "1503", false, 6},
        {"99/99/9999;1;_", "1503", true, 0},  // optional positions may stay blank
        {">LL-0000;1;_", "ab1234", true, 0},
        {">LL-0000;1;_", "a", false, 1},
    };
    form->SetPopupMenu(nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mask) + " " + r.typed);
        TScriptedInteraction s;
        // The message is scripted just for the rows that must be refused, so a row that may leave
        // has none to expect.
        if (!r.leaves) s.Message("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações");
        TInteractionScope scope(s);
        edit->SetEditMask(r.mask);
        TFormDriver d(*form);
        d.SetText("E_CNPJ", r.typed);
        d.Key("Tab");
        EXPECT_EQ(form->ActiveControl() != edit, r.leaves);
        if (!r.leaves) {
            EXPECT_EQ(edit->SelStart(), r.caret);
            d.Key("Esc");  // abandons the change
            d.Key("Tab");
            EXPECT_NE(form->ActiveControl(), edit);
        }
        s.Verify();
        // Tab moved the focus away, so it is brought back before the next row changes the mask.
        d.Focus("E_CNPJ");
    }
}

// The first two rows differ in the mask's second part alone: 1 keeps the slashes in Text, 0 leaves
// them out. Blanks read as spaces although the mask shows them as underscores.
TEST_F(MaskEditTest, TextKeepsLiteralsWhenTheMaskSavesThem) {
    struct Row {
        const char* mask;
        const char* typed;
        const char* text;
    };
    const Row rows[] = {
        {"00/00/0000;1;_", "15032024", "15/03/2024"},
        {"00/00/0000;0;_", "15032024", "15032024"},
        {"99/99/9999;1;_", "15", "15/  /    "},
        {">LL-0000;1;_", "ab12", "AB-12  "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.mask) + " " + r.typed);
        edit->SetEditMask(r.mask);
        TFormDriver d(*form);
        d.SetText("E_CNPJ", r.typed);
        EXPECT_EQ(edit->Text(), r.text);
    }
}

// This edit's Text keeps the underscores of an unfilled mask, unlike TMaskEdit, whose Text turns
// them into spaces.
TEST_F(MaskEditTest, GridSuiteMaskEditAppliesItsMask) {
    form->SetPopupMenu(nullptr);
    auto& cx = CreateControl<TcxMaskEdit>(*form, "cxCep", form);
    cx.SetEditMask("00000-000;1;_");
    EXPECT_EQ(cx.Text(), "_____-___");
    // One message is scripted for two Tabs: the first leaves with a complete value, the second is
    // held back by "0131".
    script.Message("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações");
    TInteractionScope scope(script);
    TFormDriver d(*form);
    // The x comes where the hyphen stands and fits no position, so it is dropped and the digits
    // after it go on filling the mask.
    d.SetText("cxCep", "01310x100");
    EXPECT_EQ(cx.Text(), "01310-100");
    EXPECT_EQ(cx.FieldText(), "01310-100");
    d.Key("Tab");
    EXPECT_NE(form->ActiveControl(), &cx);
    d.SetText("cxCep", "0131");
    d.Key("Tab");
    EXPECT_EQ(form->ActiveControl(), &cx);
    script.Verify();
}

}  // namespace
