/*
 * Reads a script of one command per line and plays it on a screen, its modal forms and its
 * messages. ParseScriptLine turns a line into a TScriptCommand, and the command sources hand these
 * out one by one through Next. TScriptRunner draws on a single source in Run, RunModal and Ask, so
 * nested forms and questions use up the commands in script order. Failures travel as
 * EInteractionFailure; with keepGoing_ a refused command is reported to the source and the next
 * one is read.
 */
#include "platform/ui/Script.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/rtl/CheckDigits.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Driver.h"

namespace ui {
namespace {

// The shape of a verb's arguments, which picks the branch in ParseScriptLine. That branch decides
// which of Target, Column and Text are filled.
enum class Args {
    None, Target, TargetText, Text, Key, Result, ResultText, Number, TargetNumber, TargetSwitch, TargetColumn,
    TargetColumnText
};

struct VerbInfo {
    const char* verb;
    Args args;
};

// A new verb needs an entry here to be parsed and a branch in TScriptRunner::Apply to be carried
// out. The exception is answer, which Ask takes for itself and which Run and RunModal turn down.
constexpr VerbInfo kVerbs[] = {
    {"set", Args::TargetText},      {"type", Args::Text},     {"key", Args::Key},
    {"click", Args::Target},        {"dblclick", Args::Target}, {"focus", Args::Target},
    {"check", Args::TargetSwitch},  {"select", Args::TargetText}, {"row", Args::TargetNumber},
    {"menu", Args::Target},         {"mark", Args::TargetNumber}, {"title", Args::TargetText},         {"answer", Args::ResultText}, {"wait", Args::Number},
    {"print", Args::None},          {"close", Args::Result},
    {"cell", Args::TargetColumnText}, {"cellbutton", Args::TargetColumn}, {"cellclick", Args::TargetColumn}, {"newrow", Args::Target},
    {"expand", Args::TargetNumber}, {"collapse", Args::TargetNumber}, {"find", Args::TargetColumnText},
};

[[noreturn]] void LineError(int lineNo, const std::string& message) {
    throw EInteractionFailure("line " + std::to_string(lineNo) + ": " + message);
}

// Splits the first word off rest.
std::string FirstWord(std::string& rest) {
    rest = rtl::TrimLeft(rest);
    size_t end = rest.find_first_of(" \t");
    std::string word = rest.substr(0, end);
    // Only the one blank after the word is dropped; further blanks stay in rest, and the callers
    // trim them where they do not count.
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    return word;
}

// Bare text is trimmed and taken as it stands, backslashes included. Quotes keep outer blanks and
// allow an empty text; inside them \n and \t are line feed and tab, and a backslash before another
// character yields that character, so a quote can be written as \".
std::string TextArg(const std::string& raw, int lineNo) {
    std::string t = rtl::Trim(raw);
    if (t.empty() || t[0] != '"') return t;
    std::string out;
    size_t i = 1;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == '"') break;
        if (c == '\\' && i + 1 < t.size()) {
            char e = t[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            continue;
        }
        out += c;
    }
    // The loop stops on the closing quote or runs off the end, and i tells which.
    if (i >= t.size()) LineError(lineNo, "unterminated quoted text");
    if (i + 1 != t.size()) LineError(lineNo, "text after the closing quote");
    return out;
}

// A column name: one word, or quoted text with blanks.
std::string ColumnArg(std::string& rest, int lineNo) {
    rest = rtl::TrimLeft(rest);
    if (!rest.empty() && rest[0] == '"') {
        // Unlike TextArg there are no escapes here: the next quote ends the name, so a column name
        // with a quote in it cannot be written in quotes.
        size_t close = rest.find('"', 1);
        if (close == std::string::npos) LineError(lineNo, "unterminated quoted column");
        std::string column = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        return column;
    }
    return FirstWord(rest);
}

bool IsNumber(const std::string& s) {
    // Fewer than ten digits keep std::stoi from overflowing, as 999999999 still fits a 32-bit int.
    // Signs are not digits, so negative numbers are refused too.
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "hoje", "hoje+3", "hoje-1": the session's day (rtl::Date) that many days
// on; "mes", "mes-1": the first day of its month, that many months on (a
// tax period, say).
bool DayExpression(const std::string& text, rtl::TDateTime& day) {
    const bool month = text.rfind("mes", 0) == 0;
    if (!month && text.rfind("hoje", 0) != 0) return false;
    // What follows the word must be empty or a signed number. "hoje3" and "hoje+" give false, and
    // day is then left untouched.
    const std::string offset = text.substr(month ? 3 : 4);
    int n = 0;
    if (!offset.empty()) {
        if ((offset[0] != '+' && offset[0] != '-') || !IsNumber(offset.substr(1))) return false;
        n = offset[0] == '+' ? std::stoi(offset.substr(1)) : -std::stoi(offset.substr(1));
    }
    day = rtl::Date();
    if (!month) {
        day += n;
        return true;
    }
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(day, y, m, d);
    // The month is shifted from its first day, so the length of the target month plays no part: on
    // 31 March, "mes-1" gives 1 February.
    day = rtl::IncMonth(rtl::EncodeDate(y, m, 1), n);
    return true;
}

}  // namespace

// Replaces the {...} expressions it knows and copies all else, unknown braces included. Text after
// a day is its format, so "{hoje+1 yyyy}" gives only the year of the next day.
std::string ExpandDays(const std::string& line, int lineNo) {
    std::string out;
    size_t from = 0;
    for (size_t open = line.find('{'); open != std::string::npos; open = line.find('{', from)) {
        const size_t close = line.find('}', open);
        // An opening brace that is never closed ends the search, and the rest of the line is
        // copied as it is.
        if (close == std::string::npos) break;
        std::string inner = line.substr(open + 1, close - open - 1);
        std::string rest = inner;
        const std::string first = FirstWord(rest);
        std::string value;
        rtl::TDateTime day = 0;
        bool known = true;
        try {
            if (DayExpression(first, day)) {
                value = rtl::FormatDateTime(rtl::Trim(rest).empty() ? "dd/mm/yyyy" : rtl::Trim(rest), day);
            } else if (first == "linha" || first == "barra") {
                std::string slip = rest;
                // The first word after linha or barra is the due day; what remains is the slip's
                // code that receives that day.
                const std::string when = FirstWord(slip);
                if (!DayExpression(when, day)) LineError(lineNo, "'{" + inner + "}' needs a day such as hoje+3");
                value = first == "linha" ? rtl::LinhaDigitavelComVencimento(rtl::Trim(slip), day)
                                         : rtl::CodigoBarrasComVencimento(rtl::Trim(slip), day);
            } else {
                known = false;
            }
        } catch (const rtl::Exception& e) {
            LineError(lineNo, e.what());
        }
        out += line.substr(from, open - from);
        out += known ? value : line.substr(open, close - open + 1);
        // The search goes on behind the closing brace of the source line, so an inserted value is
        // not expanded again.
        from = close + 1;
    }
    return out + line.substr(from);
}

// Returns false for a blank line or a comment, with command left as it was. Otherwise command is
// reset first, so nothing of an earlier line survives in a reused object.
bool ParseScriptLine(const std::string& line, int lineNo, TScriptCommand& command) {
    std::string rest = rtl::Trim(line);
    if (rest.empty() || rest[0] == '#') return false;
    command = TScriptCommand{};
    command.Line = lineNo;
    command.Verb = rtl::LowerCase(FirstWord(rest));
    const VerbInfo* info = nullptr;
    for (const auto& v : kVerbs)
        if (command.Verb == v.verb) info = &v;
    if (!info) LineError(lineNo, "unknown command '" + command.Verb + "'");
    auto needTarget = [&] {
        command.Target = FirstWord(rest);
        if (command.Target.empty()) LineError(lineNo, command.Verb + " needs a control name");
    };
    try {
        switch (info->args) {
            case Args::None:
                if (!rtl::Trim(rest).empty()) LineError(lineNo, command.Verb + " takes no argument");
                break;
            case Args::Target:
                needTarget();
                if (!rtl::Trim(rest).empty()) LineError(lineNo, "text after the control name");
                break;
            case Args::TargetText:
                needTarget();
                command.Text = TextArg(rest, lineNo);
                break;
            case Args::Text: command.Text = TextArg(rest, lineNo); break;
            case Args::Key:
                command.Target = rtl::Trim(rest);
                if (command.Target.empty()) LineError(lineNo, "key needs a key name");
                // The result is dropped: the call is made so that a key name it refuses with
                // EConvertError is reported here with its line number, before the command is run.
                TextToShortCut(command.Target);
                break;
            case Args::Result:
            case Args::ResultText:
                command.Target = FirstWord(rest);
                if (command.Target.empty()) LineError(lineNo, command.Verb + " needs a result (OK, Cancel, Yes, No, ...)");
                // Called for its check alone, like the key name above; Ask and Apply convert the
                // text again when they need the value.
                TextToModalResult(command.Target);
                if (info->args == Args::Result && !rtl::Trim(rest).empty())
                    LineError(lineNo, "text after the result");
                // For close nothing is left in rest at this point, so Text stays empty; for answer
                // it is the value typed into the message.
                command.Text = TextArg(rest, lineNo);
                break;
            case Args::Number:
                command.Target = rtl::Trim(rest);
                if (!IsNumber(command.Target)) LineError(lineNo, command.Verb + " needs a number");
                break;
            case Args::TargetNumber:
                needTarget();
                command.Text = rtl::Trim(rest);
                if (!IsNumber(command.Text) || command.Text == "0")
                    LineError(lineNo, command.Verb + " needs a row number from 1");
                break;
            case Args::TargetColumn:
            case Args::TargetColumnText:
                needTarget();
                command.Column = ColumnArg(rest, lineNo);
                if (command.Column.empty()) LineError(lineNo, command.Verb + " needs a column");
                if (info->args == Args::TargetColumn) {
                    if (!rtl::Trim(rest).empty()) LineError(lineNo, "text after the column");
                } else {
                    command.Text = TextArg(rest, lineNo);
                }
                break;
            case Args::TargetSwitch: {
                needTarget();
                std::string v = rtl::LowerCase(rtl::Trim(rest));
                // The accepted spellings shrink to "on" and "off", so Apply needs to compare with
                // "on" only.
                if (v == "on" || v == "true" || v == "yes") command.Text = "on";
                else if (v == "off" || v == "false" || v == "no") command.Text = "off";
                else LineError(lineNo, "check needs on or off");
                break;
            }
        }
    } catch (const rtl::EConvertError& e) {
        LineError(lineNo, e.what());
    }
    return true;
}

// The whole text is parsed before a command is handed out, so one bad line stops the script before
// it starts. Blank lines and comments are counted too, which keeps the numbers in messages equal
// to those of the text.
std::vector<TScriptCommand> ParseScript(const std::string& text) {
    std::vector<TScriptCommand> commands;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of a CR LF line end in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TScriptCommand c;
        // Expansion comes before parsing, so a day may stand in any argument, inside quotes as
        // well.
        if (ParseScriptLine(ExpandDays(line, lineNo), lineNo, c)) commands.push_back(std::move(c));
    }
    return commands;
}

// Each argument is one command line, and its position from 1 serves as the line number in
// messages.
std::vector<TScriptCommand> ParseScriptArguments(const std::vector<std::string>& arguments) {
    std::vector<TScriptCommand> commands;
    int n = 0;
    for (const auto& a : arguments) {
        TScriptCommand c;
        ++n;
        if (ParseScriptLine(ExpandDays(a, n), n, c)) commands.push_back(std::move(c));
    }
    return commands;
}

namespace {

// check returns a problem in words, or an empty text when there is none. A problem is written to
// the error stream and also returned, so that the caller can pass it on; an empty result means no
// warning.
std::string Warning(const std::function<std::string()>& check, const std::string& what) {
    if (!check) return {};
    const std::string problem = check();
    if (problem.empty()) return {};
    std::string warning = problem + ": " + what;
    std::cerr << "warning: " << warning << std::endl;
    return warning;
}

}  // namespace

std::string WarningWhileAsking(const std::function<std::string()>& check, const TDialogRequest* request) {
    // No request means that no question is open, so there is nothing to warn about and check is
    // not called.
    return request ? Warning(check, request->Describe()) : std::string();
}

std::string WarningWhileAsking(const std::function<std::string()>& check, const TCustomForm& form) {
    return Warning(check, "the form " + form.Name());
}

bool TListCommandSource::Next(TScriptCommand& command) {
    // The index only moves forward, so a command taken by Ask or RunModal is not seen again by the
    // loop in Run.
    if (next_ >= commands_.size()) return false;
    command = commands_[next_++];
    return true;
}

// A line is read and parsed only when a command is wanted, so the commands before a bad line have
// already been run when its error is thrown. Blank lines and comments are passed over, with the
// prompt shown again for each new line.
bool TStreamCommandSource::Next(TScriptCommand& command) {
    std::string line;
    for (;;) {
        if (prompt_) *prompt_ << "> " << std::flush;
        if (!std::getline(in_, line)) return false;
        ++line_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (ParseScriptLine(line, line_, command)) return true;
    }
}

void TScriptRunner::Fail(const TScriptCommand* command, const std::string& message) {
    // Without a command there is no line to point to, as when the script has ended, and the
    // message goes out bare.
    throw EInteractionFailure(command ? "line " + std::to_string(command->Line) + ": " + message : message);
}

bool TScriptRunner::Run(const std::function<void()>& openScreen) {
    // Must stand before the screen is opened, since opening it may already show a message or a
    // modal form for this runner to handle.
    TInteractionScope scope(*this);
    try {
        Application().Guard(nullptr, openScreen);
        Application().ProcessMessages();
        TScriptCommand command;
        // With keepGoing_ the run ends once no form is active, even if the source has more.
        // Without it the source is read to its end, and a command that needs a form then fails in
        // Apply.
        while ((!keepGoing_ || Screen().ActiveForm()) && source_.Next(command)) {
            if (command.Verb == "answer") {
                if (!keepGoing_) Fail(&command, "no message is shown to answer");
                source_.Refused("no message is shown to answer");
                continue;
            }
            // The active form is looked up anew for each command, because the one before may have
            // opened or closed a screen.
            Attempt(command, Screen().ActiveForm());
            if (keepGoing_) Application().ProcessMessages();  // a closed screen is gone before the next look
        }
        return true;
    } catch (const EInteractionFailure& e) {
        // A failure from any depth, nested questions and modal forms included, ends up here as one
        // line of output and a false result.
        out_ << "error: " << e.what() << "\n";
        return false;
    }
}

TDialogAnswer TScriptRunner::Ask(const TDialogRequest& request) {
    out_ << DialogKindToText(request.Kind) << ": " << request.Describe() << "\n";
    TScriptCommand command;
    // The source forgets the question however this ends: an input that ends
    // unanswered leaves by an exception, and the request dies with this call.
    struct Forget {
        TCommandSource& source;
        ~Forget() { source.Asking(nullptr); }
    } forget{source_};
    // The source learns of the question before it is asked for a command, so it can take the
    // question into account while it waits for input.
    source_.Asking(&request);
    for (;;) {
        // Running out of commands fails even with keepGoing_, as no answer can come any more.
        if (!source_.Next(command)) Fail(nullptr, "the script ended before answering " + request.Describe());
        // Only an answer leaves the loop. Another verb is not carried out while the message
        // stands: it ends the run, or with keepGoing_ is refused and the wait goes on.
        if (command.Verb == "answer") break;
        const std::string refusal = command.Verb + " given where an answer to " + request.Describe() + " was due";
        if (!keepGoing_) Fail(&command, refusal);
        source_.Refused(refusal);
    }
    // The result word was checked when the line was parsed, so converting it again here brings no
    // new error.
    TDialogAnswer answer{TextToModalResult(command.Target), command.Text};
    out_ << "answer: " << ModalResultToText(answer.Result);
    if (!answer.Value.empty()) out_ << " " << answer.Value;
    out_ << "\n";
    return answer;
}

void TScriptRunner::RunModal(TCustomForm& form) {
    out_ << "modal: " << form.Name() << "\n";
    source_.ShowingModal(form);
    TScriptCommand command;
    // The loop ends when a command has given the form a modal result. A message or a further modal
    // form raised by that command is served by a nested call on the same source, and this loop
    // goes on with what is left.
    while (form.ModalResult() == mrNone) {
        if (!source_.Next(command)) Fail(nullptr, "the script ended while the form " + form.Name() + " was open");
        if (command.Verb == "answer") {
            if (!keepGoing_) Fail(&command, "no message is shown to answer");
            source_.Refused("no message is shown to answer");
            continue;
        }
        Attempt(command, &form);
    }
    out_ << "closed: " << form.Name() << " " << ModalResultToText(form.ModalResult()) << "\n";
}

void TScriptRunner::Attempt(const TScriptCommand& c, TCustomForm* form) {
    // Without keepGoing_ the failure passes up to Run and ends the script. With it the source is
    // told the reason and the caller's loop reads the next command.
    if (!keepGoing_) {
        Apply(c, form);
        return;
    }
    try {
        Apply(c, form);
    } catch (const EInteractionFailure& e) {
        source_.Refused(e.what());
    }
}

void TScriptRunner::Apply(const TScriptCommand& c, TCustomForm* form) {
    // Handled before the form is looked at, so time can pass while no form is open.
    if (c.Verb == "wait") {
        Application().AdvanceTime(std::stoll(c.Target));
        return;
    }
    if (!form) Fail(&c, "no form is open for " + c.Verb);
    // The driver is made for this one command and this one form, so it carries nothing over to the
    // next.
    TFormDriver d(*form);
    try {
        if (c.Verb == "set") d.SetText(c.Target, c.Text);
        else if (c.Verb == "type") d.Type(c.Text);
        else if (c.Verb == "key") d.Key(c.Target);
        else if (c.Verb == "click") d.Click(c.Target);
        else if (c.Verb == "dblclick") d.DblClick(c.Target);
        else if (c.Verb == "focus") d.Focus(c.Target);
        else if (c.Verb == "check") d.Check(c.Target, c.Text == "on");
        else if (c.Verb == "select") d.Select(c.Target, c.Text);
        else if (c.Verb == "row") d.ChooseRow(c.Target, std::stoi(c.Text));
        else if (c.Verb == "menu") d.Menu(c.Target);
        else if (c.Verb == "mark") d.MarkRow(c.Target, std::stoi(c.Text));
        else if (c.Verb == "title") d.ClickTitle(c.Target, c.Text);
        else if (c.Verb == "cell") d.TypeInCell(c.Target, c.Column, c.Text);
        else if (c.Verb == "cellbutton") d.ClickCellButton(c.Target, c.Column);
        else if (c.Verb == "cellclick") d.ClickCell(c.Target, c.Column);
        else if (c.Verb == "find") d.FindRow(c.Target, c.Column, c.Text);
        else if (c.Verb == "newrow") d.ClickNewItemRow(c.Target);
        else if (c.Verb == "expand") d.ExpandRow(c.Target, std::stoi(c.Text), true);
        else if (c.Verb == "collapse") d.ExpandRow(c.Target, std::stoi(c.Text), false);
        else if (c.Verb == "print") out_ << DescribeForm(*form);
        else if (c.Verb == "close") d.Close(TextToModalResult(c.Target));
        else Fail(&c, "unknown command '" + c.Verb + "'");
    } catch (const rtl::Exception& e) {
        // A control the form does not have is the script's fault, not the screen's.
        Fail(&c, e.what());
    }
}

// With "-" the commands come from standard input one by one while the screen runs. A named file is
// read and parsed in full first. Either way the result is false when the script fails, with the
// reason written to out.
bool RunScreenScript(const std::string& fileName, const std::function<void()>& openScreen, std::ostream& out) {
    try {
        if (fileName == "-") {
            TStreamCommandSource source(std::cin);
            return TScriptRunner(source, out).Run(openScreen);
        }
        // Binary mode hands over line ends unchanged; ParseScript drops the carriage returns
        // itself.
        std::ifstream in(fileName, std::ios::binary);
        if (!in) {
            out << "error: cannot read the script " << fileName << "\n";
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        TListCommandSource source(ParseScript(text.str()));
        return TScriptRunner(source, out).Run(openScreen);
    } catch (const EInteractionFailure& e) {
        // A line that does not parse: the screen was never opened.
        out << "error: " << e.what() << "\n";
        return false;
    }
}

}  // namespace ui
