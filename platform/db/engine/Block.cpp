// A small interpreter for the PL/SQL anonymous blocks the screens send:
// routine calls, DML, COMMIT, NULL, nested blocks, IF on SQL%FOUND and the like,
// assignments to bind parameters and exception handlers.
#include <exception>
#include <memory>

#include "platform/db/engine/Engine.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// The bind parameter that carries the key of korva_call in a routine call.
constexpr const char* kChaveChamada = "KORVA_CHAVE_CHAMADA";

[[noreturn]] void Unsupported(const std::string& construct) {
    throw rtl::EDatabaseError("Unsupported PL/SQL construct: " + construct);
}

struct Range {
    size_t from = 0, to = 0;  // token indices, [from, to)
};

struct Node;
using Nodes = std::vector<std::unique_ptr<Node>>;

struct Handler {
    std::vector<std::string> names;  // OTHERS, NO_DATA_FOUND, DUP_VAL_ON_INDEX
    Nodes body;
};

struct Node {
    enum class Kind { Block, Null, Commit, Rollback, If, Sql, Call, Assign, Raise, RaiseError } kind;
    Nodes body;                                   // Block
    std::vector<Handler> handlers;                // Block
    std::vector<std::pair<Range, Nodes>> branches;  // If: condition and statements
    Nodes elseBody;                               // If
    Range text;                                   // Sql, Assign (expression)
    std::string name;                             // Call: routine; Assign: target parameter
    std::vector<Range> args;                      // Call
};

class Parser {
public:
    explicit Parser(const std::vector<Token>& t) : t_(t) {
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i].IsSignificant()) sig_.push_back(i);
    }

    std::unique_ptr<Node> ParseTop() {
        auto block = ParseBlock();
        if (At(";")) ++p_;
        if (p_ < sig_.size() && !At("/")) Unsupported("text after the block's END: " + Cur().text);
        return block;
    }

private:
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
    size_t TokenAt(size_t sigPos) const { return sigPos < sig_.size() ? sig_[sigPos] : t_.size(); }

    // Significant tokens up to (not including) one of the stop words at depth 0.
    Range Until(const std::vector<const char*>& stops) {
        const size_t start = p_;
        int depth = 0;
        while (p_ < sig_.size()) {
            const Token& tok = t_[sig_[p_]];
            if (depth == 0) {
                bool stop = false;
                for (const char* w : stops) stop = stop || tok.Is(w);
                if (stop) break;
            }
            if (tok.Is("(") || tok.Is("CASE")) ++depth;
            else if (tok.Is(")") || (tok.Is("END") && depth > 0)) --depth;
            ++p_;
        }
        if (p_ >= sig_.size()) throw rtl::EDatabaseError("PL/SQL block ends unexpectedly");
        return {TokenAt(start), TokenAt(p_)};
    }

    std::unique_ptr<Node> ParseBlock() {
        if (At("DECLARE")) Unsupported("DECLARE (local variables)");
        Expect("BEGIN");
        auto n = std::make_unique<Node>();
        n->kind = Node::Kind::Block;
        n->body = ParseStatements({"EXCEPTION", "END"});
        if (At("EXCEPTION")) {
            ++p_;
            while (At("WHEN")) {
                ++p_;
                Handler h;
                for (;;) {
                    h.names.push_back(UpperAscii(Cur().text));
                    ++p_;
                    if (!At("OR")) break;
                    ++p_;
                }
                Expect("THEN");
                h.body = ParseStatements({"WHEN", "END"});
                n->handlers.push_back(std::move(h));
            }
        }
        Expect("END");
        if (p_ < sig_.size() && Cur().kind == TokenKind::Word && !At("IF")) ++p_;  // END label
        return n;
    }

    Nodes ParseStatements(const std::vector<const char*>& stops) {
        Nodes nodes;
        while (!AtAny(stops)) {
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
            n->name = UpperAscii(tok.text);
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
        if (tok.Is("SELECT")) Unsupported("SELECT INTO");
        static const char* const unsupported[] = {"LOOP", "FOR", "WHILE", "CASE", "GOTO", "EXECUTE", "OPEN",
                                                  "FETCH", "CLOSE", "RETURN", "EXIT", "MERGE", "SAVEPOINT",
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
        if (At(":=")) Unsupported("assignment to a local variable");
        if (At("(")) {
            ++p_;
            if (!At(")")) {
                for (;;) {
                    Range arg = Until({",", ")"});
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
        if (n->name == "RAISE_APPLICATION_ERROR") n->kind = Node::Kind::RaiseError;
        return n;
    }

    const std::vector<Token>& t_;
    std::vector<size_t> sig_;
    size_t p_ = 0;
};

class Interpreter {
public:
    Interpreter(BlockRunner& runner, const std::vector<Token>& tokens, const std::vector<std::string>& names,
                std::vector<rtl::Variant>& values)
        : r_(runner), t_(tokens), names_(names), values_(values), catalog_(runner.Catalog()) {}

    void Run(const Node& top) {
        sqlite3* db = r_.Db();
        own_ = sqlite3_get_autocommit(db) != 0;
        ExecDirect(db, own_ ? "BEGIN" : "SAVEPOINT korva_block");
        try {
            Exec(top);
        } catch (...) {
            // The block is one statement: what it did is undone as a whole.
            if (sqlite3_get_autocommit(db) == 0) {
                if (own_) ExecDirect(db, "ROLLBACK");
                else ExecDirect(db, "ROLLBACK TO korva_block; RELEASE korva_block");
            }
            throw;
        }
        if (sqlite3_get_autocommit(db) == 0) ExecDirect(db, own_ ? "COMMIT" : "RELEASE korva_block");
    }

    int64_t rows = 0;

private:
    void ExecAll(const Nodes& nodes) {
        for (const auto& n : nodes) Exec(*n);
    }

    void Exec(const Node& n) {
        switch (n.kind) {
        case Node::Kind::Block:
            if (n.handlers.empty()) {
                ExecAll(n.body);
                return;
            }
            try {
                ExecAll(n.body);
            } catch (const rtl::EDatabaseError& e) {
                const Handler* h = Match(n.handlers, e.what());
                if (!h) throw;
                const std::exception_ptr saved = caught_;
                caught_ = std::current_exception();
                ExecAll(h->body);
                caught_ = saved;
            }
            return;
        case Node::Kind::Null:
            return;
        case Node::Kind::Commit:
            if (sqlite3_get_autocommit(r_.Db()) == 0) ExecDirect(r_.Db(), "COMMIT");
            // From here the block carries its own transaction.
            own_ = true;
            ExecDirect(r_.Db(), "BEGIN");
            return;
        case Node::Kind::Rollback:
            if (sqlite3_get_autocommit(r_.Db()) == 0) ExecDirect(r_.Db(), "ROLLBACK");
            own_ = true;
            ExecDirect(r_.Db(), "BEGIN");
            return;
        case Node::Kind::Raise:
            if (!caught_) throw rtl::EDatabaseError("RAISE outside an exception handler");
            std::rethrow_exception(caught_);
        case Node::Kind::RaiseError: {
            if (n.args.size() < 2) throw rtl::EDatabaseError("RAISE_APPLICATION_ERROR needs a number and a message");
            const rtl::Variant code = Evaluate({n.args[0]}, "").at(0);
            const rtl::Variant msg = Evaluate({n.args[1]}, "").at(0);
            throw rtl::EDatabaseError("ORA" + code.AsString() + ": " + msg.AsString());
        }
        case Node::Kind::If:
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
            Call(n);
            return;
        }
    }

    static const Handler* Match(const std::vector<Handler>& handlers, const std::string& message) {
        for (const auto& h : handlers)
            for (const auto& name : h.names) {
                if (name == "OTHERS") return &h;
                if (name == "DUP_VAL_ON_INDEX" && message.find("UNIQUE constraint failed") != std::string::npos)
                    return &h;
                if (name == "NO_DATA_FOUND" && message.find("ORA-01403") != std::string::npos) return &h;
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
    void RunSql(const std::vector<Token>& tokens, std::vector<rtl::Variant>* row, bool chamada = false) {
        std::vector<std::string> params;
        const std::string sql = TranslateTokens(CursorAttributes(tokens), catalog_, params);
        sqlite3* db = r_.Db();
        sqlite3_stmt* st = nullptr;
        const int prc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        if (prc != SQLITE_OK) {
            sqlite3_finalize(st);
            Check(db, prc);
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
        static const char chave = 0;
        for (size_t k = 0; k < params.size(); ++k) {
            if (chamada && UpperAscii(params[k]) == kChaveChamada)
                sqlite3_bind_pointer(st, static_cast<int>(k + 1), const_cast<char*>(&chave), kRoutineCallKeyType, nullptr);
            else
                BindVariant(st, static_cast<int>(k + 1), Get(params[k]));
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (row && row->empty())
                for (int c = 0; c < sqlite3_column_count(st); ++c) row->push_back(ValueToVariant(sqlite3_column_value(st, c)));
        }
        Check(db, rc);
        if (!row) {
            lastRows_ = sqlite3_changes64(db);
            rows += lastRows_;
        }
    }

    // SELECT expr1, expr2, ... with the block's parameters.
    std::vector<rtl::Variant> Evaluate(const std::vector<Range>& exprs, const std::string& head) {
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
        std::vector<Token> tokens{{TokenKind::Word, "SELECT"}, {TokenKind::Word, " CASE WHEN "}};
        const auto part = Slice(cond);
        tokens.insert(tokens.end(), part.begin(), part.end());
        tokens.push_back({TokenKind::Word, " THEN 1 ELSE 0 END"});
        std::vector<rtl::Variant> row;
        RunSql(tokens, &row);
        return !row.empty() && !row[0].IsNull() && row[0].AsInt64() == 1;
    }

    void Call(const Node& n) {
        if (n.name == "DBMS_OUTPUT.PUT_LINE") return;
        if (!r_.IsRoutine(n.name)) throw rtl::EDatabaseError("Unknown server routine " + n.name);
        const std::string modes = r_.RoutineModes(n.name);
        std::vector<Range> args = n.args;
        // korva_call(key, 'NAME', args...)
        std::vector<Token> tokens{{TokenKind::Word, "SELECT"}, {TokenKind::Space, " "}, {TokenKind::Word, "korva_call"},
                                  {TokenKind::Symbol, "("}, {TokenKind::Param, kChaveChamada}, {TokenKind::Symbol, ","},
                                  {TokenKind::String, QuoteString(n.name)}};
        for (const auto& a : args) {
            tokens.push_back({TokenKind::Symbol, ","});
            const auto part = Slice(a);
            tokens.insert(tokens.end(), part.begin(), part.end());
        }
        tokens.push_back({TokenKind::Symbol, ")"});
        std::vector<rtl::Variant> row;
        RunSql(tokens, &row, true);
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
            Set(UpperAscii(target->text), results.at(k + 1));
        }
    }

    rtl::Variant Get(const std::string& name) const {
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name) return values_[k];
        return rtl::Variant::Null();
    }
    void Set(const std::string& name, const rtl::Variant& v) {
        for (size_t k = 0; k < names_.size(); ++k)
            if (names_[k] == name) {
                values_[k] = v;
                return;
            }
    }

    BlockRunner& r_;
    const std::vector<Token>& t_;
    const std::vector<std::string>& names_;
    std::vector<rtl::Variant>& values_;
    TranslatorCatalog catalog_;
    bool own_ = false;
    int64_t lastRows_ = 0;
    std::exception_ptr caught_;
};

}  // namespace

void RunBlock(BlockRunner& runner, const std::vector<Token>& tokens, const std::vector<std::string>& paramNames,
              std::vector<rtl::Variant>& paramValues, int64_t& rowsAffected) {
    Parser parser(tokens);
    const auto top = parser.ParseTop();
    Interpreter in(runner, tokens, paramNames, paramValues);
    in.Run(*top);
    rowsAffected = in.rows;
}

}  // namespace db
