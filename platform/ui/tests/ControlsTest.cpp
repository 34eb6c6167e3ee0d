// What the controls do with typing, keys and clicks.
#include <gtest/gtest.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/tests/TestForms.h"

using namespace ui;

namespace {

// Checks how the controls answer typing, keys, clicks and values set in code. The form-based tests
// create a form through Application(), add the control under test to it and read back properties,
// focus or a log of events; where user input matters, a TFormDriver on the shown form supplies it.
// Other tests need no form and work on ApplyTypedChar, the clipboard or a control built with
// MakeOwned. Forms belong to the shared Application() object, so a test that creates one ends by
// destroying its components, in TearDown when it uses the fixture.
TEST(TypedChar, EditsTextAtTheSelection) {
    struct Row {
        const char* text;
        // Positions count characters, not bytes: the end of "ação" is 4, although its UTF-8 text
        // takes 6 bytes.
        int selStart, selLength;
        // 8 is Backspace: it removes the selection or, with none, the character before the caret,
        // and does nothing at position 0. 27 is Esc, which must leave the text alone.
        char32_t ch;
        // 0 means no limit. The limit applies to the resulting text: at 3, "abc" refuses a fourth
        // character, but typing d over the selected a is accepted and gives "dbc".
        int maxLength;
        TEditCharCase charCase;
        const char* result;
        int caret;
    };
    const Row rows[] = {
        {"abc", 3, 0, U'd', 0, TEditCharCase::ecNormal, "abcd", 4},
        {"abc", 0, 3, U'x', 0, TEditCharCase::ecNormal, "x", 1},
        {"abc", 1, 1, U'X', 0, TEditCharCase::ecNormal, "aXc", 2},
        {"abc", 3, 0, 8, 0, TEditCharCase::ecNormal, "ab", 2},
        {"abc", 0, 0, 8, 0, TEditCharCase::ecNormal, "abc", 0},
        {"abc", 0, 2, 8, 0, TEditCharCase::ecNormal, "c", 0},
        {"ação", 4, 0, U'!', 0, TEditCharCase::ecNormal, "ação!", 5},
        {"ação", 2, 0, 8, 0, TEditCharCase::ecNormal, "aão", 1},
        {"ab", 2, 0, U'ç', 0, TEditCharCase::ecUpperCase, "abÇ", 3},
        {"abc", 3, 0, U'd', 3, TEditCharCase::ecNormal, "abc", 3},
        {"abc", 0, 1, U'd', 3, TEditCharCase::ecNormal, "dbc", 1},
        {"abc", 3, 0, 27, 0, TEditCharCase::ecNormal, "abc", 3},
    };
    for (const Row& r : rows) {
        // ApplyTypedChar changes text, start and length in place, so the row's values are copied
        // first. Afterwards start is the caret position.
        std::string text = r.text;
        int start = r.selStart, length = r.selLength;
        ApplyTypedChar(text, start, length, r.ch, r.maxLength, r.charCase);
        EXPECT_EQ(text, r.result) << r.text << " + " << static_cast<int>(r.ch);
        EXPECT_EQ(start, r.caret) << r.text << " + " << static_cast<int>(r.ch);
    }
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = &Application().CreateForm<uitest::TF_TresCampos>("F_TresCampos");
    }
    void TearDown() override { Application().DestroyComponents(); }
    // Borrowed from Application(), which owns the form; it must not be used after TearDown.
    uitest::TF_TresCampos* form = nullptr;
};

// A new memo takes Enter as text, so the key starts a second line and the focus stays. With
// WantReturns off the same key adds nothing. Text() joins the lines with CR LF and puts no break
// after the last one.
TEST_F(ControlsTest, MemoTakesEnterAsNewLine) {
    auto& memo = CreateControl<TMemo>(*form, "M_Obs", form);
    memo.SetTabOrder(1);  // after E_Um
    form->OnKeyPress = nullptr;  // no Enter rule of a base form here
    form->Show();
    TFormDriver d(*form);
    d.Focus("M_Obs");
    d.Type("linha 1");
    d.Key("Enter");
    d.Type("linha 2");
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"linha 1", "linha 2"}));
    EXPECT_EQ(form->ActiveControl(), &memo);
    memo.SetWantReturns(false);
    d.Key("Enter");
    EXPECT_EQ(memo.Text(), "linha 1\r\nlinha 2");
}

TEST_F(ControlsTest, MemoWordWrapShowsLinesOfItsWidth) {
    auto& memo = CreateControl<TMemo>(*form, "M_Obs", form);
    memo.SetWordWrap(true);
    // With 10 columns, "duas palavras" (13 characters) does not fit, so the line breaks after
    // "duas " and keeps the blank. A word longer than the width is cut: the 16 letters of
    // "umapalavrasemfim" give 10 and 6.
    memo.SetWrapColumns(10);
    struct Caso {
        const char* texto;
        std::vector<std::string> linhas;
    } casos[] = {
        {"curta", {"curta"}},
        {"duas palavras longas", {"duas ", "palavras ", "longas"}},
        {"umapalavrasemfim", {"umapalavra", "semfim"}},
        {"ação ação ação", {"ação ação ", "ação"}},  // counted in characters
        {"linha 1\r\nlinha dois e tres", {"linha 1", "linha dois ", "e tres"}},  // the blank hangs at the end
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        memo.SetText(c.texto);
        EXPECT_EQ(memo.Lines(), c.linhas);
        EXPECT_EQ(memo.Text(), c.texto);  // the text keeps no break of its own
    }
    // The memo still holds the last case's text. Without wrapping just its own CR LF separates
    // lines, so three lines become two.
    memo.SetWordWrap(false);
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"linha 1", "linha dois e tres"}));
}

TEST_F(ControlsTest, ReadOnlyEditKeepsItsText) {
    form->E_Um->SetText("fixo");
    form->E_Um->SetReadOnly(true);
    form->Show();
    TFormDriver d(*form);
    // The driver enters text as a user would, so the read-only edit refuses it; the refusal raises
    // no exception.
    d.SetText("E_Um", "novo");
    EXPECT_EQ(form->E_Um->Text(), "fixo");
}

TEST_F(ControlsTest, ChangeEventFollowsTheText) {
    int changes = 0;
    form->E_Um->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    TFormDriver d(*form);
    // Show has made E_Um the active control, so no Focus call is needed. The two characters are
    // typed one by one and give one change each.
    d.Type("ab");
    form->E_Um->SetText("ab");  // same text: no change
    EXPECT_EQ(changes, 2);
}

// A speed button does not take the focus when clicked, so the edit's OnExit does not run. Code
// that counts on an exit to take over typed text gets no such exit from this button.
TEST_F(ControlsTest, SpeedButtonClickLeavesTheFocusAlone) {
    auto& sb = CreateControl<TSpeedButton>(*form, "B_Grava", form);
    int exits = 0, clicks = 0;
    form->E_Um->OnExit = [&](TObject*) { ++exits; };
    sb.OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    TFormDriver d(*form);
    d.Click("B_Grava");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(form->ActiveControl(), form->E_Um);
    // A disabled button swallows the click without an exception; the count stays at 1.
    sb.SetEnabled(false);
    d.Click("B_Grava");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, PageControlWithHiddenTab) {
    auto& pc = CreateControl<TPageControl>(*form, "PageControl1", form);
    auto& ts1 = Create<TTabSheet>(*form, "TS_Dados");
    auto& ts2 = Create<TTabSheet>(*form, "TS_Custos");
    auto& ts3 = Create<TTabSheet>(*form, "TS_Anexos");
    // The order of these calls is the order of the pages, and the first sheet attached becomes the
    // active one.
    for (TTabSheet* ts : {&ts1, &ts2, &ts3}) ts->SetPageControl(&pc);
    ts2.SetCaption("Custos");
    auto& e = CreateControl<TEdit>(*form, "E_Custo", &ts2);
    EXPECT_EQ(pc.ActivePage(), &ts1);
    EXPECT_FALSE(e.Showing());
    form->Show();
    TFormDriver d(*form);
    d.Select("PageControl1", "Custos");
    EXPECT_EQ(pc.ActivePage(), &ts2);
    EXPECT_TRUE(e.Showing());
    // Hiding the active page moves the selection on to the next visible sheet, here the third.
    ts2.SetTabVisible(false);
    EXPECT_EQ(pc.ActivePage(), &ts3);
    EXPECT_THROW(pc.UserSelectPage(&ts2), rtl::Exception);
    bool allow = false;
    pc.OnChanging = [&](TObject*, bool& a) { a = allow; };
    // The sheet was given no caption, so it is picked by its component name. The handler sets its
    // flag to false, which vetoes the change, and the third page stays active.
    d.Select("PageControl1", "TS_Dados");
    EXPECT_EQ(pc.ActivePage(), &ts3);
}

TEST_F(ControlsTest, DateAndCalcEditsReadTheirValues) {
    auto& de = CreateControl<TDateEdit>(*form, "E_Data", form);
    auto& ce = CreateControl<TCalcEdit>(*form, "E_Valor", form);
    // An empty date edit reads as 0 and does not raise an error.
    EXPECT_EQ(de.Date(), 0);
    de.SetText("29/02/2024");
    EXPECT_EQ(de.Date(), rtl::EncodeDate(2024, 2, 29));
    // The text is accepted as it is and checked when the value is read, so SetText passes and
    // Date() throws. Callers of Date() must expect EConvertError.
    de.SetText("31/02/2024");
    EXPECT_THROW(de.Date(), rtl::EConvertError);
    // The point groups thousands and the comma marks decimals, in both directions: "1.234,50"
    // reads as 1234.5, and 1234.5 is written back as the same text.
    ce.SetText("1.234,50");
    EXPECT_DOUBLE_EQ(ce.Value(), 1234.5);
    ce.SetText("-12,5");
    EXPECT_DOUBLE_EQ(ce.Value(), -12.5);
    ce.SetValue(1234.5);
    EXPECT_EQ(ce.Text(), "1.234,50");
}

TEST_F(ControlsTest, ToolbarLayoutIsIntrospectable) {
    auto& tb = CreateControl<TToolBar>(*form, "ToolBar1", form);
    auto& b = CreateControl<TToolButton>(*form, "B_Novo", &tb);
    b.SetCaption("&Novo");
    b.SetHint("Cria um novo registro");
    b.SetTag(0);
    EXPECT_EQ(b.GetProperty("Parent"), "ToolBar1");
    EXPECT_EQ(b.GetProperty("Hint"), "Cria um novo registro");
    EXPECT_TRUE(b.SetProperty("Visible", "False"));
    EXPECT_FALSE(b.Visible());
    // An unknown property name is answered with false, whereas a known name with an unreadable
    // value throws, as the Properties test below shows. Callers have to handle both.
    EXPECT_FALSE(b.SetProperty("NoSuchProperty", "1"));
    EXPECT_NE(DumpComponentTree(*form).find("TToolButton Name=\"B_Novo\""), std::string::npos);
}

}  // namespace

namespace {

TEST(Clipboard, KeepsTheTextInTheProcess) {
    TClipboard& c = Clipboard();
    // Keeps the text inside the process, so the test needs no desktop clipboard, and
    // SystemCopied() must stay false.
    c.SetUseSystem(false);
    c.SetAsText("Mensagem técnica: ORA-01403");
    EXPECT_TRUE(c.HasText());
    EXPECT_EQ(c.AsText(), "Mensagem técnica: ORA-01403");
    EXPECT_FALSE(c.SystemCopied());
    c.Clear();
    EXPECT_FALSE(c.HasText());
}

}  // namespace

namespace {

// Locking a field by the exact class of its control, as the screens'
// routine does: a class derived from the plain edit matches no row.
void LockByExactClass(TControl& c) {
    // IsExactly compares the class itself, so a subclass fails here where a dynamic_cast would
    // succeed. The static_cast to the common base is valid because the class has just been
    // established.
    if (IsExactly<TEdit>(c) || IsExactly<TDBEdit>(c)) {
        auto& e = static_cast<TCustomEdit&>(c);
        e.SetReadOnly(true);
        e.SetTabStop(false);
        e.SetColor(clMenu);
    } else if (IsExactly<TMemo>(c) || IsExactly<TDBMemo>(c)) {
        auto& m = static_cast<TCustomMemo&>(c);
        // Unlike an edit, a memo keeps its tab stop, so the user can still reach and scroll the
        // locked text.
        m.SetReadOnly(true);
        m.SetColor(clMenu);
    } else if (IsExactly<TcxDBMemo>(c)) {
        auto& m = static_cast<TcxDBMemo&>(c);
        m.SetReadOnly(true);
        // This memo's colour is set through its Style. Its plain Color property therefore still
        // reads clWindow after locking, and a check must look at Style.Color.
        m.Style().Color = clMenu;
    }
}

TEST(ExactClass, LockLeavesDerivedClassUntouched) {
    // Neither class can match a row: this one skips TEdit altogether, and TUpperEdit derives from
    // it without being it. Both must come out with their initial read-only flag, tab stop and
    // colour.
    class TNumEdit : public TCustomEdit {};
    class TUpperEdit : public TEdit {};
    auto& f = Application().CreateForm<uitest::TF_TresCampos>("F_Lock");
    auto& num = CreateControl<TNumEdit>(f, "NumEdit1", &f);
    auto& upper = CreateControl<TUpperEdit>(f, "E_Upper", &f);
    auto& dbEdit = CreateControl<TDBEdit>(f, "DBE_Nome", &f);
    auto& memo = CreateControl<TMemo>(f, "M_Obs", &f);
    auto& cxMemo = CreateControl<TcxDBMemo>(f, "cxM_Obs", &f);
    for (TControl* c : f.ControlList()) LockByExactClass(*c);
    struct Row {
        TControl* control;
        const char* readOnly;
        const char* tabStop;
        const char* color;
    };
    const Row rows[] = {
        {f.E_Um, "True", "False", "clMenu"},  {&dbEdit, "True", "False", "clMenu"},
        {&memo, "True", "True", "clMenu"},    {&num, "False", "True", "clWindow"},
        {&upper, "False", "True", "clWindow"}, {&cxMemo, "True", "True", "clWindow"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.control->GetProperty("ReadOnly"), r.readOnly) << r.control->Name();
        EXPECT_EQ(r.control->GetProperty("TabStop"), r.tabStop) << r.control->Name();
        EXPECT_EQ(r.control->GetProperty("Color"), r.color) << r.control->Name();
        // Locking leaves the controls enabled; it works through the read-only flag, not through
        // Enabled.
        EXPECT_TRUE(r.control->Enabled()) << r.control->Name();
    }
    EXPECT_EQ(cxMemo.GetProperty("Style.Color"), "clMenu");
    Application().DestroyComponents();
}

}  // namespace

namespace {

TEST(RadioButton, OneCheckedPerParent) {
    auto& f = Application().CreateForm<uitest::TF_TresCampos>("F_Radio");
    auto& panel = CreateControl<TPanel>(f, "Panel1", &f);
    auto& r1 = CreateControl<TRadioButton>(f, "RB_Conteudo", &panel);
    auto& r2 = CreateControl<TRadioButton>(f, "RB_Iniciado", &panel);
    auto& other = CreateControl<TRadioButton>(f, "RB_Outro", &f);
    // Both checks can stand together because r1 sits on the panel and the other button directly on
    // the form.
    r1.SetChecked(true);
    other.SetChecked(true);
    int clicks = 0;
    r2.OnClick = [&](TObject*) { ++clicks; };
    f.Show();
    TFormDriver d(f);
    d.Click("RB_Iniciado");
    EXPECT_FALSE(r1.Checked());
    EXPECT_TRUE(r2.Checked());
    EXPECT_TRUE(other.Checked());  // another parent, another group
    EXPECT_EQ(clicks, 1);
    Application().DestroyComponents();
}

}  // namespace

namespace {

TEST(Properties, SetFromTextAndReadBack) {
    struct Row {
        const char* name;
        const char* value;
        const char* readBack;  // null when the text must be refused
    };
    // The text read back is the normalised form, not always the text given: "0" for Enabled
    // returns "False" and "$00FFFFFF" returns the name clWhite. Unknown words and a number too
    // large for Tag are refused.
    const Row rows[] = {
        {"Left", "12", "12"},        {"Width", "70", "70"},          {"Visible", "False", "False"},
        {"Enabled", "0", "False"},   {"Color", "clMenu", "clMenu"},  {"Color", "$00FFFFFF", "clWhite"},
        {"Caption", "&Grava", "&Grava"}, {"Hint", "Grava e fecha a tela", "Grava e fecha a tela"},
        {"TabOrder", "0", "0"},      {"ReadOnly", "True", "True"},   {"MaxLength", "10", "10"},
        {"Tag", "3", "3"},           {"Left", "doze", nullptr},      {"Visible", "talvez", nullptr},
        {"Color", "clAzul", nullptr}, {"Tag", "99999999999", nullptr},
    };
    // One edit takes the whole table, so earlier rows stay in effect: it is already hidden and
    // disabled when the later properties are set.
    auto& f = Application().CreateForm<uitest::TF_TresCampos>("F_Props");
    for (const Row& r : rows) {
        if (!r.readBack) {
            EXPECT_THROW(f.E_Dois->SetProperty(r.name, r.value), rtl::EConvertError) << r.name << "=" << r.value;
            continue;
        }
        EXPECT_TRUE(f.E_Dois->SetProperty(r.name, r.value)) << r.name;
        EXPECT_EQ(f.E_Dois->GetProperty(r.name), r.readBack) << r.name << "=" << r.value;
    }
    Application().DestroyComponents();
}

// OnSelect takes the place of OnChange: with a select handler assigned, the change handler stays
// silent. The index is already 1 when OnClick runs, so handlers can rely on the new choice.
TEST(ComboEvents, SelectionFiresClickThenSelectOrChange) {
    struct Row {
        const char* name;
        bool withSelect;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        {"without OnSelect", false, {"dropdown", "click 1", "change 1", "closeup 1"}},
        {"with OnSelect", true, {"dropdown", "click 1", "select 1", "closeup 1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto& f = Application().CreateForm<uitest::TF_TresCampos>("F_Combo");
        auto& cb = CreateControl<TComboBox>(f, "ComboBox1", &f);
        cb.Items().SetCommaText("Aberto,Baixado");
        std::vector<std::string> events;
        auto log = [&](const char* what) {
            // The handler reads ItemIndex when the event fires, not when it is built. The label is
            // copied, while the log and the combo are captured by reference and must outlive the
            // handler.
            return [&events, &cb, what](TObject*) { events.push_back(std::string(what) + " " + std::to_string(cb.ItemIndex())); };
        };
        cb.OnDropDown = [&](TObject*) { events.push_back("dropdown"); };
        cb.OnClick = log("click");
        cb.OnChange = log("change");
        if (r.withSelect) cb.OnSelect = log("select");
        cb.OnCloseUp = log("closeup");
        f.Show();
        TFormDriver d(f);
        d.Select("ComboBox1", "Baixado");
        EXPECT_EQ(events, r.events);
        events.clear();
        cb.SetItemIndex(0);  // in code: no event
        EXPECT_TRUE(events.empty());
        // Destroyed inside the loop, so the next row starts from a new form under the same name.
        Application().DestroyComponents();
    }
}

TEST(ComboText, DropDownListTakesOnlyItsItems) {
    struct Row {
        TComboBoxStyle style;
        const char* set;
        const char* text;
        int index;
    };
    const Row rows[] = {
        {TComboBoxStyle::csDropDownList, "Baixado", "Baixado", 1},
        {TComboBoxStyle::csDropDownList, "baixado", "Baixado", 1},
        {TComboBoxStyle::csDropDownList, "Outro", "", -1},
        {TComboBoxStyle::csDropDown, "Outro", "Outro", -1},
        {TComboBoxStyle::csDropDown, "Aberto", "Aberto", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        TOwned<TComboBox> cb = MakeOwned<TComboBox>("ComboBox1");
        cb->Items().SetCommaText("Aberto,Baixado");
        // The style goes in before the text because it decides what SetText accepts. A drop-down
        // list matches an item regardless of case and shows the item's spelling, and unknown text
        // leaves it empty at -1. The editable style keeps unknown text, also at -1.
        cb->Style = r.style;
        cb->SetText(r.set);
        EXPECT_EQ(cb->Text(), r.text);
        EXPECT_EQ(cb->ItemIndex(), r.index);
    }
}

TEST(RadioGroupIndex, ClampedAsTheToolkitDoes) {
    struct Row {
        int set;
        int index;
    };
    // Three items make 2 the last index. Larger values such as 3 and 5 end at 2, and values below
    // -1 end at -1, which means no choice.
    const Row rows[] = {{1, 1}, {5, 2}, {3, 2}, {-1, -1}, {-7, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        TOwned<TRadioGroup> rg = MakeOwned<TRadioGroup>("RG_Origem");
        // The items must be there before the index is set, as the upper bound comes from their
        // count.
        rg->Items().SetCommaText("Nacional,Exportação,Terceiros");
        rg->SetItemIndex(r.set);
        EXPECT_EQ(rg->ItemIndex(), r.index);
    }
}

TEST(EditCharCase, AppliesToTextSetInCode) {
    struct Row {
        TEditCharCase charCase;
        const char* set;
        const char* text;
    };
    const Row rows[] = {
        {TEditCharCase::ecUpperCase, "ação ltda", "AÇÃO LTDA"},
        {TEditCharCase::ecLowerCase, "ABC", "abc"},
        {TEditCharCase::ecNormal, "Abc", "Abc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        TOwned<TEdit> e = MakeOwned<TEdit>("E_Nome");
        // Set before the text, so the test shows the conversion of assigned text rather than of
        // typed keys. It covers accented letters too: ç and ã become Ç and Ã.
        e->SetCharCase(r.charCase);
        e->SetText(r.set);
        EXPECT_EQ(e->Text(), r.text);
    }
}

}  // namespace
