/*
 * Turns key codes and shortcuts into text and back, using one name table for both directions.
 * Writing looks for a table name, then F1 to F12, then a letter or digit, and falls back to "#"
 * with the code. Reading strips the modifier prefixes first and then tries the same forms, so what
 * is written for a key can be read again.
 */
#include "platform/ui/Keys.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {
namespace {

struct KeyName {
    Word key;
    const char* name;
};

// First name of a key is the one written; the others are read too.
constexpr KeyName kKeys[] = {
    {VK_BACK, "BkSp"},    {VK_TAB, "Tab"},     {VK_RETURN, "Enter"},  {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"},  {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},     {VK_END, "End"},
    {VK_HOME, "Home"},    {VK_LEFT, "Left"},   {VK_UP, "Up"},         {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},    {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},    {VK_RETURN, "Return"},
    {VK_ESCAPE, "Escape"}, {VK_INSERT, "Insert"}, {VK_DELETE, "Delete"}, {VK_BACK, "Backspace"},
    {VK_PRIOR, "PageUp"}, {VK_NEXT, "PageDown"},
};

}  // namespace

std::string KeyToText(Word key) {
    for (const auto& k : kKeys)
        if (k.key == key) return k.name;
    if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
    // Letter and digit keys have the character's own code, so the code is written as it stands.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    // Keeps unnamed keys readable by TextToShortCut: VK_OEM_2 becomes "#191".
    return "#" + std::to_string(key);
}

std::string ShortCutToText(TShortCut shortcut) {
    if (shortcut == scNone) return {};
    std::string out;
    if (shortcut & scShift) out += "Shift+";
    if (shortcut & scCtrl) out += "Ctrl+";
    if (shortcut & scAlt) out += "Alt+";
    // The low byte is the key: 0x4053 is scCtrl plus 0x53, giving "Ctrl+S".
    return out + KeyToText(static_cast<Word>(shortcut & 0xFF));
}

TShortCut TextToShortCut(const std::string& text) {
    std::string rest = rtl::Trim(text);
    if (rest.empty()) return scNone;
    TShortCut mods = 0;
    // Each round removes one prefix, so modifiers are accepted in any order and a repeated one
    // changes nothing.
    for (;;) {
        auto take = [&](const char* prefix, TShortCut bit) {
            size_t n = std::char_traits<char>::length(prefix);
            // Needs text after the prefix, so rest never becomes empty and rest[0] below stays
            // valid; "Ctrl+" alone ends in the error.
            if (rest.size() > n && rtl::SameText(rest.substr(0, n), prefix)) {
                mods |= bit;
                rest = rest.substr(n);
                return true;
            }
            return false;
        };
        if (!(take("Shift+", scShift) || take("Ctrl+", scCtrl) || take("Alt+", scAlt))) break;
    }
    for (const auto& k : kKeys)
        if (rtl::SameText(k.name, rest)) return static_cast<TShortCut>(mods | k.key);
    // Two or three characters are required, so a lone "F" is left for the letter test. "F12" gives
    // 112 + 12 - 1 = 123, while "F13" matches no form and raises.
    if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() >= 2 && rest.size() <= 3) {
        int n = 0;
        bool digits = true;
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] < '0' || rest[i] > '9') digits = false;
            else n = n * 10 + (rest[i] - '0');
        }
        if (digits && n >= 1 && n <= 12) return static_cast<TShortCut>(mods | (VK_F1 + n - 1));
    }
    if (rest.size() == 1) {
        char c = rest[0];
        // Key codes exist for capitals only, so "ctrl+s" and "Ctrl+S" give the same shortcut.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return static_cast<TShortCut>(mods | c);
    }
    if (rest.size() > 1 && rest[0] == '#') {
        int64_t code = 0;
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] < '0' || rest[i] > '9') throw rtl::EConvertError("'" + text + "' is not a key");
            code = code * 10 + (rest[i] - '0');
        }
        // The code must fit the low byte, or it would run into the modifier bits; 0 is refused
        // because it means no key.
        if (code > 0 && code < 256) return static_cast<TShortCut>(mods | code);
    }
    throw rtl::EConvertError("'" + text + "' is not a key");
}

// Both cases of a letter give one key, as do '+' and '='. The shift state needed to type the
// character is not reported.
Word CharToVirtualKey(char32_t ch) {
    if (ch >= U'a' && ch <= U'z') return static_cast<Word>(ch - U'a' + U'A');
    if ((ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9')) return static_cast<Word>(ch);
    switch (ch) {
        case U' ': return VK_SPACE;
        case U'+': case U'=': return VK_OEM_PLUS;
        case U',': return VK_OEM_COMMA;
        case U'-': return VK_OEM_MINUS;
        case U'.': return VK_OEM_PERIOD;
        case U'/': return VK_OEM_2;
        default: return 0;
    }
}

}  // namespace ui
