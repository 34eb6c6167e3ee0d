/*
 * Turns a filter text into a tree of conditions once, which can then be evaluated for row after
 * row. Parser keeps the significant tokens and descends from OR through AND and NOT to single
 * comparisons, so the shape of the tree carries the precedence. Eval walks that tree and asks the
 * caller's FieldReader for the fields it reaches, so the expression holds no row data itself.
 * Ordinary comparisons of two values end in CompareFieldValues, which also serves sorting and
 * converts a text on the right to the type of a date or number on the left.
 */
#include "platform/db/FilterExpression.h"

#include <vector>

#include "platform/db/engine/Tokenizer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace db {

// And and Or own both children, Not uses left alone, and Compare and IsNull are leaves. An empty
// rightField means that the right operand is the literal in rightValue.
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind;
    std::unique_ptr<Node> left, right;
    // Compare / IsNull: operands are a field name or a literal.
    std::string op;
    std::string leftField, rightField;
    rtl::Variant rightValue;
    bool negate = false;   // IS NOT NULL
    bool partial = false;  // a text literal ending in '*': its beginning only
};

namespace {

using Node = FilterExpression::Node;

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {
        for (Token& t : Tokenize(text))
            if (t.IsSignificant()) tokens_.push_back(std::move(t));
    }

    std::unique_ptr<Node> Parse() {
        if (tokens_.empty()) Fail("empty filter");
        auto n = Or();
        // A token left over after the outermost OR level, such as the B in "A = 1 B = 2", raises
        // here instead of being ignored.
        if (pos_ < tokens_.size()) Fail("unexpected '" + tokens_[pos_].text + "'");
        return n;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw rtl::EDatabaseError("Filter \"" + text_ + "\": " + what);
    }
    const Token* Peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    bool Accept(const char* word) {
        if (Peek() && Peek()->Is(word)) {
            ++pos_;
            return true;
        }
        return false;
    }
    void Expect(const char* word) {
        if (!Accept(word)) Fail(std::string("'") + word + "' expected");
    }

    // Each operand of OR is a whole AND chain, so AND binds tighter: "A = 1 OR B = 2 AND C = 3"
    // becomes Or(A = 1, And(B = 2, C = 3)).
    std::unique_ptr<Node> Or() {
        auto n = And();
        while (Accept("OR")) n = Join(Node::Or, std::move(n), And());
        return n;
    }
    std::unique_ptr<Node> And() {
        auto n = Unary();
        while (Accept("AND")) n = Join(Node::And, std::move(n), Unary());
        return n;
    }
    static std::unique_ptr<Node> Join(Node::Kind k, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->left = std::move(a);
        n->right = std::move(b);
        return n;
    }
    std::unique_ptr<Node> Unary() {
        if (Accept("NOT")) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            // Recursing into Unary ties NOT to the next condition alone: "NOT A = 1 AND B = 2"
            // negates just the first comparison.
            n->left = Unary();
            return n;
        }
        if (Accept("(")) {
            auto n = Or();
            Expect(")");
            return n;
        }
        return Comparison();
    }
    std::string FieldName() {
        const Token* t = Peek();
        if (!t) Fail("field name expected");
        if (t->kind == TokenKind::Word) {
            ++pos_;
            return t->text;
        }
        if (t->kind == TokenKind::QuotedName) {
            ++pos_;
            // The token's text still carries its quotes, so the first and last characters are cut
            // off.
            return t->text.substr(1, t->text.size() - 2);
        }
        if (t->Is("[")) {
            ++pos_;
            std::string name;
            while (Peek() && !Peek()->Is("]")) name += tokens_[pos_++].text;
            Expect("]");
            return name;
        }
        Fail("field name expected at '" + t->text + "'");
    }
    std::unique_ptr<Node> Comparison() {
        auto n = std::make_unique<Node>();
        n->leftField = FieldName();
        if (Accept("IS")) {
            n->kind = Node::IsNull;
            n->negate = Accept("NOT");
            Expect("NULL");
            return n;
        }
        n->kind = Node::Compare;
        static const char* const ops[] = {"=", "<>", "<=", ">=", "<", ">", "!="};
        const Token* t = Peek();
        for (const char* op : ops)
            if (t && t->Is(op)) n->op = op;
        if (n->op.empty()) Fail("comparison expected after " + n->leftField);
        // Keeping one spelling for unequal lets the checks below and Eval test "<>" alone.
        if (n->op == "!=") n->op = "<>";
        ++pos_;
        t = Peek();
        if (!t) Fail("value expected after " + n->op);
        bool negative = false;
        // The minus is a token of its own: "-5" arrives as "-" and "5", is read as 5 and stored as
        // -5.
        if (t->Is("-")) {
            negative = true;
            ++pos_;
            t = Peek();
            if (!t || t->kind != TokenKind::Number) Fail("number expected after '-'");
        }
        if (t->kind == TokenKind::Number) {
            double d = rtl::StrToFloat(t->text, NumberSettings());
            n->rightValue = rtl::Variant(negative ? -d : d);
            ++pos_;
        } else if (t->kind == TokenKind::String) {
            std::string text = StringValue(*t);
            // 'AB*' after = or <> compares the beginning only.
            if ((n->op == "=" || n->op == "<>") && !text.empty() && text.back() == '*') {
                text.pop_back();
                n->partial = true;
            }
            n->rightValue = rtl::Variant(text);
            ++pos_;
        } else if (t->Is("NULL")) {
            // NULL has to be tested before FieldName, which accepts any word and would read it as
            // a field.
            n->rightValue = rtl::Variant::Null();
            ++pos_;
        } else {
            n->rightField = FieldName();
        }
        // When the right side is a field, rightValue was never assigned; the rightField test keeps
        // "A < B" out of this check.
        if ((n->op != "=" && n->op != "<>") && n->rightValue.IsNull() && n->rightField.empty())
            Fail("NULL compares only with = or <>");
        return n;
    }
    static const rtl::TFormatSettings& NumberSettings() {
        // Fixed separators make a number in a filter text read the same under any regional
        // settings.
        static const rtl::TFormatSettings fs = [] {
            rtl::TFormatSettings s;
            s.DecimalSeparator = '.';
            s.ThousandSeparator = ',';
            return s;
        }();
        return fs;
    }

    std::string text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

bool Eval(const Node& n, const FilterExpression::FieldReader& read) {
    switch (n.kind) {
        // The right side is skipped when the left decides, so an unknown field there raises only
        // for rows that reach it.
        case Node::And: return Eval(*n.left, read) && Eval(*n.right, read);
        case Node::Or: return Eval(*n.left, read) || Eval(*n.right, read);
        case Node::Not: return !Eval(*n.left, read);
        // For IS NOT NULL negate is true: a null field gives true != true, hence no match.
        case Node::IsNull: return read(n.leftField).IsNullOrEmpty() != n.negate;
        case Node::Compare: break;
    }
    rtl::Variant a = read(n.leftField);
    rtl::Variant b = n.rightField.empty() ? n.rightValue : read(n.rightField);
    // A literal NULL must be answered before the next line, which would make it match nothing: "=
    // NULL" accepts a null field, "<> NULL" a filled one.
    if (b.IsNull() && n.rightField.empty()) return (n.op == "=") == a.IsNullOrEmpty();
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return false;  // as SQL: a null compares with nothing
    // For 'AB*' the stored text is "AB": "ABC" equals it over the first 2 bytes, so = matches and
    // <> does not.
    if (n.partial) return (a.AsString().compare(0, b.AsString().size(), b.AsString()) == 0) == (n.op == "=");
    int c = CompareFieldValues(a, b);
    if (n.op == "=") return c == 0;
    if (n.op == "<>") return c != 0;
    if (n.op == "<") return c < 0;
    if (n.op == "<=") return c <= 0;
    if (n.op == ">") return c > 0;
    return c >= 0;
}

}  // namespace

int CompareFieldValues(const rtl::Variant& a, const rtl::Variant& b) {
    bool na = a.IsNullOrEmpty(), nb = b.IsNullOrEmpty();
    if (na || nb) return na == nb ? 0 : na ? -1 : 1;
    if ((a.IsNumeric() || a.IsDate()) && (b.IsNumeric() || b.IsDate())) {
        double x = a.AsFloat(), y = b.AsFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // A literal written in a filter text takes the field's type.
    if (a.IsDate() && b.IsString()) return CompareFieldValues(a, rtl::Variant::FromDate(rtl::StrToDateTime(b.AsString())));
    // After the conversion both sides are numeric, so the second call ends in the branch above and
    // recurses no further.
    if (a.IsNumeric() && b.IsString()) return CompareFieldValues(a, rtl::Variant(rtl::StrToFloat(b.AsString())));
    std::string x = a.AsString(), y = b.AsString();
    return x < y ? -1 : x > y ? 1 : 0;
}

FilterExpression::FilterExpression(const std::string& text) : root_(Parser(text).Parse()) {}
// The destructor and moves are defaulted here because unique_ptr needs the complete Node to delete
// it, and the header only declares it.
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

// A moved-from expression has lost its tree and must not be evaluated until another is assigned to
// it.
bool FilterExpression::Matches(const FieldReader& read) const { return Eval(*root_, read); }

}  // namespace db
