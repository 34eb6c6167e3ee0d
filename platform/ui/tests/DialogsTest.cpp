// Messages and dialogs through the interaction, and what a script makes of them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedInteraction.h"

using namespace ui;

namespace {

TEST(ScriptedInteraction, AnswersMessagesInOrder) {
    TScriptedInteraction script;
    // Entries are used up in the order they are chained, so each call below must meet the entry at
    // the front of the script.
    script.Message("Deseja excluir registro?", mrYes).Message("Dados alterados", mrCancel).Input("Valor igual a", "10");
    TInteractionScope scope(script);
    EXPECT_EQ(MessageDlg("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
    // The scripted text is only "Dados alterados", so an entry matches on part of the message and
    // need not quote it whole.
    EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mbYesNoCancel),
              mrCancel);
    std::string value;
    EXPECT_TRUE(InputQuery("Filtro", "Valor igual a", value));
    EXPECT_EQ(value, "10");
    EXPECT_NO_THROW(script.Verify());
}

TEST(ScriptedInteraction, UnexpectedMessageFailsNamingIt) {
    TScriptedInteraction script;
    TInteractionScope scope(script);
    // Caught by hand rather than with EXPECT_THROW because the exception's text must be checked
    // too: it has to quote the message nobody expected.
    try {
        ShowMessage("Relatório exportado com sucesso");
        FAIL() << "an unexpected message must fail";
    } catch (const EInteractionFailure& e) {
        EXPECT_NE(std::string(e.what()).find("Relatório exportado com sucesso"), std::string::npos) << e.what();
    }
    // The script remembers the failure after the exception has been caught, so code that swallows
    // it still cannot make Verify pass.
    EXPECT_THROW(script.Verify(), EInteractionFailure);
}

TEST(ScriptedInteraction, ExpectedMessageNeverShownFailsNamingIt) {
    TScriptedInteraction script;
    // No answer is given here, and the report below shows that it then defaults to OK.
    script.Message("Selecione um campo disponível!");
    {
        TInteractionScope scope(script);
    }
    EXPECT_EQ(script.Problems(), "Never shown: message \"Selecione um campo disponível!\" answered OK\n");
    EXPECT_THROW(script.Verify(), EInteractionFailure);
}

TEST(ScriptedInteraction, MessageOutOfOrderFails) {
    TScriptedInteraction script;
    script.Message("primeira").Message("segunda");
    TInteractionScope scope(script);
    // Only the front entry is compared. "segunda" is in the script, but "primeira" is still
    // waiting before it, so the call fails instead of skipping ahead.
    EXPECT_THROW(ShowMessage("segunda"), EInteractionFailure);
}

TEST(ScriptedInteraction, AnswerMustBeOneOfTheButtons) {
    TScriptedInteraction script;
    // Cancel is a valid result in itself but is not among the Yes/No buttons of the call below,
    // and the script refuses an answer the user could not have given.
    script.Message("Confirma?", mrCancel);
    TInteractionScope scope(script);
    EXPECT_THROW(MessageDlg("Confirma?", TMsgDlgType::mtConfirmation, mbYesNo), EInteractionFailure);
}

TEST(ScriptedInteraction, NoInteractionInstalledFails) {
    // With no TInteractionScope alive the call throws. This also relies on the scopes of earlier
    // tests having uninstalled their interaction when they ended.
    EXPECT_THROW(ShowMessage("sem ninguém para responder"), EInteractionFailure);
}

// Records what the user is shown and whether the save still held its
// transaction then.
struct Recorder : TInteraction {
    // Set by hand in the tests and not linked to any transaction. It only chooses the prefix and
    // defers nothing itself.
    bool holding = true;
    std::vector<std::string> seen;
    TDialogAnswer Ask(const TDialogRequest& request) override {
        // The prefix is fixed when the message reaches the user, not when the code raised it,
        // which is how the tests tell a deferred message from an immediate one.
        seen.push_back((holding ? "held: " : "free: ") + request.Text);
        // Answers with the first button offered, so mbOK gives mrOk and mbYesNo gives mrYes.
        return TDialogAnswer{request.Buttons.front(), {}};
    }
    void RunModal(TCustomForm&) override {}
};

TEST(DeferredMessages, AnOkOnlyMessageWaitsForTheEndOfTheTransactionAndAQuestionKeepsItsPlace) {
    Recorder user;
    TInteractionScope scope(user);
    {
        TDeferredMessages avisos;
        // The caller gets mrOk although the user has seen nothing yet. That works because a
        // message with one button has only one possible answer.
        EXPECT_EQ(MessageDlg("Informe o fornecedor!", TMsgDlgType::mtError, mbOK), mrOk);
        EXPECT_EQ(MessageBox("Fornecedor bloqueado", "Fornecedor", MB_OK | MB_ICONERROR), IDOK);
        {
            TDeferredMessages interno;  // a save inside another: the outer one shows
            ShowMessage("Vencimento alterado");
            // Show on a nested scope hands its messages to the outer one, so the user's list is
            // still empty after this block.
            interno.Show();
        }
        EXPECT_TRUE(user.seen.empty());
        user.holding = false;  // committed or rolled back
        // Shows the three messages in the order they were raised, the nested one last. The scope's
        // end just below must not repeat them, as the exact list checks.
        avisos.Show();
    }
    EXPECT_EQ(user.seen, (std::vector<std::string>{"free: Informe o fornecedor!", "free: Fornecedor bloqueado",
                                                   "free: Vencimento alterado"}));

    user.seen.clear();
    user.holding = true;
    {
        TDeferredMessages avisos;
        ShowMessage("Primeiro aviso");
        // A question needs its real answer now, so it cannot wait. The message held before it is
        // shown first to keep the order, and both appear while the transaction is still held.
        // Deferral then resumes for the next message.
        EXPECT_EQ(MessageDlg("Confirma?", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
        ShowMessage("Depois da pergunta");
        // Must change before the closing brace, because the remaining message is shown while the
        // scope is being destroyed.
        user.holding = false;
    }  // the scope's end shows what it still holds
    EXPECT_EQ(user.seen,
              (std::vector<std::string>{"held: Primeiro aviso", "held: Confirma?", "free: Depois da pergunta"}));

    // no scope: shown at once
    user.seen.clear();
    // Left true on purpose: without a scope the message goes straight through and is recorded as
    // "held: ".
    user.holding = true;
    ShowMessage("Sem transação");
    EXPECT_EQ(user.seen, (std::vector<std::string>{"held: Sem transação"}));
}

TEST(DeferredMessages, ASaveInsideACallersTransactionShowsItsMessagesWhenThatTransactionEnds) {
    // The process id keeps test runs going on at the same time from sharing a file. A leftover
    // with the same name is removed first, since CREATE TABLE would fail on an existing table.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("korva_deferred_" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(path);
    db::Connection::Open(path)->Execute("CREATE TABLE KORVA.T (ID NUMBER(5))");
    db::TDatabase banco;
    banco.SetDatabaseName("Data_Base_Avisos");
    banco.Params().Add("SERVER NAME=" + path);
    banco.Params().Add("USER NAME=korva_test");
    banco.Open();
    Recorder user;
    TInteractionScope scope(user);
    struct Caso {
        bool commit;
    } casos[] = {{true}, {false}};
    // Commit and rollback must both release the messages. The row committed in the first pass
    // stays, and the second insert of the same ID is accepted because the column has no unique
    // constraint.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.commit ? "commit" : "rollback");
        user.seen.clear();
        // False for the whole pass, so the "free: " prefix proves nothing here. The evidence for
        // deferral is the empty list checked before the transaction ends.
        user.holding = false;
        banco.StartTransaction();  // the caller's own
        banco.ExecSQL("INSERT INTO KORVA.T (ID) VALUES (1)");
        {
            TDeferredMessages avisos;  // the save's
            ShowMessage("Vencimento alterado");
            // The save is finished but the caller's transaction is still open, so Show passes the
            // message on to wait for that transaction's end.
            avisos.Show();
        }
        // No TDeferredMessages is alive at this point. The open transaction alone makes this
        // message wait, queued behind the save's.
        ShowMessage("Depois do registro");
        EXPECT_TRUE(user.seen.empty());
        if (caso.commit) banco.Commit();
        else banco.Rollback();
        EXPECT_EQ(user.seen, (std::vector<std::string>{"free: Vencimento alterado", "free: Depois do registro"}));
        // nothing is held any more
        ShowMessage("Sem transação");
        // Two entries came from the transaction's end, so a third one means this message was shown
        // at once.
        EXPECT_EQ(user.seen.size(), 3u);
    }
    banco.Close();
    std::filesystem::remove(path);
}

TEST(MessageBox, FlagsGiveButtonsIconAndDefault) {
    struct Row {
        unsigned flags;
        const char* described;
    };
    // The icon flag picks the caption in brackets, with "Mensagem" when there is none.
    // MB_ICONERROR and MB_ICONSTOP are the same value, so both give "Erro".
    const Row rows[] = {
        {MB_OK, "[Mensagem] Título: texto (OK)"},
        {MB_OK | MB_ICONWARNING, "[Aviso] Título: texto (OK)"},
        {MB_YESNO | MB_ICONQUESTION, "[Confirmação] Título: texto (Yes/No)"},
        {MB_YESNOCANCEL | MB_ICONINFORMATION, "[Informação] Título: texto (Yes/No/Cancel)"},
        {MB_OKCANCEL | MB_ICONERROR, "[Erro] Título: texto (OK/Cancel)"},
        {MB_ABORTRETRYIGNORE, "[Mensagem] Título: texto (Abort/Retry/Ignore)"},
        {MB_RETRYCANCEL | MB_ICONSTOP, "[Erro] Título: texto (Retry/Cancel)"},
    };
    for (const Row& r : rows) {
        TScriptedInteraction script;
        script.Message("texto", TModalResult(mrNone));
        TInteractionScope scope(script);
        EXPECT_THROW(MessageBox("texto", "Título", r.flags), EInteractionFailure);  // None is no button
        // The box is recorded before its answer is checked, so its description is available even
        // though the call threw. The assertion stops the test before an empty list could be
        // indexed.
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0], r.described) << r.flags;
    }
}

TEST(MessageBox, SelfClosingBoxTimesOut) {
    TScriptedInteraction script;
    // Two entries for the same text: the first call takes the timeout and gives IDTIMEOUT, the
    // second takes the OK and gives IDOK.
    script.TimedOut("Processo concluído").Message("Processo concluído", mrOk);
    TInteractionScope scope(script);
    EXPECT_EQ(MessageBoxTimeout("Processo concluído", "Aviso", MB_OK, 3000), IDTIMEOUT);
    EXPECT_EQ(MessageBoxTimeout("Processo concluído", "Aviso", MB_OK, 3000), IDOK);
    EXPECT_EQ(script.Shown()[0], "[Mensagem] Aviso: Processo concluído (OK) closes after 3000 ms");
    EXPECT_NO_THROW(script.Verify());
}

TEST(FileDialogs, SaveAddsTheDefaultExtension) {
    struct Row {
        const char* chosen;
        const char* fileName;
    };
    // The extension is added only when the last part of the path has none. An existing ".xls" is
    // kept, and the dot in the folder "pasta.v2" does not count as an extension.
    const Row rows[] = {{"/tmp/relatorio", "/tmp/relatorio.xlsx"},
                        {"/tmp/relatorio.xls", "/tmp/relatorio.xls"},
                        {"/tmp/pasta.v2/relatorio", "/tmp/pasta.v2/relatorio.xlsx"}};
    for (const Row& r : rows) {
        TScriptedInteraction script;
        script.SaveFile(r.chosen);
        TInteractionScope scope(script);
        TSaveDialog dialog;
        dialog.DefaultExt = "xlsx";
        ASSERT_TRUE(dialog.Execute()) << r.chosen;
        EXPECT_EQ(dialog.FileName, r.fileName) << r.chosen;
    }
    TScriptedInteraction script;
    script.OpenFile("");
    TInteractionScope scope(script);
    TOpenDialog open;
    // Filled in beforehand so the last check can show that an Execute returning false leaves the
    // earlier name alone.
    open.FileName = "antes.txt";
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, "antes.txt");
}

TEST(Keys, ShortcutsReadAndWrite) {
    struct Row {
        const char* text;
        TShortCut shortcut;
        const char* written;
    };
    // Each text is read into a key code combined with modifier bits, then written back. Reading
    // ignores case while writing uses one fixed form, so "ctrl+ins" returns as "Ctrl+Ins". F3 is
    // 114 because function keys count up from F1 at 112.
    const Row rows[] = {
        {"Ins", VK_INSERT, "Ins"},
        {"Ctrl+S", scCtrl | 'S', "Ctrl+S"},
        {"Esc", VK_ESCAPE, "Esc"},
        {"Ctrl+Del", scCtrl | VK_DELETE, "Ctrl+Del"},
        {"Alt+Enter", scAlt | VK_RETURN, "Alt+Enter"},
        {"F3", 114, "F3"},
        {"F9", VK_F9, "F9"},
        {"F10", VK_F10, "F10"},
        {"Ctrl+F4", scCtrl | VK_F4, "Ctrl+F4"},
        {"ctrl+ins", scCtrl | VK_INSERT, "Ctrl+Ins"},
        {"Alt+F4", scAlt | VK_F4, "Alt+F4"},
        {"Shift+Tab", scShift | VK_TAB, "Shift+Tab"},
        {"Ctrl+Enter", scCtrl | VK_RETURN, "Ctrl+Enter"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TextToShortCut(r.text), r.shortcut) << r.text;
        EXPECT_EQ(ShortCutToText(r.shortcut), r.written) << r.text;
    }
    // A modifier without a key, a function key out of range, an unknown modifier and a key name
    // with an extra letter must each throw rather than yield some shortcut.
    for (const char* bad : {"Ctrl+", "F13", "Hyper+X", "Enterr"})
        EXPECT_THROW(TextToShortCut(bad), rtl::EConvertError) << bad;
}

TEST(Colors, NamedSystemColours) {
    struct Row {
        TColor color;
        const char* name;
    };
    // A colour without a name is written as "$" and eight hex digits, blue before green before
    // red: 106, 36, 10 become 6A, 24, 0A. Both forms must read back to the same value.
    const Row rows[] = {{clWhite, "clWhite"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
                        {clBtnFace, "clBtnFace"}, {clNavy, "clNavy"}, {RGB(10, 36, 106), "$006A240A"}};
    for (const Row& r : rows) {
        EXPECT_EQ(ColorToString(r.color), r.name);
        EXPECT_EQ(StringToColor(r.name), r.color) << r.name;
    }
    // Red sits in the lowest byte: 10 + 36 * 256 + 106 * 65536 = 6956042.
    EXPECT_EQ(RGB(10, 36, 106), 6956042);
}

}  // namespace
