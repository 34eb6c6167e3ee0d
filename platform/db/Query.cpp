#include "platform/db/Query.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/db/Names.h"
#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

TFieldType FieldTypeOf(ColumnKind kind);

// The field class of a result column comes from its declared or computed
// type, as the server describes it: only a column declared NUMBER(p,0) or
// INTEGER is whole; other numbers (a count, NVL, ROUND, arithmetic over
// NUMBER) are floating. A type the engine cannot tell falls back to the kind
// of the values read, a number of any kind being a NUMBER: floating, so that
// the class never changes with the first row's value.
TFieldType FieldTypeOf(const ColumnType& type) {
    if (type.name == "INTEGER") return ftInteger;
    if (type.name == "NUMBER") return type.scale == 0 && type.precision > 0 ? ftInteger : ftFloat;
    if (type.name == "DATE") return ftDateTime;
    if (type.name == "VARCHAR2" || type.name == "CHAR") return ftString;
    if (type.name == "CLOB") return ftMemo;
    if (type.name == "BLOB") return ftBlob;
    if (type.kind == ColumnKind::Integer) return ftFloat;
    return FieldTypeOf(type.kind);
}

TFieldType FieldTypeOf(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::Integer: return ftInteger;
        case ColumnKind::Float: return ftFloat;
        case ColumnKind::Date: return ftDateTime;
        case ColumnKind::Blob: return ftBlob;
        case ColumnKind::String:
        case ColumnKind::Unknown: break;
    }
    return ftString;
}

bool IsPlainName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '$' || c == '#')) return false;
    return true;
}

// Savepoints go straight to SQLite: they are no part of the Oracle texts.
void RunNative(Connection& conn, const std::string& sql) {
    // a savepoint opened outside a transaction is one: rows pending are read first
    if (sql.rfind("SAVEPOINT", 0) == 0) conn.FinishPendingReads();
    char* err = nullptr;
    if (sqlite3_exec(conn.Handle(), sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw rtl::EDatabaseError(msg);
    }
}

// Whether a column alone is a table's key or has a unique index of its own.
using UniqueColumn = std::function<bool(const std::string& table, const std::string& column)>;

bool IsUniqueColumn(sqlite3* h, const std::string& table, const std::string& column) {
    const auto quoted = [](const std::string& n) { return "\"" + UpperAscii(n) + "\""; };
    // rows of a pragma, each as its columns' texts
    const auto rows = [h](const std::string& pragma) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* t = sqlite3_column_text(st, i);
                    row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
                }
                out.push_back(std::move(row));
            }
        sqlite3_finalize(st);
        return out;
    };
    // index_list: seq, name, unique, origin, partial
    for (const auto& index : rows("PRAGMA index_list(" + quoted(table) + ")")) {
        if (index.size() < 5 || index[2] != "1" || index[4] != "0") continue;
        const auto columns = rows("PRAGMA index_info(\"" + index[1] + "\")");
        if (columns.size() == 1 && columns[0].size() > 2 && SameName(columns[0][2], column)) return true;
    }
    // an INTEGER PRIMARY KEY is the row id: table_info's cid, name, type, notnull, default, pk
    const auto info = rows("PRAGMA table_info(" + quoted(table) + ")");
    int keys = 0;
    bool rowId = false;
    for (const auto& c : info) {
        if (c.size() < 6 || c[5] == "0") continue;
        ++keys;
        rowId = SameName(c[1], column) && SameName(c[2], "INTEGER");
    }
    return keys == 1 && rowId;
}

// The text without its outer query's LEFT JOINs that cannot change the
// number of rows, A named nowhere else in the text: `LEFT JOIN (SELECT ..
// GROUP BY X.K) A ON A.K = <expr>` and `LEFT JOIN TABLE A ON A.K = <expr>`
// where `unique` says K alone is the table's key or a unique index of it:
// either finds one row at most. `LEFT JOIN TABLE A ON 1 = 1` goes too, its
// table then named in `always`: it gives each row as many rows as the table
// holds (one where it holds none), which the count multiplies by once rather
// than reading the table again for every row. An inner `JOIN TABLE A ON A.K =
// <expr>` on such a K keeps a row when <expr> is one of the table's K: it
// becomes that condition in `semi`, whose list of keys is read once.
std::string WithoutJoinsOfOneRow(const std::string& text, const UniqueColumn& unique,
                                 std::vector<std::string>& always, std::vector<std::string>& semi) {
    struct At {
        const Token* token;
        size_t from;
    };
    std::vector<Token> tokens = Tokenize(text);
    std::vector<At> sig;  // the significant tokens and where they stand
    size_t at = 0;
    for (const Token& t : tokens) {
        const size_t found = text.find(t.text, at);
        if (found == std::string::npos) return text;
        at = found + t.text.size();
        if (t.IsSignificant()) sig.push_back({&t, found});
    }
    const auto is = [&](size_t i, const char* w) { return i < sig.size() && sig[i].token->Is(w); };
    const auto word = [&](size_t i) { return i < sig.size() && sig[i].token->kind == TokenKind::Word; };
    const auto name = [&](size_t i) { return word(i) || (i < sig.size() && sig[i].token->kind == TokenKind::QuotedName); };
    // the closing parenthesis of the one at i
    const auto closing = [&](size_t i) {
        int depth = 0;
        for (; i < sig.size(); ++i) {
            if (is(i, "(")) ++depth;
            else if (is(i, ")") && --depth == 0) return i;
        }
        return sig.size();
    };
    // the column a grouped sub-query (from `open` to `close`) has one row of at most
    const auto groupedBy = [&](size_t open, size_t close) -> std::string {
        std::string key;
        int inner = 0;
        for (size_t k = open + 1; k < close; ++k) {
            if (is(k, "(")) ++inner;
            if (is(k, ")")) --inner;
            if (inner != 0) continue;
            if (is(k, "UNION") || is(k, "INTERSECT") || is(k, "MINUS") || is(k, "EXCEPT")) return {};
            if (is(k, "GROUP") && is(k + 1, "BY")) {
                size_t e = k + 2;
                if (word(e) && is(e + 1, ".") && word(e + 2)) e += 2;
                if (word(e) && (e + 1 == close || is(e + 1, "HAVING") || is(e + 1, "ORDER")))
                    key = sig[e].token->text;
            }
        }
        if (key.empty()) return {};
        // the key selected as it is (an item renamed to its name would be another column)
        int d = 0;
        for (size_t k = open + 2; k < close && !is(k, "FROM"); ++k) {
            if (is(k, "(")) ++d;
            if (is(k, ")")) --d;
            if (d != 0 || (!is(k - 1, "SELECT") && !is(k - 1, ","))) continue;
            size_t e = k;
            if (word(e) && is(e + 1, ".")) e += 2;
            if (is(e, key.c_str()) && (is(e + 1, ",") || is(e + 1, "FROM"))) return key;
        }
        return {};
    };
    // A right or full join adds rows a multiplied count would not see, and
    // that a join's condition moved to the WHERE would drop; a table of the
    // text's WITH is not seen outside it.
    bool multiplies = true;
    for (size_t i = 0, open = 0; i < sig.size(); ++i) {
        if (is(i, "(")) ++open;
        if (is(i, ")") && open > 0) --open;
        if (open == 0 && (is(i, "RIGHT") || is(i, "FULL") || is(i, "WITH"))) multiplies = false;
    }
    std::string out;
    size_t from = 0;
    int depth = 0;
    for (size_t i = 0; i < sig.size(); ++i) {
        if (is(i, "(")) ++depth;
        if (is(i, ")")) --depth;
        if (depth != 0) continue;
        bool inner = false;
        size_t j = i + 1;
        if (is(i, "LEFT")) {
            if (is(j, "OUTER")) ++j;
            if (!is(j, "JOIN")) continue;
        } else if (is(i, "INNER") && is(j, "JOIN")) {
            inner = true;
        } else if (is(i, "JOIN") && i > 0 && !is(i - 1, "LEFT") && !is(i - 1, "OUTER") && !is(i - 1, "RIGHT") &&
                   !is(i - 1, "FULL") && !is(i - 1, "CROSS") && !is(i - 1, "INNER") && !is(i - 1, "NATURAL")) {
            inner = true;
            j = i;
        } else {
            continue;
        }
        if (inner && !multiplies) continue;
        // what is joined, up to its alias, and the one column that finds one row of it at most
        size_t aliasAt = 0;
        std::string key, table;
        if (is(j + 1, "(") && is(j + 2, "SELECT")) {
            const size_t close = closing(j + 1);
            aliasAt = close + 1;
            if (close < sig.size()) key = groupedBy(j + 1, close);
        } else if (name(j + 1)) {
            aliasAt = j + 2;
            table = sig[j + 1].token->text;
            if (is(j + 2, ".") && name(j + 3)) {
                table += "." + sig[j + 3].token->text;
                aliasAt = j + 4;
            }
        }
        if (aliasAt == 0 || !word(aliasAt) || !is(aliasAt + 1, "ON")) continue;
        const std::string alias = sig[aliasAt].token->text;
        // ON A.K = <expr>, up to the next join or clause of the outer query
        const size_t on = aliasAt + 2;
        const auto one = [&](size_t k) {
            return k < sig.size() && sig[k].token->kind == TokenKind::Number && sig[k].token->text == "1";
        };
        const bool constant = !inner && multiplies && !table.empty() && one(on) && is(on + 1, "=") && one(on + 2);
        if (inner && table.empty()) continue;
        if (!constant) {
            if (!is(on, alias.c_str()) || !is(on + 1, ".") || !word(on + 2) || !is(on + 3, "=")) continue;
            const std::string column = sig[on + 2].token->text;
            if (table.empty() ? !SameName(column, key) : !unique(table, column)) continue;
        }
        const size_t afterOn = constant ? on + 3 : on + 4;
        size_t end = afterOn;
        bool plain = end < sig.size();
        for (int d = 0; end < sig.size(); ++end) {
            if (is(end, "(")) ++d;
            if (is(end, ")") && --d < 0) break;
            if (d > 0) continue;
            if (is(end, "LEFT") || is(end, "JOIN") || is(end, "INNER") || is(end, "RIGHT") || is(end, "FULL") ||
                is(end, "CROSS") || is(end, "WHERE") || is(end, "GROUP") || is(end, "ORDER") || is(end, ","))
                break;
            // the alias itself, not a column of another table that bears its name
            const bool self = is(end, alias.c_str()) && is(end + 1, ".") && !is(end - 1, ".");
            if (is(end, "AND") || is(end, "OR") || self) plain = false;
        }
        if (!plain || (constant ? end != afterOn : end == afterOn)) continue;
        // an alias named anywhere outside its join keeps it
        bool named = false;
        for (size_t k = 0; k + 1 < sig.size() && !named; ++k)
            named = (k < i || k >= end) && is(k, alias.c_str()) && is(k + 1, ".") && (k == 0 || !is(k - 1, "."));
        if (named) continue;
        if (constant) always.push_back(table);
        if (inner) {
            const size_t to = sig[end - 1].from + sig[end - 1].token->text.size();
            semi.push_back("(" + text.substr(sig[afterOn].from, to - sig[afterOn].from) + ") IN (SELECT " +
                           sig[on + 2].token->text + " FROM " + table + ")");
        }
        out += text.substr(from, sig[i].from - from);
        from = end < sig.size() ? sig[end].from : text.size();
        i = end - 1;
    }
    return out + text.substr(from);
}

// The select with `conditions` ahead of its outer query's WHERE, which they
// are ANDed with.
std::string WithConditions(const std::string& text, const std::vector<std::string>& conditions) {
    std::string all;
    for (const std::string& c : conditions) all += (all.empty() ? "" : " AND ") + c;
    size_t at = 0;
    int depth = 0;
    for (const Token& t : Tokenize(text)) {
        const size_t found = text.find(t.text, at);
        if (found == std::string::npos) break;
        at = found + t.text.size();
        if (!t.IsSignificant()) continue;
        if (t.Is("(")) ++depth;
        if (t.Is(")")) --depth;
        if (depth == 0 && t.Is("WHERE"))
            return text.substr(0, found) + "WHERE " + all + " AND (" + text.substr(at) + "\n)";
    }
    return text + "\nWHERE " + all;
}

// The select of `SELECT * FROM (<select>) [A] [ORDER BY ..]` (or `SELECT A.*`),
// which has its rows, or empty for any other text.
std::string SelectOfSelectAll(const std::string& text) {
    std::vector<std::pair<const Token*, size_t>> sig;  // the significant tokens and where they stand
    const std::vector<Token> tokens = Tokenize(text);
    size_t at = 0;
    for (const Token& t : tokens) {
        const size_t found = text.find(t.text, at);
        if (found == std::string::npos) return {};
        at = found + t.text.size();
        if (t.IsSignificant()) sig.emplace_back(&t, found);
    }
    const auto is = [&](size_t i, const char* w) { return i < sig.size() && sig[i].first->Is(w); };
    const bool named = is(2, ".") && is(3, "*");  // SELECT A.*
    const size_t open = named ? 5 : 3;
    if (!is(0, "SELECT") || !(named || is(1, "*")) || !is(open - 1, "FROM") || !is(open, "(") ||
        !(is(open + 1, "SELECT") || is(open + 1, "WITH")))
        return {};
    size_t close = open;
    for (int depth = 0; close < sig.size(); ++close) {
        if (is(close, "(")) ++depth;
        if (is(close, ")") && --depth == 0) break;
    }
    if (close >= sig.size()) return {};
    size_t after = close + 1;
    const bool alias = after < sig.size() && sig[after].first->kind == TokenKind::Word && !is(after, "ORDER");
    if (named && (!alias || !SameName(sig[after].first->text, sig[1].first->text))) return {};
    if (alias) ++after;
    if (after < sig.size() && !(is(after, "ORDER") && is(after + 1, "BY"))) return {};
    const size_t from = sig[open].second + 1;
    return text.substr(from, sig[close].second - from);
}

// What counts a select's rows: its text without the order of its outer
// query (and what follows it), its select list "1" where the list cannot
// change the number of rows (no DISTINCT, aggregate, grouping or set
// operator of the outer query), so that no column is computed.
std::string CountText(const std::string& text, const UniqueColumn& unique) {
    // a select of every column of a sub-query counts as the sub-query does
    if (const std::string inner = SelectOfSelectAll(text); !inner.empty()) return CountText(inner, unique);
    const std::vector<Token> tokens = Tokenize(text);
    size_t at = 0, cut = std::string::npos, listFrom = std::string::npos, listTo = std::string::npos;
    bool plain = true, inList = false;
    std::vector<bool> subquery;  // the open parentheses: a sub-query's or not
    const auto next = [&](size_t i) {
        while (++i < tokens.size() && !tokens[i].IsSignificant()) {
        }
        return i;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const size_t found = text.find(t.text, at);
        if (found == std::string::npos) return "SELECT COUNT(*) FROM (" + text + ")";
        at = found + t.text.size();
        if (!t.IsSignificant()) continue;
        const size_t n = next(i);
        if (t.Is("(")) {
            subquery.push_back(n < tokens.size() && (tokens[n].Is("SELECT") || tokens[n].Is("WITH")));
            continue;
        }
        if (t.Is(")")) {
            if (!subquery.empty()) subquery.pop_back();
            continue;
        }
        if (t.kind != TokenKind::Word) continue;
        const bool outer = subquery.empty();
        if (outer && t.Is("SELECT") && listFrom == std::string::npos) {
            if (n < tokens.size() && (tokens[n].Is("DISTINCT") || tokens[n].Is("UNIQUE"))) plain = false;
            listFrom = at;
            inList = true;
        } else if (outer && inList && t.Is("FROM")) {
            listTo = found;
            inList = false;
        } else if (inList && std::find(subquery.begin(), subquery.end(), true) == subquery.end() &&
                   (t.Is("COUNT") || t.Is("SUM") || t.Is("MIN") || t.Is("MAX") || t.Is("AVG") || t.Is("LISTAGG") ||
                    t.Is("OVER"))) {
            plain = false;
        } else if (outer && (t.Is("GROUP") || t.Is("HAVING") || t.Is("UNION") || t.Is("INTERSECT") ||
                             t.Is("MINUS") || t.Is("CONNECT"))) {
            plain = false;
        } else if (outer && t.Is("ORDER") && n < tokens.size() && tokens[n].Is("BY")) {
            cut = found;
        }
    }
    std::string body = cut == std::string::npos ? text : text.substr(0, cut);
    std::string times;
    if (plain && listFrom != std::string::npos && listTo != std::string::npos && listTo < body.size()) {
        body = body.substr(0, listFrom) + " 1 " + body.substr(listTo);
        // a join left out can free the ones its ON named
        std::vector<std::string> always, semi;
        for (std::string less = WithoutJoinsOfOneRow(body, unique, always, semi); less != body;
             less = WithoutJoinsOfOneRow(body, unique, always, semi))
            body = std::move(less);
        for (const std::string& table : always)
            times += " * (SELECT CASE WHEN COUNT(*) > 1 THEN COUNT(*) ELSE 1 END FROM " + table + ")";
        if (!semi.empty()) body = WithConditions(body, semi);
    }
    return "SELECT COUNT(*)" + times + " FROM (" + body + ")";
}

bool SameValue(const rtl::Variant& a, const rtl::Variant& b) {
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() == b.IsNullOrEmpty();
    return a == b;
}

bool IsLob(const TField& f) {
    return f.DataType() == ftBlob || f.DataType() == ftMemo || f.DataType() == ftGraphic;
}

const char* KindName(TUpdateKind kind) {
    switch (kind) {
        case ukInsert: return "insert";
        case ukDelete: return "delete";
        case ukModify: break;
    }
    return "modify";
}

std::string TableOfText(const std::string& sql);

// Name under which a live query reads the engine's row id; never a field.
constexpr const char* kRowIdColumn = "KORVA_ROWID_";

// The text with the row id read as its last column, or empty when the text is
// no plain select of one table (DISTINCT, GROUP BY, set operators).
std::string WithRowId(const std::string& sql) {
    std::vector<Token> tokens = Tokenize(sql);
    size_t offset = 0, fromAt = std::string::npos;
    int depth = 0;
    bool first = true;
    for (const Token& t : tokens) {
        if (t.IsSignificant()) {
            if (first && !t.Is("SELECT")) return {};
            if (t.Is("(")) ++depth;
            if (t.Is(")")) --depth;
            if (depth == 0) {
                for (const char* w : {"DISTINCT", "UNIQUE", "GROUP", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT"})
                    if (t.Is(w)) return {};
                if (t.Is("FROM") && fromAt == std::string::npos) fromAt = offset;
                // An aggregate's row is no row of the table.
                if (fromAt == std::string::npos)
                    for (const char* w : {"COUNT", "SUM", "AVG", "MIN", "MAX"})
                        if (t.Is(w)) return {};
            }
            first = false;
        }
        offset += t.kind == TokenKind::Param ? t.text.size() + 1 : t.text.size();
    }
    // Token lengths rebuild the text except for rare symbols: check the spot.
    if (fromAt == std::string::npos || fromAt + 4 > sql.size() || UpperAscii(sql.substr(fromAt, 4)) != "FROM") return {};
    return sql.substr(0, fromAt) + ", ROWID " + kRowIdColumn + " " + sql.substr(fromAt);
}

// First significant word of a statement: UPDATE and DELETE must touch a row.
std::string FirstWord(const std::string& sql) {
    for (const Token& t : Tokenize(sql))
        if (t.IsSignificant()) return UpperAscii(t.text);
    return {};
}

}  // namespace

// ---------------------------------------------------------------- TSQLStrings

void TSQLStrings::Changed() {
    if (updating_ > 0) {
        dirty_ = true;
        return;
    }
    if (onChange_) onChange_();
}

void TSQLStrings::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0 && dirty_) {
        dirty_ = false;
        Changed();
    }
}

void TSQLStrings::SetStrings(int index, const std::string& line) {
    lines_[index] = line;
    Changed();
}

int TSQLStrings::Add(const std::string& line) {
    int i = lines_.Add(line);
    Changed();
    return i;
}

void TSQLStrings::Insert(int index, const std::string& line) {
    lines_.Insert(index, line);
    Changed();
}

void TSQLStrings::Delete(int index) {
    lines_.Delete(index);
    Changed();
}

void TSQLStrings::Clear() {
    lines_.Clear();
    Changed();
}

void TSQLStrings::SetText(const std::string& text) {
    lines_.SetText(text);
    Changed();
}

void TSQLStrings::Assign(const rtl::TStringList& lines) {
    lines_ = lines;
    Changed();
}

// ---------------------------------------------------------------- TUpdateSQL

rtl::TStringList& TUpdateSQL::SQL(TUpdateKind kind) {
    switch (kind) {
        case ukInsert: return insertSQL_;
        case ukDelete: return deleteSQL_;
        case ukModify: break;
    }
    return modifySQL_;
}

// ---------------------------------------------------------------- TCustomQuery

TCustomQuery::TCustomQuery(std::string name) : TDataSet(std::move(name)), sql_([this] { SQLChanged(); }) {
    params_.SetOwnerName(Name());
}

TCustomQuery::~TCustomQuery() {
    EndCursor();
    Detach();
}

void TCustomQuery::SQLChanged() {
    Close();
    statement_.reset();
    Detach();
    params_.SetOwnerName(Name());
    try {
        params_.Rebuild(ParseParamNames(sql_.Text()));
    } catch (const rtl::EDatabaseError&) {
        // A text being built line by line may hold half a string or comment
        // for a moment; the parameters are read again when it runs.
    }
}

void TCustomQuery::SetRequestLive(bool v) {
    if (v == requestLive_) return;
    Close();
    statement_.reset();  // the text that runs changes with it
    requestLive_ = v;
}

bool TCustomQuery::GeneratesWrites() const { return requestLive_ && !updateObject_; }

bool TCustomQuery::CanModify() const {
    if (!TDataSet::CanModify() || IsUniDirectional()) return false;
    if (updateObject_) return true;
    return requestLive_ && !UpdateTableName().empty();
}

const std::string& TCustomQuery::RunText() {
    runSource_ = sql_.Text();
    // Only a query that writes through generated statements reads the row id;
    // its text is read once.
    if (!GeneratesWrites()) return runSource_;
    if (!runRead_ || runSource_ != runRowIdSource_) {
        runWithRowId_ = UpdateTableName().empty() ? std::string() : WithRowId(runSource_);
        runRowIdSource_ = runSource_;
        rowIdRefused_ = false;
        runRead_ = true;
    }
    return rowIdRefused_ || runWithRowId_.empty() ? runSource_ : runWithRowId_;
}

std::unique_ptr<Statement> TCustomQuery::PrepareRunText(db::Connection& engine) {
    const std::string& text = RunText();
    if (&text == &runSource_) return engine.Prepare(text);
    try {
        return engine.Prepare(text);
    } catch (const rtl::EDatabaseError&) {
        // A view has no row id: read it without, the key fields find its rows.
        rowIdRefused_ = true;
        return engine.Prepare(runSource_);
    }
}

void TCustomQuery::Prepare() {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    statement_ = PrepareRunText(c.Engine());
    // Registered so that a closing connection takes the statement away.
    Attach(c);
}

void TCustomQuery::UnPrepare() {
    statement_.reset();
    if (!Active()) Detach();
}

void TCustomQuery::Attach(TCustomConnection& c) {
    if (attachedTo_ && attachedTo_ != &c) Detach();
    attachedTo_ = &c;
    c.AttachDataSet(this);
}

void TCustomQuery::Detach() {
    if (attachedTo_) attachedTo_->DetachDataSet(this);
    attachedTo_ = nullptr;
}

void TCustomQuery::ConnectionClosing() {
    CloseLeavingDetails();
    statement_.reset();
    Detach();
}

void TCustomQuery::BindParams(Statement& st) {
    // The text is final now: a parse that failed while it was being built
    // raises here with its reason. A text read before is not read again.
    std::string text = sql_.Text();
    if (!paramTextRead_ || text != paramText_) {
        paramNames_ = ParseParamNames(text);
        paramText_ = std::move(text);
        paramTextRead_ = true;
    }
    params_.Rebuild(paramNames_);
    TDataSet* master = masterLink_.Active() ? masterLink_.DataSet() : nullptr;
    static const rtl::Variant null = rtl::Variant::Null();
    for (const std::string& name : st.ParamNames()) {
        TParam* p = params_.FindParam(name);
        if (p && p->Bound()) {
            const rtl::Variant& v = p->Value();
            st.Bind(name, v.IsEmpty() ? null : v);
            continue;
        }
        if (master) {
            if (TField* f = master->FindField(name)) {
                st.Bind(name, f->Value().IsEmpty() ? rtl::Variant::Null() : f->Value());
                continue;
            }
        }
        if (p && p->DataType() != ftUnknown) {
            st.Bind(name, rtl::Variant::Null());
            continue;
        }
        Error("No value for parameter '" + name + "'");
    }
}

void TCustomQuery::InternalOpen() {
    EndCursor();
    std::unique_ptr<Statement> own;
    Statement* st = &StatementFor(own);
    db::Connection& engine = Connection().Engine();
    readVersion_ = OthersCommits(engine.Handle());
    BindParams(*st);
    // Rows left unread keep the snapshot this read starts on: which commits
    // it holds is known before the first row (lists left behind are read first).
    snapshotStamp_ = -1;
    if (!IsUniDirectional() && sqlite3_get_autocommit(engine.Handle()) != 0) {
        engine.CheckPendingReads();
        snapshotStamp_ = engine.SnapshotStamp();
    }
    bool hasRow = st->Step();
    int n = st->ColumnCount();
    const bool rowId = n > 0 && SameName(st->ColumnName(n - 1), kRowIdColumn);
    if (rowId) --n;
    std::vector<TField*> columns;
    std::vector<std::string> used;
    for (int i = 0; i < n; ++i) {
        std::string name = st->ColumnName(i);
        // Two columns of the same name: the second becomes NAME_1.
        std::string unique = name;
        for (int k = 1;; ++k) {
            bool clash = false;
            for (const auto& u : used) clash = clash || SameName(u, unique);
            if (!clash) break;
            unique = name + "_" + std::to_string(k);
        }
        used.push_back(unique);
        ColumnType type = st->ColumnTypeOf(i);
        if (type.name.empty()) type.kind = st->ColumnKindOf(i);
        const TFieldType fieldType = FieldTypeOf(type);
        columns.push_back(&BindColumn(unique, fieldType, fieldType == ftString ? type.length : 0));
    }
    FinishFieldLayout();
    std::vector<int> slots;
    for (TField* f : columns) slots.push_back(f->Index());
    if (!hasRow) return;
    cursorOwn_ = std::move(own);
    cursor_ = st;
    cursorSlots_ = std::move(slots);
    cursorRowId_ = rowId;
    cursorRead_.assign(static_cast<size_t>(n), ColumnValue{});
    rowsRead_ = 0;
    rowsCounted_ = -1;
    if (IsUniDirectional()) {
        TRecord& r = AppendRow();
        for (int i = 0; i < n; ++i) r.Set(cursorSlots_[i], st->Column(i));
        if (rowId) {
            const rtl::Variant id = st->Column(n);
            r.rowId = id.IsNullOrEmpty() ? 0 : id.AsInt64();
        }
        return;
    }
    // Outside a transaction the rest is read as it is needed; inside one (a
    // sequence draw's too) at once, before the transaction writes.
    const bool later = sqlite3_get_autocommit(engine.Handle()) != 0 && !fetchAll_;
    if (!ReadCursor(later ? kFirstRows : -1)) return;
    cursorOn_ = &engine;
    engine.HoldPendingRead(*this, snapshotStamp_);
    SetRowsPending(true);
}

bool TCustomQuery::ReadCursor(int count) {
    // The statement stands on the next row to read. The rows keep the values
    // as read: a Variant is made only for what is read as one.
    const int n = static_cast<int>(cursorSlots_.size());
    // held here: the calls below could change them as far as the compiler knows
    Statement* const st = cursor_;
    ColumnValue* const values = cursorRead_.data();
    const int* const slots = cursorSlots_.data();
    const bool rowId = cursorRowId_;
    try {
        for (int k = 0; count < 0 || k < count; ++k) {
            const size_t bytes = st->ColumnsRaw(values, n);
            TRecord& r = AppendReadRow(values, slots, n, bytes);
            if (rowId) {
                const rtl::Variant id = st->Column(n);
                r.rowId = id.IsNullOrEmpty() ? 0 : id.AsInt64();
            }
            ++rowsRead_;
            if (!st->Step()) {
                EndCursor();
                return false;
            }
        }
    } catch (...) {
        EndCursor();
        throw;
    }
    return true;
}

bool TCustomQuery::FetchRows(int count) {
    if (!cursor_ || IsUniDirectional()) return false;
    // While its rows are read, a write a routine of theirs makes does not come back for them.
    cursorOn_->DropPendingRead(*this);
    if (!ReadCursor(count)) return false;
    cursorOn_->HoldPendingRead(*this, snapshotStamp_);
    return true;
}

void TCustomQuery::ReadRest() { FetchAll(); }

int TCustomQuery::UnreadRows() const {
    if (!cursor_ || IsUniDirectional()) return 0;
    if (rowsCounted_ < 0) rowsCounted_ = const_cast<TCustomQuery*>(this)->CountRows();
    return rowsCounted_ < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, rowsCounted_ - rowsRead_));
}

int64_t TCustomQuery::CountRows() {
    if (!rowCountField_.empty())
        if (const TField* f = FindField(rowCountField_))
            for (const TRecordPtr& r : Rows())
                if (const rtl::Variant v = r->Read(f->Index()); !v.IsNullOrEmpty()) return v.AsInt64();
    // The same snapshot as the rows being read: the connection keeps it while
    // they are pending (and this read stays pending while the count starts).
    db::Connection& engine = Connection().Engine();
    engine.DropPendingRead(*this);
    int64_t counted = -1;
    try {
        sqlite3* h = engine.Handle();
        std::unique_ptr<Statement> count = engine.Prepare(CountText(
            runSource_, [h](const std::string& t, const std::string& c) { return IsUniqueColumn(h, t, c); }));
        BindParams(*count);
        if (count->Step()) {
            const ColumnValue v = count->ColumnRaw(0);
            if (v.kind == ColumnValue::Kind::Integer) counted = v.integer;
        }
    } catch (const rtl::EDatabaseError&) {
        // a text the count cannot wrap: the rows are read and counted
    } catch (...) {
        if (cursorOn_) engine.HoldPendingRead(*this, snapshotStamp_);
        throw;
    }
    if (cursorOn_) engine.HoldPendingRead(*this, snapshotStamp_);
    return counted;
}

void TCustomQuery::EndCursor() {
    if (cursorOn_) cursorOn_->DropPendingRead(*this);
    cursorOn_ = nullptr;
    // a prepared statement left mid-way would hold the connection's snapshot
    if (cursor_ && cursor_ == statement_.get()) statement_->Reset();
    cursor_ = nullptr;
    cursorOwn_.reset();
}

bool TCustomQuery::FetchNextRow(TRecord& r) {
    if (!cursor_) return false;
    if (!cursor_->Step()) {
        EndCursor();
        return false;
    }
    const int n = static_cast<int>(cursorSlots_.size());
    for (int i = 0; i < n; ++i) r.Set(cursorSlots_[i], cursor_->Column(i));
    if (cursorRowId_) {
        const rtl::Variant id = cursor_->Column(n);
        r.rowId = id.IsNullOrEmpty() ? 0 : id.AsInt64();
    }
    return true;
}

void TCustomQuery::InternalClose() {
    EndCursor();
    if (!statement_) Detach();
}

void TCustomQuery::InternalRefresh() {
    EndCursor();
    ClearRows();
    InternalOpen();
}

Statement& TCustomQuery::StatementFor(std::unique_ptr<Statement>& own) {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    if (statement_ && attachedTo_ == &c) {
        if (cursor_ == statement_.get()) {
            // an ExecSQL while the rows are still being read: they are read first
            if (!IsUniDirectional()) FetchAll();
            EndCursor();
        }
        statement_->Reset();
        return *statement_;
    }
    statement_.reset();  // prepared on another connection
    own = PrepareRunText(c.Engine());
    Attach(c);
    return *own;
}

void TCustomQuery::ExecSQL() {
    std::unique_ptr<Statement> own;
    Statement& st0 = StatementFor(own);
    // An unprepared statement leaves no registration behind.
    struct Release {
        TCustomQuery& q;
        ~Release() {
            if (!q.statement_ && !q.Active()) q.Detach();
        }
    } release{*this};
    Statement* st = &st0;
    BindParams(*st);
    while (st->Step()) {
    }
    rowsAffected_ = st->RowsAffected();
    for (const auto& p : params_)
        if (p->ParamType() == ptOutput || p->ParamType() == ptInputOutput || p->ParamType() == ptResult) {
            rtl::Variant v = st->OutParam(p->Name());
            p->SetValue(v);
        }
}

std::string TCustomQuery::UpdateTableName() const {
    if (!updateTableName_.empty()) return updateTableName_;
    std::string text = sql_.Text();
    if (!tableRead_ || text != tableSource_) {
        std::string name;
        try {
            name = TableOfText(text);
        } catch (const rtl::EDatabaseError&) {
            // a text still being built: no table yet
        }
        tableName_ = std::move(name);
        tableSource_ = std::move(text);
        tableRead_ = true;
    }
    return tableName_;
}

namespace {

// The single table after the outer FROM, or empty (a join, a sub-query).
std::string TableOfText(const std::string& sql) {
    std::vector<Token> tokens;
    for (Token& t : Tokenize(sql))
        if (t.IsSignificant()) tokens.push_back(std::move(t));
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.Is("(")) ++depth;
        if (t.Is(")")) --depth;
        if (depth != 0 || !t.Is("FROM")) continue;
        std::string name;
        size_t j = i + 1;
        while (j < tokens.size()) {
            const Token& p = tokens[j];
            if (p.kind == TokenKind::Word || p.kind == TokenKind::QuotedName) {
                if (!name.empty() && name.back() != '.') break;
                name += p.text;
            } else if (p.Is(".")) {
                name += ".";
            } else {
                break;
            }
            ++j;
        }
        if (name.empty()) return {};  // a sub-query
        if (j < tokens.size() && tokens[j].kind == TokenKind::Word && !tokens[j].Is("WHERE") &&
            !tokens[j].Is("ORDER") && !tokens[j].Is("GROUP") && !tokens[j].Is("JOIN") && !tokens[j].Is("INNER") &&
            !tokens[j].Is("LEFT") && !tokens[j].Is("RIGHT") && !tokens[j].Is("FOR"))
            ++j;  // alias
        if (j < tokens.size() && (tokens[j].Is(",") || tokens[j].Is("JOIN") || tokens[j].Is("INNER") ||
                                  tokens[j].Is("LEFT") || tokens[j].Is("RIGHT")))
            return {};  // several tables
        return name;
    }
    return {};
}

}  // namespace

namespace {

// The columns an update object's modify text assigns from one field each
// ("MULTA = NVL(:MULTA, 0)"): the column, the field's parameter and the
// expression's tokens.
struct Atribuicao {
    std::string coluna, parametro;
    std::vector<Token> expressao;
};
std::vector<Atribuicao> AssignedColumns(const std::string& modifySql) {
    std::vector<Token> tokens;
    for (Token& t : Tokenize(modifySql))
        if (t.IsSignificant()) tokens.push_back(std::move(t));
    std::vector<Atribuicao> out;
    size_t i = 0;
    while (i < tokens.size() && !tokens[i].Is("SET")) ++i;
    while (++i < tokens.size()) {
        if (tokens[i].kind != TokenKind::Word && tokens[i].kind != TokenKind::QuotedName) break;
        Atribuicao a;
        a.coluna = tokens[i].text;
        if (i + 1 >= tokens.size() || !tokens[i + 1].Is("=")) break;
        int depth = 0, params = 0;
        for (i += 2; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.Is("(")) ++depth;
            if (t.Is(")")) --depth;
            if (depth == 0 && (t.Is(",") || t.Is("WHERE"))) break;
            if (t.kind == TokenKind::Param) {
                ++params;
                a.parametro = t.text;
            }
            a.expressao.push_back(t);
        }
        if (params == 1) out.push_back(std::move(a));
        if (i >= tokens.size() || tokens[i].Is("WHERE")) break;
    }
    return out;
}

// The same for an insert text ("INSERT INTO T (A, B) VALUES (:A, NVL(:B, 0))"),
// by position.
std::vector<Atribuicao> InsertedColumns(const std::string& insertSql) {
    std::vector<Token> tokens;
    for (Token& t : Tokenize(insertSql))
        if (t.IsSignificant()) tokens.push_back(std::move(t));
    // the items of the first two parenthesised lists at the top level
    std::vector<std::vector<std::vector<Token>>> listas;
    int depth = 0;
    for (const Token& t : tokens) {
        if (t.Is("(")) {
            if (depth++ == 0) listas.emplace_back(1);
            else listas.back().back().push_back(t);
            continue;
        }
        if (t.Is(")")) {
            if (--depth > 0) listas.back().back().push_back(t);
            continue;
        }
        if (depth == 1 && t.Is(",")) listas.back().emplace_back();
        else if (depth >= 1) listas.back().back().push_back(t);
    }
    std::vector<Atribuicao> out;
    if (listas.size() < 2 || listas[0].size() != listas[1].size()) return out;
    for (size_t i = 0; i < listas[0].size(); ++i) {
        if (listas[0][i].size() != 1) continue;
        Atribuicao a;
        a.coluna = listas[0][i][0].text;
        int params = 0;
        for (const Token& t : listas[1][i])
            if (t.kind == TokenKind::Param) {
                ++params;
                a.parametro = t.text;
            }
        a.expressao = listas[1][i];
        if (params == 1) out.push_back(std::move(a));
    }
    return out;
}

// The expression's text with its parameter renamed.
std::string ExpressionText(const std::vector<Token>& tokens, const std::string& param) {
    std::string text;
    for (const Token& t : tokens) {
        if (!text.empty()) text += " ";
        text += t.kind == TokenKind::Param ? ":" + param : t.text;
    }
    return text;
}

// A plain UPDATE or DELETE whose text ends in its WHERE clause.
bool EndsInWhere(const std::string& sql) {
    int depth = 0;
    bool where = false, first = true;
    for (const Token& t : Tokenize(sql)) {
        if (!t.IsSignificant()) continue;
        if (first && !t.Is("UPDATE") && !t.Is("DELETE")) return false;
        first = false;
        if (t.Is("(")) ++depth;
        if (t.Is(")")) --depth;
        if (depth == 0 && t.Is("WHERE")) where = true;
        if (depth == 0 && (t.Is("RETURNING") || t.Is(";"))) return false;
    }
    return where;
}

}  // namespace

TCustomQuery::Command TCustomQuery::BuildCommand(const TRecord& record, TUpdateKind kind) const {
    Command cmd;
    const auto& current = record.Values();
    const auto& old = record.Original().empty() ? current : record.Original();
    auto oldOf = [&](const TField& f) { return record.status == usInserted ? rtl::Variant::Null() : old[f.Index()]; };

    if (updateObject_) {
        cmd.sql = updateObject_->SQL(kind).Text();
        if (rtl::Trim(cmd.sql).empty())
            Error(std::string("No ") + KindName(kind) + " statement in update object '" + updateObject_->Name() + "'");
        for (const std::string& name : ParseParamNames(cmd.sql)) {
            rtl::Variant v;
            if (TField* f = FindField(name)) {
                v = current[f->Index()];
            } else if (name.size() > 4 && SameName(name.substr(0, 4), "OLD_") && FindField(name.substr(4))) {
                v = oldOf(*FindField(name.substr(4)));
            } else {
                Error("Parameter '" + name + "' of the " + KindName(kind) + " statement matches no field");
            }
            cmd.names.push_back(name);
            cmd.values.push_back(v.IsEmpty() ? rtl::Variant::Null() : v);
        }
        // The row must still hold what was read of the columns the save writes
        // (all of them, or the changed ones, as the update mode says): a row
        // another user changed or removed meanwhile is not overwritten.
        // Only another connection can have changed it: this one's own writes
        // since (a routine's, another dataset's) are the screen's to answer for.
        if ((kind == ukModify || kind == ukDelete) && updateMode_ != upWhereKeyOnly && record.status != usInserted &&
            OthersCommits(Connection().Engine().Handle()) != readVersion_ && EndsInWhere(cmd.sql)) {
            std::string cond;
            int n = 0;
            // The column holds the value as read, or what this dataset's last
            // write made of it through the column's expression (NVL(:MULTA, 0),
            // TRUNC(:DATA)), the insert's for a row it inserted.
            const std::vector<Atribuicao> inseridas = InsertedColumns(updateObject_->InsertSQL().Text());
            for (const Atribuicao& a : AssignedColumns(updateObject_->ModifySQL().Text())) {
                TField* f = FindField(a.parametro);
                if (!f || f->Calculated() || IsLob(*f) || !(f->ProviderFlags() & pfInWhere)) continue;
                const rtl::Variant v = oldOf(*f);
                if (updateMode_ == upWhereChanged && SameValue(current[f->Index()], v)) continue;
                auto lido = [&] {
                    const std::string p = "KORVA_LIDO_" + std::to_string(++n);
                    cmd.names.push_back(p);
                    cmd.values.push_back(v.IsNullOrEmpty() ? rtl::Variant::Null() : v);
                    return p;
                };
                std::string c = v.IsNullOrEmpty() ? a.coluna + " IS NULL" : a.coluna + " = :" + lido();
                if (a.expressao.size() > 1) c += " OR " + a.coluna + " = " + ExpressionText(a.expressao, lido());
                for (const Atribuicao& i : inseridas)
                    if (SameName(i.coluna, a.coluna) && SameName(i.parametro, a.parametro) && i.expressao.size() > 1 &&
                        ExpressionText(i.expressao, "P") != ExpressionText(a.expressao, "P"))
                        c += " OR " + a.coluna + " = " + ExpressionText(i.expressao, lido());
                cond += " AND (" + c + ")";
            }
            if (!cond.empty()) cmd.sql = rtl::TrimRight(cmd.sql) + cond;
        }
        return cmd;
    }

    std::string table = UpdateTableName();
    if (table.empty()) Error("Cannot write: the query does not read a single table");
    int n = 0;
    auto column = [](const TField& f) {
        std::string c = f.Origin().empty() ? f.FieldName() : f.Origin();
        return IsPlainName(c) ? c : "\"" + c + "\"";
    };
    auto param = [&](const TField& f, bool isOld) {
        std::string c = f.Origin().empty() ? f.FieldName() : f.Origin();
        ++n;
        return IsPlainName(c) ? (isOld ? "OLD_" : "") + c : (isOld ? "OLD_P" : "P") + std::to_string(n);
    };
    auto add = [&](const std::string& name, const rtl::Variant& v) {
        cmd.names.push_back(name);
        cmd.values.push_back(v.IsEmpty() ? rtl::Variant::Null() : v);
    };

    std::vector<TField*> data;
    for (const auto& f : Fields())
        if (!f->Calculated()) data.push_back(f.get());

    if (kind == ukInsert) {
        std::string cols, vals;
        for (TField* f : data) {
            if (!(f->ProviderFlags() & pfInUpdate) || current[f->Index()].IsNullOrEmpty()) continue;
            std::string p = param(*f, false);
            cols += (cols.empty() ? "" : ", ") + column(*f);
            vals += (vals.empty() ? ":" : ", :") + p;
            add(p, current[f->Index()]);
        }
        if (cols.empty()) Error("Cannot insert a record without values");
        cmd.sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
        return cmd;
    }

    std::string set;
    if (kind == ukModify) {
        for (TField* f : data) {
            if (!(f->ProviderFlags() & pfInUpdate)) continue;
            if (changedOnly_ && SameValue(current[f->Index()], oldOf(*f))) continue;
            std::string p = param(*f, false);
            set += (set.empty() ? "" : ", ") + column(*f) + " = :" + p;
            add(p, current[f->Index()]);
        }
        if (set.empty()) return Command{};  // nothing to write
    }

    std::vector<TField*> keys;
    for (TField* f : data)
        if (f->ProviderFlags() & pfInKey) keys.push_back(f);
    std::vector<TField*> where;
    // Without key fields the engine's row id finds the record: values that
    // two rows share never pick the row.
    const bool byRowId = keys.empty() && record.rowId != 0 && record.status != usInserted;
    if (updateMode_ == upWhereKeyOnly && (!keys.empty() || byRowId)) {
        where = keys;
    } else {
        for (TField* f : data) {
            if (IsLob(*f)) continue;  // large objects cannot be compared
            bool isKey = f->ProviderFlags() & pfInKey;
            bool inWhere = f->ProviderFlags() & pfInWhere;
            bool changed = !SameValue(current[f->Index()], oldOf(*f));
            if (isKey || (inWhere && (updateMode_ != upWhereChanged || changed))) where.push_back(f);
        }
    }
    if (where.empty() && !byRowId) Error("Cannot write: no key or where fields to find the record");
    std::string cond;
    if (byRowId) {
        cond = "ROWID = :OLD_" + std::string(kRowIdColumn);
        add("OLD_" + std::string(kRowIdColumn), rtl::Variant(record.rowId));
    }
    for (TField* f : where) {
        rtl::Variant v = oldOf(*f);
        cond += cond.empty() ? "" : " AND ";
        if (v.IsNullOrEmpty()) {
            cond += column(*f) + " IS NULL";
        } else {
            std::string p = param(*f, true);
            cond += column(*f) + " = :" + p;
            add(p, v);
        }
    }
    cmd.sql = kind == ukModify ? "UPDATE " + table + " SET " + set + " WHERE " + cond
                               : "DELETE FROM " + table + " WHERE " + cond;
    return cmd;
}

TCustomQuery::Command TCustomQuery::UpdateCommand(TUpdateKind kind) const {
    TRecord* r = CurrentRecord();
    if (!r) Error("Cannot perform this operation on an empty dataset");
    return BuildCommand(*r, kind);
}

void TCustomQuery::CheckCanApply(TUpdateKind) const {}

void TCustomQuery::RunCommand(TRecord& record, TUpdateKind kind) {
    CheckCanApply(kind);
    Command cmd = BuildCommand(record, kind);
    if (cmd.sql.empty()) return;
    db::Connection& conn = Connection().Engine();
    std::unique_ptr<Statement> st = conn.Prepare(cmd.sql);
    for (size_t i = 0; i < cmd.names.size(); ++i) st->Bind(cmd.names[i], cmd.values[i]);
    while (st->Step()) {
    }
    std::string verb = FirstWord(cmd.sql);
    // One statement writes one record: none means it is gone or changed,
    // more means the statement does not pick the record alone.
    const int64_t rows = st->RowsAffected();
    // the engine's own refusal: its text alone, without the dataset's name
    if ((verb == "UPDATE" || verb == "DELETE") && rows == 0)
        throw rtl::EDatabaseError(std::string("Não foi possível ") + (kind == ukDelete ? "excluir" : "gravar") +
                                  " o registro porque outro usuário o alterou ou excluiu depois que foi lido.");
    if ((verb == "UPDATE" || verb == "DELETE") && rows > 1)
        Error(std::string("Update failed: the statement to ") + KindName(kind) + " a record touched " +
              std::to_string(rows) + " rows");
    if (kind == ukInsert && verb == "INSERT" && GeneratesWrites() && !updateObject_)
        record.rowId = sqlite3_last_insert_rowid(conn.Handle());
}

void TCustomQuery::RunLive(TRecord& record, TUpdateKind kind) {
    TCustomConnection& c = Connection();
    if (!c.Connected()) c.Open();
    // A refused write leaves nothing behind, whatever it touched.
    db::Connection& conn = c.Engine();
    RunNative(conn, "SAVEPOINT korva_live");
    try {
        RunCommand(record, kind);
    } catch (...) {
        RunNative(conn, "ROLLBACK TO korva_live");
        RunNative(conn, "RELEASE korva_live");
        throw;
    }
    RunNative(conn, "RELEASE korva_live");
}

void TCustomQuery::InternalPost(TRecord& record, TUpdateKind kind) { RunLive(record, kind); }

void TCustomQuery::InternalDelete(TRecord& record) { RunLive(record, ukDelete); }

int TCustomQuery::ApplyPending(bool stopOnError, int maxErrors) {
    if (!CachedUpdates()) Error("Cached updates are not enabled");
    CheckBrowseMode();
    std::vector<TRecord*> pending = PendingRecords();
    if (pending.empty()) return 0;
    db::Connection& conn = Connection().Engine();
    // A transaction the host opened on an adopted handle counts as the caller's.
    const bool own = !conn.InTransaction() && sqlite3_get_autocommit(conn.Handle()) != 0;
    if (own) {
        conn.StartTransaction();
    } else {
        RunNative(conn, "SAVEPOINT korva_apply");
    }
    auto undoAll = [&] {
        if (own) {
            conn.Rollback();
        } else {
            RunNative(conn, "ROLLBACK TO korva_apply");
            RunNative(conn, "RELEASE korva_apply");
        }
    };
    int errors = 0;
    for (TRecord* rec : pending) {
        TUpdateKind kind = rec->status == usInserted ? ukInsert : rec->status == usDeleted ? ukDelete : ukModify;
        try {
            RunNative(conn, "SAVEPOINT korva_row");
            RunCommand(*rec, kind);
            RunNative(conn, "RELEASE korva_row");
            rec->SetUpdateError({});
        } catch (const std::exception& e) {
            RunNative(conn, "ROLLBACK TO korva_row");
            RunNative(conn, "RELEASE korva_row");
            rec->SetUpdateError(e.what());
            ++errors;
            if (stopOnError) {
                undoAll();
                throw;
            }
            if (maxErrors >= 0 && errors > maxErrors) {
                undoAll();
                return errors;
            }
        }
    }
    if (own) {
        conn.Commit();
    } else {
        RunNative(conn, "RELEASE korva_apply");
    }
    return errors;
}

std::vector<std::string> TCustomQuery::UpdateErrors() {
    std::vector<std::string> out;
    for (TRecord* r : PendingRecords())
        if (!r->UpdateError().empty()) out.push_back(r->UpdateError());
    return out;
}

void TCustomQuery::MasterLink::DataEvent(TDataEvent event, TField*) {
    // What the user typed in the detail is posted before the master moves on.
    if (event == deCheckBrowseMode) {
        if (owner_.Active()) owner_.CheckBrowseMode();
        return;
    }
    if (event != deDataSetScroll && event != deDataSetChange && event != deRecordChange) return;
    owner_.MasterChanged();
}

void TCustomQuery::MasterChanged() {
    if (!Active()) return;
    TDataSet* master = masterLink_.DataSet();
    if (!master || !master->Active()) return;
    CheckBrowseMode();
    Close();
    Open();
}

// ---------------------------------------------------------------- TQuery

void TQuery::SetDatabaseName(std::string v) {
    ConnectionClosing();
    databaseName_ = std::move(v);
}

TCustomConnection& TQuery::Connection() const {
    TDatabase* d = TDatabase::Find(databaseName_);
    if (!d) Error("Database '" + databaseName_ + "' not found");
    return *d;
}

void TQuery::ApplyUpdates() { ApplyPending(true, 0); }

}  // namespace db

namespace db {

// ---------------------------------------------------------------- TTable

TTable::TTable(std::string name) : TQuery(std::move(name)) { SetRequestLive(true); }

void TTable::SetTableName(std::string v) {
    Close();
    tableName_ = std::move(v);
}

void TTable::SetIndexName(std::string v) {
    Close();
    indexName_ = std::move(v);
}

namespace {

// Order of an index of a table ("A DESC, B"), or of the column of that name.
std::vector<std::string> IndexColumns(sqlite3* h, const std::string& table, const std::string& index) {
    auto rows = [&](const std::string& pragma, int column) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        const bool xinfo = pragma.rfind("PRAGMA index_xinfo", 0) == 0;
        if (sqlite3_prepare_v2(h, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                // index_xinfo lists the row id too (key 0): only key columns order the rows.
                if (xinfo && sqlite3_column_int(st, 5) == 0) continue;
                const unsigned char* text = sqlite3_column_text(st, column);
                if (!text) continue;
                std::string name = reinterpret_cast<const char*>(text);
                if (xinfo && sqlite3_column_int(st, 3) != 0) name += " DESC";
                out.push_back(std::move(name));
            }
        sqlite3_finalize(st);
        return out;
    };
    auto quoted = [](const std::string& name) { return "\"" + name + "\""; };
    const std::string flat = UpperAscii(table);
    for (const std::string& name : rows("PRAGMA index_list(" + quoted(flat) + ")", 1)) {
        // An index created as SCHEMA.NAME is stored under that whole name.
        std::string bare = name.substr(name.rfind('.') == std::string::npos ? 0 : name.rfind('.') + 1);
        if (SameName(name, index) || SameName(bare, index)) return rows("PRAGMA index_xinfo(" + quoted(name) + ")", 2);
    }
    for (const std::string& column : rows("PRAGMA table_info(" + quoted(flat) + ")", 1))
        if (SameName(column, index)) return {column};
    return {};
}

bool IsDottedName(const std::string& s) {
    if (s.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        if (!IsPlainName(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start))) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

void TTable::InternalOpen() {
    // The names go into the text: only plain names are accepted.
    if (!IsDottedName(tableName_)) Error("Invalid table name '" + tableName_ + "'");
    std::string text = "SELECT * FROM " + tableName_;
    if (!indexName_.empty()) {
        TCustomConnection& c = Connection();
        if (!c.Connected()) c.Open();
        std::vector<std::string> columns = IndexColumns(c.Handle(), tableName_, indexName_);
        if (columns.empty()) Error("Index '" + indexName_ + "' not found");
        std::string order;
        for (const auto& col : columns) order += (order.empty() ? "" : ", ") + col;
        text += " ORDER BY " + order;
    }
    if (SQL().Text() != text + "\n") SQL().SetText(text);
    TQuery::InternalOpen();
}

}  // namespace db

namespace db {

TStoredProc::TStoredProc(std::string name) : name_(std::move(name)), query_(name_) { params_.SetOwnerName(name_); }

void TStoredProc::SetStoredProcName(std::string v) {
    for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '.'))
            throw rtl::EDatabaseError(name_ + ": nome de procedimento inválido: " + v);
    procName_ = std::move(v);
}

void TStoredProc::ExecProc() {
    if (procName_.empty()) throw rtl::EDatabaseError(name_ + ": procedimento não informado");
    std::string args;
    for (const auto& p : params_) args += (args.empty() ? ":" : ", :") + p->Name();
    query_.Close();
    query_.SQL().SetText("BEGIN " + procName_ + "(" + args + "); END;");
    for (const auto& p : params_) query_.ParamByName(p->Name()).Assign(*p);
    query_.ExecSQL();
    for (const auto& p : params_)
        if (p->ParamType() == ptOutput || p->ParamType() == ptInputOutput)
            p->SetValue(query_.ParamByName(p->Name()).Value());
}

}  // namespace db
