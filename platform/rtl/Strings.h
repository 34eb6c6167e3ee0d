#pragma once
// Text routines that count characters (code points), not bytes. Text is UTF-8
// in memory; positions are 1-based where the Delphi routine is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

int Length(std::string_view s);                          // code points
std::string Copy(std::string_view s, int index, int count);  // 1-based, clamps
int Pos(std::string_view sub, std::string_view s, int offset = 1);  // 0 when absent
std::string Delete(std::string_view s, int index, int count);
std::string Insert(std::string_view sub, std::string_view s, int index);
std::string StringOfChar(char32_t c, int count);
std::string StringOfChar(char c, int count);
std::string UpperCase(std::string_view s);  // accented letters too (ç -> Ç)
std::string LowerCase(std::string_view s);
std::string Trim(std::string_view s);       // blanks and control characters
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // case-insensitive
// rfReplaceAll / rfIgnoreCase.
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to,
                          bool replaceAll = true, bool ignoreCase = false);
std::string QuotedStr(std::string_view s);  // 'O''Neil'
std::string LeftStr(std::string_view s, int count);
std::string RightStr(std::string_view s, int count);

// Whether every byte of the text belongs to a well-formed UTF-8 character.
bool ValidUtf8(std::string_view s);
// Code points of a UTF-8 text and back; invalid bytes read as U+FFFD.
std::u32string ToUtf32(std::string_view s);
std::string FromUtf32(std::u32string_view s);
std::string Utf8Char(char32_t c);

// Windows-1252 for the files banks and printers read. Characters that have
// no cp1252 byte become '?'.
std::string ToCp1252(std::string_view utf8);
std::string FromCp1252(std::string_view bytes);

}  // namespace rtl
