/*
 * Works on UTF-8 text held as bytes while its callers count positions in code points, starting at
 * 1. Decode is the base: it reads one code point at a time and reports a byte it cannot read as
 * U+FFFD of length one, which tells it from a real U+FFFD of three bytes. ByteOffset builds on it
 * to turn positions into byte offsets, the case functions map through MapChars, and the last two
 * functions convert to and from Windows-1252. Positions are found by scanning, so calling Copy for
 * each character of a long text takes quadratic time.
 */
#include "platform/rtl/Strings.h"

namespace rtl {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos`; `len` receives the bytes it took. An
// invalid or truncated sequence reads as U+FFFD over one byte.
char32_t Decode(std::string_view s, size_t pos, size_t& len) {
    auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
        len = 1;
        return b;
    }
    size_t need;
    char32_t cp;
    // The lead byte tells how many continuation bytes follow and gives the top bits; a
    // continuation byte cannot start a sequence.
    if ((b & 0xE0) == 0xC0) { need = 1; cp = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { need = 2; cp = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { need = 3; cp = b & 0x07; }
    else { len = 1; return kReplacement; }
    // pos + need is the index of the last byte of the sequence and must lie inside the text: E2 82
    // at the end needs two more bytes but has one.
    if (pos + need >= s.size()) {
        len = 1;
        return kReplacement;
    }
    for (size_t k = 1; k <= need; ++k) {
        auto c = static_cast<unsigned char>(s[pos + k]);
        // Taking only one byte lets the next call start no later than the byte that broke the
        // sequence, so a good character there is not lost.
        if ((c & 0xC0) != 0x80) { len = 1; return kReplacement; }
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest value each length may carry, indexed by need. C1 81 would give 0x41, below
    // 0x80, and is refused, as are surrogates and values past 0x10FFFF.
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        len = 1;
        return kReplacement;
    }
    len = need + 1;
    return cp;
}

// Byte offset of the code point numbered `index` (0-based), or s.size().
size_t ByteOffset(std::string_view s, int index) {
    size_t pos = 0, len;
    for (int k = 0; k < index && pos < s.size(); ++k) {
        Decode(s, pos, len);
        pos += len;
    }
    return pos;
}

char32_t ToUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // The Latin-1 small letters lie 32 above their capitals; 0xF7 is the division sign, and 0xDF
    // (ß) is outside the range and stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the run 0x139-0x148
        // and 0x179-0x17E put the capital on the odd code point.
        bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These have no partner beside them, and the parity rule here or in ToLower would make
        // another letter of them: 0x131 would become 0x130.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (oddCapital ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    }
    return c;
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Must come before the pair rule, which would take the even 0x178 to 0x179.
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (oddCapital ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
    }
    return c;
}

template <typename F>
std::string MapChars(std::string_view s, F f) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0, len;
    while (pos < s.size()) {
        char32_t c = Decode(s, pos, len);
        if (c == kReplacement && len == 1) out += s[pos];  // keep stray bytes as they were
        else out += Utf8Char(f(c));
        pos += len;
    }
    return out;
}

// The code points 0x80-0x9F of Windows-1252; zero where the code page leaves
// the byte undefined (it then maps to the same C1 code point).
const char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string Utf8Char(char32_t c) {
    std::string out;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool ValidUtf8(std::string_view s) {
    size_t pos = 0, len;
    while (pos < s.size()) {
        // a real U+FFFD takes three bytes; one byte read as it is a byte out of place
        if (Decode(s, pos, len) == kReplacement && len == 1) return false;
        pos += len;
    }
    return true;
}

// A stray byte becomes U+FFFD here, so FromUtf32 gives back three bytes, EF BF BD, in its place.
std::u32string ToUtf32(std::string_view s) {
    std::u32string out;
    size_t pos = 0, len;
    while (pos < s.size()) {
        out += Decode(s, pos, len);
        pos += len;
    }
    return out;
}

std::string FromUtf32(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) out += Utf8Char(c);
    return out;
}

int Length(std::string_view s) {
    int n = 0;
    size_t pos = 0, len;
    while (pos < s.size()) {
        Decode(s, pos, len);
        pos += len;
        ++n;
    }
    return n;
}

std::string Copy(std::string_view s, int index, int count) {
    if (count <= 0) return {};
    if (index < 1) index = 1;
    size_t from = ByteOffset(s, index - 1);
    // Counts on from the start just found. Copy("ação", 2, 2) has from = 1 and to = 1 + 4 = 5,
    // which gives "çã"; a count past the end stops at it.
    size_t to = from + ByteOffset(s.substr(from), count);
    return std::string(s.substr(from, to - from));
}

int Pos(std::string_view sub, std::string_view s, int offset) {
    if (sub.empty() || offset < 1) return 0;
    size_t from = ByteOffset(s, offset - 1);
    size_t found = s.find(sub, from);
    if (found == std::string_view::npos) return 0;
    // The byte offset becomes a position: "ção" in "ação" is found at byte 1, after one character,
    // so the result is 2.
    return Length(s.substr(0, found)) + 1;
}

std::string Delete(std::string_view s, int index, int count) {
    // Unlike in Copy, a start below 1 is not moved: the text comes back unchanged.
    if (index < 1 || count <= 0 || index > Length(s)) return std::string(s);
    size_t from = ByteOffset(s, index - 1);
    size_t to = from + ByteOffset(s.substr(from), count);
    return std::string(s.substr(0, from)) + std::string(s.substr(to));
}

std::string Insert(std::string_view sub, std::string_view s, int index) {
    if (index < 1) index = 1;
    size_t at = ByteOffset(s, index - 1);
    return std::string(s.substr(0, at)) + std::string(sub) + std::string(s.substr(at));
}

std::string StringOfChar(char32_t c, int count) {
    std::string one = Utf8Char(c), out;
    for (int k = 0; k < count; ++k) out += one;
    return out;
}

// Repeats the raw byte, without the UTF-8 encoding of the overload above. Without the test a
// negative count would turn into a huge size.
std::string StringOfChar(char c, int count) { return count > 0 ? std::string(count, c) : std::string(); }

std::string UpperCase(std::string_view s) { return MapChars(s, ToUpper); }

std::string LowerCase(std::string_view s) { return MapChars(s, ToLower); }

// Removes spaces and control bytes alike. Without the unsigned cast the bytes of accented letters
// could be negative and be taken for blanks.
std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

bool SameText(std::string_view a, std::string_view b) {
    // Names and keywords are ASCII: compared in place; any other character
    // takes the full case mapping.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    auto ascii = [](std::string_view s) {
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x80) return false;
        return true;
    };
    if (a.size() != b.size()) return !(ascii(a) && ascii(b)) && UpperCase(a) == UpperCase(b);
    for (size_t i = 0; i < a.size(); ++i) {
        if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80)
            return UpperCase(a) == UpperCase(b);
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool replaceAll,
                          bool ignoreCase) {
    // An empty search text would match at each position without moving forward.
    if (from.empty()) return std::string(s);
    std::string hay = ignoreCase ? UpperCase(s) : std::string(s);
    std::string needle = ignoreCase ? UpperCase(from) : std::string(from);
    // Case mapping keeps byte lengths within the Latin ranges it touches, but
    // not everywhere; fall back to a code-point search when it would not.
    if (hay.size() != s.size()) {
        std::u32string hs = ToUtf32(s), fs32 = ToUtf32(from);
        std::u32string hu, fu;
        for (char32_t c : hs) hu += ToUpper(c);
        for (char32_t c : fs32) fu += ToUpper(c);
        std::u32string out;
        size_t pos = 0;
        while (true) {
            size_t f = hu.find(fu, pos);
            if (f == std::u32string::npos) break;
            out += hs.substr(pos, f - pos);
            out += ToUtf32(to);
            pos = f + fu.size();
            if (!replaceAll) break;
        }
        out += hs.substr(pos);
        return FromUtf32(out);
    }
    std::string out;
    size_t pos = 0;
    while (true) {
        // The search runs on hay but the pieces are cut from s at the same offsets, which is why
        // the lengths had to agree. It resumes after the match, so the new text is not searched:
        // "aa" to "a" in "aaa" gives "aa".
        size_t f = hay.find(needle, pos);
        if (f == std::string::npos) break;
        out.append(s.substr(pos, f - pos));
        out.append(to);
        pos = f + needle.size();
        if (!replaceAll) break;
    }
    out.append(s.substr(pos));
    return out;
}

std::string QuotedStr(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string LeftStr(std::string_view s, int count) { return Copy(s, 1, count); }

std::string RightStr(std::string_view s, int count) {
    int len = Length(s);
    if (count >= len) return std::string(s);
    // For "ação" and 2 the start is 4 - 2 + 1 = 3, giving "ão"; a count of zero or less gives an
    // empty text through Copy.
    return Copy(s, len - count + 1, count);
}

std::string ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0, len;
    while (pos < utf8.size()) {
        char32_t c = Decode(utf8, pos, len);
        pos += len;
        // ASCII and 0xA0-0xFF have the same numbers in both; only 0x80-0x9F needs the table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32; ++k) {
            // A zero slot stands for the C1 code point itself: U+20AC is in slot 0 and gives byte
            // 0x80, while U+0081 gives 0x81. A character found in no slot, stray bytes included,
            // stays '?'.
            char32_t mapped = kCp1252High[k] ? kCp1252High[k] : static_cast<char32_t>(0x80 + k);
            if (mapped == c) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += byte;
    }
    return out;
}

std::string FromCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) out += Utf8Char(kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : b);
        else out += Utf8Char(b);
    }
    return out;
}

}  // namespace rtl
