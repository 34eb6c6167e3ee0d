/*
 * Cuts an SQL or PL/SQL text into tokens in one pass from left to right, choosing the kind of each
 * by its first character and sometimes the next one. Blanks and comments become tokens too, so
 * joining the texts gives back the input except for the colon of a parameter and the second colon
 * of "::". The order of the branches matters: comments are tried before the operators "-" and "/",
 * and numbers before the symbol ".".
 */
#include "platform/db/engine/Tokenizer.h"

#include <cctype>

#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// Bytes from 0x80 up count as letters, which keeps a name with multi-byte UTF-8 characters in one
// token.
bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

}  // namespace

std::string UpperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Strings, quoted names, numbers and parameters match nothing here, so a column written "FROM" in
// quotes is not taken for the keyword.
bool Token::Is(const char* word) const {
    if (kind != TokenKind::Word && kind != TokenKind::Symbol) return false;
    // Asked for every keyword at every token: ASCII folding, no locale.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    size_t i = 0;
    for (; word[i]; ++i) {
        if (i >= text.size()) return false;
        if (upper(text[i]) != upper(word[i])) return false;
    }
    // The whole token must be used up: "IN" does not match the token INTO.
    return i == text.size();
}

std::string StringValue(const Token& t) {
    std::string out;
    // Runs between the outer quotes. For 'it''s' the first inner quote is kept and the second
    // skipped, giving it's.
    for (size_t i = 1; i + 1 < t.text.size(); ++i) {
        out += t.text[i];
        if (t.text[i] == '\'' && t.text[i + 1] == '\'') ++i;
    }
    return out;
}

std::string QuoteString(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    auto push = [&](TokenKind k, size_t from, size_t to) { out.push_back({k, s.substr(from, to - from)}); };
    while (i < n) {
        // Unsigned, because the cctype functions are undefined for negative values other than EOF.
        const unsigned char c = s[i];
        const size_t start = i;
        if (std::isspace(c)) {
            while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Space, start, i);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            // The line break is not part of the comment; it starts the next Space token.
            push(TokenKind::Comment, start, i);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            if (end == std::string::npos) throw rtl::EDatabaseError("Unterminated comment in SQL text");
            i = end + 2;
            push(TokenKind::Comment, start, i);
        } else if (c == '\'') {
            ++i;
            for (;;) {
                if (i >= n) throw rtl::EDatabaseError("Unterminated string literal in SQL text");
                if (s[i] == '\'') {
                    // A doubled quote is text, not the end: both characters are stepped over and
                    // stay in the token as written.
                    if (i + 1 < n && s[i + 1] == '\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(TokenKind::String, start, i);
        } else if (c == '"' || c == '`' || c == '[') {
            // Names as SQLite reads them: "x" and `x` with the quote doubled
            // inside, [x] up to the first "]". Reading them any other way would
            // let a name hide a quote that SQLite never sees as a literal.
            const char close = c == '[' ? ']' : static_cast<char>(c);
            size_t end = i + 1;
            for (;;) {
                end = s.find(close, end);
                if (end == std::string::npos) throw rtl::EDatabaseError("Unterminated quoted name in SQL text");
                if (close != ']' && end + 1 < n && s[end + 1] == close) {
                    end += 2;
                    continue;
                }
                break;
            }
            i = end + 1;
            push(TokenKind::QuotedName, start, i);
        } else if (c == ':') {
            if (i + 1 < n && s[i + 1] == ':') {
                out.push_back({TokenKind::Symbol, ":"});
                i += 2;
            } else if (i + 1 < n && s[i + 1] == '=') {
                out.push_back({TokenKind::Symbol, ":="});
                i += 2;
            } else if (i + 1 < n && (IsWordChar(static_cast<unsigned char>(s[i + 1])))) {
                // A name may start with a digit here, as in :1. It stops at a dot, so :NEW.X gives
                // the parameter NEW, the symbol "." and the word X.
                ++i;
                while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
                out.push_back({TokenKind::Param, s.substr(start + 1, i - start - 1)});
            } else {
                out.push_back({TokenKind::Symbol, ":"});
                ++i;
            }
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // "1 .. 3" and "1..3": the range operator of a FOR loop is no decimal point
            while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == '.' && !(i + 1 < n && s[i + 1] == '.')))) ++i;
            // An "e" belongs to the number only before a digit or a sign: 2E-3 is one token, while
            // 1ELSE gives 1 and ELSE.
            if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
                (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-' || s[i + 1] == '+')) {
                i += 2;
                while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            push(TokenKind::Number, start, i);
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Word, start, i);
        } else {
            // Operators that must stay whole, since later code compares them as one symbol; a
            // character that starts none of them becomes a symbol by itself. The ".." of 1..3
            // arrives here because the number stops before it.
            static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>", "..", "%", nullptr};
            size_t len = 1;
            for (int k = 0; twoChar[k]; ++k) {
                const std::string sym = twoChar[k];
                if (s.compare(i, sym.size(), sym) == 0) { len = sym.size(); break; }
            }
            i += len;
            push(TokenKind::Symbol, start, i);
        }
    }
    return out;
}

}  // namespace db
