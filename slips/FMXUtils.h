#pragma once
// TFMXUtils: text utilities of the slip web API (hexadecimal codes of
// characters, "\u" escapes written out, quotes removed, text reduced to
// 7-bit ASCII). Texts are UTF-8; a "character" is one code point.
#include <string>

class TFMXUtils {
public:
    // Each character's code in upper-case hexadecimal, at least two digits.
    static std::string StringToHex(const std::string& S);
    // The characters of each pair of hexadecimal digits (an odd last digit
    // is ignored), less the first, at most 100 characters; for the four
    // digits of a "\u" escape, the character of its low byte. A pair that is
    // not hexadecimal raises rtl::EConvertError.
    static std::string HexToString(const std::string& H);
    // Every "\uXXXX" escape replaced by HexToString of its digits; an escape
    // without four hexadecimal digits raises rtl::EConvertError.
    static std::string ReplaceHexToString(const std::string& H);
    // The text without double quotes.
    static std::string ReplaceCommaText(const std::string& ALista);
    // Diacritics removed (Ç to C, ã to a); any other character outside
    // 7-bit ASCII becomes "?".
    static std::string RemoveAcento(const std::string& AInputString);
};
