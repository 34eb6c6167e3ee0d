// Focus, keys, modal runs and the life of forms.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/Driver.h"
#include "platform/ui/Script.h"
#include "platform/ui/ScriptedInteraction.h"
#include "platform/ui/tests/TestForms.h"

using namespace ui;
using uitest::TF_TresCampos;

namespace {

// Each test starts with no forms and no error hook, since the application object outlives the
// tests and would carry both over.
class FormsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Releases forms whose freeing was put off by caFree, before the ones still owned by the
        // application are destroyed.
        Application().ProcessMessages();
        Application().DestroyComponents();
        // A hook set by a test captures that test's local variables by reference, so it must not
        // stay on the application for the next one.
        Application().OnException = nullptr;
    }
    // The messages and modal forms a test expects. They are added first, then a TInteractionScope
    // puts the script in use, and Verify checks at the end that they came up.
    TScriptedInteraction script;
};

TEST_F(FormsTest, EnterMovesFocusToNextEdit) {
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    f.Show();
    TFormDriver d(f);
    ASSERT_EQ(f.ActiveControl(), f.E_Um);
    d.SetText("E_Um", "1");
    d.Key("Enter");
    EXPECT_EQ(f.ActiveControl(), f.E_Dois);
    d.Key("Enter");
    EXPECT_EQ(f.ActiveControl(), f.E_Tres);
    // Enter moved the focus without adding a character to the edit.
    EXPECT_EQ(f.E_Um->Text(), "1");
    script.Verify();
}

TEST_F(FormsTest, RejectedExitShowsMessageAndKeepsFocus) {
    script.Message("Código inválido");
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int exits = 0;
    // Raising from the exit is how a field refuses its value: the error is shown as a message and
    // the focus stays where it was.
    f.E_Um->OnExit = [&](TObject*) {
        ++exits;
        if (f.E_Um->Text() == "X") throw rtl::Exception("Código inválido");
    };
    f.Show();
    TFormDriver d(f);
    d.SetText("E_Um", "X");
    d.Key("Enter");
    EXPECT_EQ(f.ActiveControl(), f.E_Um);
    // One attempt to leave gives one exit; showing the message and keeping the focus do not run it
    // again.
    EXPECT_EQ(exits, 1);
    // A corrected value lets the focus go.
    d.SetText("E_Um", "7");
    // The same handler runs again with "7", raises nothing, and the move goes ahead.
    d.Key("Enter");
    EXPECT_EQ(f.ActiveControl(), f.E_Dois);
    script.Verify();
}

TEST_F(FormsTest, ExitThatTakesTheFocusBackKeepsIt) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int outOfRange = 0;
    // Refuses the value without an exception: it takes the focus back itself, so no message is
    // expected here.
    f.E_Um->OnExit = [&](TObject*) {
        if (f.E_Um->Text() == "101") {
            ++outOfRange;
            f.E_Um->SelectAll();
            f.E_Um->SetFocus();
        }
    };
    f.Show();
    TFormDriver d(f);
    d.SetText("E_Um", "101");
    // The click first tries to move the focus to B_OK. The exit takes it back, and the form stays
    // open on E_Um.
    d.Click("B_OK");
    EXPECT_EQ(f.ActiveControl(), f.E_Um);
    EXPECT_EQ(outOfRange, 1);
    // All three characters of "101" are still selected, so taking the focus back did not undo the
    // SelectAll made just before it.
    EXPECT_EQ(f.E_Um->SelLength(), 3);
    d.SetText("E_Um", "100");
    d.Key("Tab");
    EXPECT_EQ(f.ActiveControl(), f.E_Dois);
}

TEST_F(FormsTest, SettingNoActiveControlRunsTheExit) {
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    std::vector<std::string> events;
    f.E_Dois->OnEnter = [&](TObject*) { events.push_back("enter"); };
    f.E_Dois->OnExit = [&](TObject*) { events.push_back("exit"); };
    f.Show();
    f.E_Dois->SetFocus();
    // On a form that is showing, clearing the active control counts as leaving it, so its exit
    // runs although no other control is entered.
    f.SetActiveControl(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(f.ActiveControl(), nullptr);
}

TEST_F(FormsTest, ActiveControlSetBeforeShowEntersOnShow) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int enters = 0, exits = 0;
    f.E_Dois->OnEnter = [&](TObject*) { ++enters; };
    f.E_Um->OnExit = [&](TObject*) { ++exits; };
    // Choosing E_Um and then E_Dois before Show just replaces the remembered control. When the
    // form shows, E_Dois is entered once and E_Um, which never had the focus, has no exit.
    f.SetActiveControl(f.E_Um);
    f.SetActiveControl(f.E_Dois);  // design time: no events yet
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(exits, 0);
    f.Show();
    EXPECT_EQ(f.ActiveControl(), f.E_Dois);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(FormsTest, TabOrderSkipsDisabledHiddenAndNoTabStop) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    f.E_Dois->SetEnabled(false);
    // The order becomes E_Tres, E_Um, E_Dois, B_OK, B_Cancela, with E_Dois disabled.
    f.E_Tres->SetTabOrder(0);  // now first
    f.Show();
    EXPECT_EQ(f.ActiveControl(), f.E_Tres);
    // The first flag is the direction, true for forward; the second limits the search to controls
    // with a TabStop. From E_Tres it gives E_Um, and the next call passes over E_Dois to B_OK.
    f.SelectNext(f.ActiveControl(), true, true);
    EXPECT_EQ(f.ActiveControl(), f.E_Um);
    f.SelectNext(f.ActiveControl(), true, true);
    EXPECT_EQ(f.ActiveControl(), f.B_OK);
    // With B_Cancela out of the way, B_OK is the last stop. Forward from it therefore wraps to
    // E_Tres, and backward from E_Tres wraps to B_OK again.
    f.B_Cancela->SetTabStop(false);
    f.SelectNext(f.ActiveControl(), true, true);
    EXPECT_EQ(f.ActiveControl(), f.E_Tres);  // wraps
    f.SelectNext(f.ActiveControl(), false, true);
    EXPECT_EQ(f.ActiveControl(), f.B_OK);
    // A disabled control refuses the focus by raising, even on a form that is showing; SelectNext
    // passes over it quietly instead.
    EXPECT_THROW(f.E_Dois->SetFocus(), rtl::Exception);
}

TEST_F(FormsTest, ModalFormClosedWithOkReturnsOk) {
    // These steps are stored now and run later, while ShowModal is waiting, which is why they are
    // given before the form exists.
    script.Modal("F_TresCampos", [](TFormDriver& d) {
        d.SetText("E_Um", "abc");
        d.Click("B_OK");
    });
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(f.E_Um->Text(), "abc");
    // ShowModal hides the form but does not free it, so the caller can still read its controls, as
    // the check on E_Um does.
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(f.log, (std::vector<std::string>{"create", "show"}));
    // The list is static and collects names across tests, so it is emptied just before the free
    // that is being checked.
    TF_TresCampos::destroyed().clear();
    Application().FreeComponent(f);
    EXPECT_EQ(TF_TresCampos::destroyed(), (std::vector<std::string>{"F_TresCampos"}));
    EXPECT_EQ(Screen().FindForm("F_TresCampos"), nullptr);
    script.Verify();
}

TEST_F(FormsTest, CloseEventsRunOnceForAModalForm) {
    script.Modal("F_TresCampos", [](TFormDriver& d) {
        d.Click("B_OK");
        d.Key("F9");  // nothing more happens to a closed form
    });
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int closes = 0;
    // Counts the close events. The click on B_OK runs this once, and neither the key sent
    // afterwards nor the return from ShowModal runs it again.
    f.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(closes, 1);
    script.Verify();
}

TEST_F(FormsTest, CloseQueryCanKeepModalFormOpen) {
    script.Modal("F_TresCampos", [](TFormDriver& d) {
        d.Key("Esc");  // the popup menu's Esc: Close -> Cancel, refused once
        // The refusal also clears the result; a leftover mrCancel would still mark the form as
        // closing.
        EXPECT_EQ(d.Form().ModalResult(), mrNone);
        d.Key("Esc");
    });
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int asked = 0;
    // Compares after counting: the first question gives 1 > 1, which refuses, and the second gives
    // 2 > 1, which lets the form close.
    f.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
    script.Verify();
}

TEST_F(FormsTest, CloseActionFreeReleasesTheForm) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    // The release waits for the message loop, so this handler and Close itself can finish on a
    // form that still exists.
    f.OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
    TF_TresCampos::destroyed().clear();
    f.Show();
    f.Close();
    EXPECT_TRUE(TF_TresCampos::destroyed().empty());  // freed only when messages are processed
    Application().ProcessMessages();
    EXPECT_EQ(TF_TresCampos::destroyed(), (std::vector<std::string>{"F_TresCampos"}));
}

TEST_F(FormsTest, KeyPreviewSeesKeysBeforeTheControl) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    std::vector<std::string> order;
    f.OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        order.push_back("form");
        // Setting the key to zero consumes it. F9 therefore logs form and edit, while F3 logs form
        // alone.
        if (key == VK_F3) key = 0;
    };
    f.E_Um->OnKeyDown = [&](TObject*, Word&, TShiftState) { order.push_back("edit"); };
    f.Show();
    TFormDriver d(f);
    d.Key("F9");
    d.Key("F3");
    EXPECT_EQ(order, (std::vector<std::string>{"form", "edit", "form"}));
    f.SetKeyPreview(false);
    d.Key("F3");
    // Without the preview F3 goes to the edit, so the last entry changes from "form" to "edit".
    EXPECT_EQ(order.back(), "edit");
}

TEST_F(FormsTest, MenuShortcutsReachTheItems) {
    struct Row {
        const char* key;
        const char* item;
    };
    const Row rows[] = {{"Ins", "Novo1"}, {"Ctrl+S", "Grava1"}, {"Ctrl+Del", "Exclui1"},
                        {"Alt+Enter", "Altera1"}, {"F3", "Pesquisar1"}, {"F9", "Atualiza1"},
                        {"F10", "Imprime1"}};
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    std::vector<std::string> clicked;
    for (const Row& r : rows) {
        // The items sit in a popup menu that is not opened here; their shortcuts must work from
        // the form all the same.
        TMenuItem& item = f.PopupMenu1->AddItem(f, r.item, r.item, TextToShortCut(r.key));
        item.OnClick = [&clicked, name = std::string(r.item)](TObject*) { clicked.push_back(name); };
    }
    f.Show();
    TFormDriver d(f);
    for (const Row& r : rows) {
        clicked.clear();
        d.Key(r.key);
        // Compares the whole list, so a key that also set off a second item would fail.
        EXPECT_EQ(clicked, std::vector<std::string>{r.item}) << r.key;
    }
    // Disabled by property name and text. Its shortcut is still assigned, but pressing it must no
    // longer click the item.
    f.FindComponent("Novo1")->SetProperty("Enabled", "False");
    clicked.clear();
    d.Key("Ins");
    EXPECT_TRUE(clicked.empty());
}

TEST_F(FormsTest, ErrorInHandlerGoesToApplicationHook) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    std::string seen;
    Application().OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
    // Without a result of its own the button just runs its handler, so the click tests the error
    // path and not the closing of the form.
    f.B_OK->SetModalResult(mrNone);
    f.B_OK->OnClick = [](TObject*) { throw rtl::Exception("ORA-00001: unique constraint"); };
    f.Show();
    TFormDriver d(f);
    d.Click("B_OK");
    EXPECT_EQ(seen, "ORA-00001: unique constraint");
    seen.clear();
    // Abort raises an exception meant to stop the work silently. The hook is not told, so seen
    // keeps the empty value set above.
    f.B_OK->OnClick = [](TObject*) { rtl::Abort(); };
    d.Click("B_OK");
    EXPECT_EQ(seen, "");  // the silent abort shows nothing
}

// A form is freed from destructors: an error raised while it is destroyed
// (its own OnDestroy, or an event that OnDestroy sets off) goes to the
// application's handler and the freeing goes on, whoever frees it.
TEST_F(FormsTest, ErrorWhileAFormIsDestroyedGoesToApplicationHook) {
    std::vector<std::string> seen;
    Application().OnException = [&](TObject*, const std::exception& e) { seen.push_back(e.what()); };
    {
        // Owned by this block and not by the application: the form is destroyed at the closing
        // brace, where an escaping exception would end the program.
        auto f = MakeOwned<TF_TresCampos>("F_TresCampos");
        f->B_OK->OnClick = [](TObject*) { throw rtl::Exception("Q_Lista: Cannot perform this operation on a closed dataset"); };
        // The error starts two events deep: OnDestroy clicks the button, and the button's handler
        // raises.
        f->OnDestroy = [&](TObject*) { f->B_OK->Click(); };
        f->Show();
    }
    auto& g = Application().CreateForm<TF_TresCampos>("F_TresCampos2");
    g.OnDestroy = [](TObject*) { throw rtl::Exception("ORA-01002: fetch out of sequence"); };
    // The second way to free a form, through its owner. Both errors must reach the hook in the
    // order they happened.
    Application().FreeComponent(g);
    EXPECT_EQ(seen, (std::vector<std::string>{"Q_Lista: Cannot perform this operation on a closed dataset",
                                              "ORA-01002: fetch out of sequence"}));
    // The form is gone from its owner although its OnDestroy failed, so the error did not stop the
    // freeing halfway.
    EXPECT_EQ(Application().FindComponent("F_TresCampos2"), nullptr);
    // a handler that cannot show it either (the screens are going): the message still reaches standard error
    Application().OnException = [](TObject*, const std::exception&) { throw rtl::Exception("F_Erro is gone"); };
    auto& h = Application().CreateForm<TF_TresCampos>("F_TresCampos3");
    h.OnDestroy = [](TObject*) { throw rtl::Exception("Q_Lista: Cannot perform this operation on a closed dataset"); };
    ::testing::internal::CaptureStderr();
    // Both OnDestroy and the hook raise here. The text that reaches standard error is the first
    // error, the one from OnDestroy, with the form's name in front.
    Application().FreeComponent(h);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "F_TresCampos3: Q_Lista: Cannot perform this operation on a closed dataset\n");
}

TEST_F(FormsTest, FreeingTheFocusedControlForgetsIt) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    f.Show();
    f.E_Dois->SetFocus();
    // Frees the edit through its owner while it has the focus. The form must drop its pointer to
    // it, or ActiveControl would return a deleted object.
    f.FreeComponent(*f.E_Dois);
    EXPECT_EQ(f.ActiveControl(), nullptr);
    // Three edits and two buttons, less the freed one. The popup menu and its item are components
    // but not controls, so they are not counted.
    EXPECT_EQ(f.ControlCount(), 4);
}

TEST_F(FormsTest, ComponentNamesAreUniquePerOwner) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    // Names are compared without regard to case, so e_um clashes with E_Um.
    EXPECT_THROW(Create<TEdit>(f, "e_um"), rtl::Exception);
    EXPECT_EQ(f.FindComponent("e_DOIS"), f.E_Dois);
    auto names = std::vector<std::string>{};
    for (TComponent* c : f.ComponentList()) names.push_back(c->Name());
    // The list also shows that the refused e_um left nothing behind in the form.
    EXPECT_EQ(names, (std::vector<std::string>{"E_Um", "E_Dois", "E_Tres", "B_OK", "B_Cancela", "PopupMenu1",
                                               "Sair1"}));
}

TEST_F(FormsTest, ExactClassTellsDerivedControlsApart) {
    // Adds nothing to TEdit, so the exact type is all that tells the two apart.
    class TNumericEdit : public TEdit {};
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    auto& n = CreateControl<TNumericEdit>(f, "NumEdit1", &f);
    EXPECT_TRUE(IsExactly<TEdit>(*f.E_Um));
    EXPECT_FALSE(IsExactly<TEdit>(n));
    // A cast accepts derived classes where IsExactly does not, so the two checks answer different
    // questions about the same object.
    EXPECT_NE(dynamic_cast<TCustomEdit*>(&n), nullptr);
    // The class is declared inside a function and registered nowhere in the test, and the name
    // still comes out without any prefix.
    EXPECT_EQ(n.ClassName(), "TNumericEdit");
    EXPECT_EQ(f.E_Um->ClassName(), "TEdit");
    EXPECT_EQ(f.ClassName(), "TF_TresCampos");
}

TEST_F(FormsTest, TimersRunOnTheApplicationClock) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    auto& timer = Create<TTimer>(f, "Timer1");
    int fired = 0;
    timer.SetInterval(1000);
    timer.OnTimer = [&](TObject*) { ++fired; };
    // Time moves when it is advanced by hand, so the test does not wait. At 999 ms the first
    // interval is not complete; 2001 more make 3000, and one large step must fire the timer for
    // each of its three intervals.
    Application().AdvanceTime(999);
    EXPECT_EQ(fired, 0);
    Application().AdvanceTime(2001);
    EXPECT_EQ(fired, 3);
    timer.SetEnabled(false);
    Application().AdvanceTime(5000);
    EXPECT_EQ(fired, 3);
}

TEST_F(FormsTest, ModalFormFreedByItsCloseReturnsFirst) {
    // caFree on a modal form: ShowModal returns its result and the form is
    // freed afterwards, whoever drives it.
    struct Row {
        const char* name;
        bool nested;  // opened from a click on another modal form
    };
    const Row rows[] = {{"opened by the screen", false}, {"opened from a button of another form", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row has its own script, because the nested one expects an extra modal form.
        TScriptedInteraction s;
        TModalResult inner = mrNone;
        // Used by both rows. It touches nothing of the form after ShowModal returns, since the
        // form may be freed as soon as messages are processed.
        auto openFreed = [&inner] {
            auto& f = Application().CreateForm<TF_TresCampos>("F_Livre");
            f.OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
            inner = f.ShowModal();
        };
        if (r.nested) {
            // Added before F_Livre's steps because this form opens first and F_Livre opens from
            // inside its click.
            s.Modal("F_TresCampos", [](TFormDriver& d) {
                d.Click("B_Cancela");  // its click opens F_Livre
                EXPECT_EQ(Screen().FindForm("F_Livre"), nullptr);  // freed once the click is done
                d.Click("B_OK");
            });
        }
        s.Modal("F_Livre", [](TFormDriver& d) {
            d.SetText("E_Um", "1");
            d.Click("B_OK");
            EXPECT_TRUE(Screen().IsAlive(&d.Form()));  // still there while ShowModal runs
        });
        TInteractionScope scope(s);
        TF_TresCampos::destroyed().clear();
        if (r.nested) {
            auto& outer = Application().CreateForm<TF_TresCampos>("F_TresCampos");
            // The button would otherwise close the outer form with its own result; now its click
            // just opens the inner one.
            outer.B_Cancela->SetModalResult(mrNone);
            outer.B_Cancela->OnClick = [&](TObject*) { openFreed(); };
            EXPECT_EQ(outer.ShowModal(), mrOk);
            Application().FreeComponent(outer);
        } else {
            openFreed();
        }
        EXPECT_EQ(inner, mrOk);
        // In the row without nesting nothing has processed messages since ShowModal returned, so
        // the freeing is still pending here.
        Application().ProcessMessages();
        EXPECT_EQ(Screen().FindForm("F_Livre"), nullptr);
        // Looks at the front because the nested row also frees the outer form, which comes after
        // F_Livre in the list.
        EXPECT_EQ(TF_TresCampos::destroyed().front(), "F_Livre");
        s.Verify();
    }
}

TEST_F(FormsTest, ModalFormFreedByItsCloseUnderTheScriptRunner) {
    // There is no close command: the click on B_OK ends the modal run by itself.
    std::istringstream in("set E_Um 7\nclick B_OK\n");
    TStreamCommandSource source(in);
    std::ostringstream out;
    TScriptRunner runner(source, out);
    TModalResult result = mrNone;
    TF_TresCampos::destroyed().clear();
    EXPECT_TRUE(runner.Run([&] {
        auto& f = Application().CreateForm<TF_TresCampos>("F_Livre");
        f.OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
        result = f.ShowModal();
    }));
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(out.str(), "modal: F_Livre\nclosed: F_Livre OK\n");
    // The test processes no messages of its own here, so the runner must have released the form by
    // the time Run returned.
    EXPECT_EQ(TF_TresCampos::destroyed(), std::vector<std::string>{"F_Livre"});
}

TEST_F(FormsTest, CloseRefusedByAnErrorKeepsTheModalFormOpen) {
    struct Row {
        const char* name;
        bool inCloseQuery;
        bool abort;
        const char* message;  // nullptr: nothing shown
    };
    const Row rows[] = {
        {"error in OnCloseQuery", true, false, "Falha ao gravar"},
        {"Abort in OnCloseQuery", true, true, nullptr},
        {"error in OnClose", false, false, "Falha ao gravar"},
        {"Abort in OnClose", false, true, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TScriptedInteraction s;
        // The first click is refused, which leaves the form visible with its result back at
        // mrNone. The second has to work, or ShowModal would not return.
        s.Modal("F_TresCampos", [](TFormDriver& d) {
            d.Click("B_OK");
            EXPECT_TRUE(d.Form().Visible());
            EXPECT_EQ(d.Form().ModalResult(), mrNone);
            d.Click("B_Cancela");
        });
        // An ordinary error is shown to the user, while Abort stops the closing without a message,
        // so just the first kind is expected.
        if (r.message) s.Message(r.message);
        TInteractionScope scope(s);
        auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
        auto fail = [&f, abort = r.abort] {
            // The form already holds its new result while the close events run. That is how the
            // handler fails for B_OK and lets B_Cancela through.
            if (f.ModalResult() != mrOk) return;  // only the save fails
            if (abort) rtl::Abort();
            throw rtl::Exception("Falha ao gravar");
        };
        // The same failure is placed in one event or the other, because closing must be refused
        // alike from both.
        if (r.inCloseQuery) f.OnCloseQuery = [fail](TObject*, bool&) { fail(); };
        else f.OnClose = [fail](TObject*, TCloseAction&) { fail(); };
        EXPECT_EQ(f.ShowModal(), mrCancel);  // never OK: the save did not happen
        s.Verify();
        Application().FreeComponent(f);
    }
}

// A form whose create or show handler fails as the row says.
class TF_Falha : public TF_TresCampos {
public:
    // Static, because the create handler runs inside CreateForm, before the caller has a form on
    // which to set anything.
    static inline int mode = 0;  // 1 create error, 2 create Abort, 3 show error, 4 show Abort
    TF_Falha() {
        // Set in the constructor for the same reason: after CreateForm returns it would be too
        // late to take part in the creation.
        OnCreate = [](TObject*) {
            if (mode == 1) throw rtl::Exception("Falha ao abrir");
            if (mode == 2) rtl::Abort();
        };
        OnShow = [](TObject*) {
            if (mode == 3) throw rtl::Exception("Falha ao abrir");
            if (mode == 4) rtl::Abort();
        };
    }
};

TEST_F(FormsTest, ErrorInCreateOrShowIsShownAndTheFormOpens) {
    struct Row {
        int mode;
        bool message;
    };
    const Row rows[] = {{1, true}, {2, false}, {3, true}, {4, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        TScriptedInteraction s;
        if (r.message) s.Message("Falha ao abrir");
        TInteractionScope scope(s);
        // Must be set before CreateForm, since modes 1 and 2 act during it.
        TF_Falha::mode = r.mode;
        auto& f = Application().CreateForm<TF_Falha>("F_Falha");
        f.Show();
        EXPECT_TRUE(f.Visible());
        // The form ends up usable in all four modes: a failed create or show handler stops neither
        // the showing nor the first focus.
        EXPECT_EQ(f.ActiveControl(), f.E_Um);
        s.Verify();
        Application().FreeComponent(f);
    }
    // The mode outlives this test, so it goes back to the value with which neither handler fails.
    TF_Falha::mode = 0;
}

TEST_F(FormsTest, ActivateRunsAgainWhenAMessageOrAModalFormCloses) {
    // The steps are listed in the order they come up: the message first, then the modal form.
    script.Message("Gravado").Modal("F_Detalhe", [](TFormDriver& d) { d.Click("B_OK"); });
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int activations = 0;
    f.OnActivate = [&](TObject*) { ++activations; };
    f.Show();
    // Showing the form counts as its first activation. The message and the modal form each take
    // the activation away and give it back on closing, which makes 2 and then 3.
    EXPECT_EQ(activations, 1);
    ShowMessage("Gravado");
    EXPECT_EQ(activations, 2);
    auto& detalhe = Application().CreateForm<TF_TresCampos>("F_Detalhe");
    detalhe.ShowModal();
    EXPECT_EQ(activations, 3);
    script.Verify();
}

TEST_F(FormsTest, ErrorInActivateAfterAMessageIsShownOnce) {
    script.Message("Gravado").Message("Falha ao ativar");
    TInteractionScope scope(script);
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int activations = 0;
    f.OnActivate = [&](TObject*) {
        // Lets the activation made by Show pass and fails from the second one on, which comes when
        // the first message closes.
        if (++activations > 1) throw rtl::Exception("Falha ao ativar");
    };
    f.Show();
    ShowMessage("Gravado");
    // Closing the error's own message must not activate the form again: the handler would fail
    // once more, show another message, and so on.
    EXPECT_EQ(activations, 2);
    script.Verify();
}

TEST_F(FormsTest, ButtonsAndTheFormsModalResult) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    auto& fechar = CreateControl<TBitBtn>(f, "B_Fechar", &f);
    // The kind alone gives the button its closing behaviour; the test sets no result on it.
    fechar.SetKind(TBitBtnKind::bkClose);
    int fecharClicks = 0;
    fechar.OnClick = [&](TObject*) { ++fecharClicks; };
    auto& neutro = CreateControl<TButton>(f, "B_Neutro", &f);
    f.Show();
    TFormDriver d(f);
    // A button without a result clears the form's.
    f.SetModalResult(mrOk);
    // The form was given mrOk just before. The click copies the button's own empty result over it,
    // so an older result does not survive.
    d.Click("B_Neutro");
    EXPECT_EQ(f.ModalResult(), mrNone);
    // A close button closes the form instead of running its handler.
    d.Click("B_Fechar");
    // The form is hidden and the click counter stays at 0, although the button has a handler.
    EXPECT_FALSE(f.Visible());
    EXPECT_EQ(fecharClicks, 0);
    (void)neutro;
}

TEST_F(FormsTest, ClickOnAButtonWithoutTabStopTakesTheFocus) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    int exits = 0, clicks = 0;
    f.E_Um->OnExit = [&](TObject*) { ++exits; };
    // Takes the button out of the Tab order; a click must still move the focus to it and run
    // E_Um's exit.
    f.B_OK->SetTabStop(false);
    f.B_OK->SetModalResult(mrNone);
    f.B_OK->OnClick = [&](TObject*) { ++clicks; };
    auto& speed = CreateControl<TSpeedButton>(f, "SB_Busca", &f);
    speed.OnClick = [&](TObject*) { ++clicks; };
    f.Show();
    TFormDriver d(f);
    d.Click("SB_Busca");  // no window: the edit keeps the focus
    EXPECT_EQ(f.ActiveControl(), f.E_Um);
    EXPECT_EQ(exits, 0);
    d.Click("B_OK");
    EXPECT_EQ(f.ActiveControl(), f.B_OK);
    EXPECT_EQ(exits, 1);
    // One click from each button: the speed button ran its handler without taking the focus, B_OK
    // after taking it.
    EXPECT_EQ(clicks, 2);
}

TEST_F(FormsTest, TypedKeysReachKeyDownAndAZeroedKeyKeepsItsCharacter) {
    auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
    // The form's preview and its key press handler are switched off, so the log shows how the edit
    // alone treats the keys.
    f.SetKeyPreview(false);
    f.OnKeyPress = nullptr;
    std::vector<std::string> log;
    f.E_Um->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        log.push_back("down " + KeyToText(key));
        // Clears the key for Enter alone, to see what a consumed key down leaves of the rest of
        // the sequence.
        if (key == VK_RETURN) key = 0;
    };
    f.E_Um->OnKeyPress = [&](TObject*, char32_t& key) { log.push_back("press " + std::to_string(key)); };
    f.E_Um->OnKeyUp = [&](TObject*, Word& key, TShiftState) { log.push_back("up " + KeyToText(key)); };
    f.Show();
    TFormDriver d(f);
    d.Type("a1");
    d.Key("Enter");
    // Key down and key up name the key, so a typed "a" gives A, while key press carries the
    // character: 97 for "a", 49 for "1". The cleared Enter still gives its character 13, but no
    // key up.
    EXPECT_EQ(log, (std::vector<std::string>{"down A", "press 97", "up A", "down 1", "press 49", "up 1",
                                             "down Enter", "press 13"}));
    // The character 13 reached the edit's handler without becoming part of its text.
    EXPECT_EQ(f.E_Um->Text(), "a1");
}

}  // namespace

namespace {

TEST(Cursor, ScopeRestoresTheCursorAlsoOnError) {
    // Sets a known starting value, since the cursor belongs to the application and another test
    // may have changed it.
    Application().SetCursor(TCursor::crDefault);
    try {
        // A named variable, so that it lasts until the try block ends; its destructor puts the
        // former cursor back while the exception is on its way out.
        TCursorScope wait(TCursor::crHourGlass);
        EXPECT_EQ(Application().Cursor(), TCursor::crHourGlass);
        throw rtl::Exception("falha ao abrir a consulta");
    } catch (const rtl::Exception&) {
    }
    // Read through the screen and not the application, which also shows that both give the same
    // cursor.
    EXPECT_EQ(Screen().Cursor, TCursor::crDefault);
}

}  // namespace
