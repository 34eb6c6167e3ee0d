#include "platform/ui/Mask.h"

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
        default: return ch >= 32;
    }
}

char32_t TEditMaskSpec::Convert(const TMaskPosition& p, char32_t ch) const {
    if (p.caseMode == 0) return ch;
    std::u32string s = rtl::ToUtf32(p.caseMode == 1 ? rtl::UpperCase(rtl::Utf8Char(ch)) : rtl::LowerCase(rtl::Utf8Char(ch)));
    return s.empty() ? ch : s[0];
}

TEditMaskSpec ParseEditMask(const std::string& mask) {
    TEditMaskSpec spec;
    std::u32string m = rtl::ToUtf32(mask);
    // Split into up to three fields at ";" not escaped by a backslash.
    std::vector<std::u32string> fields(1);
    for (size_t i = 0; i < m.size(); ++i) {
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

}  // namespace ui
