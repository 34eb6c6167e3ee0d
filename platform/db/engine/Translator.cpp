#include "platform/db/engine/Translator.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

[[noreturn]] void Unsupported(const std::string& construct) {
    throw rtl::EDatabaseError("Unsupported Oracle construct: " + construct);
}

const std::map<std::string, std::string>& FunctionNames() {
    static const std::map<std::string, std::string> names = {
        {"NVL", "ifnull"},          {"NVL2", "ora_nvl2"},         {"DECODE", "ora_decode"},
        {"TRUNC", "ora_trunc"},     {"ROUND", "ora_round"}, {"SUM", "ora_sum"}, {"AVG", "ora_avg"},       {"MOD", "ora_mod"},
        {"TO_CHAR", "ora_to_char"}, {"TO_DATE", "ora_to_date"},   {"TO_NUMBER", "ora_to_number"},
        {"ADD_MONTHS", "ora_add_months"}, {"LAST_DAY", "ora_last_day"}, {"LPAD", "ora_lpad"},
        {"RPAD", "ora_rpad"},       {"SUBSTR", "ora_substr"},     {"INSTR", "ora_instr"},
        {"LENGTH", "ora_length"},   {"UPPER", "ora_upper"},       {"LOWER", "ora_lower"},
        {"TRIM", "ora_trim"},       {"LTRIM", "ora_ltrim"},       {"RTRIM", "ora_rtrim"},
        {"REPLACE", "ora_replace"}, {"TRANSLATE", "ora_translate"}, {"GREATEST", "ora_greatest"},
        {"LEAST", "ora_least"},     {"WM_CONCAT", "group_concat"}, {"LISTAGG", "group_concat"},
        {"MONTHS_BETWEEN", "ora_months_between"}, {"CEIL", "ora_ceil"}, {"FLOOR", "ora_floor"},
        {"POWER", "ora_power"},     {"SIGN", "ora_sign"},         {"CHR", "char"},
        {"ASCII", "ora_ascii"},     {"INITCAP", "ora_initcap"}, {"HEXTORAW", "ora_hextoraw"},
    };
    return names;
}

// NUMBER keeps whole numbers of up to 18 digits and fractions of up to 15
// significant digits: a literal past them would change without a word.
void CheckNumberLiteral(const std::string& text) {
    const size_t exponent = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, exponent);
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const bool fraction = exponent != std::string::npos || mantissa.find('.') != std::string::npos;
    if (fraction) {
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.size() > 15) Unsupported("number " + text + " (more than 15 significant digits with a fraction)");
    } else if (digits.size() > 18) {
        Unsupported("number " + text + " (a whole number of more than 18 digits)");
    }
}

// An exact decimal: mantissa * 10^-scale. Literal arithmetic is worked out on
// these, as Oracle's NUMBER does (0.1 + 0.2 - 0.3 is 0, not 5.55e-17).
struct ExactDecimal {
    __int128 mantissa = 0;
    int scale = 0;
};
constexpr __int128 kExactLimit = static_cast<__int128>(1000000000000000000LL) * 1000000000000000000LL;  // 10^36

bool ParseExact(const std::string& text, ExactDecimal& out) {
    if (text.find_first_of("eE") != std::string::npos) return false;
    out = {};
    bool point = false;
    for (char c : text) {
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (c >= '0' && c <= '9') {
            out.mantissa = out.mantissa * 10 + (c - '0');
            if (point) ++out.scale;
            if (out.mantissa >= kExactLimit || out.scale > 30) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool Rescale(ExactDecimal& d, int scale) {
    for (; d.scale < scale; ++d.scale) {
        d.mantissa *= 10;
        if (d.mantissa >= kExactLimit || d.mantissa <= -kExactLimit) return false;
    }
    return true;
}

bool ApplyExact(ExactDecimal& a, ExactDecimal b, char op) {
    if (op == '*') {
        if (a.scale + b.scale > 30) return false;
        const __int128 limit = kExactLimit;
        const __int128 x = a.mantissa < 0 ? -a.mantissa : a.mantissa, y = b.mantissa < 0 ? -b.mantissa : b.mantissa;
        if (x != 0 && y > limit / x) return false;
        a.mantissa *= b.mantissa;
        a.scale += b.scale;
        return true;
    }
    const int scale = std::max(a.scale, b.scale);
    if (!Rescale(a, scale) || !Rescale(b, scale)) return false;
    a.mantissa = op == '+' ? a.mantissa + b.mantissa : a.mantissa - b.mantissa;
    return a.mantissa < kExactLimit && a.mantissa > -kExactLimit;
}

// The literal SQLite reads back as the nearest double ("0.3", "-2", "0").
std::string ExactText(ExactDecimal d) {
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    const bool negative = d.mantissa < 0;
    __int128 m = negative ? -d.mantissa : d.mantissa;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m > 0);
    if (d.scale > 0) {
        if (static_cast<int>(digits.size()) <= d.scale) digits.insert(0, static_cast<size_t>(d.scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<size_t>(d.scale), ".");
    }
    return (negative && digits != "0" ? "(-" : "") + digits + (negative && digits != "0" ? ")" : "");
}

// Words that start a construct the engine does not emulate, when followed by `next`.
const char* UnsupportedConstruct(const std::string& w, const Token* next) {
    if (w == "CONNECT" && next && next->Is("BY")) return "CONNECT BY";
    if ((w == "PIVOT" || w == "UNPIVOT") && next && next->Is("(")) return w == "PIVOT" ? "PIVOT" : "UNPIVOT";
    if (w == "MERGE" && next && next->Is("INTO")) return "MERGE";
    if (w == "LEVEL" && !(next && next->Is("("))) return "LEVEL";
    return nullptr;
}

bool IsDateFunction(const std::string& w) {
    return w == "TO_DATE" || w == "SYSTIMESTAMP" || w == "ADD_MONTHS" || w == "LAST_DAY" || w == "NEXT_DAY";
}
bool PassesDateThrough(const std::string& w) {
    return w == "TRUNC" || w == "ROUND" || w == "NVL" || w == "GREATEST" || w == "LEAST" || w == "MAX" ||
           w == "MIN" || w == "COALESCE";
}

// OBJECT@LINK: the link comes off the tokens and is kept by the object's last
// token, so that every step below sees the plain name.
std::vector<Token> WithoutLinks(const std::vector<Token>& tokens, std::map<size_t, std::string>& links) {
    std::vector<Token> out;
    out.reserve(tokens.size());
    long lastSig = -1;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Symbol && tokens[i].text == "@" && lastSig >= 0 &&
            (out[lastSig].kind == TokenKind::Word || out[lastSig].kind == TokenKind::QuotedName) &&
            i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Word &&
            !(i + 2 < tokens.size() && tokens[i + 2].Is("."))) {
            links[static_cast<size_t>(lastSig)] = UpperAscii(tokens[i + 1].text);
            ++i;
            continue;
        }
        out.push_back(tokens[i]);
        if (tokens[i].IsSignificant()) lastSig = static_cast<long>(out.size()) - 1;
    }
    return out;
}

class Translator {
public:
    // `bindConverts`: the caller converts text bound to the parameters named in
    // ParamConversions (a statement's Bind); otherwise the SQL converts them.
    // `countsRownum`: the caller binds a ROWNUM count to each extra slot.
    Translator(const std::vector<Token>& tokens, const TranslatorCatalog& catalog, std::vector<std::string>& params,
               bool bindConverts = false, bool countsRownum = false)
        : own_(WithoutLinks(tokens, links_)), t_(own_), catalog_(catalog), params_(params), bindConverts_(bindConverts),
          countsRownum_(countsRownum) {
        Index();
    }
    // Parameter names to their indexes; "" to -1.
    std::vector<int> ParamIndexes(const std::vector<std::string>& names) const {
        std::vector<int> out;
        for (const auto& name : names)
            out.push_back(name.empty() ? -1
                                       : static_cast<int>(std::find(params_.begin(), params_.end(), name) - params_.begin()));
        return out;
    }
    std::vector<Translation::ExtraSlot> ExtraSlots() const {
        std::vector<Translation::ExtraSlot> out;
        for (const auto& [kind, name] : extra_) out.push_back({kind, ParamIndexes({name})[0]});
        return out;
    }
    std::vector<char> ParamConversions() const {
        std::vector<char> out;
        for (const auto& p : params_) {
            auto it = paramConversion_.find(p);
            out.push_back(it == paramConversion_.end() ? '\0' : it->second);
        }
        return out;
    }

    std::string Run();
    std::vector<ColumnKind> ItemKinds(std::vector<std::string>& quotedAliases, std::vector<ColumnType>& types) const;
    // The items of the SELECT at token i.
    std::vector<ColumnKind> ItemKindsOf(size_t i, std::vector<std::string>& quotedAliases,
                                        std::vector<ColumnType>& types) const;
    // Per outer select item: the parameter it passes through as a date (":d",
    // "TRUNC(:d)", ":d + 1", "NVL(:d, ...)"), "" for none; set by ItemKinds.
    std::vector<int> ItemDateParams() const { return ParamIndexes(itemDateParams_); }
    std::string DateParamOf(size_t s, size_t e) const;
    ColumnType TypeOf(size_t start, size_t last) const;
    ColumnKind KindOfItem(size_t start, size_t last) const;

private:
    size_t Next(size_t i) const {
        for (++i; i < t_.size(); ++i)
            if (t_[i].IsSignificant()) return i;
        return t_.size();
    }
    long Prev(long i) const {
        for (--i; i >= 0; --i)
            if (t_[i].IsSignificant()) return i;
        return -1;
    }
    bool SigIs(size_t i, const char* w) const { return i < t_.size() && t_[i].Is(w); }
    bool SigIsName(size_t i) const {
        return i < t_.size() && (t_[i].kind == TokenKind::Word || t_[i].kind == TokenKind::QuotedName);
    }
    std::string NameOf(size_t i) const {
        return t_[i].kind == TokenKind::QuotedName ? t_[i].text.substr(1, t_[i].text.size() - 2) : UpperAscii(t_[i].text);
    }
    void Index();
    void MarkConcat();
    void MarkDivision();
    void MarkTableFunctions();
    void MarkDateArithmetic();
    void MarkUpdateAlias();
    void MarkListAgg();
    // Runs of number literals joined by +, - and * that nothing else binds
    // into: worked out exactly, emitted as one literal.
    void MarkLiteralArithmetic();
    struct LiteralRun {
        size_t last;
        std::string text;
    };
    std::map<size_t, LiteralRun> literalRuns_;
    // CAST(x AS VARCHAR2(n)) and CAST(x AS NUMBER(p,s)): the function that
    // stands for CAST, its type written as arguments.
    void MarkCasts();
    std::map<size_t, std::string> casts_;
    void MarkOrderBy();
    bool NeverNull(size_t start, size_t last) const;
    size_t OutputColumnNumber(size_t orderAt, size_t name) const;
    std::map<size_t, std::string> replaced_;  // tokens written as another text (an ORDER BY name as its position)
    void MarkRownum();
    void MarkComparisons();
    void MarkDecimalComparisons();
    void MarkNumberWrites();
    std::string SequenceCall(const std::string& sequence, bool next, const std::string& link);
    std::string LinkAt(size_t i, bool take);
    std::string Object(const std::string& flat, const std::string& link) const {
        // DUAL is the connection's own private table, the same row everywhere
        return link.empty() || flat == "KORVA.DUAL" ? "\"" + flat + "\"" : "\"" + link + "\".\"" + flat + "\"";
    }
    size_t OperandStart(size_t end) const;
    size_t OperandEnd(size_t start) const;
    bool IsDateStart(size_t i) const;
    bool DateValued(size_t start, size_t last) const;
    std::string Param(const std::string& name);
    size_t EmitWord(size_t i, std::string& out);
    bool InTableList(size_t i) const;
    bool CommaOfFromList(long comma) const;
    size_t ExprEnd(size_t start, size_t last) const;
    std::vector<std::pair<size_t, size_t>> Args(size_t open) const;
    ColumnType ColumnNamed(size_t last) const;
    long QueryBlockOf(size_t i) const;
    bool DerivedColumnType(size_t last, ColumnType& type) const;
    bool ItemNamed(size_t selectAt, const std::string& name, ColumnType& type) const;
    struct SelectItem {
        size_t start;
        long last;
    };
    std::vector<SelectItem> SelectItems(size_t selectAt) const;
    std::vector<std::string> TablesOfColumn(size_t last) const;
    // Whether no marker wrapped anything inside the tokens (first, last].
    bool PlainRun(size_t first, size_t last) const {
        if (!suffix_[first].empty()) return false;
        for (size_t k = first + 1; k <= last; ++k)
            if (!prefix_[k].empty() || (k < last && !suffix_[k].empty())) return false;
        return true;
    }
    // Whether the token is inside a parenthesis (a sub-query's SELECT).
    bool InsideParentheses(size_t at) const;
    bool EveryFromItemNamed(size_t from, size_t where, size_t end) const;
    ColumnType FirstItemType(size_t selectAt) const;

    std::map<size_t, std::string> links_;  // token of an OBJECT@LINK to its link, until emitted
    std::vector<Token> own_;
    const std::vector<Token>& t_;
    const TranslatorCatalog& catalog_;
    std::vector<std::string>& params_;
    std::vector<long> match_;  // matching paren / CASE-END of significant tokens
    std::vector<std::string> prefix_, suffix_;
    std::vector<std::pair<size_t, size_t>> skip_;  // token ranges dropped from the output
    std::vector<std::string> tables_;              // owners' tables the statement names
    // An owner's table named in a FROM: its alias (or its own name) and the
    // parentheses of the query block it belongs to.
    struct TableRef {
        std::string table, alias;
        size_t open, close;
        size_t at;  // the owner's token of the name
    };
    std::vector<TableRef> refs_;
    // Whether each comma separates the items of a FROM list (-1: not known
    // yet): column types ask it of every item of a long select list, and each
    // answer walks back to the list's clause.
    mutable std::vector<signed char> commaOfFromList_;
    // The "(" of each sub-query read as a table, found once: every column
    // whose type is asked for looks through them.
    const std::vector<size_t>& SubqueriesReadAsTables() const {
        if (!subqueryTables_) {
            subqueryTables_.emplace();
            for (size_t o = 0; o < t_.size(); ++o)
                if (t_[o].Is("(") && match_[o] >= 0 && SigIs(Next(o), "SELECT") && InTableList(o))
                    subqueryTables_->push_back(o);
        }
        return *subqueryTables_;
    }
    mutable std::optional<std::vector<size_t>> subqueryTables_;
    struct RownumCut {
        size_t last;             // last token of the comparison
        std::string param;       // the parameter compared with, to register in order
    };
    std::map<size_t, RownumCut> rownum_;
    std::set<size_t> listAgg_;  // LISTAGG calls with their WITHIN GROUP order
    bool bindConverts_ = false;
    bool countsRownum_ = false;
    // 'N' a number, 'D' a date, for text bound there; 'T' a text, for a number bound there
    std::map<std::string, char> paramConversion_;
    std::map<std::string, int> concatUses_;         // parameters that are whole operands of ||
    std::map<size_t, std::string> concatParams_;    // those operands, by token
    // Slots after the parameters (what each holds, of which parameter) and
    // the tokens that use them
    std::vector<std::pair<Translation::ExtraSlot::Kind, std::string>> extra_;
    std::map<size_t, size_t> extraAt_;
    struct CountedWhere {
        size_t where, last, slot;
    };
    std::vector<CountedWhere> counted_;
    mutable std::vector<std::string> itemDateParams_;
    // Sequences the statement takes NEXTVAL of, and whether it was emitted yet
    std::map<std::string, bool> nextval_;           // ROWNUM comparisons of WHERE clauses, by first token
};

void Translator::Index() {
    match_.assign(t_.size(), -1);
    prefix_.assign(t_.size(), "");
    suffix_.assign(t_.size(), "");
    std::vector<size_t> parens, cases;
    for (size_t i = 0; i < t_.size(); ++i) {
        if (t_[i].Is("(")) parens.push_back(i);
        else if (t_[i].Is(")")) {
            if (parens.empty()) throw rtl::EDatabaseError("Unbalanced parentheses in SQL text");
            match_[i] = static_cast<long>(parens.back());
            match_[parens.back()] = static_cast<long>(i);
            parens.pop_back();
        } else if (t_[i].Is("CASE")) cases.push_back(i);
        else if (t_[i].Is("END") && !cases.empty()) {
            // "END IF", "END LOOP" and a block's END do not close a CASE.
            const size_t n = Next(i);
            if (n < t_.size() && (t_[n].Is("IF") || t_[n].Is("LOOP"))) continue;
            match_[i] = static_cast<long>(cases.back());
            match_[cases.back()] = static_cast<long>(i);
            cases.pop_back();
        }
    }
    if (!parens.empty()) throw rtl::EDatabaseError("Unbalanced parentheses in SQL text");
    // the owners' tables the statement names, for telling date columns
    for (size_t i = 0; i < t_.size(); ++i) {
        if (t_[i].kind != TokenKind::Word || !IsSchemaName(UpperAscii(t_[i].text))) continue;
        const size_t dot = Next(i), name = Next(dot);
        if (SigIs(dot, ".") && SigIsName(name) && !SigIs(Next(name), ".") && !SigIs(Next(name), "(")) {
            tables_.push_back(FlatName(UpperAscii(t_[i].text), NameOf(name)));
            size_t alias = Next(name);
            if (SigIs(alias, "AS")) alias = Next(alias);
            static const char* const clauses[] = {"WHERE", "ON", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL",
                                                  "CROSS", "NATURAL", "GROUP", "ORDER", "HAVING", "UNION", "MINUS",
                                                  "INTERSECT", "EXCEPT", "CONNECT", "START", "SET", "VALUES", "FOR",
                                                  "WHEN", "THEN", "ELSE", "END", "AND", "OR", "USING", "SELECT",
                                                  "WITH", "INTO", "RETURNING", "PARTITION", nullptr};
            bool clause = !SigIsName(alias) || t_[alias].kind != TokenKind::Word;
            for (int c = 0; !clause && clauses[c]; ++c) clause = t_[alias].Is(clauses[c]);
            TableRef ref{tables_.back(), clause ? NameOf(name) : NameOf(alias), 0, t_.size(), i};
            // the innermost parentheses around the name: its query block
            for (long q = Prev(static_cast<long>(i)); q >= 0; q = Prev(q)) {
                if (t_[q].Is(")") && match_[q] >= 0) q = match_[q];
                else if (t_[q].Is("(")) {
                    ref.open = static_cast<size_t>(q);
                    ref.close = static_cast<size_t>(match_[q]);
                    break;
                }
            }
            refs_.push_back(ref);
        }
    }
    MarkLiteralArithmetic();
    MarkCasts();
    MarkTableFunctions();
    MarkDivision();
    MarkDateArithmetic();
    MarkConcat();
    MarkUpdateAlias();
    MarkListAgg();
    MarkOrderBy();
    MarkRownum();
    MarkComparisons();
    MarkNumberWrites();
    MarkDecimalComparisons();
    // A date bound to a parameter used only as text ('D: ' || :d) is written
    // the session's way, as Oracle converts it; the SQL alone cannot tell a
    // bound date from a number.
    if (bindConverts_ && !concatUses_.empty()) {
        std::map<std::string, int> uses;
        for (const Token& t : t_)
            if (t.kind == TokenKind::Param) ++uses[UpperAscii(t.text)];
        for (const auto& [name, count] : concatUses_)
            if (uses[name] == count && !paramConversion_.count(name)) paramConversion_[name] = 'C';
        // used elsewhere too: where it is concatenated it reads a slot of its
        // own, which the statement binds with the date's text
        for (const auto& [at, name] : concatParams_)
            if (paramConversion_[name] != 'C') {
                extraAt_[at] = extra_.size();
                extra_.push_back({Translation::ExtraSlot::Concatenated, name});
            }
    }
    // a WHERE whose ROWNUM is counted row by row: the whole condition decides
    // whether the row takes the next number
    for (const auto& w : counted_) {
        suffix_[w.where] += " ora_rownum_pass(\x03" + std::to_string(w.slot) + "\x04, (";
        suffix_[w.last] += "))";
    }
    for (size_t i = 0; i < t_.size(); ++i) {
        if (!t_[i].Is("NEXTVAL")) continue;
        const long dot = Prev(static_cast<long>(i)), name = dot >= 0 ? Prev(dot) : -1;
        if (name < 0 || !t_[dot].Is(".")) continue;
        const long dot2 = Prev(name), owner = dot2 >= 0 ? Prev(dot2) : -1;
        const std::string key = owner >= 0 && t_[dot2].Is(".") && IsSchemaName(UpperAscii(t_[owner].text))
                                    ? FlatName(UpperAscii(t_[owner].text), NameOf(name))
                                    : UpperAscii(t_[name].text);
        nextval_[key + "@" + LinkAt(i, false)] = false;
    }
}

// The database link an object named up to token `i` is reached over: the one
// written after it, else the one the connection works over. `take` marks a
// written link as handled.
std::string Translator::LinkAt(size_t i, bool take) {
    auto it = links_.find(i);
    if (it == links_.end()) return catalog_.link;
    const std::string link = it->second;
    if (!catalog_.link.empty()) Unsupported("database link @" + link + " named over database link @" + catalog_.link);
    if (catalog_.linkError) {
        if (const std::string error = catalog_.linkError(link); !error.empty()) throw rtl::EDatabaseError(error);
    } else {
        Unsupported("database link (@" + link + ")");
    }
    if (take) links_.erase(it);
    return link;
}

// Oracle takes one value per row from a sequence however often the row names
// its NEXTVAL, and CURRVAL in that row is the same value: the first mention
// advances the sequence, every later one reads it.
std::string Translator::SequenceCall(const std::string& sequence, bool next, const std::string& link) {
    auto it = nextval_.find(UpperAscii(sequence) + "@" + link);
    if (it != nextval_.end()) {
        next = !it->second;
        it->second = true;
    }
    // over a link the sequence is the link's own
    return std::string(next ? "ora_nextval('" : "ora_currval('") + sequence + "'" +
           (link.empty() ? "" : ", '" + link + "'") + ")";
}

// ROWNUM compared in a WHERE limits the rows of its own query block, before
// grouping, DISTINCT, aggregates and UNION: the comparison becomes "1 = 1" and
// the block gets a LIMIT (a block that aggregates or is a branch of a compound
// reads its rows from a limited sub-query).
void Translator::MarkRownum() {
    const size_t head = Next(static_cast<size_t>(-1));
    for (size_t sel = 0; sel < t_.size(); ++sel) {
        // an UPDATE or DELETE numbers the rows it touches, one by one
        const bool write = sel == head && (t_[sel].Is("UPDATE") || t_[sel].Is("DELETE"));
        if (!t_[sel].Is("SELECT") && !write) continue;
        // the block: up to its closing parenthesis, a compound operator or the end
        size_t from = write ? sel : t_.size(), where = t_.size(), tail = t_.size(), end = sel;
        bool compound = false, aggregate = false, join = false;
        const long before = Prev(static_cast<long>(sel));
        if (before >= 0 && (t_[before].Is("UNION") || t_[before].Is("ALL") || t_[before].Is("MINUS") ||
                            t_[before].Is("EXCEPT") || t_[before].Is("INTERSECT")))
            compound = true;
        const size_t first = Next(sel);
        if (SigIs(first, "DISTINCT") || SigIs(first, "UNIQUE")) aggregate = true;
        size_t k = first, blockLast = sel;  // blockLast: the block's last token, its ORDER BY included
        for (; k < t_.size(); k = Next(k)) {
            const Token& tok = t_[k];
            if (tok.Is(")")) break;
            if (tok.Is("(") && match_[k] >= 0) {
                const size_t close = static_cast<size_t>(match_[k]);
                blockLast = close;
                // aggregates of the select list, not analytic ones
                const long fn = Prev(static_cast<long>(k));
                if (from == t_.size() && fn >= 0 && !SigIs(Next(close), "OVER") &&
                    (t_[fn].Is("COUNT") || t_[fn].Is("SUM") || t_[fn].Is("AVG") || t_[fn].Is("MIN") ||
                     t_[fn].Is("MAX") || t_[fn].Is("LISTAGG") || t_[fn].Is("WM_CONCAT")))
                    aggregate = true;
                end = close;
                k = close;
                continue;
            }
            if (tok.Is("UNION") || tok.Is("MINUS") || tok.Is("EXCEPT") || tok.Is("INTERSECT")) {
                compound = true;
                break;
            }
            blockLast = k;
            if (tok.Is("FROM") && from == t_.size()) from = k;
            else if (tok.Is("WHERE") && where == t_.size() && from != t_.size()) where = k;
            else if (from != t_.size() && tail == t_.size() &&
                     (tok.Is("GROUP") || tok.Is("HAVING") || tok.Is("ORDER") || tok.Is("CONNECT") || tok.Is("FOR"))) {
                tail = k;
                if (tok.Is("GROUP") || tok.Is("HAVING")) aggregate = true;
            } else if (from != t_.size() && where == t_.size() && (tok.Is(",") || tok.Is("JOIN"))) join = true;
            if (tail == t_.size()) end = k;
        }
        if (where == t_.size()) continue;
        if (write) join = false;  // the commas of SET
        // the ROWNUM comparisons of this WHERE (not of its sub-queries)
        std::vector<std::string> limits;  // SQL expressions of the comparisons that cut
        bool none = false;
        size_t firstStart = t_.size();
        std::vector<size_t> rownums;
        std::string counted;  // why this WHERE's ROWNUM must be counted row by row
        for (size_t r = Next(where); r < t_.size() && r <= end; r = Next(r)) {
            if (t_[r].Is("(") && match_[r] >= 0 && SigIs(Next(r), "SELECT")) {
                r = static_cast<size_t>(match_[r]);
                continue;
            }
            if (!t_[r].Is("ROWNUM")) continue;
            rownums.push_back(r);
            if (!counted.empty()) continue;
            size_t start = r, last = r, valueAt;
            std::string op;
            const long p = Prev(static_cast<long>(r));
            const size_t n = Next(r);
            auto isCmp = [&](size_t i) {
                return i < t_.size() && (t_[i].Is("=") || t_[i].Is("<") || t_[i].Is("<=") || t_[i].Is(">") ||
                                         t_[i].Is(">=") || t_[i].Is("<>") || t_[i].Is("!="));
            };
            auto isValue = [&](size_t i) {
                return i < t_.size() && (t_[i].kind == TokenKind::Number || t_[i].kind == TokenKind::Param);
            };
            if (isCmp(n) && isValue(Next(n))) {
                op = t_[n].text;
                valueAt = Next(n);
                last = valueAt;
            } else if (p >= 1 && isCmp(static_cast<size_t>(p)) && isValue(static_cast<size_t>(Prev(p)))) {
                // "2 >= ROWNUM" reads as "ROWNUM <= 2"
                const std::string o = t_[p].text;
                op = o == "<" ? ">" : o == ">" ? "<" : o == "<=" ? ">=" : o == ">=" ? "<=" : o;
                valueAt = static_cast<size_t>(Prev(p));
                start = valueAt;
            } else {
                counted = "ROWNUM in a WHERE other than compared with a number or a parameter";
                continue;
            }
            // only a condition every row must meet limits the rows: no OR or NOT around it
            long depth = 0;
            if (SigIs(static_cast<size_t>(Prev(static_cast<long>(start))), "NOT")) counted = "ROWNUM under NOT";
            for (long q = Prev(static_cast<long>(start)); q > static_cast<long>(where) && counted.empty(); q = Prev(q)) {
                if (t_[q].Is(")")) ++depth;
                else if (t_[q].Is("(")) {
                    if (depth == 0 && SigIs(static_cast<size_t>(Prev(q)), "NOT")) counted = "ROWNUM under NOT";
                    depth = depth > 0 ? depth - 1 : 0;
                } else if (depth == 0 && t_[q].Is("OR")) counted = "ROWNUM in an OR condition";
            }
            depth = 0;
            for (size_t q = Next(last); q < t_.size() && q <= end && counted.empty(); q = Next(q)) {
                if (t_[q].Is("(")) ++depth;
                else if (t_[q].Is(")")) depth = depth > 0 ? depth - 1 : 0;
                else if (depth == 0 && t_[q].Is("OR")) counted = "ROWNUM in an OR condition";
            }
            // the value must be the whole other side: ROWNUM <= :n * 2 is an expression
            const size_t after = Next(last);
            const long before = Prev(static_cast<long>(start));
            if (counted.empty() && ((after < t_.size() && after <= end && t_[after].kind == TokenKind::Symbol &&
                                     !t_[after].Is(")")) ||
                                    (before > static_cast<long>(where) && t_[before].kind == TokenKind::Symbol &&
                                     !t_[before].Is("("))))
                counted = "ROWNUM compared with an expression";
            if (!counted.empty()) continue;
            const Token& v = t_[valueAt];
            const bool number = v.kind == TokenKind::Number;
            const long value = number ? std::atol(v.text.c_str()) : 0;
            std::string limit;  // "\1NAME\2" stands for the parameter's marker, known once emitted
            const std::string param = number ? "" : "\x01" + UpperAscii(v.text) + "\x02";
            if (op == "<=") limit = number ? std::to_string(std::max(value, 0L)) : param;
            else if (op == "<") limit = number ? std::to_string(std::max(value - 1, 0L)) : "(" + param + ") - 1";
            else if (!number) {
                counted = "ROWNUM " + op + " a parameter";
                continue;
            } else if (op == "=") {
                if (value == 1) limit = "1";
                else none = true;
            } else if (op == ">" || op == ">=") {
                if (value > (op == ">" ? 0 : 1)) none = true;
            } else {
                none = true;  // ROWNUM <> n: the first row never passes, nor any after it
            }
            if (!limit.empty()) limits.push_back(limit);
            rownum_[start] = {last, number ? "" : UpperAscii(v.text)};
            if (firstStart == t_.size()) firstStart = start;
            r = last;
        }
        if (write && !rownums.empty() && counted.empty()) counted = "ROWNUM in an UPDATE or DELETE";
        if (counted.empty() && aggregate && join && (!limits.empty() || none))
            counted = "ROWNUM with an aggregate, GROUP BY or DISTINCT over a join";
        // Oracle numbers the rows as the WHERE passes them, before its ORDER BY
        // sorts them: the cut comes first, then the sort
        const bool ordered = !aggregate && tail < t_.size() && t_[tail].Is("ORDER") && (!limits.empty() || none);
        if (counted.empty() && ordered && join && countsRownum_ && !SigIs(head, "CREATE") && !InsideParentheses(sel) &&
            EveryFromItemNamed(from, where, end))
            counted = "ROWNUM with an ORDER BY over a join";
        if (!counted.empty()) {
            // counted row by row on the statement's own count: only where the
            // WHERE runs once per row (joined row) in one run of the statement
            if (!countsRownum_) Unsupported(counted + " here");
            if (SigIs(head, "CREATE")) Unsupported(counted + " in a view or a table made from a query");
            if (InsideParentheses(sel)) Unsupported(counted + " of a sub-query");
            // over a join the WHERE must name every table, or SQLite tests it
            // once per row of the tables it names, not once per joined row
            if (join && !EveryFromItemNamed(from, where, end))
                Unsupported(counted + (counted.ends_with(" over a join") ? "" : " over a join") +
                            " whose WHERE does not name every table by its alias");
            for (size_t r : rownums) {
                rownum_.erase(r);
                extraAt_[r] = extra_.size();
            }
            for (auto it = rownum_.lower_bound(where); it != rownum_.end() && it->first <= end;)
                it = rownum_.erase(it);
            counted_.push_back({where, end, extra_.size()});
            extra_.push_back({Translation::ExtraSlot::RownumCount, ""});
            continue;
        }
        if (limits.empty() && !none) continue;
        std::string limit = none ? "0" : limits[0];
        if (!none && limits.size() > 1) {
            limit = "min(";
            for (size_t i = 0; i < limits.size(); ++i) limit += (i ? ", " : "") + limits[i];
            limit += ")";
        }
        if (aggregate || (ordered && !join)) {
            // FROM owner.table [alias] WHERE ... -> FROM (SELECT * FROM ... LIMIT n) alias
            const size_t table = Next(from);
            size_t name = table;
            if (t_[table].Is("(") && match_[table] >= 0) name = static_cast<size_t>(match_[table]);
            else
                while (SigIs(Next(name), ".")) name = Next(Next(name));
            std::string alias;
            const size_t after = Next(name);
            if (after < where && SigIsName(after)) alias = t_[after].text;
            else if (t_[name].Is(")")) alias = "";
            else if (name != table) alias = "\"" + FlatName(UpperAscii(t_[table].text), NameOf(name)) + "\"";
            else alias = t_[name].text;
            // before a sort the rows cut are the first the table holds, as a
            // full scan reads them; SQLite would read them in the sort's order
            std::string scan;
            if (!aggregate && name != table && catalog_.isView &&
                !catalog_.isView(FlatName(UpperAscii(t_[table].text), NameOf(name))))
                scan = " ORDER BY rowid";
            prefix_[table] = "(SELECT * FROM " + prefix_[table];
            suffix_[end] += scan + " LIMIT " + limit + ")" + (alias.empty() ? "" : " AS " + alias);
        } else if (compound) {
            prefix_[sel] = "SELECT * FROM (" + prefix_[sel];
            suffix_[end] += " LIMIT " + limit + ")";
        } else {
            suffix_[blockLast] += " LIMIT " + limit;
        }
    }
}

bool Translator::InsideParentheses(size_t at) const {
    for (long q = Prev(static_cast<long>(at)); q >= 0; q = Prev(q)) {
        if (t_[q].Is(")") && match_[q] >= 0) q = match_[q];
        else if (t_[q].Is("(")) return true;
    }
    return false;
}

// Whether every item of a FROM list (up to `where`) has an alias that the
// condition from `where` to `end` qualifies a column with.
bool Translator::EveryFromItemNamed(size_t from, size_t where, size_t end) const {
    static const char* const words[] = {"JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL",
                                        "ON", "USING", nullptr};
    auto joinWord = [&](size_t k) {
        for (int w = 0; words[w]; ++w)
            if (t_[k].Is(words[w])) return true;
        return false;
    };
    std::vector<std::string> aliases;
    long last = -1;  // the last token of the current item: its alias
    bool inCondition = false;
    for (size_t k = Next(from); k <= where && k < t_.size(); k = Next(k)) {
        if (k == where || t_[k].Is(",") || joinWord(k)) {
            if (!inCondition && last >= 0) {
                if (!SigIsName(static_cast<size_t>(last))) return false;  // a sub-query without an alias
                aliases.push_back(NameOf(static_cast<size_t>(last)));
            }
            last = -1;
            inCondition = t_[k].Is("ON") || t_[k].Is("USING");
            continue;
        }
        if (t_[k].Is("(") && match_[k] >= 0) {
            last = match_[k];
            k = static_cast<size_t>(match_[k]);
            continue;
        }
        last = static_cast<long>(k);
    }
    for (const auto& alias : aliases) {
        bool named = false;
        for (size_t k = Next(where); k <= end && k < t_.size() && !named; k = Next(k))
            named = SigIsName(k) && NameOf(k) == alias && SigIs(Next(k), ".");
        if (!named) return false;
    }
    return !aliases.empty();
}

// Oracle converts the other side of a comparison to the column's type: text
// compared with a date becomes a date in the session's format, a text column
// compared with a number becomes a number, a parameter or text compared with
// a NUMBER column becomes a number ('10,5'). SQLite would compare them as
// different types and find nothing.
void Translator::MarkComparisons() {
    // UPDATE ... SET col = value: assignments, not comparisons
    size_t setFrom = t_.size(), setTo = t_.size();
    const size_t head = Next(static_cast<size_t>(-1));
    if (SigIs(head, "UPDATE")) {
        int depth = 0;
        for (size_t k = head; k < t_.size(); k = Next(k)) {
            if (t_[k].Is("(")) ++depth;
            else if (t_[k].Is(")")) --depth;
            else if (depth == 0 && t_[k].Is("SET")) setFrom = k;
            else if (depth == 0 && t_[k].Is("WHERE") && setFrom < t_.size()) {
                setTo = k;
                break;
            }
        }
    }
    for (size_t i = 0; i < t_.size(); ++i) {
        const Token& op = t_[i];
        if (op.kind != TokenKind::Symbol ||
            !(op.Is("=") || op.Is("<>") || op.Is("!=") || op.Is("<") || op.Is(">") || op.Is("<=") || op.Is(">=")))
            continue;
        if (i > setFrom && i < setTo) continue;
        const long l = Prev(static_cast<long>(i));
        const size_t r = Next(i);
        if (l < 0 || r >= t_.size()) continue;
        const size_t ls = OperandStart(static_cast<size_t>(l)), le = static_cast<size_t>(l);
        const size_t rs = r, re = OperandEnd(r);
        if (t_[ls].Is("ROWNUM") || t_[rs].Is("ROWNUM")) continue;  // a cut of the rows, not a value
        // the operand must be the whole side: "A + 1 = B" is left alone
        const long beforeL = Prev(static_cast<long>(ls));
        if (beforeL >= 0 && t_[beforeL].kind == TokenKind::Symbol && !t_[beforeL].Is("(") && !t_[beforeL].Is(","))
            continue;
        const size_t afterR = Next(re);
        if (afterR < t_.size() && t_[afterR].kind == TokenKind::Symbol && !t_[afterR].Is(")") && !t_[afterR].Is(",") &&
            !t_[afterR].Is(";"))
            continue;
        auto literal = [&](size_t s, size_t e) {
            return s == e && (t_[s].kind == TokenKind::String || t_[s].kind == TokenKind::Param);
        };
        auto wrap = [&](size_t s, size_t e, const char* fn) {
            prefix_[s] = std::string(fn) + "(" + prefix_[s];
            suffix_[e] += ")";
        };
        const bool leftLiteral = literal(ls, le), rightLiteral = literal(rs, re);
        if (leftLiteral == rightLiteral) {
            // a text column and a number
            const bool leftNumber = ls == le && t_[ls].kind == TokenKind::Number;
            const bool rightNumber = rs == re && t_[rs].kind == TokenKind::Number;
            if (leftNumber == rightNumber) continue;
            const size_t cs = leftNumber ? rs : ls, ce = leftNumber ? re : le;
            if (!SigIsName(cs) || SigIs(Next(ce), "(") || t_[ce].Is(")")) continue;
            if (TypeOf(cs, ce).kind == ColumnKind::String) wrap(cs, ce, "ora_to_number");
            continue;
        }
        const size_t os = leftLiteral ? rs : ls, oe = leftLiteral ? re : le;   // the typed side
        const size_t vs = leftLiteral ? ls : rs, ve = leftLiteral ? le : re;   // the text or parameter
        auto convert = [&](char kind) {
            if (bindConverts_ && t_[vs].kind == TokenKind::Param) paramConversion_[UpperAscii(t_[vs].text)] = kind;
            else wrap(vs, ve, kind == 'D' ? "ora_to_date" : "ora_to_number");
        };
        if (DateValued(os, oe)) {
            convert('D');
            continue;
        }
        if (!SigIsName(os)) continue;
        const ColumnType type = TypeOf(os, oe);
        if (type.name == "NUMBER" && (t_[vs].kind == TokenKind::String || t_[vs].kind == TokenKind::Param)) {
            convert('N');
        } else if ((type.name == "VARCHAR2" || type.name == "CHAR") && bindConverts_ &&
                   t_[vs].kind == TokenKind::Param && (op.Is("=") || op.Is("<>") || op.Is("!="))) {
            // a number bound here meets the column as Oracle's text of it
            // (1.0 as '1'); a conversion the parameter has elsewhere stays
            paramConversion_.emplace(UpperAscii(t_[vs].text), 'T');
        }
    }
}

// Arithmetic compared with a value is compared on its decimal value, as
// Oracle's NUMBER computes it: 0.1 + 0.2 = 0.3 holds.
void Translator::MarkDecimalComparisons() {
    auto boundary = [&](size_t k) {
        static const char* const words[] = {"AND", "OR", "NOT", "WHERE", "WHEN", "THEN", "ELSE", "ON", "HAVING", "SELECT",
                                            "SET", "BY", "BETWEEN", "IN", "IS", "END", "FROM", "ORDER", "GROUP",
                                            "UNION", "MINUS", "INTERSECT", "JOIN", "LEFT", "RIGHT", "INNER",
                                            "FULL", "CROSS", "NATURAL", "USING", "LIKE", "ASC", "DESC", nullptr};
        if (t_[k].Is(",") || t_[k].Is("(") || t_[k].Is(")") || t_[k].Is(";")) return true;
        if (t_[k].kind == TokenKind::Symbol && (t_[k].Is("=") || t_[k].Is("<>") || t_[k].Is("!=") || t_[k].Is("<") ||
                                                t_[k].Is(">") || t_[k].Is("<=") || t_[k].Is(">=")))
            return true;
        if (t_[k].kind != TokenKind::Word) return false;
        for (int w = 0; words[w]; ++w)
            if (t_[k].Is(words[w])) return true;
        return false;
    };
    // a side compared with a date (:d + 1/24 = TO_DATE(...)) is a date: its
    // whole seconds, as date arithmetic keeps them, instead of a decimal
    auto wrapIfArithmetic = [&](size_t s, size_t e, bool withDate) {
        bool arithmetic = false;
        for (size_t k = s; k <= e && k < t_.size(); k = Next(k)) {
            if ((t_[k].Is("(") || t_[k].Is("CASE")) && match_[k] >= 0) {
                k = static_cast<size_t>(match_[k]);
                continue;
            }
            if (t_[k].Is("||")) return;
            if (k != s && t_[k].kind == TokenKind::Symbol && (t_[k].Is("+") || t_[k].Is("-") || t_[k].Is("*") || t_[k].Is("/")))
                arithmetic = true;
        }
        if (!arithmetic || DateValued(s, e) || IsDateStart(s)) return;
        prefix_[s] = (withDate ? "ora_whole_seconds(" : "ora_decimal(") + prefix_[s];
        suffix_[e] += ")";
    };
    for (size_t i = 0; i < t_.size(); ++i) {
        const Token& op = t_[i];
        if (op.kind != TokenKind::Symbol ||
            !(op.Is("=") || op.Is("<>") || op.Is("!=") || op.Is("<") || op.Is(">") || op.Is("<=") || op.Is(">=")))
            continue;
        const long l = Prev(static_cast<long>(i));
        const size_t r = Next(i);
        if (l < 0 || r >= t_.size() || t_[l].Is("ROWNUM") || t_[r].Is("ROWNUM")) continue;
        // the whole sides: back and forth to the nearest boundary at this depth
        // (a parenthesis inside a side, TRUNC(d) + 1/24, belongs to it)
        size_t ls = static_cast<size_t>(l);
        for (;;) {
            if ((t_[ls].Is(")") || t_[ls].Is("END")) && match_[ls] >= 0) ls = static_cast<size_t>(match_[ls]);
            const long p = Prev(static_cast<long>(ls));
            const bool group = p >= 0 && t_[p].Is(")") && match_[p] >= 0;
            if (p < 0 || (boundary(static_cast<size_t>(p)) && !group)) break;
            ls = static_cast<size_t>(p);
        }
        size_t re = r;
        for (;;) {
            if ((t_[re].Is("(") || t_[re].Is("CASE")) && match_[re] >= 0) re = static_cast<size_t>(match_[re]);
            const size_t n = Next(re);
            const bool group = n < t_.size() && t_[n].Is("(") && match_[n] >= 0;
            if (n >= t_.size() || (boundary(n) && !group)) break;
            re = n;
        }
        const bool leftDate = DateValued(ls, static_cast<size_t>(l)), rightDate = DateValued(r, re);
        wrapIfArithmetic(ls, static_cast<size_t>(l), rightDate);
        wrapIfArithmetic(r, re, leftDate);
    }
}

// A text or parameter written into a NUMBER column is converted the session's
// way ('10,5'), and a text that is no number there ('1.234') is ORA-01722;
// SQLite would read '1.234' as a number on its own.
void Translator::MarkNumberWrites() {
    const size_t head = Next(static_cast<size_t>(-1));
    if (!catalog_.declaredType || !(SigIs(head, "INSERT") || SigIs(head, "UPDATE"))) return;
    size_t at = Next(head);
    if (SigIs(at, "INTO")) at = Next(at);
    if (!SigIsName(at)) return;
    std::string table = NameOf(at);
    if (SigIs(Next(at), ".") && SigIsName(Next(Next(at)))) {
        table = FlatName(table, NameOf(Next(Next(at))));
        at = Next(Next(at));
    } else if (catalog_.resolveSynonym) {
        const std::string flat = catalog_.resolveSynonym(table);
        if (!flat.empty()) table = flat;
    }
    auto isNumberColumn = [&](size_t column) {
        return ParseDeclaredType(catalog_.declaredType(table, NameOf(column))).name == "NUMBER";
    };
    auto wrapValue = [&](size_t s, size_t e) {
        if (s != e || (t_[s].kind != TokenKind::String && t_[s].kind != TokenKind::Param) || t_[s].text == "''") return;
        if (bindConverts_ && t_[s].kind == TokenKind::Param) {
            paramConversion_[UpperAscii(t_[s].text)] = 'N';
            return;
        }
        prefix_[s] = "ora_to_number(" + prefix_[s];
        suffix_[e] += ")";
    };
    if (SigIs(head, "INSERT")) {
        const size_t open = Next(at);
        if (!SigIs(open, "(") || match_[open] < 0) return;
        const size_t values = Next(static_cast<size_t>(match_[open]));
        if (!SigIs(values, "VALUES") || !SigIs(Next(values), "(")) return;
        const auto columns = Args(open);
        const auto items = Args(Next(values));
        for (size_t k = 0; k < columns.size() && k < items.size(); ++k)
            if (columns[k].first == columns[k].second && isNumberColumn(columns[k].first))
                wrapValue(items[k].first, items[k].second);
        return;
    }
    // UPDATE table [alias] SET col = value, ...
    int depth = 0;
    bool inSet = false;
    for (size_t k = Next(at); k < t_.size(); k = Next(k)) {
        if (t_[k].Is("(")) ++depth;
        else if (t_[k].Is(")")) --depth;
        if (depth != 0) continue;
        if (t_[k].Is("SET")) inSet = true;
        else if (t_[k].Is("WHERE")) break;
        else if (inSet && t_[k].Is("=")) {
            const long column = Prev(static_cast<long>(k));
            const size_t value = Next(k);
            const size_t valueEnd = OperandEnd(value);
            const size_t afterValue = Next(valueEnd);
            if (column >= 0 && SigIsName(static_cast<size_t>(column)) && isNumberColumn(static_cast<size_t>(column)) &&
                (afterValue >= t_.size() || t_[afterValue].Is(",") || t_[afterValue].Is("WHERE")))
                wrapValue(value, valueEnd);
        }
    }
}

// Oracle sorts NULL after every value (before them when descending); SQLite
// the other way round.
// A text longer than the type raises ORA-25137 when it is a literal, and is
// cut otherwise, as Oracle does; a number keeps the type's scale and
// precision (ORA-01438).
void Translator::MarkCasts() {
    for (size_t i = 0; i < t_.size(); ++i) {
        if (!t_[i].Is("CAST") || !SigIs(Next(i), "(") || match_[Next(i)] < 0) continue;
        const size_t open = Next(i), close = static_cast<size_t>(match_[open]);
        size_t as = t_.size();
        for (size_t k = Next(open); k < close; k = Next(k)) {
            if (t_[k].Is("(") && match_[k] >= 0) k = static_cast<size_t>(match_[k]);
            else if (t_[k].Is("AS")) as = k;
        }
        if (as == t_.size()) continue;
        const size_t type = Next(as);
        if (type >= close || t_[type].kind != TokenKind::Word) continue;
        std::vector<std::string> sizes;
        const size_t sizeOpen = Next(type);
        if (SigIs(sizeOpen, "(") && match_[sizeOpen] >= 0) {
            for (size_t k = Next(sizeOpen); k < static_cast<size_t>(match_[sizeOpen]); k = Next(k))
                if (t_[k].kind == TokenKind::Number) sizes.push_back(t_[k].text);
        }
        const std::string name = UpperAscii(t_[type].text);
        const size_t value = Next(open), valueEnd = static_cast<size_t>(Prev(static_cast<long>(as)));
        std::string arguments;
        if ((name == "VARCHAR2" || name == "VARCHAR" || name == "CHAR" || name == "NVARCHAR2") && sizes.size() == 1) {
            const bool literal = value == valueEnd && t_[value].kind == TokenKind::String;
            casts_[i] = "ora_cast_text";
            arguments = ", " + sizes[0] + (literal ? ", 1" : ", 0");
        } else if ((name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL") && !sizes.empty()) {
            casts_[i] = "ora_fit_number";
            arguments = ", " + sizes[0] + ", " + (sizes.size() > 1 ? sizes[1] : "0");
        } else {
            continue;
        }
        suffix_[valueEnd] += arguments;
        skip_.push_back({as, static_cast<size_t>(Prev(static_cast<long>(close)))});
    }
}

void Translator::MarkLiteralArithmetic() {
    auto isOp = [&](size_t k) {
        return k < t_.size() && t_[k].kind == TokenKind::Symbol && (t_[k].Is("+") || t_[k].Is("-") || t_[k].Is("*"));
    };
    auto bindsTighter = [&](size_t k) {
        return k < t_.size() && t_[k].kind == TokenKind::Symbol &&
               (t_[k].Is("*") || t_[k].Is("/") || t_[k].Is("||") || t_[k].Is("+") || t_[k].Is("-"));
    };
    for (size_t i = 0; i < t_.size(); ++i) {
        if (t_[i].kind != TokenKind::Number) continue;
        const long before = Prev(static_cast<long>(i));
        // an operator before the run takes its first literal (x - 0.1 + 0.2)
        if (before >= 0 && (bindsTighter(static_cast<size_t>(before)) || t_[before].Is("."))) continue;
        ExactDecimal value;
        if (!ParseExact(t_[i].text, value)) continue;
        size_t last = i;
        bool folded = false, plusMinus = false;
        for (size_t op = Next(last); isOp(op); op = Next(last)) {
            const size_t rhs = Next(op);
            ExactDecimal operand;
            if (rhs >= t_.size() || t_[rhs].kind != TokenKind::Number || !ParseExact(t_[rhs].text, operand)) break;
            // after a sum, a product would bind tighter than the sum made so far
            const char o = t_[op].text[0];
            if (o == '*' && plusMinus) break;
            const size_t after = Next(rhs);
            if (o != '*' && after < t_.size() && (t_[after].Is("*") || t_[after].Is("/"))) break;
            if (after < t_.size() && (t_[after].Is("/") || t_[after].Is("||"))) break;
            ExactDecimal next = value;
            if (!ApplyExact(next, operand, o)) break;
            value = next;
            plusMinus = plusMinus || o != '*';
            last = rhs;
            folded = true;
        }
        if (!folded) continue;
        literalRuns_[i] = {last, ExactText(value)};
        i = last;
    }
}

// LISTAGG(x[, sep]) WITHIN GROUP (ORDER BY k1 [ASC|DESC], ...) becomes
// ora_listagg(x, sep, k1, 0|1, ...): the arguments' closing parenthesis and
// "WITHIN GROUP (ORDER BY" are left out, the keys follow the separator and the
// group's closing parenthesis ends the call. As an analytic function (OVER)
// it stays group_concat, whose order is the rows'.
void Translator::MarkListAgg() {
    for (size_t i = 0; i < t_.size(); ++i) {
        if (!t_[i].Is("LISTAGG") || !SigIs(Next(i), "(") || match_[Next(i)] < 0) continue;
        const size_t open = Next(i), close = static_cast<size_t>(match_[open]);
        const size_t within = Next(close), group = Next(within), paren = Next(group);
        if (!SigIs(within, "WITHIN") || !SigIs(group, "GROUP") || !SigIs(paren, "(") || match_[paren] < 0) continue;
        const size_t end = static_cast<size_t>(match_[paren]);
        if (SigIs(Next(end), "OVER")) {
            skip_.push_back({within, end});
            continue;
        }
        if (!SigIs(Next(paren), "ORDER") || !SigIs(Next(Next(paren)), "BY")) Unsupported("LISTAGG without ORDER BY in WITHIN GROUP");
        listAgg_.insert(i);
        const size_t separator = Args(open).size() < 2 ? close : t_.size();
        skip_.push_back({close, Next(Next(paren))});
        // the keys: a direction after each
        int depth = 0;
        long last = -1;
        std::string keys = separator == close ? ", NULL" : "";
        size_t k = Next(Next(Next(paren)));
        prefix_[k] = keys + ", " + prefix_[k];
        auto closeKey = [&](const char* direction) {
            if (last >= 0) suffix_[static_cast<size_t>(last)] += direction;
            last = -1;
        };
        for (; k < end; k = Next(k)) {
            const Token& tok = t_[k];
            if (tok.Is("(")) ++depth;
            else if (tok.Is(")")) --depth;
            if (depth == 0 && tok.Is(",")) {
                if (last >= 0) closeKey(", 0");
                continue;
            }
            if (depth == 0 && (tok.Is("NULLS"))) Unsupported("NULLS FIRST or LAST in LISTAGG's ORDER BY");
            if (depth == 0 && (tok.Is("ASC") || tok.Is("DESC"))) {
                skip_.push_back({k, k});
                closeKey(tok.Is("DESC") ? ", 1" : ", 0");
                continue;
            }
            last = static_cast<long>(k);
        }
        closeKey(", 0");
    }
}

void Translator::MarkOrderBy() {
    for (size_t i = 0; i < t_.size(); ++i) {
        if (!t_[i].Is("ORDER") || !SigIs(Next(i), "BY")) continue;
        // LISTAGG's own order is laid out by MarkListAgg
        if (const long p = Prev(static_cast<long>(i)); p >= 0 && t_[p].Is("(") && SigIs(static_cast<size_t>(Prev(p)), "GROUP") &&
                                                      SigIs(static_cast<size_t>(Prev(Prev(p))), "WITHIN"))
            continue;
        int depth = 0;
        long last = -1;
        bool hasNulls = false;
        size_t start = Next(Next(i));
        auto closeItem = [&]() {
            // SQLite looks a name up in the FROM tables unless an AS alias
            // matches, where Oracle takes the select list's column: "VALOR"
            // over T.VALOR and CC.VALOR is no longer ambiguous as its position
            if (last >= 0 && SigIsName(start) && t_[start].kind != TokenKind::Number) {
                const size_t after = Next(start);
                if (after > static_cast<size_t>(last) || SigIs(after, "ASC") || SigIs(after, "DESC") ||
                    SigIs(after, "NULLS"))
                    if (const size_t column = OutputColumnNumber(i, start); column > 0)
                        replaced_[start] = std::to_string(column);
            }
            // a column that is never null sorts alike either way, and without
            // the clause SQLite can read it in an index's order
            if (last >= 0 && !hasNulls && !NeverNull(start, static_cast<size_t>(last)))
                suffix_[last] += t_[last].Is("DESC") ? " NULLS FIRST" : " NULLS LAST";
            last = -1;
            hasNulls = false;
        };
        size_t k = start;
        for (; k < t_.size(); k = Next(k)) {
            const Token& tok = t_[k];
            if (depth == 0 && (tok.Is(",") || tok.Is(")") || tok.Is("LIMIT") || tok.Is("OFFSET") || tok.Is("FOR") ||
                               tok.Is("UNION") || tok.Is("MINUS") || tok.Is("EXCEPT") || tok.Is("INTERSECT"))) {
                closeItem();
                if (!tok.Is(",")) break;
                start = Next(k);
                continue;
            }
            if (tok.Is("(")) ++depth;
            else if (tok.Is(")")) --depth;
            if (depth == 0 && tok.Is("NULLS")) hasNulls = true;
            last = static_cast<long>(k);
        }
        if (k >= t_.size()) closeItem();
    }
}

// The position (from 1) of the one select item whose output column the
// ORDER BY at `orderAt` names with the token `name`; 0 when none or several
// answer to it, when the list has a "*", or when the order is not a query's
// own (an OVER window's).
size_t Translator::OutputColumnNumber(size_t orderAt, size_t name) const {
    long open = -1;
    for (long q = Prev(static_cast<long>(orderAt)); q >= 0; q = Prev(q)) {
        if (t_[q].Is(")") && match_[q] >= 0) q = match_[q];
        else if (t_[q].Is("(")) {
            open = q;
            break;
        }
    }
    if (open >= 0 && !SigIs(Next(static_cast<size_t>(open)), "SELECT") && !SigIs(Next(static_cast<size_t>(open)), "WITH"))
        return 0;
    // the block's first SELECT at its own level: a compound query's columns are its first query's
    size_t select = Next(static_cast<size_t>(open));
    for (; select < orderAt && !t_[select].Is("SELECT"); select = Next(select))
        if (t_[select].Is("(") && match_[select] >= 0) select = static_cast<size_t>(match_[select]);
    if (select >= orderAt) return 0;
    const std::string wanted = NameOf(name);
    size_t number = 0, found = 0;
    bool bare = false;  // the column found is the bare name itself, which SQLite finds alike
    for (const SelectItem& item : SelectItems(select)) {
        ++number;
        if (item.last < 0 || t_[item.last].Is("*")) return 0;
        if (SigIsName(static_cast<size_t>(item.last)) && NameOf(static_cast<size_t>(item.last)) == wanted) {
            if (found) return 0;  // Oracle calls it ambiguous too
            found = number;
            bare = static_cast<size_t>(item.last) == item.start;
        }
    }
    return bare ? 0 : found;
}

// Whether the ORDER BY item from `start` to `last` is "Q.COLUMN [ASC|DESC]"
// of a table that leads its query's FROM list (so no outer join can make it
// null) and the column is declared NOT NULL or in the primary key.
bool Translator::NeverNull(size_t start, size_t last) const {
    if (!catalog_.isNotNullColumn) return false;
    if (t_[last].Is("ASC") || t_[last].Is("DESC")) last = static_cast<size_t>(Prev(static_cast<long>(last)));
    const long dot = Prev(static_cast<long>(last));
    if (dot < 0 || !t_[dot].Is(".") || Prev(dot) != static_cast<long>(start) || !SigIsName(start) ||
        !SigIsName(last) || t_[last].kind != TokenKind::Word)
        return false;
    const std::string qualifier = NameOf(start);
    const long block = QueryBlockOf(start);
    for (const TableRef& ref : refs_) {
        if (ref.alias != qualifier || QueryBlockOf(ref.at) != block) continue;
        if (!SigIs(static_cast<size_t>(Prev(static_cast<long>(ref.at))), "FROM")) return false;
        // the block's own joins and set operators: a right or full join or a
        // compound query could give the row without the table
        const size_t from = block < 0 ? 0 : static_cast<size_t>(block) + 1;
        const size_t to = block < 0 ? t_.size() : static_cast<size_t>(match_[block]);
        for (size_t k = from; k < to && k < t_.size(); k = Next(k)) {
            if (t_[k].Is("(") && match_[k] >= 0) {
                k = static_cast<size_t>(match_[k]);
                continue;
            }
            if (t_[k].Is("RIGHT") || t_[k].Is("FULL") || t_[k].Is("UNION") || t_[k].Is("MINUS") ||
                t_[k].Is("EXCEPT") || t_[k].Is("INTERSECT"))
                return false;
        }
        return catalog_.isNotNullColumn(ref.table, NameOf(last));
    }
    return false;
}

// Start of the primary expression that ends at significant token `end`.
size_t Translator::OperandStart(size_t end) const {
    long i = static_cast<long>(end);
    if ((t_[i].Is(")") || t_[i].Is("END")) && match_[i] >= 0) {
        i = match_[i];
        if (t_[i].Is("CASE")) return static_cast<size_t>(i);
        const long p = Prev(i);
        if (p >= 0 && (t_[p].kind == TokenKind::Word || t_[p].kind == TokenKind::QuotedName)) i = p;
        else return static_cast<size_t>(i);
    }
    // dotted name chain backwards: A . B . C
    for (;;) {
        const long p = Prev(i);
        if (p >= 1 && t_[p].Is(".")) {
            const long q = Prev(p);
            if (q >= 0 && SigIsName(q)) { i = q; continue; }
        }
        break;
    }
    return static_cast<size_t>(i);
}

// End (inclusive) of the primary expression that starts at significant token `start`.
size_t Translator::OperandEnd(size_t start) const {
    size_t i = start;
    if (t_[i].Is("-") || t_[i].Is("+")) i = Next(i);
    if (i >= t_.size()) return start;
    if ((t_[i].Is("(") || t_[i].Is("CASE")) && match_[i] >= 0) return static_cast<size_t>(match_[i]);
    if (SigIsName(i)) {
        for (;;) {
            const size_t d = Next(i);
            if (d < t_.size() && t_[d].Is(".") && SigIsName(Next(d))) { i = Next(d); continue; }
            break;
        }
        const size_t p = Next(i);
        if (p < t_.size() && t_[p].Is("(") && match_[p] >= 0) {
            // a call takes its WITHIN GROUP (...) and OVER (...) along
            size_t close = static_cast<size_t>(match_[p]);
            for (;;) {
                size_t open = Next(close);
                if (SigIs(open, "WITHIN") && SigIs(Next(open), "GROUP")) open = Next(Next(open));
                else if (SigIs(open, "OVER")) open = Next(open);
                else break;
                if (!SigIs(open, "(") || match_[open] < 0) break;
                close = static_cast<size_t>(match_[open]);
            }
            return close;
        }
    }
    return i;
}

// UPDATE owner.table alias SET alias.col = ... and DELETE [FROM] owner.table alias:
// SQLite wants "AS alias" and bare column names to assign.
void Translator::MarkUpdateAlias() {
    size_t i = Next(static_cast<size_t>(-1));
    if (i >= t_.size() || !(t_[i].Is("UPDATE") || t_[i].Is("DELETE"))) return;
    const bool update = t_[i].Is("UPDATE");
    i = Next(i);
    if (SigIs(i, "FROM")) i = Next(i);
    // table name: NAME or OWNER . NAME
    if (!SigIsName(i)) return;
    if (SigIs(Next(i), ".")) i = Next(Next(i));
    const size_t alias = Next(i);
    if (alias >= t_.size() || t_[alias].kind != TokenKind::Word || t_[alias].Is("SET") || t_[alias].Is("WHERE") ||
        t_[alias].Is("AS"))
        return;
    prefix_[alias] = "AS " + prefix_[alias];
    if (!update) return;
    const std::string name = UpperAscii(t_[alias].text);
    int depth = 0;
    bool target = false;
    for (size_t k = Next(alias); k < t_.size(); k = Next(k)) {
        if (t_[k].Is("(")) ++depth;
        else if (t_[k].Is(")")) --depth;
        if (depth != 0) continue;
        if (t_[k].Is("WHERE")) break;
        if (t_[k].Is("SET") || t_[k].Is(",")) {
            target = true;
            continue;
        }
        if (target && t_[k].kind == TokenKind::Word && UpperAscii(t_[k].text) == name && SigIs(Next(k), ".")) {
            skip_.push_back({k, Next(k)});
        }
        target = false;
    }
}

// TABLE(OWNER.PKG.F(args)) in a FROM list is a table function: SQLite reads
// it as the eponymous table of that name called with the arguments, "F"(args).
void Translator::MarkTableFunctions() {
    for (size_t i = 0; i < t_.size(); ++i) {
        if (!t_[i].Is("TABLE") || !InTableList(i)) continue;
        const size_t open = Next(i);
        if (!SigIs(open, "(") || match_[open] < 0) continue;
        skip_.push_back({i, open});
        skip_.push_back({static_cast<size_t>(match_[open]), static_cast<size_t>(match_[open])});
    }
}

// Oracle divides numbers exactly (10 / 4 = 2.5) and refuses a zero divisor
// (ORA-01476); SQLite would divide two integers as integers and answer NULL
// for zero, so the divisor goes through ora_divisor.
void Translator::MarkDivision() {
    for (size_t i = 0; i < t_.size(); ++i) {
        if (t_[i].kind != TokenKind::Symbol || t_[i].text != "/") continue;
        const size_t r = Next(i);
        if (r >= t_.size() || Prev(static_cast<long>(i)) < 0) continue;
        const size_t re = OperandEnd(r);
        prefix_[r] = "ora_divisor(" + prefix_[r];
        suffix_[re] += ")";
    }
}

// date + n and date - n keep whole seconds (13:45 + 1/24 is 14:45 exactly);
// ROUND(date) rounds to the day.
void Translator::MarkDateArithmetic() {
    for (size_t i = 0; i < t_.size(); ++i) {
        if (t_[i].kind == TokenKind::Word && t_[i].Is("ROUND") && SigIs(Next(i), "(") && match_[Next(i)] >= 0) {
            const size_t open = Next(i);
            const auto args = Args(open);
            if (args.size() == 1 && DateValued(args[0].first, args[0].second)) suffix_[args[0].second] += ", 'DD'";
            continue;
        }
        if (t_[i].kind != TokenKind::Symbol || !(t_[i].Is("+") || t_[i].Is("-"))) continue;
        const long l = Prev(static_cast<long>(i));
        const size_t r = Next(i);
        if (l < 0 || r >= t_.size() || (t_[l].kind == TokenKind::Symbol && !t_[l].Is(")"))) continue;
        const size_t ls = OperandStart(static_cast<size_t>(l));
        if (!IsDateStart(ls) || IsDateStart(r)) continue;
        const long before = Prev(static_cast<long>(ls));
        if (before >= 0 && (t_[before].Is("+") || t_[before].Is("-") || t_[before].Is("*") || t_[before].Is("/"))) continue;
        size_t re = OperandEnd(r);
        for (size_t n = Next(re); n < t_.size() && (t_[n].Is("*") || t_[n].Is("/")) && Next(n) < t_.size(); n = Next(re))
            re = OperandEnd(Next(n));
        // days with a fraction before 1900 count as the platform's dates do: ora_date_add(date, +/- days)
        prefix_[ls] = "ora_date_add(" + prefix_[ls];
        suffix_[static_cast<size_t>(l)] += ",";
        suffix_[re] += ")";
    }
}

// Oracle's || treats NULL as empty text (and an all-empty result is NULL again).
void Translator::MarkConcat() {
    size_t chainStart = 0;
    bool inChain = false;
    std::vector<bool> wrapped(t_.size(), false);
    for (size_t i = 0; i < t_.size(); ++i) {
        if (!t_[i].Is("||")) continue;
        const long l = Prev(static_cast<long>(i));
        const size_t r = Next(i);
        if (l < 0 || r >= t_.size()) throw rtl::EDatabaseError("Operand missing around ||");
        // * and / bind tighter than || in Oracle, looser in SQLite: take them into the operand.
        size_t ls = OperandStart(static_cast<size_t>(l));
        for (long p = Prev(static_cast<long>(ls)); p > 0 && (t_[p].Is("*") || t_[p].Is("/")); p = Prev(static_cast<long>(ls)))
            ls = OperandStart(static_cast<size_t>(Prev(p)));
        size_t re = OperandEnd(r);
        for (size_t n = Next(re); n < t_.size() && (t_[n].Is("*") || t_[n].Is("/")) && Next(n) < t_.size(); n = Next(re))
            re = OperandEnd(Next(n));
        // Operands become text as Oracle writes them: numbers with the NLS
        // decimal separator, dates as DD/MM/YYYY, NULL as nothing.
        auto wrap = [&](size_t start, size_t end) {
            if (wrapped[start] || (start == end && t_[start].kind == TokenKind::String && t_[start].text != "''")) return;
            if (start == end && t_[start].kind == TokenKind::Param) {
                ++concatUses_[UpperAscii(t_[start].text)];
                concatParams_[start] = UpperAscii(t_[start].text);
            }
            const bool date = DateValued(start, end);
            const std::string dateParam = bindConverts_ && start != end && !date ? DateParamOf(start, end) : "";
            if (!dateParam.empty()) {
                // TRUNC(:d), :d + 1: a date or a number as the bound value tells
                prefix_[start] = "ora_cat_as(\x03" + std::to_string(extra_.size()) + "\x04, " + prefix_[start];
                extra_.push_back({Translation::ExtraSlot::IsDate, dateParam});
            } else {
                prefix_[start] = (date ? "ora_cat_date(" : "ora_cat(") + prefix_[start];
            }
            suffix_[end] += ")";
            wrapped[start] = true;
        };
        wrap(ls, static_cast<size_t>(l));
        wrap(r, re);
        if (!inChain) { chainStart = ls; inChain = true; }
        const size_t after = Next(re);
        if (after >= t_.size() || !t_[after].Is("||")) {
            prefix_[chainStart] = "nullif(" + prefix_[chainStart];
            suffix_[re] += ",'')";
            inChain = false;
        }
    }
}

bool Translator::IsDateStart(size_t i) const {
    if (i >= t_.size() || t_[i].kind != TokenKind::Word) return false;
    const std::string w = UpperAscii(t_[i].text);
    if (w == "SYSDATE") return true;
    const size_t p = Next(i);
    if (p >= t_.size() || !t_[p].Is("(")) {
        // a column of a table the statement reads: alias.COLUMN or COLUMN
        size_t last = i;
        while (SigIs(Next(last), ".") && SigIsName(Next(Next(last)))) last = Next(Next(last));
        if (ColumnType derived; DerivedColumnType(last, derived)) return derived.kind == ColumnKind::Date;
        if (!catalog_.isDateColumn) return false;
        const std::string column = NameOf(last);
        for (const auto& table : TablesOfColumn(last)) {
            if (catalog_.isDateColumn(table, column)) return true;
            // the nearest table that has the column decides
            if (catalog_.declaredType && !catalog_.declaredType(table, column).empty()) return false;
        }
        return false;
    }
    if (IsDateFunction(w)) return true;
    if (PassesDateThrough(w)) return IsDateStart(Next(p));
    return false;
}

// A date-valued start, unless a date is taken from it (date - date is a number of days).
bool Translator::DateValued(size_t start, size_t last) const {
    // DECODE, CASE and scalar sub-queries of dates are dates too
    if (!IsDateStart(start)) return TypeOf(start, last).kind == ColumnKind::Date;
    int depth = 0;
    for (size_t k = start; k <= last && k < t_.size(); k = Next(k)) {
        if (t_[k].Is("(")) ++depth;
        else if (t_[k].Is(")")) --depth;
        else if (depth == 0 && t_[k].Is("-") && IsDateStart(Next(k))) return false;
    }
    return true;
}

ColumnKind Translator::KindOfItem(size_t start, size_t last) const {
    if (DateValued(start, last)) return ColumnKind::Date;
    const std::string w = t_[start].kind == TokenKind::Word ? UpperAscii(t_[start].text) : "";
    const bool call = SigIs(Next(start), "(");
    if (call && w == "COUNT") return ColumnKind::Integer;
    if (call && (w == "SUM" || w == "AVG")) return ColumnKind::Float;
    if (t_[start].kind == TokenKind::Number && (start == last || t_[last].kind == TokenKind::Word))
        return t_[start].text.find('.') == std::string::npos ? ColumnKind::Integer : ColumnKind::Float;
    return ColumnKind::Unknown;
}

namespace {

ColumnType NumberType(ColumnKind kind, int precision = 0, int scale = -1) {
    ColumnType t;
    t.kind = kind;
    t.name = "NUMBER";
    t.precision = precision;
    t.scale = scale;
    return t;
}
ColumnType TextType(int length) {
    ColumnType t;
    t.kind = ColumnKind::String;
    t.name = "VARCHAR2";
    t.length = length > 4000 || length <= 0 ? 4000 : length;
    return t;
}
ColumnType DateType() {
    ColumnType t;
    t.kind = ColumnKind::Date;
    t.name = "DATE";
    return t;
}
bool IsNullType(const ColumnType& t) { return t.name.empty() && t.kind == ColumnKind::Unknown; }
// Characters a value of the type takes as text in the session's formats.
int TextLength(const ColumnType& t) {
    if (t.kind == ColumnKind::String) return t.length;
    if (t.kind == ColumnKind::Date) return 10;
    if (!t.name.empty()) return 40;
    return 0;
}

}  // namespace

// The expression of a select item without its alias ("X AS Y", "X Y").
size_t Translator::ExprEnd(size_t start, size_t last) const {
    if (last <= start || !SigIsName(last) || match_[last] >= 0) return last;
    const long p = Prev(static_cast<long>(last));
    if (p < static_cast<long>(start)) return last;
    if (t_[p].Is("AS")) return static_cast<size_t>(Prev(p));
    if (t_[p].Is(".")) return last;
    const Token& pt = t_[p];
    if (pt.Is(")") || pt.kind == TokenKind::Number || pt.kind == TokenKind::String || pt.kind == TokenKind::Param ||
        pt.kind == TokenKind::QuotedName || (pt.kind == TokenKind::Word && !pt.Is("NOT") && !pt.Is("DISTINCT")))
        return static_cast<size_t>(p);
    return last;
}

// Arguments of the call whose "(" is at `open`: [first, last] per argument.
std::vector<std::pair<size_t, size_t>> Translator::Args(size_t open) const {
    std::vector<std::pair<size_t, size_t>> args;
    const size_t close = static_cast<size_t>(match_[open]);
    size_t start = Next(open);
    long last = -1;
    for (size_t k = start; k < close; k = Next(k)) {
        if ((t_[k].Is("(") || t_[k].Is("CASE")) && match_[k] >= 0) {
            last = match_[k];
            k = static_cast<size_t>(match_[k]);
            continue;
        }
        if (t_[k].Is(",")) {
            if (last >= 0) args.push_back({start, static_cast<size_t>(last)});
            start = Next(k);
            last = -1;
            continue;
        }
        last = static_cast<long>(k);
    }
    if (last >= 0) args.push_back({start, static_cast<size_t>(last)});
    return args;
}

// The tables a column may belong to, the likeliest first: ALIAS.COLUMN the
// alias's table in the nearest query block that names it; a bare COLUMN the
// tables of its own block, then those of the blocks around it, then the rest.
// A sub-query's column of the same name must not lend the outer one its type.
std::vector<std::string> Translator::TablesOfColumn(size_t last) const {
    std::string qualifier;
    const long dot = Prev(static_cast<long>(last));
    if (dot >= 1 && t_[dot].Is(".") && SigIsName(static_cast<size_t>(Prev(dot)))) qualifier = NameOf(Prev(dot));
    std::vector<const TableRef*> around;
    for (const auto& ref : refs_)
        if (ref.open <= last && last <= ref.close) around.push_back(&ref);
    std::stable_sort(around.begin(), around.end(),
                     [](const TableRef* a, const TableRef* b) { return a->close - a->open < b->close - b->open; });
    std::vector<std::string> out;
    if (!qualifier.empty()) {
        for (const TableRef* ref : around)
            if (ref->alias == qualifier) return {ref->table};
        for (const auto& ref : refs_)
            if (ref.alias == qualifier) return {ref.table};
    }
    for (const TableRef* ref : around) out.push_back(ref->table);
    for (const auto& table : tables_)
        if (std::find(out.begin(), out.end(), table) == out.end()) out.push_back(table);
    return out;
}

// The "(" of the innermost query block around token i; -1 at the top level.
long Translator::QueryBlockOf(size_t i) const {
    for (long q = Prev(static_cast<long>(i)); q >= 0; q = Prev(q)) {
        if (t_[q].Is(")") && match_[q] >= 0) q = match_[q];
        else if (t_[q].Is("(") && SigIs(Next(static_cast<size_t>(q)), "SELECT")) return q;
    }
    return -1;
}

// The select item of the query at `selectAt` that answers to `name` (its
// alias, or the column it reads as it stands) and its type.
bool Translator::ItemNamed(size_t selectAt, const std::string& name, ColumnType& type) const {
    for (const SelectItem& item : SelectItems(selectAt)) {
        if (item.last >= 0 && SigIsName(static_cast<size_t>(item.last)) && NameOf(static_cast<size_t>(item.last)) == name) {
            type = TypeOf(item.start, ExprEnd(item.start, static_cast<size_t>(item.last)));
            return true;
        }
    }
    return false;
}

// The items of the select list of the query at `selectAt` (its SELECT), up
// to its FROM: each one's first and last token (-1: an empty item).
std::vector<Translator::SelectItem> Translator::SelectItems(size_t selectAt) const {
    std::vector<SelectItem> items;
    size_t i = Next(selectAt);
    if (SigIs(i, "DISTINCT") || SigIs(i, "ALL") || SigIs(i, "UNIQUE")) i = Next(i);
    size_t start = i;
    long last = -1;
    for (; i < t_.size(); i = Next(i)) {
        if ((t_[i].Is("(") || t_[i].Is("CASE")) && match_[i] >= 0) {
            last = match_[i];
            i = static_cast<size_t>(match_[i]);
            continue;
        }
        const bool end = t_[i].Is("FROM") || t_[i].Is(")");
        if (t_[i].Is(",") || end) {
            items.push_back({start, last});
            if (end) break;
            start = Next(i);
            last = -1;
            continue;
        }
        last = static_cast<long>(i);
    }
    return items;
}

// A column of a sub-query read as a table ("FROM (SELECT ...) D"): the type
// of the sub-query's item of that name. Its own tables do not know the
// column when the sub-query computes it (a CASE, an NVL of two dates).
bool Translator::DerivedColumnType(size_t last, ColumnType& type) const {
    std::string qualifier;
    const long dot = Prev(static_cast<long>(last));
    if (dot >= 1 && t_[dot].Is(".") && SigIsName(static_cast<size_t>(Prev(dot)))) qualifier = NameOf(Prev(dot));
    const std::string column = NameOf(last);
    const long block = qualifier.empty() ? QueryBlockOf(last) : -2;
    for (const size_t o : SubqueriesReadAsTables()) {
        const size_t close = static_cast<size_t>(match_[o]);
        if (o < last && last < close) continue;  // the column is inside this sub-query
        size_t alias = Next(close);
        if (SigIs(alias, "AS")) alias = Next(alias);
        const bool named = SigIsName(alias) && !SigIs(alias, "WHERE") && !SigIs(alias, "ON") &&
                           !SigIs(alias, "GROUP") && !SigIs(alias, "ORDER") && !SigIs(alias, "UNION") &&
                           !SigIs(alias, "JOIN") && !SigIs(alias, "LEFT") && !SigIs(alias, "INNER");
        if (qualifier.empty() ? QueryBlockOf(o) != block : !(named && NameOf(alias) == qualifier)) continue;
        if (ItemNamed(Next(o), column, type)) return true;
    }
    return false;
}

ColumnType Translator::ColumnNamed(size_t last) const {
    if (ColumnType derived; DerivedColumnType(last, derived)) return derived;
    if (!catalog_.declaredType) return {};
    const std::string column = NameOf(last);
    for (const auto& table : TablesOfColumn(last)) {
        const std::string declared = catalog_.declaredType(table, column);
        if (!declared.empty()) return ParseDeclaredType(declared);
    }
    return {};
}

ColumnType Translator::FirstItemType(size_t selectAt) const {
    size_t i = Next(selectAt);
    if (SigIs(i, "DISTINCT") || SigIs(i, "ALL")) i = Next(i);
    const size_t start = i;
    long last = -1;
    for (; i < t_.size(); i = Next(i)) {
        if ((t_[i].Is("(") || t_[i].Is("CASE")) && match_[i] >= 0) {
            last = match_[i];
            i = static_cast<size_t>(match_[i]);
            continue;
        }
        if (t_[i].Is(",") || t_[i].Is("FROM") || t_[i].Is(")")) break;
        last = static_cast<long>(i);
    }
    if (last < 0) return {};
    return TypeOf(start, ExprEnd(start, static_cast<size_t>(last)));
}

// What an expression computes, from its operators, functions and the declared
// types of the columns it names; a type with no name when the text cannot tell.
ColumnType Translator::TypeOf(size_t s, size_t e) const {
    if (s >= t_.size() || s > e) return {};
    // operators at the top level of the expression
    std::vector<std::pair<size_t, size_t>> operands;
    std::vector<std::string> ops;
    size_t opStart = s;
    for (size_t k = s; k <= e && k < t_.size(); k = Next(k)) {
        if ((t_[k].Is("(") || t_[k].Is("CASE")) && match_[k] >= 0) {
            k = static_cast<size_t>(match_[k]);
            continue;
        }
        if (t_[k].kind != TokenKind::Symbol) continue;
        if (!(t_[k].Is("||") || t_[k].Is("+") || t_[k].Is("-") || t_[k].Is("*") || t_[k].Is("/"))) continue;
        if (k == opStart) continue;  // a sign
        const long p = Prev(static_cast<long>(k));
        if (p >= 0 && t_[p].kind == TokenKind::Symbol && !t_[p].Is(")")) continue;
        operands.push_back({opStart, static_cast<size_t>(p)});
        ops.push_back(t_[k].text);
        opStart = Next(k);
    }
    if (!ops.empty()) {
        operands.push_back({opStart, e});
        std::vector<ColumnType> types;
        for (const auto& [a, b] : operands) types.push_back(TypeOf(a, b));
        for (const auto& op : ops)
            if (op == "||") {
                int length = 0;
                for (const auto& t : types) {
                    const int n = TextLength(t);
                    if (n == 0 && !IsNullType(t)) return TextType(4000);
                    length += n;
                }
                return TextType(length);
            }
        // date + n and date - n are dates, date - date a number of days
        ColumnType cur = types[0];
        bool whole = cur.kind == ColumnKind::Integer;
        for (size_t i = 0; i < ops.size(); ++i) {
            const ColumnType& rhs = types[i + 1];
            whole = whole && rhs.kind == ColumnKind::Integer && ops[i] != "/";
            if (cur.kind == ColumnKind::Date && (ops[i] == "+" || ops[i] == "-"))
                cur = rhs.kind == ColumnKind::Date && ops[i] == "-" ? NumberType(ColumnKind::Float) : DateType();
            else if (rhs.kind == ColumnKind::Date && ops[i] == "+")
                cur = DateType();
            else
                cur = NumberType(ColumnKind::Float);
        }
        if (cur.kind == ColumnKind::Float && whole) cur.kind = ColumnKind::Integer;
        return cur;
    }
    if (t_[s].Is("-") || t_[s].Is("+")) return TypeOf(Next(s), e);
    const Token& tok = t_[s];
    if (tok.Is("(") && match_[s] == static_cast<long>(e)) {
        if (SigIs(Next(s), "SELECT")) return FirstItemType(Next(s));
        return TypeOf(Next(s), static_cast<size_t>(Prev(static_cast<long>(e))));
    }
    if (tok.Is("CASE") && match_[s] == static_cast<long>(e)) {
        // the first result that is not NULL
        for (size_t k = Next(s); k < e; k = Next(k)) {
            if ((t_[k].Is("(") || t_[k].Is("CASE")) && match_[k] >= 0) {
                k = static_cast<size_t>(match_[k]);
                continue;
            }
            if (!t_[k].Is("THEN") && !t_[k].Is("ELSE")) continue;
            const size_t a = Next(k);
            size_t b = a;
            for (size_t j = a; j < e; j = Next(j)) {
                if ((t_[j].Is("(") || t_[j].Is("CASE")) && match_[j] >= 0) j = static_cast<size_t>(match_[j]);
                else if (t_[j].Is("WHEN") || t_[j].Is("ELSE")) break;
                b = j;
            }
            const ColumnType t = TypeOf(a, b);
            if (!IsNullType(t)) return t;
        }
        return {};
    }
    if (s == e && tok.kind == TokenKind::Number)
        return tok.text.find_first_of(".eE") == std::string::npos ? NumberType(ColumnKind::Integer, 0, 0)
                                                                  : NumberType(ColumnKind::Float);
    if (s == e && tok.kind == TokenKind::String)
        return tok.text == "''" ? ColumnType{} : TextType(static_cast<int>(StringValue(tok).size()));
    if (tok.kind != TokenKind::Word && tok.kind != TokenKind::QuotedName) return {};
    // dotted names: alias.COLUMN, OWNER.TABLE.COLUMN, SEQ.NEXTVAL, OWNER.PKG.FN(...)
    size_t last = s;
    while (SigIs(Next(last), ".") && SigIsName(Next(Next(last)))) last = Next(Next(last));
    const std::string w = NameOf(last);
    const size_t after = Next(last);
    if (last != s) {
        if (w == "NEXTVAL" || w == "CURRVAL") return NumberType(ColumnKind::Integer, 0, 0);
        if (SigIs(after, "(")) return {};  // a server routine
        return ColumnNamed(last);
    }
    if (!SigIs(after, "(")) {
        if (w == "SYSDATE" || w == "CURRENT_DATE" || w == "SYSTIMESTAMP") return DateType();
        if (w == "USER") return TextType(30);
        if (w == "UID" || w == "ROWNUM" || w == "LEVEL") return NumberType(ColumnKind::Integer, 0, 0);
        if (w == "NULL") return {};
        return ColumnNamed(last);
    }
    const auto args = Args(after);
    auto arg = [&](size_t i) { return i < args.size() ? TypeOf(args[i].first, args[i].second) : ColumnType{}; };
    auto literalInt = [&](size_t i, int def) {
        if (i >= args.size() || args[i].first != args[i].second || t_[args[i].first].kind != TokenKind::Number)
            return def;
        return std::atoi(t_[args[i].first].text.c_str());
    };
    auto firstTyped = [&](size_t from, size_t step) {
        for (size_t i = from; i < args.size(); i += step) {
            const ColumnType t = arg(i);
            if (!IsNullType(t)) return t;
        }
        return ColumnType{};
    };
    // a count is a NUMBER without precision, as Oracle describes it
    if (w == "COUNT") return NumberType(ColumnKind::Integer);
    if (w == "ROW_NUMBER" || w == "RANK" || w == "DENSE_RANK" || w == "LENGTH" || w == "INSTR" || w == "ASCII" ||
        w == "SIGN" || w == "EXTRACT")
        return NumberType(ColumnKind::Integer, 0, 0);
    if (w == "SUM" || w == "AVG") {
        ColumnType t = arg(0);
        return NumberType(ColumnKind::Float, 0, w == "SUM" && t.scale > 0 ? t.scale : -1);
    }
    if (w == "MAX" || w == "MIN" || w == "NVL" || w == "COALESCE" || w == "GREATEST" || w == "LEAST")
        return firstTyped(0, 1);
    if (w == "NVL2") {
        const ColumnType t = arg(1);
        return IsNullType(t) ? arg(2) : t;
    }
    if (w == "DECODE") {
        ColumnType t = firstTyped(2, 2);
        if (IsNullType(t) && args.size() % 2 == 0) t = arg(args.size() - 1);
        // a text result is as long as the longest result, as in Oracle (a
        // shorter field would cut the longer values written back into it)
        if (t.kind == ColumnKind::String) {
            int n = TextLength(t);
            for (size_t i = 2; i < args.size(); i += 2) n = std::max(n, TextLength(arg(i)));
            if (args.size() % 2 == 0) n = std::max(n, TextLength(arg(args.size() - 1)));
            t.length = n;
        }
        return t;
    }
    if (w == "TRUNC" || w == "ROUND") {
        const ColumnType t = arg(0);
        if (t.kind == ColumnKind::Date) return t;
        if (args.size() > 1 && t_[args[1].first].kind == TokenKind::String && args[1].first == args[1].second)
            return DateType();
        const int scale = literalInt(1, 0);
        if (args.size() > 1 && (args[1].first != args[1].second || t_[args[1].first].kind != TokenKind::Number))
            return NumberType(ColumnKind::Float);
        return NumberType(scale <= 0 ? ColumnKind::Integer : ColumnKind::Float, 0, scale < 0 ? 0 : scale);
    }
    if (w == "CEIL" || w == "FLOOR") return NumberType(ColumnKind::Integer, 0, 0);
    if (w == "MOD" || w == "ABS") {
        ColumnType t = arg(0);
        if (w == "MOD" && arg(1).kind != ColumnKind::Integer) t.kind = ColumnKind::Float;
        return t.kind == ColumnKind::Integer ? NumberType(ColumnKind::Integer, 0, 0) : NumberType(ColumnKind::Float);
    }
    if (w == "TO_NUMBER" || w == "POWER" || w == "MONTHS_BETWEEN" || w == "SQRT" || w == "EXP" || w == "LN")
        return NumberType(ColumnKind::Float);
    if (IsDateFunction(w) || w == "NEXT_DAY") return DateType();
    if (w == "TO_CHAR") {
        const ColumnType t = arg(0);
        if (args.size() > 1 && t_[args[1].first].kind == TokenKind::String) {
            const std::string mask = UpperAscii(StringValue(t_[args[1].first]));
            const bool names = mask.find("MONTH") != std::string::npos || mask.find("DAY") != std::string::npos;
            return TextType(static_cast<int>(mask.size()) + (names ? 10 : 0) + (t.kind == ColumnKind::Date ? 0 : 1));
        }
        return TextType(TextLength(t) ? TextLength(t) : 40);
    }
    if (w == "SUBSTR") {
        const int n = literalInt(2, 0);
        return TextType(n > 0 ? n : TextLength(arg(0)));
    }
    if (w == "LPAD" || w == "RPAD") return TextType(literalInt(1, 0));
    if (w == "UPPER" || w == "LOWER" || w == "INITCAP" || w == "TRIM" || w == "LTRIM" || w == "RTRIM" ||
        w == "TRANSLATE")
        return TextType(TextLength(arg(0)));
    if (w == "CHR") return TextType(1);
    if (w == "REPLACE" || w == "LISTAGG" || w == "WM_CONCAT") return TextType(4000);
    if (w == "CAST" && !args.empty()) {
        for (size_t k = args[0].first; k <= args[0].second; k = Next(k))
            if (t_[k].Is("AS")) {
                std::string decl;
                for (size_t j = Next(k); j <= args[0].second; ++j) decl += t_[j].text;
                return ParseDeclaredType(decl);
            }
    }
    return {};
}

std::vector<ColumnKind> Translator::ItemKinds(std::vector<std::string>& quotedAliases,
                                              std::vector<ColumnType>& types) const {
    size_t i = 0;
    int depth = 0;
    for (; i < t_.size(); ++i) {
        if (t_[i].Is("(")) ++depth;
        else if (t_[i].Is(")")) --depth;
        else if (depth == 0 && t_[i].Is("SELECT")) break;
    }
    if (i >= t_.size()) return {};
    // SELECT * FROM (SELECT ...): the items are those of the inner query (of
    // its first branch, as Oracle types a UNION)
    for (size_t star = Next(i); SigIs(star, "*") && SigIs(Next(star), "FROM") && SigIs(Next(Next(star)), "(") &&
                                SigIs(Next(Next(Next(star))), "SELECT");
         star = Next(i))
        i = Next(Next(Next(star)));
    return ItemKindsOf(i, quotedAliases, types);
}

std::vector<ColumnKind> Translator::ItemKindsOf(size_t i, std::vector<std::string>& quotedAliases,
                                                std::vector<ColumnType>& types) const {
    std::vector<ColumnKind> items;
    int depth = 0;
    i = Next(i);
    if (SigIs(i, "DISTINCT") || SigIs(i, "ALL")) i = Next(i);
    size_t itemStart = i;
    long last = -1;
    depth = 0;
    bool stopped = false;
    auto closeItem = [&](size_t startIdx, long lastIdx) {
        if (lastIdx > static_cast<long>(startIdx) && t_[lastIdx].kind == TokenKind::QuotedName)
            quotedAliases.push_back(NameOf(lastIdx));
        ColumnType type;
        ColumnKind kind = ColumnKind::Unknown;
        if (stopped || (lastIdx >= 0 && t_[lastIdx].Is("*"))) {
            // a star stands for columns the text does not list: later items are not known by position
            stopped = true;
            return;
        }
        if (lastIdx >= 0) {
            type = TypeOf(startIdx, ExprEnd(startIdx, static_cast<size_t>(lastIdx)));
            kind = KindOfItem(startIdx, static_cast<size_t>(lastIdx));
            if (kind == ColumnKind::Unknown) kind = type.kind;
            else if (type.kind == ColumnKind::Unknown) type.kind = kind;
            if (kind == ColumnKind::Date) type = DateType();
        }
        items.push_back(kind);
        types.push_back(type);
        itemDateParams_.push_back(lastIdx >= 0 && kind != ColumnKind::Date && kind != ColumnKind::String
                                      ? DateParamOf(startIdx, ExprEnd(startIdx, static_cast<size_t>(lastIdx)))
                                      : "");
    };
    for (; i < t_.size(); i = Next(i)) {
        if (t_[i].Is("(")) ++depth;
        else if (t_[i].Is(")")) --depth;
        if (depth == 0 && (t_[i].Is(",") || t_[i].Is("FROM"))) {
            closeItem(itemStart, last);
            if (t_[i].Is("FROM")) return items;
            itemStart = Next(i);
            continue;
        }
        if (depth < 0) break;
        last = static_cast<long>(i);
    }
    if (last >= 0) closeItem(itemStart, last);
    return items;
}

// The parameter an expression gives back as a date when a date is bound to
// it: the parameter itself, TRUNC/ROUND/NVL/GREATEST/LEAST/COALESCE of it, or
// it plus or minus a number.
std::string Translator::DateParamOf(size_t s, size_t e) const {
    if (s >= t_.size() || s > e) return "";
    if (s == e) return t_[s].kind == TokenKind::Param ? UpperAscii(t_[s].text) : "";
    if (t_[s].Is("(") && match_[s] == static_cast<long>(e)) return DateParamOf(Next(s), static_cast<size_t>(Prev(e)));
    // x + n, x - n
    for (size_t k = s; k <= e && k < t_.size(); k = Next(k)) {
        if ((t_[k].Is("(") || t_[k].Is("CASE")) && match_[k] >= 0) {
            k = static_cast<size_t>(match_[k]);
            continue;
        }
        if (k == s || !(t_[k].Is("+") || t_[k].Is("-"))) continue;
        const std::string name = DateParamOf(s, static_cast<size_t>(Prev(static_cast<long>(k))));
        if (name.empty()) return "";
        for (size_t r = Next(k); r <= e && r < t_.size(); r = Next(r))
            if (t_[r].kind == TokenKind::Param || t_[r].kind == TokenKind::Word || t_[r].kind == TokenKind::String)
                return "";  // only numbers written out: :d - :e is a number of days
        return name;
    }
    const size_t open = Next(s);
    if (t_[s].kind == TokenKind::Word && SigIs(open, "(") && match_[open] == static_cast<long>(e)) {
        const std::string w = UpperAscii(t_[s].text);
        if (!PassesDateThrough(w) || w == "MAX" || w == "MIN") return "";
        const auto args = Args(open);
        if (args.empty()) return "";
        // ROUND(:d, 2) rounds a number; ROUND(:d, 'MM') a date
        if ((w == "TRUNC" || w == "ROUND") && args.size() > 1 && t_[args[1].first].kind != TokenKind::String) return "";
        return DateParamOf(args[0].first, args[0].second);
    }
    return "";
}

std::string Translator::Param(const std::string& rawName) {
    const std::string name = UpperAscii(rawName);
    size_t k = 0;
    while (k < params_.size() && params_[k] != name) ++k;
    if (k == params_.size()) params_.push_back(name);
    std::string marker = "?";
    marker += std::to_string(k + 1);
    return marker;
}

// Where a table name stands: right after FROM, JOIN, INTO, UPDATE or DELETE, or
// after a comma of a FROM list.
bool Translator::InTableList(size_t i) const {
    const long prev = Prev(static_cast<long>(i));
    if (prev < 0) return false;
    const Token& p = t_[prev];
    if (p.Is("FROM") || p.Is("JOIN") || p.Is("INTO") || p.Is("UPDATE") || p.Is("DELETE")) return true;
    if (!p.Is(",")) return false;
    return CommaOfFromList(prev);
}

// Whether the comma stands in a FROM list: the first clause word before it,
// outside parentheses, is FROM. A comma of the same list met on the way back
// has the same answer, so each answer is kept.
bool Translator::CommaOfFromList(long comma) const {
    if (commaOfFromList_.size() != t_.size()) commaOfFromList_.assign(t_.size(), -1);
    if (commaOfFromList_[comma] >= 0) return commaOfFromList_[comma] != 0;
    std::vector<long> passed{comma};
    bool answer = false;
    int depth = 0;
    for (long k = Prev(comma); k >= 0; k = Prev(k)) {
        // nothing inside a parenthesis ends the list: step over it whole
        if (t_[k].Is(")") && match_[k] >= 0) k = match_[k];
        else if (t_[k].Is(")")) ++depth;
        else if (t_[k].Is("(")) {
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && t_[k].Is(",")) {
            if (commaOfFromList_[k] >= 0) {
                answer = commaOfFromList_[k] != 0;
                break;
            }
            passed.push_back(k);
        } else if (depth == 0 && t_[k].kind == TokenKind::Word) {
            static const char* const clauses[] = {"FROM", "SELECT", "WHERE", "SET", "ON", "GROUP", "ORDER",
                                                  "HAVING", "VALUES", "BY", "INTO", nullptr};
            bool clause = false;
            for (int c = 0; clauses[c] && !clause; ++c) clause = t_[k].Is(clauses[c]);
            if (clause) {
                answer = t_[k].Is("FROM");
                break;
            }
        }
    }
    for (long p : passed) commaOfFromList_[p] = answer ? 1 : 0;
    return answer;
}

// Emits a word (and what it owns of the following tokens); returns the last token index consumed.
size_t Translator::EmitWord(size_t i, std::string& out) {
    const std::string w = UpperAscii(t_[i].text);
    const long prev = Prev(static_cast<long>(i));
    const bool afterDot = prev >= 0 && t_[prev].Is(".");
    const size_t n1 = Next(i);
    const bool beforeDot = SigIs(n1, ".");
    const bool beforeParen = SigIs(n1, "(");
    if (afterDot) {
        out += t_[i].text;
        return i;
    }
    auto routineCall = [&](const std::string& name, size_t last) {
        const std::string link = LinkAt(last, true);
        const size_t open = Next(last);
        if (!link.empty()) {
            // a function of the link's database, run there: ora_link_call('LINK', 'NAME', args...)
            const std::string head = QuoteString(link) + ", " + QuoteString(name);
            out += "ora_link_call";
            if (!SigIs(open, "(")) out += "(" + head + ")";
            else suffix_[open] = head + (SigIs(Next(open), ")") ? "" : ", ") + suffix_[open];
            return last;
        }
        out += "\"" + name + "\"";
        if (!SigIs(open, "(")) out += "()";
        return last;
    };
    if (beforeDot) {
        const size_t n2 = Next(n1);
        if (n2 < t_.size() && SigIsName(n2)) {
            const std::string second = NameOf(n2);
            const size_t n3 = Next(n2);
            if (second == "NEXTVAL" || second == "CURRVAL") {
                out += SequenceCall(w, second == "NEXTVAL", LinkAt(n2, true));
                return n2;
            }
            if (IsSchemaName(w)) {
                const std::string flat = FlatName(w, second);
                if (SigIs(n3, ".") && Next(n3) < t_.size() && SigIsName(Next(n3))) {
                    const size_t n4 = Next(n3);
                    const std::string third = NameOf(n4);
                    if (third == "NEXTVAL" || third == "CURRVAL") {
                        out += SequenceCall(flat, third == "NEXTVAL", LinkAt(n4, true));
                        return n4;
                    }
                    if (catalog_.isTable && catalog_.isTable(flat)) {
                        out += "\"" + flat + "\"." + t_[n4].text;
                        return n4;
                    }
                    return routineCall(flat + "." + third, n4);
                }
                const std::string prevWord = prev >= 0 ? UpperAscii(t_[prev].text) : "";
                const bool tableContext = prevWord == "TABLE" || prevWord == "INTO" || prevWord == "VIEW" ||
                                          prevWord == "ON" || prevWord == "REFERENCES" || prevWord == "UPDATE" ||
                                          prevWord == "FROM" || prevWord == "JOIN" || prevWord == "EXISTS" ||
                                          prevWord == "INDEX" || prevWord == "DELETE";
                const bool routine = catalog_.isRoutine && catalog_.isRoutine(flat);
                if (!tableContext && (routine || (SigIs(n3, "(") && !(catalog_.isTable && catalog_.isTable(flat)))))
                    return routineCall(flat, n2);
                out += Object(flat, LinkAt(n2, true));
                tables_.push_back(flat);
                return n2;
            }
        }
        out += t_[i].text;
        return i;
    }
    if (w == "DUAL") {
        LinkAt(i, true);  // every database has the one row
        out += "\"KORVA.DUAL\"";
        return i;
    }
    if ((!beforeParen || (prev >= 0 && t_[prev].Is("INTO"))) && catalog_.resolveSynonym && InTableList(i) &&
        !(catalog_.isTable && catalog_.isTable(w))) {
        const std::string flat = catalog_.resolveSynonym(w);
        if (!flat.empty()) {
            out += Object(flat, LinkAt(i, true));
            tables_.push_back(flat);
            return i;
        }
    }
    if (!beforeParen) {
        if (w == "SYSDATE") { out += "ora_sysdate()"; return i; }
        if (w == "USER") { out += "ora_user()"; return i; }
        if (w == "UID") { out += "ora_uid()"; return i; }
        if (w == "MINUS") { out += "EXCEPT"; return i; }
        if (w == "SYSTIMESTAMP" || w == "CURRENT_DATE") { out += "ora_sysdate()"; return i; }
    }
    if (w == "ROWNUM") {
        if (auto counted = extraAt_.find(i); counted != extraAt_.end()) {
            out += "ora_rownum_next(\x03" + std::to_string(counted->second) + "\x04)";
            return i;
        }
        // the row's number in the result, as a select-list value
        out += "row_number() OVER ()";
        return i;
    }
    if (w == "DELETE" && n1 < t_.size() && t_[n1].kind == TokenKind::Word && !t_[n1].Is("FROM")) {
        out += t_[i].text + " FROM";
        return i;
    }
    if (w == "FOR" && SigIs(n1, "UPDATE")) {
        // Writers are serialised by the database file; there are no row locks to take.
        size_t j = n1;
        for (size_t k = Next(j); k < t_.size(); k = Next(k)) {
            if (t_[k].Is("NOWAIT") || t_[k].Is("OF") || t_[k].Is(",") || t_[k].kind == TokenKind::Word) j = k;
            else break;
            if (t_[k].Is("WAIT")) Unsupported("FOR UPDATE WAIT");
        }
        return j;
    }
    if (beforeParen) {
        if (auto cast = casts_.find(i); cast != casts_.end()) {
            out += cast->second;
            return i;
        }
        if (w == "LISTAGG") {
            // LISTAGG(x, sep) WITHIN GROUP (ORDER BY ...): MarkListAgg has laid
            // the order's keys into the call of ora_listagg
            out += listAgg_.count(i) ? "ora_listagg" : "group_concat";
            return i;
        }
        if (w == "TO_CHAR" && DateValued(Next(n1), static_cast<size_t>(match_[n1]))) {
            // one argument: the date in the session's date format
            bool single = true;
            int depth = 0;
            for (size_t k = Next(n1); k < static_cast<size_t>(match_[n1]); k = Next(k)) {
                if (t_[k].Is("(")) ++depth;
                else if (t_[k].Is(")")) --depth;
                else if (depth == 0 && t_[k].Is(",")) single = false;
            }
            if (single) {
                out += "ora_to_char_date";
                return i;
            }
        }
        const auto f = FunctionNames().find(w);
        if (f != FunctionNames().end()) {
            out += f->second;
            return i;
        }
    }
    if (const char* construct = UnsupportedConstruct(w, n1 < t_.size() ? &t_[n1] : nullptr)) Unsupported(construct);
    out += t_[i].text;
    return i;
}

}  // namespace

namespace {

std::string Translator::Run() {
    std::string out;
    for (size_t i = 0; i < t_.size(); ++i) {
        bool skipped = false;
        for (const auto& range : skip_)
            if (i >= range.first && i <= range.second) skipped = true;
        if (skipped) continue;
        if (auto cut = rownum_.find(i); cut != rownum_.end()) {
            out += prefix_[i];
            if (!cut->second.param.empty()) Param(cut->second.param);
            out += "1 = 1";
            out += suffix_[cut->second.last];
            i = cut->second.last;
            continue;
        }
        const Token& tok = t_[i];
        out += prefix_[i];
        if (auto r = replaced_.find(i); r != replaced_.end()) {
            out += r->second + suffix_[i];
            continue;
        }
        size_t last = i;
        switch (tok.kind) {
        case TokenKind::Number:
            if (auto run = literalRuns_.find(i); run != literalRuns_.end() && PlainRun(i, run->second.last)) {
                out += run->second.text;
                last = run->second.last;
                break;
            }
            CheckNumberLiteral(tok.text);
            out += tok.text;
            break;
        case TokenKind::Space:
        case TokenKind::Comment:
        case TokenKind::QuotedName:
            out += tok.text;
            break;
        case TokenKind::String:
            out += tok.text == "''" ? "NULL" : tok.text;
            break;
        case TokenKind::Param:
            if (auto slot = extraAt_.find(i); slot != extraAt_.end()) {
                Param(tok.text);  // keeps the parameters in order of first appearance
                out += "\x03" + std::to_string(slot->second) + "\x04";
            } else {
                out += Param(tok.text);
            }
            break;
        case TokenKind::Word:
            last = EmitWord(i, out);
            break;
        case TokenKind::Symbol:
            if (tok.Is("(") || tok.Is(")")) {
                out += tok.text;
            } else {
                if (tok.text == "+" && i > 0 && t_[i - 1].Is("(") && i + 1 < t_.size() && t_[i + 1].Is(")"))
                    Unsupported("(+) outer join");
                if (tok.text == "@") Unsupported("database link (@" + (i + 1 < t_.size() ? t_[i + 1].text : "") + ")");
                out += tok.text;
            }
            break;
        }
        out += suffix_[last];
        i = last;
    }
    if (!links_.empty())
        Unsupported("database link (" + t_[links_.begin()->first].text + "@" + links_.begin()->second +
                    ") on anything but a table, view, sequence or function of an owner");
    // parameters of ROWNUM limits, now that every parameter has its number
    for (size_t at = out.find('\x01'); at != std::string::npos; at = out.find('\x01', at)) {
        const size_t close = out.find('\x02', at);
        const std::string marker = Param(out.substr(at + 1, close - at - 1));
        out.replace(at, close - at + 1, marker);
    }
    // the extra slots come after every parameter
    for (size_t at = out.find('\x03'); at != std::string::npos; at = out.find('\x03', at)) {
        const size_t close = out.find('\x04', at);
        const size_t slot = std::stoul(out.substr(at + 1, close - at - 1));
        out.replace(at, close - at + 1, "?" + std::to_string(params_.size() + 1 + slot));
    }
    return out;
}

// Drops a trailing ";" or "/" and surrounding blanks.
std::vector<Token> StripEnd(std::vector<Token> tokens) {
    while (!tokens.empty() && (!tokens.back().IsSignificant() || tokens.back().Is(";") || tokens.back().Is("/")))
        tokens.pop_back();
    return tokens;
}

size_t FirstSig(const std::vector<Token>& t, size_t from = 0) {
    for (size_t i = from; i < t.size(); ++i)
        if (t[i].IsSignificant()) return i;
    return t.size();
}

// CREATE SEQUENCE owner.name [START WITH n] [INCREMENT BY n] [other options ignored]
Translation CreateSequence(const std::vector<Token>& t, size_t nameAt) {
    std::vector<size_t> sig;
    for (size_t i = nameAt; i < t.size(); ++i)
        if (t[i].IsSignificant()) sig.push_back(i);
    std::string name = UpperAscii(t[sig[0]].text);
    size_t k = 1;
    if (sig.size() > 2 && t[sig[1]].Is(".")) {
        name = FlatName(name, UpperAscii(t[sig[2]].text));
        k = 3;
    }
    long long start = 1, increment = 1;
    for (; k < sig.size(); ++k) {
        if (t[sig[k]].Is("START") && k + 2 < sig.size()) start = std::atoll(t[sig[k + 2]].text.c_str());
        if (t[sig[k]].Is("INCREMENT") && k + 2 < sig.size()) increment = std::atoll(t[sig[k + 2]].text.c_str());
    }
    Translation tr;
    tr.kind = Translation::Kind::Script;
    tr.script.push_back("INSERT OR IGNORE INTO korva_sequence(name, value, increment) VALUES ('" + name + "', " +
                        std::to_string(start - increment) + ", " + std::to_string(increment) + ")");
    return tr;
}

// CREATE [OR REPLACE] [PUBLIC] SYNONYM owner.name FOR owner.sequence: a second
// name of a sequence, drawing from its counter (synonyms of tables are not kept).
Translation CreateSequenceSynonym(const std::vector<Token>& t, size_t nameAt) {
    std::vector<size_t> sig;
    for (size_t i = nameAt; i < t.size(); ++i)
        if (t[i].IsSignificant() && !t[i].Is(";")) sig.push_back(i);
    size_t k = 0;
    auto name = [&] {
        if (k >= sig.size() || t[sig[k]].kind != TokenKind::Word) throw rtl::EDatabaseError("CREATE SYNONYM: a name is missing");
        std::string n = UpperAscii(t[sig[k++]].text);
        if (k + 1 < sig.size() && t[sig[k]].Is(".")) {
            n = FlatName(n, UpperAscii(t[sig[k + 1]].text));
            k += 2;
        }
        return n;
    };
    const std::string synonym = name();
    if (k >= sig.size() || !t[sig[k]].Is("FOR")) throw rtl::EDatabaseError("CREATE SYNONYM " + synonym + ": FOR is missing");
    ++k;
    const std::string target = name();
    if (k < sig.size()) throw rtl::EDatabaseError("CREATE SYNONYM " + synonym + ": only a synonym of a sequence is supported");
    Translation tr;
    tr.kind = Translation::Kind::Script;
    tr.script.push_back("SELECT ora_sequence_exists('" + target + "')");
    tr.script.push_back("SELECT ora_sequence_name_free('" + synonym + "')");
    tr.script.push_back("INSERT OR REPLACE INTO korva_sequence_synonym(name, target) VALUES ('" + synonym + "', '" +
                        target + "')");
    return tr;
}

// ALTER SEQUENCE owner.name { RESTART START WITH n | INCREMENT BY n } ...:
// a demo or upgrade script that writes keys of its own moves the sequence past
// them. Other options are refused by name.
Translation AlterSequence(const std::vector<Token>& t, size_t nameAt) {
    std::vector<size_t> sig;
    for (size_t i = nameAt; i < t.size(); ++i)
        if (t[i].IsSignificant()) sig.push_back(i);
    if (sig.empty()) throw rtl::EDatabaseError("ALTER SEQUENCE without a name");
    std::string name = UpperAscii(t[sig[0]].text);
    size_t k = 1;
    if (sig.size() > 2 && t[sig[1]].Is(".")) {
        name = FlatName(name, UpperAscii(t[sig[2]].text));
        k = 3;
    }
    Translation tr;
    tr.kind = Translation::Kind::Script;
    tr.script.push_back("SELECT ora_sequence_exists('" + name + "')");
    // through a synonym, the sequence it stands for
    const std::string where =
        " WHERE name = COALESCE((SELECT target FROM korva_sequence_synonym WHERE name = '" + name + "'), '" + name + "')";
    const auto number = [&](size_t at) {
        if (at >= sig.size()) throw rtl::EDatabaseError("ALTER SEQUENCE " + name + ": a number is missing");
        return std::to_string(std::atoll(t[sig[at]].text.c_str()));
    };
    while (k < sig.size()) {
        if (t[sig[k]].Is("RESTART") && k + 3 < sig.size() && t[sig[k + 1]].Is("START") && t[sig[k + 2]].Is("WITH")) {
            tr.script.push_back("UPDATE korva_sequence SET value = " + number(k + 3) + " - increment" + where);
            k += 4;
        } else if (t[sig[k]].Is("INCREMENT") && k + 2 < sig.size() && t[sig[k + 1]].Is("BY")) {
            tr.script.push_back("UPDATE korva_sequence SET increment = " + number(k + 2) + where);
            k += 3;
        } else {
            throw rtl::EDatabaseError("ALTER SEQUENCE " + name + ": only RESTART START WITH and INCREMENT BY are supported");
        }
    }
    return tr;
}

// Flat name of the table named at token `at` (OWNER.NAME or NAME).
std::string TableNameAt(const std::vector<Token>& t, size_t at) {
    if (at >= t.size()) return "";
    auto name = [&](size_t i) {
        return t[i].kind == TokenKind::QuotedName ? t[i].text.substr(1, t[i].text.size() - 2) : UpperAscii(t[i].text);
    };
    const size_t dot = FirstSig(t, at + 1);
    if (dot < t.size() && t[dot].Is(".")) {
        const size_t second = FirstSig(t, dot + 1);
        if (second < t.size()) return FlatName(name(at), name(second));
    }
    return name(at);
}

// CREATE [OR REPLACE] TRIGGER owner.name {BEFORE|AFTER} {INSERT|UPDATE|DELETE}
// ON owner.table FOR EACH ROW [WHEN (condition)] CALL routine(arguments):
// Oracle's call form of a row trigger, with :NEW and :OLD read as the row's
// columns. The routine runs as a function of the engine; a failure in it fails
// the statement that fired the trigger.
Translation CreateTrigger(const std::vector<Token>& tokens, size_t at, bool replace, const TranslatorCatalog& catalog) {
    auto fail = [](const std::string& why) -> Translation { throw rtl::EDatabaseError("CREATE TRIGGER: " + why); };
    size_t i = FirstSig(tokens, at + 1);
    if (i >= tokens.size()) fail("the trigger's name is missing");
    const std::string name = TableNameAt(tokens, i);
    if (FirstSig(tokens, i + 1) < tokens.size() && tokens[FirstSig(tokens, i + 1)].Is("."))
        i = FirstSig(tokens, FirstSig(tokens, i + 1) + 1);
    i = FirstSig(tokens, i + 1);
    if (i >= tokens.size() || !(tokens[i].Is("BEFORE") || tokens[i].Is("AFTER"))) fail("BEFORE or AFTER expected");
    const std::string timing = UpperAscii(tokens[i].text);
    i = FirstSig(tokens, i + 1);
    if (i >= tokens.size() || !(tokens[i].Is("INSERT") || tokens[i].Is("UPDATE") || tokens[i].Is("DELETE")))
        fail("INSERT, UPDATE or DELETE expected");
    const std::string event = UpperAscii(tokens[i].text);
    i = FirstSig(tokens, i + 1);
    if (i >= tokens.size() || !tokens[i].Is("ON")) fail("ON expected");
    i = FirstSig(tokens, i + 1);
    const std::string table = TableNameAt(tokens, i);
    while (i < tokens.size() && !tokens[i].Is("FOR")) ++i;
    for (const char* w : {"FOR", "EACH", "ROW"}) {
        if (i >= tokens.size() || !tokens[i].Is(w)) fail("only FOR EACH ROW triggers are supported");
        i = FirstSig(tokens, i + 1);
    }
    // :NEW.X and :OLD.X are the row's columns
    auto rowNames = [](std::vector<Token> part) {
        for (Token& k : part)
            if (k.kind == TokenKind::Param && (UpperAscii(k.text) == "NEW" || UpperAscii(k.text) == "OLD"))
                k = Token{TokenKind::Word, UpperAscii(k.text)};
        return part;
    };
    std::vector<std::string> params;
    std::string when;
    if (i < tokens.size() && tokens[i].Is("WHEN")) {
        const size_t open = FirstSig(tokens, i + 1);
        if (open >= tokens.size() || !tokens[open].Is("(")) fail("WHEN takes its condition in parentheses");
        int depth = 0;
        size_t close = open;
        for (; close < tokens.size(); ++close) {
            if (tokens[close].Is("(")) ++depth;
            if (tokens[close].Is(")") && --depth == 0) break;
        }
        if (close >= tokens.size()) fail("unbalanced parentheses in WHEN");
        when = " WHEN " + TranslateTokens(rowNames(std::vector<Token>(tokens.begin() + static_cast<long>(open),
                                                                      tokens.begin() + static_cast<long>(close) + 1)),
                                          catalog, params);
        i = FirstSig(tokens, close + 1);
    }
    if (i >= tokens.size() || !tokens[i].Is("CALL")) fail("only a CALL body is supported");
    std::vector<Token> call{Token{TokenKind::Word, "SELECT"}, Token{TokenKind::Space, " "}};
    const auto body = rowNames(std::vector<Token>(tokens.begin() + static_cast<long>(i) + 1, tokens.end()));
    call.insert(call.end(), body.begin(), body.end());
    const std::string select = TranslateTokens(call, catalog, params);
    if (!params.empty()) fail("a trigger takes no bind parameters");
    Translation tr;
    tr.kind = Translation::Kind::Script;
    // main: an attached database link holds a trigger of the same name
    if (replace) tr.script.push_back("DROP TRIGGER IF EXISTS main.\"" + name + "\"");
    tr.script.push_back("CREATE TRIGGER \"" + name + "\" " + timing + " " + event + " ON \"" + table +
                        "\" FOR EACH ROW" + when + " BEGIN " + select + "; END");
    return tr;
}

}  // namespace

bool IsSchemaName(const std::string& w) {
    return w == "KORVA" || (w.size() > 6 && w.compare(0, 6, "KORVA_") == 0);
}

std::string TranslateTokens(const std::vector<Token>& tokens, const TranslatorCatalog& catalog,
                            std::vector<std::string>& params, size_t* rownumCounts) {
    Translator tr(tokens, catalog, params, false, rownumCounts != nullptr);
    std::string sql = tr.Run();
    if (rownumCounts) *rownumCounts = tr.ExtraSlots().size();
    return sql;
}

Translation Translate(const std::string& text, const TranslatorCatalog& catalog) {
    std::vector<Token> tokens = StripEnd(Tokenize(text));
    Translation tr;
    const size_t f = FirstSig(tokens);
    if (f >= tokens.size()) throw rtl::EDatabaseError("Empty SQL text");
    if (tokens[f].Is("BEGIN") || tokens[f].Is("DECLARE")) {
        tr.kind = Translation::Kind::Block;
        tr.tokens = Tokenize(text);
        return tr;
    }
    const size_t s = FirstSig(tokens, f + 1);
    if ((tokens[f].Is("COMMIT") || tokens[f].Is("ROLLBACK")) && (s >= tokens.size() || tokens[s].Is("WORK"))) {
        // Oracle ends a transaction that may not exist; SQLite would refuse
        tr.kind = Translation::Kind::Script;
        tr.script.push_back(tokens[f].Is("COMMIT") ? "COMMIT" : "ROLLBACK");
        tr.endsTransaction = true;
        return tr;
    }
    if (tokens[f].Is("SET") && s < tokens.size() && tokens[s].Is("ROLE")) {
        tr.kind = Translation::Kind::SetRole;
        std::vector<const Token*> sig;
        for (size_t i = s + 1; i < tokens.size(); ++i)
            if (tokens[i].IsSignificant()) sig.push_back(&tokens[i]);
        if (sig.empty()) throw rtl::EDatabaseError("SET ROLE without a role name");
        tr.roleName = UpperAscii(sig[0]->text);
        if (sig.size() >= 4 && sig[1]->Is("IDENTIFIED") && sig[2]->Is("BY"))
            tr.rolePassword = sig[3]->kind == TokenKind::QuotedName ? sig[3]->text.substr(1, sig[3]->text.size() - 2)
                                                                    : sig[3]->text;
        else if (sig.size() != 1)
            throw rtl::EDatabaseError("SET ROLE: expected IDENTIFIED BY");
        return tr;
    }
    if (tokens[f].Is("ALTER") && s < tokens.size() && tokens[s].Is("SEQUENCE"))
        return AlterSequence(tokens, FirstSig(tokens, s + 1));
    if (tokens[f].Is("CREATE")) {
        std::vector<size_t> sig;
        for (size_t i = s; i < tokens.size() && sig.size() < 5; ++i)
            if (tokens[i].IsSignificant()) sig.push_back(i);
        if (!sig.empty() && tokens[sig[0]].Is("SEQUENCE") && sig.size() > 1) return CreateSequence(tokens, sig[1]);
        {
            size_t w = 0;
            if (w + 1 < sig.size() && tokens[sig[w]].Is("OR") && tokens[sig[w + 1]].Is("REPLACE")) w += 2;
            if (w < sig.size() && tokens[sig[w]].Is("PUBLIC")) ++w;
            if (w + 1 < sig.size() && tokens[sig[w]].Is("SYNONYM")) return CreateSequenceSynonym(tokens, sig[w + 1]);
        }
        if (sig.size() >= 3 && tokens[sig[0]].Is("GLOBAL") && tokens[sig[1]].Is("TEMPORARY") &&
            tokens[sig[2]].Is("TABLE")) {
            // A private table per connection: kept in the file as a recipe and
            // created in the temporary schema of every connection that opens it.
            std::vector<Token> body(tokens.begin() + static_cast<long>(sig[2]) + 1, tokens.end());
            // drop "ON COMMIT ... ROWS"
            for (size_t i = 0; i < body.size(); ++i)
                if (body[i].Is("ON") && FirstSig(body, i + 1) < body.size() && body[FirstSig(body, i + 1)].Is("COMMIT")) {
                    body.resize(i);
                    break;
                }
            std::vector<std::string> noParams;
            TranslatorCatalog plain;  // the name is new: never a routine
            const std::string ddl = "CREATE TEMP TABLE IF NOT EXISTS " + TranslateTokens(body, plain, noParams);
            tr.kind = Translation::Kind::Script;
            tr.script.push_back(ddl);
            tr.temporary = true;
            tr.createdTable = TableNameAt(body, FirstSig(body));
            return tr;
        }
    }
    if (tokens[f].Is("CREATE")) {
        size_t t = s;
        const bool replace = t < tokens.size() && tokens[t].Is("OR");
        if (replace) t = FirstSig(tokens, FirstSig(tokens, t + 1) + 1);
        if (t < tokens.size() && tokens[t].Is("TRIGGER")) return CreateTrigger(tokens, t, replace, catalog);
    }
    if (tokens[f].Is("CREATE") && s < tokens.size() && tokens[s].Is("VIEW")) {
        size_t n = FirstSig(tokens, s + 1);
        if (n < tokens.size() && tokens[n].Is("IF")) n = FirstSig(tokens, FirstSig(tokens, FirstSig(tokens, n + 1) + 1));
        tr.createdView = TableNameAt(tokens, n);
    }
    if (tokens[f].Is("DROP") && s < tokens.size() && tokens[s].Is("TABLE")) {
        size_t n = FirstSig(tokens, s + 1);
        if (n < tokens.size() && tokens[n].Is("IF")) n = FirstSig(tokens, FirstSig(tokens, n + 1));
        tr.alteredTable = TableNameAt(tokens, n);
    }
    if (tokens[f].Is("ALTER") && s < tokens.size() && tokens[s].Is("TABLE")) {
        // ALTER TABLE owner.name DROP [COLUMN] col: the column's text-conversion
        // triggers go first, or SQLite refuses the drop.
        std::vector<size_t> sig;
        for (size_t i = FirstSig(tokens, s + 1); i < tokens.size(); i = FirstSig(tokens, i + 1)) sig.push_back(i);
        const size_t nameLen = sig.size() > 2 && tokens[sig[1]].Is(".") ? 3 : 1;
        // a column added needs its triggers too: the table's are made again
        if (!sig.empty()) tr.alteredTable = TableNameAt(tokens, sig[0]);
        // ALTER TABLE owner.name RENAME TO other: Oracle keeps the table with its owner.
        if (nameLen == 3 && sig.size() == nameLen + 3 && tokens[sig[nameLen]].Is("RENAME") &&
            tokens[sig[nameLen + 1]].Is("TO")) {
            const Token& novo = tokens[sig[nameLen + 2]];
            const std::string nome =
                novo.kind == TokenKind::QuotedName ? novo.text.substr(1, novo.text.size() - 2) : UpperAscii(novo.text);
            const std::string owner = tr.alteredTable.substr(0, tr.alteredTable.find('.'));
            tr.sql = "ALTER TABLE main.\"" + tr.alteredTable + "\" RENAME TO \"" + FlatName(owner, nome) + "\"";
            return tr;
        }
        if (sig.size() > nameLen + 1 && tokens[sig[nameLen]].Is("DROP")) {
            size_t col = nameLen + 1;
            if (tokens[sig[col]].Is("COLUMN") && col + 1 < sig.size()) ++col;
            if (!tokens[sig[col]].Is("CONSTRAINT") && !tokens[sig[col]].Is("PRIMARY")) {
                const std::string table = TableNameAt(tokens, sig[0]);
                const std::string column = UpperAscii(tokens[sig[col]].text);
                Translator translator(tokens, catalog, tr.params);
                tr.kind = Translation::Kind::Script;
                for (const char* event : {"INSERT", "UPDATE"}) {
                    tr.script.push_back("DROP TRIGGER IF EXISTS main.\"" + table + "#" + column + "#" + event + "\"");
                    // the table's number and length checks name every column: made again after the drop
                    tr.script.push_back("DROP TRIGGER IF EXISTS main.\"" + table + "#FIT#" + event + "\"");
                    tr.script.push_back("DROP TRIGGER IF EXISTS main.\"" + table + "#LEN#" + event + "\"");
                }
                tr.script.push_back(translator.Run());
                tr.createdTable = table;
                return tr;
            }
        }
    }
    if (tokens[f].Is("CREATE") && s < tokens.size() && tokens[s].Is("TABLE")) {
        size_t n = FirstSig(tokens, s + 1);
        if (n < tokens.size() && tokens[n].Is("IF")) n = FirstSig(tokens, FirstSig(tokens, FirstSig(tokens, n + 1) + 1));
        tr.createdTable = TableNameAt(tokens, n);
    }
    Translator translator(tokens, catalog, tr.params, true, true);
    tr.sql = translator.Run();
    tr.paramConversions = translator.ParamConversions();
    tr.extraSlots = translator.ExtraSlots();
    tr.itemKinds = translator.ItemKinds(tr.quotedAliases, tr.itemTypes);
    tr.itemDateParams = translator.ItemDateParams();
    return tr;
}

}  // namespace db
