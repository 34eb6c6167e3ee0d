/*
 * Fits text into fixed-width record fields and into edit masks. Formatar trims, folds to plain
 * capitals and then pads or cuts to the exact width, taking bytes directly for ASCII and code
 * points otherwise, so an accented letter fills one position. FormatarMascara splits the mask,
 * turns it into a list of slots and fills these from the value. No state is kept between calls.
 */
#include "slips/engine/BolFormatar.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/Strings.h"

namespace {

bool IsAsciiAlnum(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII characters once upper-cased and folded, by code.
struct AsciiFold {
    char to[128];
    constexpr AsciiFold() : to() {
        for (int c = 0; c < 128; ++c) {
            // Control characters, DEL and "?" become blanks; the rest of ASCII stays, with letters
            // in capitals.
            const bool allowed = c >= 0x20 && c < 0x7F && c != '?';
            to[c] = !allowed ? ' ' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        }
    }
};
constexpr AsciiFold kAsciiFold;

// What a character becomes once upper-cased and folded to the allowed set.
char FoldCharacter(char32_t c) {
    if (c < 0x80) return kAsciiFold.to[c];
    // Lower-case accented letters fold like their capitals (0xE0 ... 0xFC).
    const char32_t upper = (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 0x20 : c;
    // For example 0xE7, a small c with cedilla, has become 0xC7 and gives C. The division sign
    // 0xF7 is left out of the shift because it is no letter.
    switch (upper) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: return 'A';
    case 0xC7: return 'C';
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return 'E';
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return 'I';
    case 0xD1: return 'N';
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: return 'O';
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return 'U';
    // One blank for each unknown character, so the positions after it do not move.
    default: return ' ';
    }
}

// Tabs, line breaks and other control characters are trimmed along with spaces.
bool IsTrimmed(char32_t c) { return c <= 0x20; }

// Lays the folded characters [first, last) of `text` into a field of `width`.
template <typename Text>
std::string Lay(const Text& text, size_t width, bool left, char fill) {
    size_t first = 0, last = text.size();
    while (first < last && IsTrimmed(static_cast<char32_t>(text[first]))) ++first;
    while (last > first && IsTrimmed(static_cast<char32_t>(text[last - 1]))) --last;
    // Measured after trimming, so outer blanks neither use up the width nor push text out of the
    // field.
    const size_t length = last - first;
    std::string out(width, fill);
    // In a width of 3, "12345" becomes "123" when left-aligned and "345" when right-aligned.
    if (length >= width) {
        // Left-aligned keeps the start, right-aligned the end.
        const size_t from = left ? first : last - width;
        for (size_t i = 0; i < width; ++i) out[i] = FoldCharacter(static_cast<char32_t>(text[from + i]));
    } else {
        // "42" in a width of 5, right-aligned with fill "0", starts at position 3 and gives
        // "00042".
        const size_t to = left ? 0 : width - length;
        for (size_t i = 0; i < length; ++i) out[to + i] = FoldCharacter(static_cast<char32_t>(text[first + i]));
    }
    return out;
}

// Texts with accents or other non-ASCII characters go by code points.
[[gnu::noinline]] std::string LayUnicode(std::string_view texto, size_t width, bool left, char fill) {
    return Lay(rtl::ToUtf32(texto), width, left, fill);
}

}  // namespace

std::string Formatar(std::string_view texto, int largura, bool esquerda, char32_t preenchimento) {
    if (largura <= 0) return std::string();
    // A fill that is not an ASCII letter or digit is replaced by a blank, and a lower-case letter
    // by its capital.
    const char fill = IsAsciiAlnum(preenchimento) ? AsciiUpper(static_cast<char>(preenchimento)) : ' ';
    const size_t width = static_cast<size_t>(largura);
    for (char c : texto)
        if (static_cast<unsigned char>(c) >= 0x80) return LayUnicode(texto, width, esquerda, fill);
    return Lay(texto, width, esquerda, fill);
}

// Drops everything before the first minus or non-zero digit: "00120" gives "120", "00-5" gives
// "-5" and "0,50" gives "50". A text of zeros alone gives an empty string.
std::string TirarZerosEsquerda(std::string_view texto) {
    const size_t first = texto.find_first_of("-123456789");
    return first == std::string_view::npos ? std::string() : std::string(texto.substr(first));
}

namespace {

struct MaskParts {
    std::u32string mask;     // the mask field, escapes still in place
    bool saveLiterals = true;
};

// A mask has up to three parts divided by ";": the mask, the save flag and a blank character,
// which is ignored here. A backslash protects the character after it, so an escaped ";" does not
// end the first part.
MaskParts SplitMask(std::u32string_view full) {
    MaskParts parts;
    size_t i = 0;
    for (; i < full.size(); ++i) {
        if (full[i] == U'\\' && i + 1 < full.size()) {
            parts.mask.push_back(full[i]);
            parts.mask.push_back(full[++i]);
            continue;
        }
        if (full[i] == U';') break;
        parts.mask.push_back(full[i]);
    }
    if (i < full.size()) {
        const std::u32string_view rest = full.substr(i + 1);
        const size_t end = rest.find(U';');
        const std::u32string_view save = rest.substr(0, end);
        // Only a flag of exactly "0" turns the literals off; a missing or different flag leaves
        // them on.
        parts.saveLiterals = !(save.size() == 1 && save[0] == U'0');
    }
    return parts;
}

bool IsInputChar(char32_t c) {
    switch (c) {
    case U'L': case U'l': case U'A': case U'a': case U'C': case U'c': case U'0': case U'9': case U'#':
        return true;
    default:
        return false;
    }
}

enum class CaseRule { Keep, Upper, Lower };

// One position of the mask: an input slot or a literal, with its case rule.
struct MaskSlot {
    bool input;
    char32_t literal;
    CaseRule caseRule;
};

// The "!" applies to the whole mask wherever it stands, while a case mark affects only the slots
// after it. The pair "<>" must be tested before the single signs, or it would be read as lower
// case followed by upper case.
std::vector<MaskSlot> ParseSlots(std::u32string_view mask, bool& reverse) {
    std::vector<MaskSlot> slots;
    CaseRule rule = CaseRule::Keep;
    reverse = false;
    for (size_t i = 0; i < mask.size(); ++i) {
        const char32_t c = mask[i];
        if (c == U'!') { reverse = true; continue; }
        if (c == U'<' && i + 1 < mask.size() && mask[i + 1] == U'>') { rule = CaseRule::Keep; ++i; continue; }
        if (c == U'>') { rule = CaseRule::Upper; continue; }
        if (c == U'<') { rule = CaseRule::Lower; continue; }
        if (c == U'\\' && i + 1 < mask.size()) { slots.push_back({false, mask[++i], rule}); continue; }
        if (IsInputChar(c)) { slots.push_back({true, 0, rule}); continue; }
        slots.push_back({false, c == U'_' ? U' ' : c, rule});
    }
    return slots;
}

char32_t ApplyCase(char32_t c, CaseRule rule) {
    if (rule == CaseRule::Keep) return c;
    const std::string one = rtl::Utf8Char(c);
    const std::u32string changed = rtl::ToUtf32(rule == CaseRule::Upper ? rtl::UpperCase(one) : rtl::LowerCase(one));
    // Only the first character of the result is used, so a slot always receives exactly one.
    return changed.empty() ? c : changed[0];
}

}  // namespace

std::string FormatarMascara(std::string_view mascara, std::string_view texto) {
    const MaskParts parts = SplitMask(rtl::ToUtf32(mascara));
    bool reverse = false;
    const std::vector<MaskSlot> slots = ParseSlots(parts.mask, reverse);
    const std::u32string value = rtl::ToUtf32(texto);
    // One character per slot, blank from the start, so input slots without a value stay blank.
    std::u32string out(slots.size(), U' ');

    if (parts.saveLiterals) {
        // The text already carries the literals: position by position.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].input) out[i] = slots[i].literal;
            else if (i < value.size()) out[i] = ApplyCase(value[i], slots[i].caseRule);
        }
        return rtl::FromUtf32(out);
    }

    // The text holds only the input characters; with "!" it fills from the right.
    const size_t inputs = static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](const MaskSlot& s) { return s.input; }));
    // With mask "!##\/##;0; " there are four input slots: "123" skips one and gives " 1/23", and
    // "12345" starts at its second digit and gives "23/45". Without "!" the results are "12/3 "
    // and "12/34".
    const size_t skip = (reverse && value.size() < inputs) ? inputs - value.size() : 0;
    const size_t start = (reverse && value.size() > inputs) ? value.size() - inputs : 0;
    size_t slot = 0, next = start;
    for (size_t i = 0; i < slots.size(); ++i) {
        // Literals are written even beside empty slots and do not count as input positions.
        if (!slots[i].input) { out[i] = slots[i].literal; continue; }
        if (slot++ < skip) continue;
        if (next < value.size()) out[i] = ApplyCase(value[next++], slots[i].caseRule);
    }
    return rtl::FromUtf32(out);
}
