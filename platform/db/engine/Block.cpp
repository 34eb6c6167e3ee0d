// A small interpreter for the PL/SQL anonymous blocks the screens send:
// routine calls, DML, COMMIT, NULL, nested blocks, IF on SQL%FOUND and the like,
// local variables, SELECT INTO, cursor FOR loops, numeric FOR, WHILE and LOOP
// with EXIT, assignments and exception handlers.
#include <exception>
#include <map>
#include <set>
#include <memory>

#include "platform/db/engine/Engine.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// The bind parameter that carries the key of korva_call in a routine call.
constexpr const char* kChaveChamada = "KORVA_CHAVE_CHAMADA";

// Raises the same exception type as database errors. Calls from the parser stop the block before
// it runs; calls from the interpreter happen mid-run, so a WHEN OTHERS handler of the block can
// catch them.
[[noreturn]] void Unsupported(const std::string& construct) {
    throw rtl::EDatabaseError("Unsupported PL/SQL construct: " + construct);
}

// Indexes the full token list, spaces included, so a slice keeps the text as written. The default
// {0, 0} is empty and stands for "not given": a local without an initial value, or EXIT without
// WHEN.
struct Range {
    size_t from = 0, to = 0;  // token indices, [from, to)
};

// Declared ahead because a handler owns statements and a statement can own handlers; the
// unique_ptr list lets the two types refer to each other.
struct Node;
using Nodes = std::vector<std::unique_ptr<Node>>;

struct Handler {
    std::vector<std::string> names;  // OTHERS, NO_DATA_FOUND, DUP_VAL_ON_INDEX
    Nodes body;
};

// One struct serves every statement kind, and the kind tells which fields hold anything.
// Expressions stay as token ranges and are turned into SQL each time they run, so the tree is
// valid only together with the token list it was parsed from.
struct Node {
    enum class Kind {
        Block, Null, Commit, Rollback, If, Sql, Call, Assign, Raise, RaiseError,
        SelectInto,   // text: the query without INTO; targets
        CursorFor,    // name: the record; text: the query; body
        NumericFor,   // name: the counter; text: low bound, upper: high bound; reverse; body
        While,        // text: condition; body
        Loop,         // body
        Exit,         // text: condition (empty: always)
    } kind;
    Nodes body;                                   // Block
    std::vector<Handler> handlers;                // Block
    std::vector<std::pair<Range, Nodes>> branches;  // If: condition and statements
    Nodes elseBody;                               // If
    Range text;                                   // Sql, Assign (expression)
    std::string name;                             // Call: routine; Assign: target parameter
    std::string link;                             // Call: the database link written after the routine (@LINK)
    std::vector<Range> args;                      // Call
    std::vector<std::pair<std::string, Range>> locals;  // Block: DECLAREd names and their initial values
    // The leading colon is what later tells a bind parameter from a local of the same name, so it
    // has to survive into Set.
    std::vector<std::string> targets;             // SelectInto: parameters (":R") or local names
    Range upper;                                  // NumericFor
    bool reverse = false;                         // NumericFor
    std::vector<Token> query;                     // SelectInto: the query without its INTO list
};

// Recursive descent over the significant tokens. Each Parse method starts with p_ on the first
// token of its construct and leaves it just past the last one, terminating semicolon included,
// except that ParseBlock leaves the semicolon after END to its caller.
class Parser {
public:
    explicit Parser(const std::vector<Token>& t) : t_(t) {
        // Spaces and the like are skipped once here, so the grammar code can look at neighbours
        // directly while ranges still point into the full list.
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i].IsSignificant()) sig_.push_back(i);
    }

    // After the block's END an optional semicolon may follow, then the end of the text or a slash.
    // Anything else is refused, so a second block in the same text is not dropped silently.
    std::unique_ptr<Node> ParseTop() {
        auto block = ParseBlock();
        if (At(";")) ++p_;
        if (p_ < sig_.size() && !At("/")) Unsupported("text after the block's END: " + Cur().text);
        return block;
    }

private:
    // Throws at the end of the text instead of reading past it. Loops that test just At, which is
    // false there, rely on this to stop.
    const Token& Cur() const {
        if (p_ >= sig_.size()) throw rtl::EDatabaseError("PL/SQL block ends unexpectedly");
        return t_[sig_[p_]];
    }
    bool At(const char* w) const { return p_ < sig_.size() && t_[sig_[p_]].Is(w); }
    bool AtAny(const std::vector<const char*>& ws) const {
        for (const char* w : ws)
            if (At(w)) return true;
        return false;
    }
    void Expect(const char* w) {
        if (!At(w)) throw rtl::EDatabaseError(std::string("PL/SQL block: expected ") + w +
                                              (p_ < sig_.size() ? " near " + Cur().text : " at the end"));
        ++p_;
    }
    // Converts a position among significant tokens into an index of the full list. A position past
    // the end gives the list's size, which is a valid exclusive bound.
    size_t TokenAt(size_t sigPos) const { return sigPos < sig_.size() ? sig_[sigPos] : t_.size(); }

    // Significant tokens up to (not including) one of the stop words at depth 0.
    Range Until(const std::vector<const char*>& stops) {
        // Parentheses and CASE ... END raise the depth, so stop words inside them are passed over.
        // In P(F(1, 2), 3) the first argument runs to the comma after F(1, 2), and in IF CASE WHEN
        // A THEN 1 END = 1 THEN the first THEN is skipped.
        const size_t start = p_;
        int depth = 0;
        while (p_ < sig_.size()) {
            const Token& tok = t_[sig_[p_]];
            // The stop test comes before the depth is changed, so a closing parenthesis can itself
            // be a stop word at depth 0.
            if (depth == 0) {
                bool stop = false;
                for (const char* w : stops) stop = stop || tok.Is(w);
                if (stop) break;
            }
            // END lowers the depth just when a CASE or parenthesis is open; at depth 0 it is an
            // ordinary token unless the caller names it as a stop.
            if (tok.Is("(") || tok.Is("CASE")) ++depth;
            else if (tok.Is(")") || (tok.Is("END") && depth > 0)) --depth;
            ++p_;
        }
        // Reaching the end is an error, so a caller that gets a range back knows p_ stands on a
        // stop word and may step over it with a plain ++p_.
        if (p_ >= sig_.size()) throw rtl::EDatabaseError("PL/SQL block ends unexpectedly");
        return {TokenAt(start), TokenAt(p_)};
    }

    std::unique_ptr<Node> ParseBlock() {
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Block;
        if (At("DECLARE")) {
            // A DECLARE with no BEGIN ends in an exception: once the tokens run out, Cur below
            // throws.
            ++p_;
            // name [CONSTANT] type [NOT NULL] [:= value | DEFAULT value];
            while (!At("BEGIN")) {
                if (At("CURSOR") || At("TYPE") || At("PRAGMA") || At("FUNCTION") || At("PROCEDURE"))
                    Unsupported("DECLARE " + UpperAscii(Cur().text));
                const std::string name = UpperAscii(Cur().text);
                ++p_;
                Range init;
                // Skips the type and its modifiers without keeping them. The comma in NUMBER(10,
                // 2) does no harm, since it is no stop word. A local therefore holds whatever
                // value is assigned to it, with no conversion to the declared type.
                Until({":=", "DEFAULT", ";"});
                if (At(":=") || At("DEFAULT")) {
                    ++p_;
                    init = Until({";"});
                }
                Expect(";");
                // Declaration order is kept because the initial values are computed in that order,
                // so a later one may use an earlier local.
                n->locals.push_back({name, init});
            }
        }
        Expect("BEGIN");
        n->body = ParseStatements({"EXCEPTION", "END"});
        if (At("EXCEPTION")) {
            ++p_;
            while (At("WHEN")) {
                ++p_;
                Handler h;
                // Collects WHEN A OR B THEN into one handler with two names; Match tries them in
                // the order written.
                for (;;) {
                    h.names.push_back(UpperAscii(Cur().text));
                    ++p_;
                    if (!At("OR")) break;
                    ++p_;
                }
                Expect("THEN");
                // WHEN can serve as a stop here because stop words are tested only where a
                // statement begins. The WHEN of an EXIT WHEN is consumed inside ParseStatement and
                // does not end the handler.
                h.body = ParseStatements({"WHEN", "END"});
                n->handlers.push_back(std::move(h));
            }
        }
        Expect("END");
        if (p_ < sig_.size() && Cur().kind == TokenKind::Word && !At("IF")) ++p_;  // END label
        return n;
    }

    // Leaves the stop word unread, so the caller can see which one ended the list and choose
    // between, say, ELSIF, ELSE and END.
    Nodes ParseStatements(const std::vector<const char*>& stops) {
        Nodes nodes;
        while (!AtAny(stops)) {
            // AtAny is false at the end of the text, so without this test a missing END would not
            // be reported as such.
            if (p_ >= sig_.size()) throw rtl::EDatabaseError("PL/SQL block ends unexpectedly (missing END)");
            if (At(";")) { ++p_; continue; }
            nodes.push_back(ParseStatement());
        }
        return nodes;
    }

    std::unique_ptr<Node> Simple(Node::Kind kind) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        return n;
    }

    // Statements with their own keyword are tried first, then the refused keywords; any name left
    // over is taken as a routine call or an assignment. A new statement kind must be tested before
    // that last step.
    std::unique_ptr<Node> ParseStatement() {
        if (At("BEGIN") || At("DECLARE")) {
            auto b = ParseBlock();
            Expect(";");
            return b;
        }
        if (At("NULL")) { ++p_; Expect(";"); return Simple(Node::Kind::Null); }
        if (At("COMMIT") || At("ROLLBACK")) {
            const bool commit = At("COMMIT");
            ++p_;
            if (At("WORK")) ++p_;
            // Refuses forms such as ROLLBACK TO a savepoint. Read as a plain ROLLBACK, it would
            // undo the whole transaction instead of part of it.
            if (!At(";")) Unsupported(std::string(commit ? "COMMIT" : "ROLLBACK") + " " + Cur().text);
            ++p_;
            return Simple(commit ? Node::Kind::Commit : Node::Kind::Rollback);
        }
        if (At("RAISE")) {
            ++p_;
            if (!At(";")) Unsupported("RAISE of a named exception");
            ++p_;
            return Simple(Node::Kind::Raise);
        }
        if (At("IF")) {
            auto n = Simple(Node::Kind::If);
            ++p_;
            for (;;) {
                // Until returns only when it stands on THEN, so the step after it needs no check.
                // ELSIF goes round the loop again, and ELSE or END leaves it.
                Range cond = Until({"THEN"});
                ++p_;
                Nodes body = ParseStatements({"ELSIF", "ELSE", "END"});
                n->branches.emplace_back(cond, std::move(body));
                if (At("ELSIF")) { ++p_; continue; }
                break;
            }
            if (At("ELSE")) {
                ++p_;
                n->elseBody = ParseStatements({"END"});
            }
            Expect("END");
            Expect("IF");
            Expect(";");
            return n;
        }
        const Token& tok = Cur();
        if (tok.kind == TokenKind::Param) {
            auto n = Simple(Node::Kind::Assign);
            // The colon is put back to mark a bind parameter, so the assignment reaches the
            // caller's values even when a local has the same name.
            n->name = ":" + UpperAscii(tok.text);
            ++p_;
            Expect(":=");
            n->text = Until({";"});
            ++p_;
            return n;
        }
        if (tok.Is("INSERT") || tok.Is("UPDATE") || tok.Is("DELETE")) {
            auto n = Simple(Node::Kind::Sql);
            n->text = Until({";"});
            ++p_;
            return n;
        }
        if (tok.Is("SELECT")) return ParseSelectInto();
        if (tok.Is("FOR")) {
            ++p_;
            const std::string name = UpperAscii(Cur().text);
            ++p_;
            Expect("IN");
            std::unique_ptr<Node> n;
            // The parenthesis after IN decides the form: FOR R IN (SELECT ...) walks a query, FOR
            // I IN 1 .. 3 counts.
            if (At("(")) {
                n = Simple(Node::Kind::CursorFor);
                ++p_;
                // Parentheses inside the query raise the depth in Until, so a subquery does not
                // end the range early.
                n->text = Until({")"});
                ++p_;
            } else {
                n = Simple(Node::Kind::NumericFor);
                if (At("REVERSE")) {
                    n->reverse = true;
                    ++p_;
                }
                n->text = Until({".."});
                ++p_;
                // Stops on LOOP without consuming it, because ParseLoopBody expects that word
                // itself. The WHILE branch does the same.
                n->upper = Until({"LOOP"});
            }
            n->name = name;
            ParseLoopBody(*n);
            return n;
        }
        if (tok.Is("WHILE")) {
            ++p_;
            auto n = Simple(Node::Kind::While);
            n->text = Until({"LOOP"});
            ParseLoopBody(*n);
            return n;
        }
        if (tok.Is("LOOP")) {
            auto n = Simple(Node::Kind::Loop);
            ParseLoopBody(*n);
            return n;
        }
        if (tok.Is("EXIT")) {
            ++p_;
            auto n = Simple(Node::Kind::Exit);
            // Without WHEN the range stays empty, which Exec takes as an unconditional EXIT.
            if (At("WHEN")) {
                ++p_;
                n->text = Until({";"});
            }
            Expect(";");
            return n;
        }
        // These words would otherwise pass as names below, and RETURN; would be read as a call of
        // a routine called RETURN. Refusing them here stops the block before its first statement
        // runs.
        static const char* const unsupported[] = {"CASE", "GOTO", "EXECUTE", "OPEN",
                                                  "FETCH", "CLOSE", "RETURN", "CONTINUE", "MERGE", "SAVEPOINT",
                                                  "LOCK", "SET", "PRAGMA", "WITH", nullptr};
        for (int k = 0; unsupported[k]; ++k)
            if (tok.Is(unsupported[k])) Unsupported(UpperAscii(tok.text));
        if (tok.kind != TokenKind::Word && tok.kind != TokenKind::QuotedName)
            throw rtl::EDatabaseError("PL/SQL block: unexpected '" + tok.text + "'");
        // routine call: a.b.c [ ( args ) ] ;
        auto n = Simple(Node::Kind::Call);
        n->name = UpperAscii(tok.text);
        ++p_;
        while (At(".")) {
            ++p_;
            n->name += "." + UpperAscii(Cur().text);
            ++p_;
        }
        if (At("@")) {
            ++p_;
            n->link = UpperAscii(Cur().text);
            ++p_;
        }
        // Only now is it clear that the name was a target and not a routine. It carries no colon,
        // so Set looks it up among the locals.
        if (At(":=")) {
            if (!n->link.empty()) Unsupported("assignment to " + n->name + "@" + n->link);
            n->kind = Node::Kind::Assign;
            ++p_;
            n->text = Until({";"});
            ++p_;
            return n;
        }
        if (At("(")) {
            ++p_;
            if (!At(")")) {
                for (;;) {
                    Range arg = Until({",", ")"});
                    // The whole argument is searched, nested calls included. Values are passed by
                    // position, so a named argument could land in the wrong place.
                    for (size_t k = arg.from; k < arg.to; ++k)
                        if (t_[k].Is("=>")) Unsupported("named arguments (=>)");
                    n->args.push_back(arg);
                    if (At(",")) { ++p_; continue; }
                    break;
                }
            }
            Expect(")");
        }
        Expect(";");
        // Parsed as an ordinary call so that its arguments are split by the same code, then
        // relabelled; Exec handles it without asking for a server routine.
        if (n->name == "RAISE_APPLICATION_ERROR") n->kind = Node::Kind::RaiseError;
        return n;
    }

    // LOOP statements END LOOP ;
    void ParseLoopBody(Node& n) {
        Expect("LOOP");
        n.body = ParseStatements({"END"});
        Expect("END");
        Expect("LOOP");
        Expect(";");
    }

    // SELECT items INTO targets FROM ... ;
    std::unique_ptr<Node> ParseSelectInto() {
        auto n = Simple(Node::Kind::SelectInto);
        // p_ still stands on SELECT, so the range begins with that word. Stopping at the semicolon
        // too keeps the search for INTO inside this statement.
        const Range items = Until({"INTO", ";"});
        if (!At("INTO")) Unsupported("SELECT without INTO");
        ++p_;
        for (;;) {
            const Token& target = Cur();
            n->targets.push_back(target.kind == TokenKind::Param ? ":" + UpperAscii(target.text) : UpperAscii(target.text));
            ++p_;
            if (At(".")) Unsupported("SELECT INTO a record field");
            if (!At(",")) break;
            ++p_;
        }
        const Range rest = Until({";"});
        ++p_;
        // The query is copied because removing INTO leaves two separate pieces, which one range
        // cannot describe. SELECT A, B INTO X, Y FROM T becomes SELECT A, B FROM T, with X and Y
        // as targets; the added space keeps the two pieces apart.
        n->query.assign(t_.begin() + static_cast<long>(items.from), t_.begin() + static_cast<long>(items.to));
        n->query.push_back({TokenKind::Space, " "});
        n->query.insert(n->query.end(), t_.begin() + static_cast<long>(rest.from), t_.begin() + static_cast<long>(rest.to));
        return n;
    }

    const std::vector<Token>& t_;
    std::vector<size_t> sig_;
    // Position in sig_, not in t_; TokenAt converts it.
    size_t p_ = 0;
};

// EXIT leaves the innermost loop.
struct ExitLoop {};

// Walks the tree and hands every expression, condition and query to SQLite, so there is no
// evaluator of its own. It keeps what SQL cannot hold: locals, the last row count, the error being
// handled and who owns the transaction.
class Interpreter {
public:
    Interpreter(BlockRunner& runner, const std::vector<Token>& tokens, const std::vector<std::string>& names,
                std::vector<rtl::Variant>& values)
        : r_(runner), t_(tokens), names_(names), values_(values), catalog_(runner.Catalog()) {}

    void Run(const Node& top) {
        sqlite3* db = r_.Db();
        // Autocommit on means no transaction is open, so the block starts and ends its own.
        // Otherwise it works inside the caller's transaction under a savepoint, and its work
        // becomes permanent with the caller's commit.
        own_ = sqlite3_get_autocommit(db) != 0;
        // A block writes as a rule: its transaction takes the write lock at once.
        ExecDirect(db, own_ ? "BEGIN IMMEDIATE" : "SAVEPOINT korva_block");
        try {
            // ExitLoop is turned into a database error inside the outer try, so a stray EXIT also
            // undoes the block's work.
            try {
                Exec(top);
            } catch (const ExitLoop&) {
                throw rtl::EDatabaseError("EXIT outside a loop");
            }
        } catch (...) {
            // The block is one statement: what it did is undone as a whole.
            if (sqlite3_get_autocommit(db) == 0) {
                // Looks at own_ as it is now, not as it was at the start, since COMMIT and
                // ROLLBACK change it. In the savepoint case RELEASE must follow, because ROLLBACK
                // TO undoes the changes but leaves the savepoint on the stack.
                if (own_) ExecDirect(db, "ROLLBACK");
                else ExecDirect(db, "ROLLBACK TO korva_block; RELEASE korva_block");
            }
            throw;
        }
        // Nothing is left to close when the last statement was COMMIT or ROLLBACK: the next BEGIN
        // is still pending and autocommit is on.
        if (sqlite3_get_autocommit(db) == 0) ExecDirect(db, own_ ? "COMMIT" : "RELEASE korva_block");
    }

    // Sum over all DML statements of the block, while lastRows_ holds just the latest. Two updates
    // of 3 and 2 rows give 5 here and 2 there.
    int64_t rows = 0;

private:
    // Set by COMMIT and ROLLBACK, cleared by BeginIfPending when something needs the database
    // again.
    bool beginPending_ = false;
    void ExecAll(const Nodes& nodes) {
        for (const auto& n : nodes) Exec(*n);
    }

    void Exec(const Node& n) {
        switch (n.kind) {
        case Node::Kind::Block:
            for (const auto& [name, init] : n.locals)
                locals_[name] = init.to > init.from ? Evaluate({init}, "").at(0) : rtl::Variant::Null();
            if (n.handlers.empty()) {
                ExecAll(n.body);
                return;
            }
            // Only database errors are caught. ExitLoop passes through, so EXIT inside a nested
            // block with handlers still reaches its loop.
            try {
                ExecAll(n.body);
            } catch (const rtl::EDatabaseError& e) {
                // No savepoint is taken per nested block: what the body did before the failing
                // statement is still there when the handler runs.
                const Handler* h = Match(n.handlers, e.what());
                if (!h) throw;
                // A nested handler replaces the current error for a while; putting the old one
                // back lets a RAISE later in the outer handler rethrow the outer error.
                const std::exception_ptr saved = caught_;
                caught_ = std::current_exception();
                ExecAll(h->body);
                caught_ = saved;
            }
            return;
        case Node::Kind::Null:
            return;
        case Node::Kind::Commit:
            // Two COMMITs in a row leave the second without a transaction, hence the test. Inside
            // a caller's transaction this commits the caller's work as well and removes the
            // savepoint, which is why own_ becomes true.
            if (sqlite3_get_autocommit(r_.Db()) == 0) ExecDirect(r_.Db(), "COMMIT");
            // From here the block carries its own transaction, begun by the
            // next statement: a block that ends with COMMIT waits for no lock.
            own_ = true;
            beginPending_ = true;
            return;
        case Node::Kind::Rollback:
            // Undoes the whole transaction, including what a caller did in it before the block,
            // and the savepoint disappears with it.
            if (sqlite3_get_autocommit(r_.Db()) == 0) ExecDirect(r_.Db(), "ROLLBACK");
            own_ = true;
            beginPending_ = true;
            return;
        case Node::Kind::Raise:
            if (!caught_) throw rtl::EDatabaseError("RAISE outside an exception handler");
            // rethrow_exception does not return, so control cannot fall into the next case.
            std::rethrow_exception(caught_);
        case Node::Kind::RaiseError: {
            if (n.args.size() < 2) throw rtl::EDatabaseError("RAISE_APPLICATION_ERROR needs a number and a message");
            const rtl::Variant code = Evaluate({n.args[0]}, "").at(0);
            const rtl::Variant msg = Evaluate({n.args[1]}, "").at(0);
            // The dash comes from the number's own minus sign: -20001 and 'Stop' give "ORA-20001:
            // Stop".
            throw rtl::EDatabaseError("ORA" + code.AsString() + ": " + msg.AsString());
        }
        case Node::Kind::If:
            // The first true condition wins and the later ones are not evaluated.
            for (const auto& [cond, body] : n.branches) {
                if (Condition(cond)) {
                    ExecAll(body);
                    return;
                }
            }
            ExecAll(n.elseBody);
            return;
        case Node::Kind::Sql: {
            std::vector<rtl::Variant> none;
            RunSql(Slice(n.text), nullptr);
            return;
        }
        case Node::Kind::Assign: {
            const rtl::Variant v = Evaluate({n.text}, "").at(0);
            Set(n.name, v);
            return;
        }
        case Node::Kind::Call:
            BeginIfPending();
            Call(n);
            return;
        case Node::Kind::SelectInto: {
            // This local list hides the member rows, which counts changed rows and is not touched
            // by a SELECT INTO.
            std::vector<std::vector<rtl::Variant>> rows;
            // Two rows are enough to tell a single match from too many, so a large result is not
            // read through.
            RunQuery(n.query, rows, 2);
            // The ORA codes are part of the contract: Match finds them in the message text to pick
            // NO_DATA_FOUND or TOO_MANY_ROWS.
            if (rows.empty()) throw rtl::EDatabaseError("ORA-01403: no data found");
            if (rows.size() > 1) throw rtl::EDatabaseError("ORA-01422: exact fetch returns more than requested number of rows");
            if (rows[0].size() != n.targets.size()) throw rtl::EDatabaseError("SELECT INTO: the INTO list and the select list differ in length");
            // Targets are written after all the checks, so a SELECT INTO that fails one of them
            // leaves every target as it was.
            for (size_t k = 0; k < n.targets.size(); ++k) Set(n.targets[k], rows[0][k]);
            return;
        }
        case Node::Kind::CursorFor: {
            // the rows as the query saw them when the loop began (Oracle reads a consistent snapshot)
            std::vector<std::vector<rtl::Variant>> rows;
            std::vector<std::string> columns;
            // All rows are read before the body runs, so a body that changes the table or commits
            // does not disturb the loop.
            RunQuery(Slice(n.text), rows, 0, &columns);
            // Registers the record so that Locals recognises R.ID as a field and not as a column
            // of a table called R.
            records_.insert(n.name);
            try {
                for (const auto& row : rows) {
                    // Each field is stored as a local under the joined name. For FOR R IN (SELECT
                    // ID FROM T), the key is "R.ID".
                    for (size_t k = 0; k < columns.size(); ++k) locals_[n.name + "." + columns[k]] = row[k];
                    ExecAll(n.body);
                }
            } catch (const ExitLoop&) {
            }
            return;
        }
        case Node::Kind::NumericFor: {
            // Both bounds are computed once before the first pass, so changes made by the body do
            // not move them.
            const int64_t low = Evaluate({n.text}, "").at(0).AsInt64();
            const int64_t high = Evaluate({n.upper}, "").at(0).AsInt64();
            try {
                // Counts passes from 0. Bounds 1 and 3 give k = 0, 1, 2, hence 1, 2, 3, or 3, 2, 1
                // with REVERSE. A low bound above the high one gives no pass.
                for (int64_t k = 0; k <= high - low; ++k) {
                    // The counter is derived from k on each pass, so assigning to it in the body
                    // does not change how many passes follow.
                    locals_[n.name] = rtl::Variant(n.reverse ? high - k : low + k);
                    ExecAll(n.body);
                }
            } catch (const ExitLoop&) {
            }
            return;
        }
        case Node::Kind::While:
            try {
                while (Condition(n.text)) ExecAll(n.body);
            } catch (const ExitLoop&) {
            }
            return;
        case Node::Kind::Loop:
            try {
                // Ends through EXIT or through an error; there is no other way out.
                for (;;) ExecAll(n.body);
            } catch (const ExitLoop&) {
            }
            return;
        case Node::Kind::Exit:
            // The empty range is tested first because an EXIT without WHEN has no condition to
            // compile.
            if (n.text.to <= n.text.from || Condition(n.text)) throw ExitLoop{};
            return;
        }
    }

    using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

    // Translated SQL prepared and bound to the block's parameters and locals.
    StatementPtr Compile(const std::vector<Token>& tokens, bool chamada = false) {
        std::vector<std::string> params;
        // ROWNUM counters take the parameter positions after the named ones: with two named
        // parameters the first counter is bound at 3. Each is a fresh zero that SQLite frees
        // through the given deleter.
        size_t rownumCounts = 0;
        // Attributes and locals are replaced on every call, so a loop condition compiled again on
        // each pass sees current values.
        const std::string sql = TranslateTokens(Locals(CursorAttributes(tokens)), catalog_, params, &rownumCounts);
        sqlite3* db = r_.Db();
        sqlite3_stmt* st = nullptr;
        const int prc = r_.PrepareWriting(sql, 0, &st, nullptr);
        if (prc != SQLITE_OK) {
            // Finalized by hand because no guard owns the statement yet and Check may throw.
            sqlite3_finalize(st);
            Check(db, prc);
        }
        StatementPtr guard(st, sqlite3_finalize);
        // Its address serves as the call key. SQLite shows a pointer bound this way as NULL to
        // plain SQL; a function gets it only by asking for the same type name. Being static, it
        // outlives the statement and needs no destructor.
        static const char chave = 0;
        for (size_t k = 0; k < params.size(); ++k) {
            if (chamada && UpperAscii(params[k]) == kChaveChamada)
                sqlite3_bind_pointer(st, static_cast<int>(k + 1), const_cast<char*>(&chave), kRoutineCallKeyType, nullptr);
            else
                BindVariant(st, static_cast<int>(k + 1), Get(params[k]));
        }
        // each compiled statement runs once: its ROWNUM counts go with it
        for (size_t k = 0; k < rownumCounts; ++k)
            Check(db, sqlite3_bind_pointer(st, static_cast<int>(params.size() + 1 + k), new int64_t(0), "korva_rownum",
                                           [](void* p) { delete static_cast<int64_t*>(p); }));
        return guard;
    }

    // Every row of a query (at most `limit` when not 0), with the column names when asked.
    void RunQuery(const std::vector<Token>& tokens, std::vector<std::vector<rtl::Variant>>& rows, size_t limit,
                  std::vector<std::string>* columns = nullptr, bool chamada = false) {
        // A pending transaction must be open before the query steps, so reads after a COMMIT
        // belong to the block's next transaction too.
        BeginIfPending();
        StatementPtr st = Compile(tokens, chamada);
        if (columns)
            for (int c = 0; c < sqlite3_column_count(st.get()); ++c)
                columns->push_back(UpperAscii(sqlite3_column_name(st.get(), c)));
        int rc = SQLITE_DONE;
        // The limit is tested before stepping, so no row beyond it is fetched. It counts what the
        // list already holds, and the callers pass an empty one.
        while ((limit == 0 || rows.size() < limit) && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st.get()); ++c)
                rows.back().push_back(ValueToVariant(sqlite3_column_value(st.get(), c)));
        }
        CheckStep(st.get(), rc);
    }

    // Local variables and loop record fields become parameters of the SQL text.
    std::vector<Token> Locals(const std::vector<Token>& tokens) const {
        // Loop counters and record fields live in the same map, so an empty map means there is
        // nothing to replace.
        if (locals_.empty()) return tokens;
        std::vector<Token> out;
        out.reserve(tokens.size());
        auto nextSig = [&](size_t i) {
            for (++i; i < tokens.size(); ++i)
                if (tokens[i].IsSignificant()) return i;
            return tokens.size();
        };
        // The last significant token. A word after a dot is a qualified column, so T.X keeps its X
        // even when a local X exists.
        const Token* prev = nullptr;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& tok = tokens[i];
            if (tok.kind == TokenKind::Word && !(prev && prev->Is("."))) {
                const std::string name = UpperAscii(tok.text);
                const size_t n1 = nextSig(i);
                // The record name, the dot and the field collapse into one parameter named "R.ID",
                // the key the cursor loop stores. The index then jumps to the field so it is not
                // copied a second time.
                if (records_.count(name) && n1 < tokens.size() && tokens[n1].Is(".")) {
                    const size_t n2 = nextSig(n1);
                    if (n2 < tokens.size()) {
                        out.push_back({TokenKind::Param, name + "." + UpperAscii(tokens[n2].text)});
                        prev = &tokens[n2];
                        i = n2;
                        continue;
                    }
                }
                // A name followed by a parenthesis is a function call, and one followed by a dot
                // is a qualifier; neither is replaced by the local.
                if (locals_.count(name) && !(n1 < tokens.size() && (tokens[n1].Is("(") || tokens[n1].Is(".")))) {
                    out.push_back({TokenKind::Param, name});
                    prev = &tok;
                    continue;
                }
            }
            out.push_back(tok);
            if (tok.IsSignificant()) prev = &tok;
        }
        return out;
    }

    // Picks a handler by searching the message for its ORA code, in the order the handlers are
    // written. A name not listed here matches nothing, and null makes the caller rethrow.
    // Supporting another exception name needs its code here and in the message that raises it.
    static const Handler* Match(const std::vector<Handler>& handlers, const std::string& message) {
        for (const auto& h : handlers)
            for (const auto& name : h.names) {
                if (name == "OTHERS") return &h;
                if (name == "DUP_VAL_ON_INDEX" && message.find("ORA-00001") != std::string::npos)
                    return &h;
                if (name == "NO_DATA_FOUND" && message.find("ORA-01403") != std::string::npos) return &h;
                if (name == "ZERO_DIVIDE" && message.find("ORA-01476") != std::string::npos) return &h;
                if (name == "TOO_MANY_ROWS" && message.find("ORA-01422") != std::string::npos) return &h;
                if (name == "INVALID_NUMBER" && message.find("ORA-01722") != std::string::npos) return &h;
            }
        return nullptr;
    }

    std::vector<Token> Slice(Range r) const {
        return std::vector<Token>(t_.begin() + static_cast<long>(r.from), t_.begin() + static_cast<long>(r.to));
    }

    // SQL%FOUND, SQL%NOTFOUND and SQL%ROWCOUNT read the last DML statement.
    std::vector<Token> CursorAttributes(std::vector<Token> tokens) const {
        std::vector<Token> out;
        for (size_t i = 0; i < tokens.size(); ++i) {
            // Expects the three tokens side by side, with no space between them, and replaces them
            // with a constant. After an update of 3 rows SQL%ROWCOUNT becomes 3 and SQL%FOUND
            // becomes (1=1); before any DML the count is 0 and SQL%FOUND is (1=0).
            if (tokens[i].Is("SQL") && i + 2 < tokens.size() && tokens[i + 1].Is("%")) {
                const Token& attr = tokens[i + 2];
                if (attr.Is("FOUND")) out.push_back({TokenKind::Word, lastRows_ > 0 ? "(1=1)" : "(1=0)"});
                else if (attr.Is("NOTFOUND")) out.push_back({TokenKind::Word, lastRows_ > 0 ? "(1=0)" : "(1=1)"});
                else if (attr.Is("ROWCOUNT")) out.push_back({TokenKind::Number, std::to_string(lastRows_)});
                else Unsupported("SQL%" + attr.text);
                i += 2;
                continue;
            }
            out.push_back(tokens[i]);
        }
        return out;
    }

    // Runs translated SQL with the block's parameters; collects the first row when asked.
    void BeginIfPending() {
        if (!beginPending_) return;
        beginPending_ = false;
        // Takes the write lock at once, as Run does at the start, so waiting for another writer
        // happens here and not halfway through a statement.
        if (sqlite3_get_autocommit(r_.Db()) != 0) ExecDirect(r_.Db(), "BEGIN IMMEDIATE");
    }

    // `chamada`: the text calls a server routine and takes the call key.
    void RunSql(const std::vector<Token>& tokens, std::vector<rtl::Variant>* row, bool chamada = false) {
        BeginIfPending();
        // A row pointer marks a query. That path leaves lastRows_ alone, so testing a condition
        // between an UPDATE and SQL%ROWCOUNT does not change the count.
        if (row) {
            std::vector<std::vector<rtl::Variant>> rows;
            RunQuery(tokens, rows, 0, nullptr, chamada);
            if (!rows.empty()) *row = std::move(rows.front());
            return;
        }
        StatementPtr st = Compile(tokens, chamada);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        CheckStep(st.get(), rc);
        // Read straight after the statement, because the next DML on this connection replaces the
        // value.
        lastRows_ = sqlite3_changes64(r_.Db());
        rows += lastRows_;
    }

    // SELECT expr1, expr2, ... with the block's parameters.
    std::vector<rtl::Variant> Evaluate(const std::vector<Range>& exprs, const std::string& head) {
        // Expressions become the select list of a query without FROM. With V at 4, V := V + 1 runs
        // as SELECT V + 1 with V bound as a parameter and gives 5.
        std::vector<Token> tokens{{TokenKind::Word, "SELECT"}, {TokenKind::Space, " "}};
        if (!head.empty()) {
            tokens.push_back({TokenKind::Word, head});
            tokens.push_back({TokenKind::Symbol, "("});
        }
        for (size_t k = 0; k < exprs.size(); ++k) {
            if (k > 0 || !head.empty()) tokens.push_back({TokenKind::Symbol, ","});
            const auto part = Slice(exprs[k]);
            tokens.insert(tokens.end(), part.begin(), part.end());
        }
        if (!head.empty()) tokens.push_back({TokenKind::Symbol, ")"});
        std::vector<rtl::Variant> row;
        RunSql(tokens, &row);
        return row;
    }

    bool Condition(Range cond) {
        // CASE turns an unknown result into 0, so a comparison with NULL counts as false: IF goes
        // on to the next branch and WHILE ends.
        std::vector<Token> tokens{{TokenKind::Word, "SELECT"}, {TokenKind::Word, " CASE WHEN "}};
        const auto part = Slice(cond);
        tokens.insert(tokens.end(), part.begin(), part.end());
        tokens.push_back({TokenKind::Word, " THEN 1 ELSE 0 END"});
        std::vector<rtl::Variant> row;
        RunSql(tokens, &row);
        return !row.empty() && !row[0].IsNull() && row[0].AsInt64() == 1;
    }

    void Call(const Node& n) {
        // Output lines are dropped before anything is evaluated, so functions in the argument do
        // not run.
        if (n.name == "DBMS_OUTPUT.PUT_LINE") return;
        if (!r_.IsRoutine(n.name)) throw rtl::EDatabaseError("Unknown server routine " + n.name);
        // One letter per argument; 'I' marks input only, and any other letter means a value comes
        // back.
        const std::string modes = r_.RoutineModes(n.name);
        std::vector<Range> args = n.args;
        // a procedure over a database link runs on the link's database: 'NAME@LINK'
        std::string link = catalog_.link;
        // A link can come from the catalog or from the call, but not from both.
        if (!n.link.empty()) {
            if (!link.empty()) Unsupported("database link @" + n.link + " named over database link @" + link);
            // An empty text means the link can be used. Without a linkError function in the
            // catalog the fallback text is not empty, so any link named in the call is refused.
            if (const std::string error = catalog_.linkError ? catalog_.linkError(n.link) : "database link @" + n.link;
                !error.empty())
                throw rtl::EDatabaseError(error);
            link = n.link;
        }
        // korva_call(key, 'NAME', args...)
        std::vector<Token> tokens{{TokenKind::Word, "SELECT"}, {TokenKind::Space, " "}, {TokenKind::Word, "korva_call"},
                                  {TokenKind::Symbol, "("}, {TokenKind::Param, kChaveChamada}, {TokenKind::Symbol, ","},
                                  {TokenKind::String, QuoteString(link.empty() ? n.name : n.name + "@" + link)}};
        // Arguments are spliced in as written, so expressions in them are computed by the same
        // SELECT that makes the call.
        for (const auto& a : args) {
            tokens.push_back({TokenKind::Symbol, ","});
            const auto part = Slice(a);
            tokens.insert(tokens.end(), part.begin(), part.end());
        }
        tokens.push_back({TokenKind::Symbol, ")"});
        std::vector<rtl::Variant> row;
        RunSql(tokens, &row, true);
        // Element 0 is not used here, and argument k comes back at k + 1: the second argument is
        // read from results[2].
        const std::vector<rtl::Variant> results = DecodeValues(row.at(0).AsString());
        for (size_t k = 0; k < args.size() && k < modes.size(); ++k) {
            if (modes[k] == 'I') continue;
            // an out argument must be a bind parameter
            const auto part = Slice(args[k]);
            const Token* target = nullptr;
            for (const Token& tok : part)
                if (tok.IsSignificant()) {
                    if (target) target = nullptr;
                    else if (tok.kind == TokenKind::Param) target = &tok;
                }
            if (!target) throw rtl::EDatabaseError("Output argument " + std::to_string(k + 1) + " of " + n.name +
                                                   " must be a bind parameter");
            Set(":" + UpperAscii(target->text), results.at(k + 1));
        }
    }

    // Locals are searched before the block's parameters. A name found in neither reads as NULL and
    // raises no error.
    rtl::Variant Get(const std::string& name) const {
        if (auto it = locals_.find(name); it != locals_.end()) return it->second;
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name) return values_[k];
        return rtl::Variant::Null();
    }
    // ":NAME" is always the bind parameter; a bare name a local variable when one is declared.
    void Set(const std::string& rawName, const rtl::Variant& v) {
        const bool bind = !rawName.empty() && rawName[0] == ':';
        const std::string name = bind ? rawName.substr(1) : rawName;
        if (!bind) {
            auto it = locals_.find(name);
            // Locals must be declared before they are assigned. A bind name missing from the
            // caller's list is treated differently: the loop below finds no match and stores
            // nothing.
            if (it == locals_.end()) Unsupported("assignment to " + name + ", which is not declared");
            it->second = v;
            return;
        }
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name) {
                values_[k] = v;
                return;
            }
    }

    BlockRunner& r_;
    const std::vector<Token>& t_;
    // Runs parallel to values_: position k in one belongs to position k in the other. Names are
    // compared exactly with upper-cased ones, so they must arrive in upper case.
    const std::vector<std::string>& names_;
    // Refers to the caller's list, so assignments and output arguments show there at once. A
    // database rollback does not restore it.
    std::vector<rtl::Variant>& values_;
    TranslatorCatalog catalog_;
    // True when the open transaction belongs to the block and ends with COMMIT or ROLLBACK, false
    // while the block lives in a savepoint of the caller.
    bool own_ = false;
    int64_t lastRows_ = 0;
    // The error the current handler is dealing with, for a bare RAISE; null until a handler has
    // run.
    std::exception_ptr caught_;
    std::map<std::string, rtl::Variant> locals_;  // declared variables, loop counters, "REC.FIELD"
    std::set<std::string> records_;               // cursor FOR loop records
};

}  // namespace

void RunBlock(BlockRunner& runner, const std::vector<Token>& tokens, const std::vector<std::string>& paramNames,
              std::vector<rtl::Variant>& paramValues, int64_t& rowsAffected) {
    Parser parser(tokens);
    // The whole block is parsed before the interpreter opens a transaction, so a syntax error
    // leaves the database untouched.
    const auto top = parser.ParseTop();
    // Must get the very token list the parser saw, since the tree stores positions in it.
    Interpreter in(runner, tokens, paramNames, paramValues);
    in.Run(*top);
    // Reached only on success. When Run throws, rowsAffected keeps its earlier value, while
    // paramValues may already hold some of the block's assignments.
    rowsAffected = in.rows;
}

}  // namespace db
