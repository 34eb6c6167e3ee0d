/*
 * Parses an edit mask into a list of positions, each a literal or an input position, and uses that
 * list to lay out, read, check and edit masked texts. ParseEditMask builds the spec the other
 * functions take, and character i of a masked text belongs to position i of the spec. Texts come
 * and go as UTF-8 but are handled as UTF-32, so that an accented letter takes one position.
 */
#include "platform/ui/Mask.h"

#include <algorithm>

#include "platform/rtl/Strings.h"

namespace ui {
namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Accented letters of the workstations' code page count as letters.
bool IsLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F); }

bool IsInputChar(char32_t c) {
    switch (c) {
        case U'0': case U'9': case U'#': case U'L': case U'l': case U'A': case U'a': case U'C': case U'c':
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TEditMaskSpec::Accepts(char32_t maskChar, char32_t ch) {
    switch (maskChar) {
        case U'0': case U'9': return IsDigit(ch);
        case U'#': return IsDigit(ch) || ch == U'+' || ch == U'-';
        case U'L': case U'l': return IsLetter(ch);
        case U'A': case U'a': return IsLetter(ch) || IsDigit(ch);
        // C and c take everything but the control codes below 32.
        default: return ch >= 32;
    }
}

char32_t TEditMaskSpec::Convert(const TMaskPosition& p, char32_t ch) const {
    if (p.caseMode == 0) return ch;
    // Only the first code point of the converted text is kept, since a position holds exactly one
    // character.
    std::u32string s = rtl::ToUtf32(p.caseMode == 1 ? rtl::UpperCase(rtl::Utf8Char(ch)) : rtl::LowerCase(rtl::Utf8Char(ch)));
    return s.empty() ? ch : s[0];
}

TEditMaskSpec ParseEditMask(const std::string& mask) {
    TEditMaskSpec spec;
    std::u32string m = rtl::ToUtf32(mask);
    // Split into up to three fields at ";" not escaped by a backslash.
    std::vector<std::u32string> fields(1);
    for (size_t i = 0; i < m.size(); ++i) {
        // The backslash is kept along with its character, because the second pass over the mask
        // body needs it to make the literal. After the first field a backslash is plain text.
        if (m[i] == U'\\' && i + 1 < m.size() && fields.size() == 1) {
            fields.back() += m[i];
            fields.back() += m[++i];
            continue;
        }
        if (m[i] == U';' && fields.size() < 3) {
            fields.emplace_back();
            continue;
        }
        fields.back() += m[i];
    }
    // Anything but exactly "0" saves the literals, an empty field included.
    if (fields.size() > 1) spec.saveLiterals = fields[1] != U"0";
    if (fields.size() > 2 && !fields[2].empty()) spec.blank = fields[2][0];
    int caseMode = 0;
    const std::u32string& body = fields[0];
    for (size_t i = 0; i < body.size(); ++i) {
        char32_t c = body[i];
        if (c == U'!') continue;
        if (c == U'>') {
            if (i + 1 < body.size() && body[i + 1] == U'<') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 1;
            }
            continue;
        }
        if (c == U'<') {
            caseMode = 2;
            continue;
        }
        TMaskPosition p;
        p.caseMode = caseMode;
        if (c == U'\\' && i + 1 < body.size()) {
            p.literal = true;
            p.ch = body[++i];
        } else if (IsInputChar(c)) {
            p.ch = c;
        } else {
            p.literal = true;
            p.ch = c == U'_' ? U' ' : c;
        }
        spec.positions.push_back(p);
    }
    return spec;
}

std::string FormatMaskText(const TEditMaskSpec& spec, const std::string& value) {
    std::u32string v = rtl::ToUtf32(value);
    std::u32string out;
    size_t vi = 0;
    for (const TMaskPosition& p : spec.positions) {
        if (p.literal) {
            // The value may come with or without its literals: under "00/00" both "1234" and
            // "12/34" give "12/34".
            if (vi < v.size() && v[vi] == p.ch) ++vi;
            out += p.ch;
        } else {
            out += vi < v.size() ? spec.Convert(p, v[vi++]) : spec.blank;
        }
    }
    return rtl::FromUtf32(out);
}

std::string FormatMaskText(const std::string& mask, const std::string& value) {
    return FormatMaskText(ParseEditMask(mask), value);
}

std::string MaskInputText(const TEditMaskSpec& spec, const std::string& maskedText) {
    std::u32string t = rtl::ToUtf32(maskedText);
    std::u32string out;
    for (size_t i = 0; i < spec.positions.size() && i < t.size(); ++i)
        if (!spec.positions[i].literal && t[i] != spec.blank) out += t[i];
    return rtl::FromUtf32(out);
}

// With the mask "00/00;0;_" the text "12/3_" gives "123 ": the slash is dropped and the open
// position becomes a space. Characters past the last position are kept.
std::string MaskedValue(const TEditMaskSpec& spec, const std::string& maskedText) {
    std::u32string t = rtl::ToUtf32(maskedText);
    std::u32string out;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool literal = i < spec.positions.size() && spec.positions[i].literal;
        if (literal && !spec.saveLiterals) continue;
        out += (!literal && t[i] == spec.blank) ? U' ' : t[i];
    }
    return rtl::FromUtf32(out);
}

bool MaskTextComplete(const TEditMaskSpec& spec, const std::string& maskedText) {
    std::u32string t = rtl::ToUtf32(maskedText);
    for (size_t i = 0; i < spec.positions.size(); ++i) {
        const TMaskPosition& p = spec.positions[i];
        if (p.literal) continue;
        const bool required = p.ch == U'0' || p.ch == U'L' || p.ch == U'A' || p.ch == U'C';
        if (!required) continue;
        // A typed space fills a C position but leaves the other required kinds open.
        if (i >= t.size() || t[i] == spec.blank || (p.ch != U'C' && t[i] == U' ')) return false;
    }
    return true;
}

const char* const kInvalidMaskInput = "Valor de entrada inválido. Use a tecla Esc para abandonar as alterações";

void BlankMaskSelection(const TEditMaskSpec& spec, std::string& text, int selStart, int selLength) {
    std::u32string t = rtl::ToUtf32(text);
    // The range is cut to the text at both ends, so a selection reaching outside it does no harm.
    const int end = std::min<int>(selStart + selLength, static_cast<int>(t.size()));
    for (int i = std::max(selStart, 0); i < end; ++i)
        if (static_cast<size_t>(i) < spec.positions.size() && !spec.positions[static_cast<size_t>(i)].literal)
            t[static_cast<size_t>(i)] = spec.blank;
    text = rtl::FromUtf32(t);
}

bool ApplyMaskedChar(const TEditMaskSpec& spec, std::string& text, int& selStart, int& selLength, char32_t ch) {
    const auto& pos = spec.positions;
    const int n = static_cast<int>(pos.size());
    auto literalAt = [&](int i) { return i >= 0 && i < n && pos[static_cast<size_t>(i)].literal; };
    // Backspace never shortens the text. In "12/__" with the caret at 3 it steps back over the
    // slash, blanks the 2 and leaves "1_/__" with the caret at 1.
    if (ch == 8) {
        if (selLength == 0) {
            // The input position before the caret becomes blank.
            int p = selStart - 1;
            while (p >= 0 && literalAt(p)) --p;
            // With no input position to the left nothing changes, yet the key counts as handled,
            // so the caller does not beep.
            if (p < 0) return true;
            selStart = p;
            selLength = 1;
        }
        BlankMaskSelection(spec, text, selStart, selLength);
        selLength = 0;
        return true;
    }
    if (selLength > 0) {
        BlankMaskSelection(spec, text, selStart, selLength);
        selLength = 0;
    }
    int p = selStart;
    // The literal just passed (or under the caret) is taken as typed.
    if ((literalAt(p) && pos[static_cast<size_t>(p)].ch == ch) ||
        (literalAt(p - 1) && pos[static_cast<size_t>(p - 1)].ch == ch)) {
        // Under "00/00" the caret already stands after the slash once two digits are typed, so a
        // typed "/" changes nothing there. With the caret on the slash it moves past it.
        if (literalAt(p)) selStart = p + 1;
        return true;
    }
    while (literalAt(p)) ++p;
    if (p >= n || !TEditMaskSpec::Accepts(pos[static_cast<size_t>(p)].ch, ch)) return false;
    std::u32string t = rtl::ToUtf32(text);
    // A text shorter than the mask is filled up with blanks first, so that index p exists.
    if (static_cast<int>(t.size()) < n) t.resize(static_cast<size_t>(n), spec.blank);
    t[static_cast<size_t>(p)] = spec.Convert(pos[static_cast<size_t>(p)], ch);
    // The caret skips the literals that follow, so "1234" can be typed into "00/00" without the
    // slash.
    ++p;
    while (literalAt(p)) ++p;
    text = rtl::FromUtf32(t);
    selStart = p;
    return true;
}

}  // namespace ui
