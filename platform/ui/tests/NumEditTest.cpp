/*
 * Tests a numeric edit by typing into it, setting its text or value, and moving the focus between
 * it and a plain edit on the same form. The focus matters throughout: entering the edit turns its
 * text into a plain number and selects it, and leaving it checks the range. Prepara therefore
 * focuses first and sets text and caret afterwards. Beeps are counted on the shared Application,
 * so the tests compare the count before and after.
 */
#include "platform/ui/NumEdit.h"

#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/Forms.h"

using namespace ui;

namespace {

// E_Outro is there to take the focus, so that E_Valor can be left and entered again.
class TF_Valores : public TForm {
public:
    TF_Valores() {
        E_Valor = &CreateControl<TNumEdit>(*this, "E_Valor", this);
        E_Outro = &CreateControl<TEdit>(*this, "E_Outro", this);
    }
    TNumEdit* E_Valor = nullptr;
    TEdit* E_Outro = nullptr;
};

class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &Application().CreateForm<TF_Valores>("F_Valores");
        form->Show();
    }
    void TearDown() override { Application().DestroyComponents(); }

    // Focuses the edit on a text, the caret at a position (-1: all selected).
    void Prepara(int decimals, const std::string& texto, int caret) {
        TNumEdit& e = *form->E_Valor;
        e.SetDecimals(decimals);
        // Going through the other edit makes E_Valor be entered anew for every case. The text is
        // set after that, since entering would rewrite it, and the caret last, since it refers to
        // the new text.
        TFormDriver(*form).Focus("E_Outro");
        TFormDriver(*form).Focus("E_Valor");
        e.SetText(texto);
        if (caret < 0) e.SelectAll();
        else e.SetSelStart(caret);
    }
    TF_Valores* form = nullptr;
};

// A digit typed among complete decimals is inserted and the last one falls off: "1,23" with the
// caret at 3 and a 9 becomes "1,29". The same cut applies when a separator splits a number: "1234"
// with a comma at 1 becomes "1,23". A refused key leaves the text alone and beeps once, so "a x"
// gives three beeps.
TEST_F(NumEditTest, TypingKeepsANumberWithItsDecimals) {
    struct Caso {
        const char* nome;
        int decimals;
        const char* texto;
        int caret;  // -1: all selected
        std::u32string teclas;
        const char* esperado;
        int beeps;
    } casos[] = {
        {"comma refused without decimals", 0, "12", 2, U",", "12", 1},
        {"minus makes negative", 2, "10,00", 5, U"-", "-10,00", 0},
        {"minus twice gives it back", 2, "10,00", 5, U"--", "10,00", 0},
        {"minus on zero changes nothing", 2, "0,00", 4, U"-", "0,00", 0},
        {"minus replaces a whole selection", 2, "10,00", -1, U"-", "-", 0},
        {"decimals complete at the end", 2, "1,23", 4, U"4", "1,23", 1},
        {"decimals complete inside make room", 2, "1,23", 3, U"9", "1,29", 0},
        {"second separator jumps after the first", 2, "12,50", 1, U",7", "12,75", 0},
        {"separator cuts what exceeds the decimals", 2, "1234", 1, U",", "1,23", 0},
        {"point becomes the separator", 2, "12", 2, U".5", "12,5", 0},
        {"nothing before the minus sign", 2, "-5,00", 0, U"7", "-5,00", 1},
        {"letters and blanks refused", 2, "5", 1, U"a x", "5", 3},
        {"typing over a selection", 2, "99,99", -1, U"7,5", "7,5", 0},
        {"backspace takes one digit among complete decimals", 2, "1,23", 3, U"\b", "1,3", 0},
        {"backspace at the end", 2, "1,23", 4, U"\b\b", "1,", 0},
    };
    for (const Caso& c : casos) {
        Prepara(c.decimals, c.texto, c.caret);
        const int antes = Application().BeepCount();
        for (char32_t k : c.teclas) form->PressChar(k);
        EXPECT_EQ(form->E_Valor->Text(), c.esperado) << c.nome;
        EXPECT_EQ(Application().BeepCount() - antes, c.beeps) << c.nome;
    }
}

// Points are skipped and the first comma splits off the decimals. Later commas are dropped but
// their digits stay, so "1,2,3" reads 1.23. A minus counts as the first character only: "5-" is 5
// and "R$ -3" is 3. Text without digits reads 0.
TEST_F(NumEditTest, ValueReadsDigitsAndTheFirstSeparator) {
    struct Caso {
        const char* texto;
        double esperado;
    } casos[] = {
        {"1.234,56", 1234.56}, {"-12,5", -12.5}, {"abc", 0}, {"", 0},
        {"1,2,3", 1.23},       {"5-", 5},        {"R$ -3", 3}, {"E_Valor", 0},
    };
    for (const Caso& c : casos) {
        form->E_Valor->SetText(c.texto);
        EXPECT_DOUBLE_EQ(form->E_Valor->Value(), c.esperado) << c.texto;
    }
}

TEST_F(NumEditTest, FocusShowsThePlainNumberAndLeavingShowsItFormatted) {
    TNumEdit& e = *form->E_Valor;
    TFormDriver d(*form);
    d.Focus("E_Outro");
    e.SetValue(1234.56);
    EXPECT_EQ(e.Text(), "1234,56");
    EXPECT_EQ(e.DisplayText(), "1.234,56");
    e.SetShowSeparator(false);
    EXPECT_EQ(e.DisplayText(), "1234,56");
    e.SetShowSeparator(true);
    // DisplayText rounds to the decimals: 1234.56 with one decimal shows as "1.234,6".
    e.SetDecimals(1);
    EXPECT_EQ(e.DisplayText(), "1.234,6");
    // The text is given with its thousands point while the focus is elsewhere; entering has to
    // remove the point and select all six characters of "1234,5".
    e.SetText("1.234,5");
    d.Focus("E_Valor");
    EXPECT_EQ(e.Text(), "1234,5");
    EXPECT_EQ(e.DisplayText(), "1234,5");
    EXPECT_EQ(e.SelLength(), 6);
}

// Both bounds belong to the range: 1 and 100 may leave, 0 and 100.01 may not.
TEST_F(NumEditTest, ARangeKeepsTheFocusOnAValueOutsideIt) {
    TNumEdit& e = *form->E_Valor;
    e.SetMinValue(1);
    e.SetMaxValue(100);
    int foraDaFaixa = 0;
    e.OnOutOfRange = [&](TObject*) { ++foraDaFaixa; };
    struct Caso {
        double valor;
        bool sai;
    } casos[] = {{0, false}, {101, false}, {1, true}, {100, true}, {-50, false}, {100.01, false}};
    for (const Caso& c : casos) {
        TFormDriver d(*form);
        d.Focus("E_Valor");
        e.SetValue(c.valor);
        const int antes = foraDaFaixa;
        d.Focus("E_Outro");
        EXPECT_EQ(form->ActiveControl() == form->E_Outro, c.sai) << c.valor;
        EXPECT_EQ(foraDaFaixa - antes, c.sai ? 0 : 1) << c.valor;
        if (!c.sai) {
            EXPECT_EQ(e.SelLength(), static_cast<int>(e.Text().size())) << c.valor;
        }
        // Ends the case with a value inside the range, so that the focus can leave and the next
        // case enters the edit again.
        e.SetValue(50);
        d.Focus("E_Outro");
    }
    // Without a handler, the refusal is told by one beep, and the focus still stays.
    e.OnOutOfRange = nullptr;
    TFormDriver d(*form);
    d.Focus("E_Valor");
    e.SetValue(0);
    const int beeps = Application().BeepCount();
    d.Focus("E_Outro");
    EXPECT_EQ(form->ActiveControl(), form->E_Valor);
    EXPECT_EQ(Application().BeepCount() - beeps, 1);
}

// Bounds left at zero mean no range at all, not a range that allows just zero, so -999999 may
// leave.
TEST_F(NumEditTest, NoRangeWhenBothBoundsAreZero) {
    TFormDriver d(*form);
    d.Focus("E_Valor");
    form->E_Valor->SetValue(-999999);
    d.Focus("E_Outro");
    EXPECT_EQ(form->ActiveControl(), form->E_Outro);
}

}  // namespace
