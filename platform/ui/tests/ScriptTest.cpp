// The script format and its runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/ui/Script.h"
#include "platform/ui/tests/TestForms.h"

using namespace ui;
using uitest::TF_TresCampos;

namespace {

// Reads in binary so that the bytes compare as stored. A missing file throws, which fails the test
// with its path instead of comparing against empty text. Relative paths depend on the folder the
// tests run from.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing file " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A script names days from the session's day, so that it walks the same road
// whatever day it runs.
TEST(ScriptParse, DaysAndSlipsAreWrittenFromTheSessionsDay) {
    // The clock is shared by the whole program, so it is pinned here and given back at the end.
    // February 2027 has 28 days, which takes {hoje+3} over the month's end to 01/03/2027.
    rtl::SetClock([] { return rtl::EncodeDate(2027, 2, 26) + rtl::EncodeTime(10, 0, 0); });
    // {mes} is the first day of the month, moved by whole months: {mes+11} is January 2028. In a
    // slip's line or bar code just the four digits that hang on the day change, 1667 to 1737, and
    // the digits around them stay. An unknown name, an offset that is no number and an unclosed
    // brace are left as written.
    struct Row {
        const char* line;
        const char* expected;
    } rows[] = {
        {"set DBDateEdit2 {hoje}", "set DBDateEdit2 26/02/2027"},
        {"set DBDateEdit2 {hoje+3}", "set DBDateEdit2 01/03/2027"},
        {"set A {hoje-26} e {hoje+365 ddmmyyyy}", "set A 31/01/2027 e 26022028"},
        {"set P {mes-1 mmyyyy} {mes} {mes+11 mmyyyy} {mes-2 mm/yyyy}", "set P 012027 01/02/2027 012028 12/2026"},
        {"set E \"{linha hoje+3 34191.09123 34567.812341 56789.010008 2 16670000152030}\"",
         "set E \"34191.09123 34567.812341 56789.010008 2 17370000152030\""},
        {"set E {barra hoje+3 34191166700000250001090000012345678901234567}",
         "set E 34191173700000250001090000012345678901234567"},
        {"set E {nada} {hoje+x} {hoje", "set E {nada} {hoje+x} {hoje"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(ExpandDays(r.line, 1), r.expected);
    }
    // A slip's line with too few digits is an error, unlike the unknown words above, which pass
    // through unchanged.
    EXPECT_THROW(ExpandDays("set E {linha hoje+3 1234}", 7), EInteractionFailure);
    // The days are already written out when ParseScript hands over its commands, and a comment
    // line yields no command.
    const auto commands = ParseScript("# a title due in three days\nset DBDateEdit2 {hoje+3}\n");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].Text, "01/03/2027");
    rtl::SetClock(nullptr);
}

// Runs one line of every shape through the parser and compares the whole command, so a value that
// lands in the wrong field fails too.
TEST(ScriptParse, CommandsOfEachKind) {
    struct Row {
        const char* line;
        // The expected values are in the order line number, verb, target, text, column. For cell
        // and find the column is last in the command although the line writes it before the text.
        // Key names, answers and waiting times take the target's place.
        TScriptCommand expected;
    };
    // Verbs are put in lower case, and False is stored as "off". Unquoted text runs to the end of
    // the line, so "Conta corrente" needs no quotes; quotes are needed to keep outer blanks, for
    // the escapes \n and \", and for a column name with a blank in it.
    const Row rows[] = {
        {"set E_Codigo 123", {1, "set", "E_Codigo", "123", ""}},
        {"  SET E_Nome \"dois  espaços\"  ", {1, "set", "E_Nome", "dois  espaços", ""}},
        {"set E_Obs \"linha\\num \\\"x\\\"\"", {1, "set", "E_Obs", "linha\num \"x\"", ""}},
        {"set E_Vazio", {1, "set", "E_Vazio", "", ""}},
        {"type abc def", {1, "type", "", "abc def", ""}},
        {"key Ctrl+S", {1, "key", "Ctrl+S", "", ""}},
        {"key F3", {1, "key", "F3", "", ""}},
        {"click B_Grava", {1, "click", "B_Grava", "", ""}},
        {"check CheckBox1 on", {1, "check", "CheckBox1", "on", ""}},
        {"check CheckBox1 False", {1, "check", "CheckBox1", "off", ""}},
        {"select ComboBox1 Conta corrente", {1, "select", "ComboBox1", "Conta corrente", ""}},
        {"row DBGrid1 12", {1, "row", "DBGrid1", "12", ""}},
        {"mark DBGrid1 2", {1, "mark", "DBGrid1", "2", ""}},
        {"title DBGrid1 NOME", {1, "title", "DBGrid1", "NOME", ""}},
        {"answer Yes", {1, "answer", "Yes", "", ""}},
        {"answer OK /tmp/arquivo.rem", {1, "answer", "OK", "/tmp/arquivo.rem", ""}},
        {"wait 3000", {1, "wait", "3000", "", ""}},
        {"print", {1, "print", "", "", ""}},
        {"close Cancel", {1, "close", "Cancel", "", ""}},
        {"cell DTV QUANTIDADE 12,5", {1, "cell", "DTV", "12,5", "QUANTIDADE"}},
        {"cell DTV \"Tipo Und\" Peso", {1, "cell", "DTV", "Peso", "Tipo Und"}},
        {"cell DTV NOME \"dois  espaços\"", {1, "cell", "DTV", "dois  espaços", "NOME"}},
        {"cellbutton DTV CODIGO_PRODUTO", {1, "cellbutton", "DTV", "", "CODIGO_PRODUTO"}},
        {"cellclick DBGrid4 Observação", {1, "cellclick", "DBGrid4", "", "Observação"}},
        {"newrow DTV", {1, "newrow", "DTV", "", ""}},
        {"find grdOV ID_ORDEM_VENDA 5301", {1, "find", "grdOV", "5301", "ID_ORDEM_VENDA"}},
    };
    for (const Row& r : rows) {
        // A new command for every row, so that no field left from the former row can make a
        // comparison pass.
        TScriptCommand c;
        ASSERT_TRUE(ParseScriptLine(r.line, 1, c)) << r.line;
        EXPECT_EQ(c, r.expected) << r.line;
    }
    TScriptCommand c;
    // False means that the line holds no command; it is no error, and errors are thrown instead.
    EXPECT_FALSE(ParseScriptLine("   # só um comentário", 1, c));
    EXPECT_FALSE(ParseScriptLine("", 1, c));
}

// The line number is handed in by the caller, and 7 shows that the message repeats it instead of
// counting for itself.
TEST(ScriptParse, ErrorsNameTheLine) {
    struct Row {
        const char* line;
        const char* error;
    };
    const Row rows[] = {
        {"press Enter", "line 7: unknown command 'press'"},
        {"key", "line 7: key needs a key name"},
        {"key Ctrl+Hyper", "line 7: 'Ctrl+Hyper' is not a key"},
        {"click", "line 7: click needs a control name"},
        {"click B_OK agora", "line 7: text after the control name"},
        {"row DBGrid1 0", "line 7: row needs a row number from 1"},
        {"row DBGrid1 dois", "line 7: row needs a row number from 1"},
        {"check CB sim?", "line 7: check needs on or off"},
        {"answer Talvez", "line 7: 'Talvez' is not a modal result"},
        {"close OK agora", "line 7: text after the result"},
        {"set E_Um \"sem fim", "line 7: unterminated quoted text"},
        {"set E_Um \"a\" b", "line 7: text after the closing quote"},
        {"print E_Um", "line 7: print takes no argument"},
        {"wait logo", "line 7: wait needs a number"},
        {"cell DTV", "line 7: cell needs a column"},
        {"cellbutton DTV CODIGO agora", "line 7: text after the column"},
        {"cell DTV \"Tipo Und Peso", "line 7: unterminated quoted column"},
    };
    for (const Row& r : rows) {
        TScriptCommand c;
        try {
            ParseScriptLine(r.line, 7, c);
            // Reached when the parser takes a line it should refuse. Other exception types are not
            // caught here and fail the test by themselves.
            ADD_FAILURE() << "accepted: " << r.line;
        } catch (const EInteractionFailure& e) {
            EXPECT_EQ(std::string(e.what()), r.error) << r.line;
        }
    }
}

// The runs share one modal screen, opened by OpenScreen from inside the runner, so that the
// commands reach it while ShowModal is waiting.
class ScriptRun : public ::testing::Test {
protected:
    void TearDown() override { Application().DestroyComponents(); }

    // Opens the three-field screen modally, as a screen export does, and
    // frees it afterwards.
    static void OpenScreen(TModalResult* result) {
        auto& f = Application().CreateForm<TF_TresCampos>("F_TresCampos");
        // Lets a script provoke an error: leaving E_Um with "X" in it throws, and the runner then
        // expects an answer to the error's message.
        f.E_Um->OnExit = [&f](TObject*) {
            if (f.E_Um->Text() == "X") throw rtl::Exception("Código inválido");
        };
        // The question is asked for Cancel alone; OK closes at once. An answer other than Yes sets
        // canClose to false.
        f.OnCloseQuery = [&f](TObject*, bool& canClose) {
            if (f.ModalResult() == mrCancel)
                canClose = MessageDlg("Deseja sair?", TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
        };
        *result = f.ShowModal();
        Application().FreeComponent(f);
    }
};

// Opening the form and asking the question are two separate occasions for a warning, so a problem
// found both times is kept twice, the form's first.
TEST_F(ScriptRun, QuestionsAskedWhileTheCheckFindsAProblemAreWarned) {
    // a source that keeps the warnings, as the libraries' watched scripts do
    struct Watched : TListCommandSource {
        using TListCommandSource::TListCommandSource;
        std::function<std::string()> check;
        std::vector<std::string> warnings;
        // WarningWhileAsking returns empty text when there is no check or the check finds nothing,
        // and such text is not kept.
        void Keep(std::string w) {
            if (!w.empty()) warnings.push_back(std::move(w));
        }
        void Asking(const TDialogRequest* request) override { Keep(WarningWhileAsking(check, request)); }
        void ShowingModal(const TCustomForm& form) override { Keep(WarningWhileAsking(check, form)); }
    };
    struct Caso {
        const char* nome;
        std::function<std::string()> check;
        std::vector<std::string> warnings;
    } casos[] = {
        {"no check", nullptr, {}},
        {"the check finds nothing", [] { return std::string(); }, {}},
        {"a write transaction held",
         [] { return std::string("a question asked inside a write transaction"); },
         {"a question asked inside a write transaction: the form F_TresCampos",
          "a question asked inside a write transaction: [Confirmação] Confirmação: Deseja sair? (Yes/No)"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Esc asks to cancel, which brings up the closing question, and Yes lets the form close
        // with mrCancel. The script is the same for every case; just the check differs.
        Watched source(ParseScript("key Esc\nanswer Yes\n"));
        source.check = c.check;
        std::ostringstream out;
        TScriptRunner runner(source, out);
        TModalResult result = mrNone;
        EXPECT_TRUE(runner.Run([&] { OpenScreen(&result); })) << out.str();
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(source.warnings, c.warnings);
    }
}

// The output is compared character for character, so a change to the wording of the runner's
// prints has to be made in the .expected file as well.
TEST_F(ScriptRun, GoldenOutput) {
    const std::string script = ReadFile("tests/scripts/tres_campos.script");
    const std::string expected = ReadFile("tests/scripts/tres_campos.expected");
    TListCommandSource source(ParseScript(script));
    std::ostringstream out;
    TScriptRunner runner(source, out);
    TModalResult result = mrNone;
    EXPECT_TRUE(runner.Run([&] { OpenScreen(&result); }));
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(out.str(), expected);
}

TEST_F(ScriptRun, FailuresStopTheRunWithTheLine) {
    struct Row {
        const char* script;
        const char* lastLine;
    };
    const Row rows[] = {
        {"set E_Nada 1\n", "error: line 1: The form F_TresCampos has no component E_Nada\n"},
        {"set E_Um 1\n", "error: the script ended while the form F_TresCampos was open\n"},
        {"answer OK\n", "error: line 1: no message is shown to answer\n"},
        {"set E_Um X\nkey Enter\nclick B_OK\n",
         "error: line 3: click given where an answer to [Erro] Korva: Código inválido (OK) was due\n"},
        {"set E_Um X\nkey Enter\n", "error: the script ended before answering [Erro] Korva: Código inválido (OK)\n"},
    };
    for (const Row& r : rows) {
        TListCommandSource source(ParseScript(r.script));
        std::ostringstream out;
        TScriptRunner runner(source, out);
        TModalResult result = mrNone;
        EXPECT_FALSE(runner.Run([&] { OpenScreen(&result); })) << r.script;
        std::string text = out.str();
        // The output before the error varies with the script, so just the text from the last
        // "error: " on is compared.
        size_t last = text.rfind("error: ");
        // Stops here when no error was printed, since substr would throw on npos.
        ASSERT_NE(last, std::string::npos) << text;
        EXPECT_EQ(text.substr(last), r.lastLine) << r.script;
        // A run that stopped may leave its form behind; it is cleared so that the next row opens a
        // new one under the same name.
        Application().DestroyComponents();
    }
}

// The script is read and parsed as a whole before the screen opens. The first line of the bad
// script is valid, and still the opening function is not called.
TEST_F(ScriptRun, ScriptFileThatCannotBeReadOrParsed) {
    std::ostringstream out;
    bool opened = false;
    EXPECT_FALSE(RunScreenScript("tests/scripts/nao_existe.script", [&] { opened = true; }, out));
    EXPECT_EQ(out.str(), "error: cannot read the script tests/scripts/nao_existe.script\n");
    const std::string bad = ::testing::TempDir() + "korva_ui_bad.script";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the script is read.
    std::ofstream(bad) << "set E_Um 1\nclik B_OK\n";
    // Empties the text of the first failure, so that the next comparison sees the second alone.
    out.str("");
    EXPECT_FALSE(RunScreenScript(bad, [&] { opened = true; }, out));
    EXPECT_EQ(out.str(), "error: line 2: unknown command 'clik'\n");
    EXPECT_FALSE(opened);
    std::remove(bad.c_str());
}

// Here the commands come from a stream instead of a parsed list. The run without a print command
// writes just the opening and the closing of the form.
TEST_F(ScriptRun, StandardInputDrivesTheScreen) {
    std::istringstream in("set E_Dois 5\nclick B_OK\n");
    TStreamCommandSource source(in);
    std::ostringstream out;
    TScriptRunner runner(source, out);
    TModalResult result = mrNone;
    EXPECT_TRUE(runner.Run([&] { OpenScreen(&result); }));
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(out.str(), "modal: F_TresCampos\nclosed: F_TresCampos OK\n");
}

}  // namespace
