// Where the focus goes when exits move it, when focused controls are hidden
// or disabled, and when pages change.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Script.h"
#include "platform/ui/ScriptedInteraction.h"
#include "platform/ui/tests/TestForms.h"

using namespace ui;
using uitest::TF_TresCampos;

namespace {

// Three edits, the middle one inside a group box; each enter and exit is logged.
class TF_Grupo : public TF_TresCampos {
public:
    // The base constructor has already built the edits and buttons, so this body moves E_Dois into
    // the group and hooks the events.
    TF_Grupo() {
        GB_Grupo = &CreateControl<TGroupBox>(*this, "GB_Grupo", this);
        // Position 1 puts the group between E_Um and E_Tres, so Tab still walks E_Um, E_Dois,
        // E_Tres, with a container to cross on each side of the middle edit.
        GB_Grupo->SetTabOrder(1);
        E_Dois->SetParent(GB_Grupo);
        for (TWinControl* c : std::initializer_list<TWinControl*>{E_Um, GB_Grupo, E_Dois, E_Tres, B_OK}) {
            // The control is captured by value, because the loop variable is gone by the time an
            // event runs. Both kinds of event go to one list, so their order can be compared and
            // not just their number.
            c->OnEnter = [this, c](TObject*) { events.push_back(c->Name() + " enter"); };
            c->OnExit = [this, c](TObject*) { events.push_back(c->Name() + " exit"); };
        }
    }
    TGroupBox* GB_Grupo;
    std::vector<std::string> events;
};

class FocusTest : public ::testing::Test {
protected:
    // Runs even when an assertion ended the test early. Pending messages come first, because a
    // form closed with caFree is released by them; DestroyComponents then takes the forms that a
    // test left open, so the next test can reuse their names.
    void TearDown() override {
        Application().ProcessMessages();
        Application().DestroyComponents();
    }
    // Holds the messages a test expects; it takes part in a test that installs it with a
    // TInteractionScope.
    TScriptedInteraction script;
};

TEST_F(FocusTest, ExitThatMovesTheFocusRunsOnceAndDecidesWhereItEnds) {
    // What E_Um's exit does with the focus while the focus is already on its way out.
    enum class Move { Third, TabTarget, Nil, Itself };
    struct Row {
        const char* name;
        Move move;
        const char* action;  // how the user leaves E_Um
        const char* focused;  // "" for none
        int tresEnters;
        // Zero in the Third rows shows that E_Dois, where Tab was heading, is not entered in
        // passing once the exit has chosen E_Tres.
        int doisEnters;
    };
    // In the first row Tab starts to leave E_Um for E_Dois, the exit calls E_Tres->SetFocus(), and
    // the move to E_Dois is dropped: one exit, tres 1, dois 0. The click row ends the same way,
    // with B_OK as the dropped target.
    const Row rows[] = {
        {"focus on a third control, by Tab", Move::Third, "Tab", "E_Tres", 1, 0},
        {"focus on a third control, by a click", Move::Third, "click", "E_Tres", 1, 0},
        {"focus on the Tab target", Move::TabTarget, "Tab", "E_Dois", 0, 1},
        {"no active control", Move::Nil, "Tab", "", 0, 0},
        {"focus on itself", Move::Itself, "Tab", "E_Um", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
        int exits = 0, tres = 0, dois = 0, clicks = 0;
        f.E_Tres->OnEnter = [&](TObject*) { ++tres; };
        f.E_Dois->OnEnter = [&](TObject*) { ++dois; };
        f.B_OK->OnClick = [&](TObject*) { ++clicks; };
        // SetFocus and SetActiveControl called from here leave E_Um too, in the middle of the
        // leave that started this handler. The counter shows that this inner move does not run the
        // exit a second time.
        f.E_Um->OnExit = [&](TObject*) {
            ++exits;
            switch (r.move) {
                case Move::Third: f.E_Tres->SetFocus(); break;
                case Move::TabTarget: f.E_Dois->SetFocus(); break;
                case Move::Nil: f.SetActiveControl(nullptr); break;
                case Move::Itself: f.E_Um->SetFocus(); break;
            }
        };
        f.Show();
        TFormDriver d(f);
        d.SetText("E_Um", "1");
        if (std::string(r.action) == "Tab") d.Key("Tab");
        else d.Click("B_OK");
        EXPECT_EQ(exits, 1);
        // No active control is written as an empty string, so the Nil row compares like the
        // others.
        EXPECT_EQ(f.ActiveControl() ? f.ActiveControl()->Name() : "", r.focused);
        EXPECT_EQ(tres, r.tresEnters);
        EXPECT_EQ(dois, r.doisEnters);
        EXPECT_EQ(clicks, 0);  // the button never got the focus
        // B_OK closes a modal form with mrOk, so a result left here would mean that the click went
        // through although the focus had moved elsewhere.
        EXPECT_EQ(f.ModalResult(), mrNone);
        // Freed inside the loop, because the handlers refer to this round's counters and the next
        // row creates a form of the same name.
        Application().FreeComponent(f);
    }
}

TEST_F(FocusTest, ExitThatMovesTheFocusUnderTheScriptRunner) {
    // The print has to come before the close, since it reports the focus of the form while it is
    // open; the close then ends ShowModal and lets Run return.
    std::istringstream in("set E_Um 1\nkey Tab\nprint\nclose Cancel\n");
    TStreamCommandSource source(in);
    std::ostringstream out;
    TScriptRunner runner(source, out);
    // The form is created and shown inside Run, so that the runner's commands drive its modal
    // loop.
    EXPECT_TRUE(runner.Run([] {
        auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
        f.E_Um->OnExit = [&f](TObject*) { f.E_Tres->SetFocus(); };
        f.ShowModal();
        Application().FreeComponent(f);
    }));
    // The mark must stand on E_Tres, which the exit chose, and not on E_Dois, which Tab would have
    // reached.
    EXPECT_NE(out.str().find("E_Tres TEdit Text=\"\" [focused]"), std::string::npos) << out.str();
}

TEST_F(FocusTest, ContainersEnterAndExitAroundTheirControls) {
    auto& f = Application().CreateForm<TF_Grupo>("F_Grupo");
    f.Show();
    TFormDriver d(f);
    // Drops what showing the form logged, so the list holds the effects of the next key alone.
    f.events.clear();
    d.Key("Tab");
    // E_Um and the group are both children of the form, so E_Um has no container to leave. The
    // group is entered before the edit inside it.
    EXPECT_EQ(f.events, (std::vector<std::string>{"E_Um exit", "GB_Grupo enter", "E_Dois enter"}));
    f.events.clear();
    d.Key("Tab");
    // Leaving runs the other way round, from the inside out: the edit first, then its group, and
    // then the new control is entered.
    EXPECT_EQ(f.events, (std::vector<std::string>{"E_Dois exit", "GB_Grupo exit", "E_Tres enter"}));
}

// As the desktop does: the focused control (or a container holding it)
// disabled or hidden runs its exits and the form has no active control;
// typing reaches no edit until the user focuses one, and Tab starts again
// from the first control. An exit that focuses another control sends the
// focus there.
TEST_F(FocusTest, HidingOrDisablingTheFocusedControlRunsItsExitsAndLeavesNoFocus) {
    struct Row {
        const char* name;
        // Takes the form as a parameter, because the rows are built before any form exists.
        std::function<void(TF_Grupo&)> act;
        bool exitFocusesTres;  // E_Dois's exit focuses E_Tres itself
        std::vector<std::string> events;
        const char* focused;  // "" for none
    };
    // Shared by the rows that disable or hide either the edit or its group: the focus leaves both
    // in each case, so the exits are the same.
    const std::vector<std::string> leaveBoth{"E_Dois exit", "GB_Grupo exit"};
    // In the last row E_Tres is asked for during E_Dois's exit, yet the group's exit still runs
    // before E_Tres is entered. The row for E_Tres is the counterpart: disabling a control without
    // the focus logs nothing and moves nothing.
    const Row rows[] = {
        {"disable the control", [](TF_Grupo& f) { f.E_Dois->SetEnabled(false); }, false, leaveBoth, ""},
        {"hide the control", [](TF_Grupo& f) { f.E_Dois->Hide(); }, false, leaveBoth, ""},
        {"disable its container", [](TF_Grupo& f) { f.GB_Grupo->SetEnabled(false); }, false, leaveBoth, ""},
        {"hide its container", [](TF_Grupo& f) { f.GB_Grupo->Hide(); }, false, leaveBoth, ""},
        {"disable a control beside it", [](TF_Grupo& f) { f.E_Tres->SetEnabled(false); }, false, {}, "E_Dois"},
        {"an exit that focuses another control", [](TF_Grupo& f) { f.E_Dois->SetEnabled(false); }, true,
         {"E_Dois exit", "GB_Grupo exit", "E_Tres enter"}, "E_Tres"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto& f = Application().CreateForm<TF_Grupo>("F_Grupo");
        if (r.exitFocusesTres)
            f.E_Dois->OnExit = [&f](TObject*) {
                // This handler replaces the one TF_Grupo installed, so it must log the exit itself
                // for the expected list to hold.
                f.events.push_back("E_Dois exit");
                f.E_Tres->SetFocus();
            };
        f.Show();
        TFormDriver d(f);
        // Enters the group and the edit, which logs events of its own; the clear below removes
        // them before the action under test.
        d.Focus("E_Dois");
        f.events.clear();
        r.act(f);
        EXPECT_EQ(f.events, r.events);
        EXPECT_EQ(f.ActiveControl() ? f.ActiveControl()->Name() : "", r.focused);
        // Typing goes to whatever has the focus, so it checks the real destination of keys and not
        // just what ActiveControl reports.
        d.Type("x");
        // An edit counts when its whole text is x; if none matches, the result is empty, which
        // equals the focused column of the rows that leave no focus.
        const std::string typedInto = f.E_Um->Text() == "x" ? "E_Um" : f.E_Dois->Text() == "x" ? "E_Dois"
                                      : f.E_Tres->Text() == "x"                              ? "E_Tres"
                                                                                             : "";
        EXPECT_EQ(typedInto, r.focused);
        // An empty string begins with the terminating zero, so this picks the rows without focus.
        // There Tab lands on E_Um, not on E_Tres, which follows the control that lost the focus.
        if (!*r.focused) {
            d.Key("Tab");
            EXPECT_EQ(f.ActiveControl(), f.E_Um);
        }
        Application().FreeComponent(f);
    }
}

// Buttons and check boxes in a panel, an edit among them and one outside it.
class TF_Botoes : public TForm {
public:
    TF_Botoes() {
        // Stands outside the panel, so that wrapping inside the panel can be told from walking
        // through the whole form.
        E_Fora = &CreateControl<TEdit>(*this, "E_Fora", this);
        P_Botoes = &CreateControl<TPanel>(*this, "P_Botoes", this);
        // The creation order is the tab order the arrows follow. The first letter of the name
        // picks the class: B a button, C a check box, anything else an edit.
        for (const char* name : {"B_Um", "B_Dois", "CB_Tres", "B_Quatro", "E_Cinco", "B_Seis"}) {
            TWinControl* c = nullptr;
            if (name[0] == 'B') c = &CreateControl<TButton>(*this, name, P_Botoes);
            else if (name[0] == 'C') c = &CreateControl<TCheckBox>(*this, name, P_Botoes);
            else c = &CreateControl<TEdit>(*this, name, P_Botoes);
            c->SetTabStop(std::string(name) != "B_Dois");
            c->OnEnter = [this, c](TObject*) { events.push_back(c->Name() + " enter"); };
            c->OnExit = [this, c](TObject*) { events.push_back(c->Name() + " exit"); };
        }
        // FindComponent returns the general component type, so a cast is needed to reach
        // SetEnabled. With B_Quatro disabled, Right from CB_Tres has a control to pass over on its
        // way to E_Cinco.
        dynamic_cast<TControl*>(FindComponent("B_Quatro"))->SetEnabled(false);
    }
    TEdit* E_Fora;
    TPanel* P_Botoes;
    std::vector<std::string> events;
};

// The arrows on a control that does not use them move the focus to the
// previous (Left, Up) or next (Right, Down) control of its parent in tab
// order, whatever its TabStop, past the disabled, wrapping at the ends, never
// out of the parent; an edit keeps its arrows.
TEST_F(FocusTest, ArrowsOnButtonsMoveTheFocusAmongTheirParentsControls) {
    struct Row {
        const char* from;
        const char* key;
        const char* focused;
        std::vector<std::string> events;
    };
    // Empty events mean that the focus did not move at all, which is stronger than ending on the
    // same control: leaving and coming back would have logged an exit and an enter.
    const Row rows[] = {
        {"B_Um", "Right", "B_Dois", {"B_Um exit", "B_Dois enter"}},  // B_Dois has no TabStop
        {"B_Um", "Down", "B_Dois", {"B_Um exit", "B_Dois enter"}},
        {"B_Dois", "Left", "B_Um", {"B_Dois exit", "B_Um enter"}},
        {"B_Dois", "Up", "B_Um", {"B_Dois exit", "B_Um enter"}},
        {"CB_Tres", "Right", "E_Cinco", {"CB_Tres exit", "E_Cinco enter"}},  // past the disabled B_Quatro
        {"B_Um", "Left", "B_Seis", {"B_Um exit", "B_Seis enter"}},           // wraps, never to E_Fora
        {"B_Seis", "Right", "B_Um", {"B_Seis exit", "B_Um enter"}},
        {"B_Um", "Alt+Right", "B_Um", {}},
        {"E_Cinco", "Left", "E_Cinco", {}},  // an edit's arrows move its caret
        {"E_Cinco", "Down", "E_Cinco", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.from) + " " + r.key);
        auto& f = Application().CreateForm<TF_Botoes>("F_Botoes");
        f.Show();
        TFormDriver d(f);
        // Focuses the starting control directly, which works for B_Dois too although Tab would not
        // stop there. The events of this move are cleared before the key.
        d.Focus(r.from);
        f.events.clear();
        d.Key(r.key);
        EXPECT_EQ(f.ActiveControl() ? f.ActiveControl()->Name() : "", r.focused);
        EXPECT_EQ(f.events, r.events);
        Application().FreeComponent(f);
    }
}

TEST_F(FocusTest, ExitThatDisablesItsOwnControlAndFocusesAnother) {
    // The exit of a date edit that disables it and hands the focus on.
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int exits = 0;
    f.E_Um->OnExit = [&](TObject*) {
        ++exits;
        // Disabling the focused control would by itself run its exit, and so would the SetFocus
        // below. This exit is already running, so neither may start another and the count stays at
        // 1.
        f.E_Um->SetEnabled(false);
        // SetFocus raises on a control that cannot take the focus, so the handler asks first.
        if (f.E_Tres->CanFocus()) f.E_Tres->SetFocus();
    };
    f.Show();
    TFormDriver d(f);
    d.Key("Tab");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(f.ActiveControl(), f.E_Tres);
    EXPECT_FALSE(f.E_Um->Enabled());
}

TEST_F(FocusTest, SetFocusBeforeTheFormShowsRaises) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    // The exception is caught by hand because its text is checked as well as its type; the failure
    // line is reached when SetFocus returns normally.
    try {
        f.E_Dois->SetFocus();
        ADD_FAILURE() << "SetFocus on a form not shown";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot focus a disabled or invisible window");
    }
    f.SetActiveControl(f.E_Dois);  // allowed: remembered until the form shows
    f.Show();
    // Show gives the focus to the remembered control and not to the first in tab order, which
    // would be E_Um.
    EXPECT_EQ(f.ActiveControl(), f.E_Dois);
}

// Two pages, an edit on each.
class TF_Paginas : public TForm {
public:
    TF_Paginas() {
        PC = &CreateControl<TPageControl>(*this, "PC", this);
        // Created without a parent; SetPageControl below is what ties the sheet to the page
        // control.
        TS1 = &CreateControl<TTabSheet>(*this, "TS1", nullptr);
        TS1->SetCaption("Dados");
        // TS1 joins first and is the page shown when the form opens, so a click on TS2 is a real
        // change.
        TS1->SetPageControl(PC);
        TS2 = &CreateControl<TTabSheet>(*this, "TS2", nullptr);
        TS2->SetCaption("Outros");
        TS2->SetPageControl(PC);
        E_A = &CreateControl<TEdit>(*this, "E_A", TS1);
        E_B = &CreateControl<TEdit>(*this, "E_B", TS2);
        // The flag passed by reference is left alone, so this handler logs the change without
        // refusing it.
        PC->OnChanging = [this](TObject*, bool&) { events.push_back("changing"); };
        PC->OnChange = [this](TObject*) { events.push_back("change"); };
        TS1->OnHide = [this](TObject*) { events.push_back("TS1 hide"); };
        TS2->OnShow = [this](TObject*) { events.push_back("TS2 show"); };
        E_A->OnExit = [this](TObject*) {
            events.push_back("E_A exit");
            // Raised after the exit is logged, so a refused exit still appears in the events.
            if (E_A->Text() == "X") throw rtl::Exception("Valor inválido");
        };
    }
    TPageControl* PC;
    TTabSheet* TS1;
    TTabSheet* TS2;
    TEdit* E_A;
    TEdit* E_B;
    std::vector<std::string> events;
};

TEST_F(FocusTest, ChangingThePageRunsTheExitOfTheFocusedEdit) {
    struct Row {
        const char* typed;
        const char* page;
        const char* focused;
        std::vector<std::string> events;
    };
    // The change is announced before the focused edit is left, and the pages swap after the exit
    // succeeds. With X the exit raises, so the list stops at its second entry: TS1 is not hidden,
    // TS2 is not shown and no change is reported.
    const Row rows[] = {
        {"1", "TS2", "E_B", {"changing", "E_A exit", "TS1 hide", "TS2 show", "change"}},
        {"X", "TS1", "E_A", {"changing", "E_A exit"}},  // the refusal keeps the page
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // The exception raised by the exit is shown to the user as a message, so the X row must
        // expect it before the click. The other row expects none.
        if (std::string(r.typed) == "X") script.Message("Valor inválido");
        TInteractionScope scope(script);
        auto& f = Application().CreateForm<TF_Paginas>("F_Paginas");
        f.Show();
        TFormDriver d(f);
        d.SetText("E_A", r.typed);
        f.events.clear();
        d.Click("TS2");
        EXPECT_EQ(f.PC->ActivePage()->Name(), r.page);
        EXPECT_EQ(f.ActiveControl()->Name(), r.focused);
        EXPECT_EQ(f.events, r.events);
        script.Verify();
        Application().FreeComponent(f);
    }
}

TEST_F(FocusTest, HidingTheActiveTabSelectsAnotherPageSilently) {
    auto& f = Application().CreateForm<TF_Paginas>("F_Paginas");
    f.Show();
    TFormDriver d(f);
    // Makes TS2 the active page first, since hiding the tab of an inactive page would not need
    // another to be selected.
    d.Click("TS2");
    f.events.clear();
    f.TS2->SetTabVisible(false);
    EXPECT_EQ(f.PC->ActivePage(), f.TS1);
    // Neither changing nor change is logged, although the active page went from TS2 to TS1; a
    // click on the tab logs both.
    EXPECT_EQ(f.events, std::vector<std::string>{});
    EXPECT_THROW(d.Click("TS2"), rtl::Exception);  // its tab is gone
}

TEST_F(FocusTest, ScriptClickOnAnInactiveTabSelectsIt) {
    // The click must come before the set, because E_B sits on the second page, which is not
    // showing at first.
    std::istringstream in("click TS2\nset E_B abc\nclose OK\n");
    TStreamCommandSource source(in);
    std::ostringstream out;
    TScriptRunner runner(source, out);
    std::string page, text;
    EXPECT_TRUE(runner.Run([&] {
        auto& f = Application().CreateForm<TF_Paginas>("F_Paginas");
        f.ShowModal();
        // Page and text are copied out before the form is freed, since its controls go with it.
        page = f.PC->ActivePage()->Name();
        text = f.E_B->Text();
        Application().FreeComponent(f);
    })) << out.str();
    EXPECT_EQ(page, "TS2");
    EXPECT_EQ(text, "abc");
}

}  // namespace

namespace {

// Captioned controls of each kind, their clicks logged; a label names E_Dois.
class TF_Atalhos : public TF_TresCampos {
public:
    TF_Atalhos() {
        L_Dois = &CreateControl<TLabel>(*this, "L_Dois", this);
        L_Dois->SetCaption("&Valor");
        // A label cannot hold the focus itself, so its letter is passed on to this edit.
        L_Dois->SetFocusControl(E_Dois);
        CB_Ativo = &CreateControl<TCheckBox>(*this, "CB_Ativo", this);
        CB_Ativo->SetCaption("A&tivo");
        SB_Busca = &CreateControl<TSpeedButton>(*this, "SB_Busca", this);
        SB_Busca->SetCaption("&Busca");
        B_Desligado = &CreateControl<TButton>(*this, "B_Desligado", this);
        B_Desligado->SetCaption("&Desligado");
        B_Desligado->SetEnabled(false);
        B_Escondido = &CreateControl<TButton>(*this, "B_Escondido", this);
        B_Escondido->SetCaption("&Escondido");
        B_Escondido->SetVisible(false);
        B_Ecomercial = &CreateControl<TButton>(*this, "B_Ecomercial", this);
        // A doubled ampersand shows one plain ampersand and underlines nothing, so Alt+P finds no
        // control.
        B_Ecomercial->SetCaption("P&&D");
        // The list uses TControl because the speed button in it is not a windowed control.
        for (TControl* c : std::initializer_list<TControl*>{B_OK, B_Cancela, SB_Busca, B_Desligado, B_Escondido,
                                                            B_Ecomercial})
            c->OnClick = [this, c](TObject*) { clicks.push_back(c->Name()); };
        // Logs the state seen inside the handler, so "on" after one key shows that the box is
        // toggled before OnClick runs.
        CB_Ativo->OnClick = [this](TObject*) { clicks.push_back(CB_Ativo->Checked() ? "CB_Ativo on" : "CB_Ativo off"); };
        // Goes into the same list as the clicks, so a row can check that the edit is left before
        // the button acts.
        E_Um->OnExit = [this](TObject*) { clicks.push_back("E_Um exit"); };
    }
    TLabel* L_Dois;
    TCheckBox* CB_Ativo;
    TSpeedButton* SB_Busca;
    TButton *B_Desligado, *B_Escondido, *B_Ecomercial;
    std::vector<std::string> clicks;
};

}  // namespace

// Alt with a caption's underlined letter acts on that control as a click
// would (the edit left first), a label's moves the focus to its control; a
// disabled or hidden control, or a doubled "&&", takes none.
TEST_F(FocusTest, AltWithTheUnderlinedLetterPressesTheCaptionedControl) {
    struct Row {
        const char* key;
        std::vector<std::string> clicks;
        const char* focused;
    };
    // Alt+B presses a speed button, which takes no focus, so E_Um is not left and no exit is
    // logged. Ctrl+O does nothing, although Alt+O presses B_OK: the letter counts with Alt.
    const Row rows[] = {
        {"Alt+O", {"E_Um exit", "B_OK"}, "B_OK"},
        {"Alt+C", {"E_Um exit", "B_Cancela"}, "B_Cancela"},
        {"Alt+T", {"E_Um exit", "CB_Ativo on"}, "CB_Ativo"},
        {"Alt+B", {"SB_Busca"}, "E_Um"},
        {"Alt+V", {"E_Um exit"}, "E_Dois"},
        {"Alt+D", {}, "E_Um"},
        {"Alt+E", {}, "E_Um"},
        {"Alt+P", {}, "E_Um"},
        {"Ctrl+O", {}, "E_Um"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        auto& f = Application().CreateForm<TF_Atalhos>("F_Atalhos");
        f.Show();
        f.E_Um->SetFocus();
        TFormDriver d(f);
        d.Key(r.key);
        EXPECT_EQ(f.clicks, r.clicks);
        EXPECT_EQ(f.ActiveControl() ? f.ActiveControl()->Name() : "", r.focused);
        Application().FreeComponent(f);
    }
    // a page's tab: Alt with its letter shows the page
    auto& f = Application().CreateForm<TF_TresCampos>("F_Paginas");
    // The second part uses a plain form with two pages. The first sheet is the active one at the
    // start, so Alt+H has a page to change.
    auto& pages = CreateControl<TPageControl>(f, "PC_Paginas", &f);
    auto& um = CreateControl<TTabSheet>(f, "TS_Um", &pages);
    um.SetPageControl(&pages);
    um.SetCaption("&Geral");
    auto& dois = CreateControl<TTabSheet>(f, "TS_Dois", &pages);
    dois.SetPageControl(&pages);
    dois.SetCaption("&Historico");
    int mudou = 0;
    pages.OnChange = [&](TObject*) { ++mudou; };
    f.Show();
    // The temporary driver lasts for this single key, which is enough because the form keeps the
    // state.
    TFormDriver(f).Key("Alt+H");
    EXPECT_EQ(pages.ActivePage(), &dois);
    EXPECT_EQ(mudou, 1);
}
