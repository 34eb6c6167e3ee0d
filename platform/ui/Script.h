#pragma once
// Scripts that drive screens without a display, one command a line:
//
//   # a comment
//   set E_Codigo 123            type a value into a control (focus, replace)
//   set E_Nome "two  blanks"    quoted text keeps its blanks; \" \\ \n escapes
//   type abc                    type into the focused control
//   key Enter                   press a key: Tab, Esc, F3, Ctrl+S, Alt+Enter, Ins
//   click B_Grava               click a button, check box or tab
//   dblclick DBGrid1            double-click a control
//   focus E_Codigo              click into a control
//   check CheckBox1 on          tick (on) or untick (off) a check box
//   select ComboBox1 Item text  choose an item of a combo, list, radio group or page control
//   row DBGrid1 3               choose a row of a grid or list (1 = first)
//   mark DBGrid1 3              add or remove a row of a multi-select grid (Ctrl+click)
//   title DBGrid1 NOME          click a grid's column title
//   cell DBGrid1 NOME text      type into a cell of the current row (column by
//                               field or caption, "quoted" with blanks): check
//                               columns take on/off, lists choose the item
//   cellbutton DBGrid1 NOME     click the button of a cell of the current row
//   cellclick DBGrid1 NOME      click a cell of the current row
//   find DBGrid1 NUMERO 5301    choose the first row (of those the grid
//                               shows) whose column holds the text
//   newrow DBGrid1              click the grid's new-item row
//   expand DTVInvoice 2         choose a master row of the grid suite and
//   collapse DTVInvoice 2       show or hide its detail rows
//   menu Novo1                  click a menu item
//   answer Yes                  answer the message now shown; input and file
//   answer OK some text         dialogs take the text after the result
//   wait 5000                   let time pass (timers, self-closing boxes)
//   print                       print the active form's visible state
//   close OK                    close the active form with a result
//
// A script file (and a command-line argument) may name days from the
// session's day, so that it walks the same road on any day:
//   {hoje}  {hoje+3}  {hoje-1}          dd/mm/yyyy of today, 3 days on, yesterday
//   {hoje+3 ddmmyyyy}                   the same day in another mask
//   {mes-1 mmyyyy}                      last month (its first day), a period
//   {linha hoje+3 34191.09123 ...}      a slip's typeable line (or with
//   {barra hoje+3 3419...}              barra, its bar code) due that day: the
//                                       due factor and general digit redone
// Other text in braces stays as it is. Commands read one by one (a session
// on standard input) take their text as typed.
//
// The runner prints every message and dialog shown, and fails with the line
// number when a command does not fit what the screen does.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"

namespace ui {

struct TScriptCommand {
    int Line = 0;
    std::string Verb;    // lower case
    std::string Target;  // control name, result or key
    std::string Text;    // the rest
    std::string Column;  // a grid's column (cell, cellbutton, cellclick)
    bool operator==(const TScriptCommand&) const = default;
};

// One line; false for a blank or comment line. Raises EInteractionFailure
// naming the line for an unknown command or a malformed argument.
bool ParseScriptLine(const std::string& line, int lineNo, TScriptCommand& command);
// A line with its day expressions ({hoje+3}, {linha hoje+3 ...}) written
// out; raises EInteractionFailure naming the line for a slip that is none.
std::string ExpandDays(const std::string& line, int lineNo);
std::vector<TScriptCommand> ParseScript(const std::string& text);
// Commands given on a command line, one argument a command ("answer Yes").
std::vector<TScriptCommand> ParseScriptArguments(const std::vector<std::string>& arguments);

// Where commands come from: a parsed file, or standard input read as needed.
class TCommandSource {
public:
    virtual ~TCommandSource() = default;
    virtual bool Next(TScriptCommand& command) = 0;
    // What the user faces while the runner waits: the message or dialog now
    // shown (null once answered), and a command that did not fit the screen
    // when the runner keeps going.
    virtual void Asking(const TDialogRequest* /*request*/) {}
    virtual void Refused(const std::string& /*message*/) {}
    // A modal form now waits for the user, as a question does.
    virtual void ShowingModal(const TCustomForm& /*form*/) {}
};

// The warning for a question shown to the user (a message or dialog, or a
// modal form) while check finds a problem, such as a write transaction held
// that keeps other workstations waiting: "PROBLEM: WHAT ASKED", also written
// to standard error as "warning: ...". Empty when check is unset, finds
// nothing, or there is no question.
std::string WarningWhileAsking(const std::function<std::string()>& check, const TDialogRequest* request);
std::string WarningWhileAsking(const std::function<std::string()>& check, const TCustomForm& form);

class TListCommandSource : public TCommandSource {
public:
    explicit TListCommandSource(std::vector<TScriptCommand> commands) : commands_(std::move(commands)) {}
    bool Next(TScriptCommand& command) override;

private:
    std::vector<TScriptCommand> commands_;
    size_t next_ = 0;
};

class TStreamCommandSource : public TCommandSource {
public:
    // prompt: written before each line is read (interactive use), may be null.
    TStreamCommandSource(std::istream& in, std::ostream* prompt = nullptr) : in_(in), prompt_(prompt) {}
    bool Next(TScriptCommand& command) override;

private:
    std::istream& in_;
    std::ostream* prompt_;
    int line_ = 0;
};

class TScriptRunner : public TInteraction {
public:
    TScriptRunner(TCommandSource& source, std::ostream& out) : source_(source), out_(out) {}

    // Installs itself as the interaction, opens the screen, then applies the
    // remaining commands to the active form. True when the whole script ran;
    // on a failure the reason is printed as "error: ..." and false returned.
    bool Run(const std::function<void()>& openScreen);
    // A person at the keyboard rather than a script: a command that does not
    // fit the screen is handed to the source's Refused and the runner waits
    // for the next one; the run ends when the source ends or the last form
    // closed.
    void SetKeepGoing(bool keepGoing) { keepGoing_ = keepGoing; }

    TDialogAnswer Ask(const TDialogRequest& request) override;
    void RunModal(TCustomForm& form) override;

private:
    void Apply(const TScriptCommand& command, TCustomForm* form);
    [[noreturn]] void Fail(const TScriptCommand* command, const std::string& message);
    // Applies a command; in keep-going mode a refusal goes to the source.
    void Attempt(const TScriptCommand& command, TCustomForm* form);
    TCommandSource& source_;
    std::ostream& out_;
    bool keepGoing_ = false;
};

// Runs a screen under the script in fileName ("-" reads standard input);
// false, with "error: ..." printed, when the file cannot be read, a line does
// not parse or the run fails.
bool RunScreenScript(const std::string& fileName, const std::function<void()>& openScreen, std::ostream& out);

}  // namespace ui
