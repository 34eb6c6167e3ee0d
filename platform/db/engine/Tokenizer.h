#pragma once
// One tokenizer for the Oracle texts: SQL statements and PL/SQL blocks.
#include <string>
#include <vector>

namespace db {

enum class TokenKind {
    Space,         // blanks and line breaks
    Comment,       // -- ... or /* ... */, kept as written
    Word,          // unquoted identifier or keyword
    QuotedName,    // "Name", `Name` or [Name], as SQLite reads names
    String,        // 'text' with '' inside
    Number,
    Param,         // :name or :1 (text holds the name without the colon)
    Symbol,        // operators and punctuation; "::" becomes ":" and ":=" stays one symbol
};

struct Token {
    TokenKind kind;
    std::string text;  // as written (for Param: the name, for String: the raw quoted text)
    bool Is(const char* word) const;  // case-insensitive word or symbol match
    bool IsSignificant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
};

// Raises rtl::EDatabaseError on an unterminated string, name or comment.
std::vector<Token> Tokenize(const std::string& text);

std::string UpperAscii(std::string s);
// Contents of a 'quoted' string token, with '' undoubled.
std::string StringValue(const Token& t);
std::string QuoteString(const std::string& value);

}  // namespace db
