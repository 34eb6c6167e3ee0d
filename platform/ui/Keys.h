#pragma once
// Virtual key codes, shift state and menu shortcuts (key code plus modifier bits).
#include <cstdint>
#include <string>

namespace ui {

using Word = uint16_t;

constexpr Word VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
               VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
               VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
               VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115,
               VK_F5 = 116, VK_F6 = 117, VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121,
               VK_F11 = 122, VK_F12 = 123, VK_OEM_PLUS = 187, VK_OEM_COMMA = 188, VK_OEM_MINUS = 189,
               VK_OEM_PERIOD = 190, VK_OEM_2 = 191;

enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = uint8_t;

// A shortcut: key code in the low byte, scShift/scCtrl/scAlt bits above it.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

constexpr TShortCut ShortCut(Word key, TShiftState shift) {
    return static_cast<TShortCut>(key | ((shift & ssShift) ? scShift : 0) |
                                  ((shift & ssCtrl) ? scCtrl : 0) | ((shift & ssAlt) ? scAlt : 0));
}
// "Ctrl+S", "Alt+Enter", "F3", "Ins", "Esc", "Ctrl+Del"; empty for none.
std::string ShortCutToText(TShortCut shortcut);
// The inverse; raises EConvertError naming the text when it is not a key.
TShortCut TextToShortCut(const std::string& text);
// Key name alone ("Enter", "F3", "A").
std::string KeyToText(Word key);
// The key that types a character on a plain keyboard (letters, digits,
// blank and the common signs); 0 for one typed otherwise.
Word CharToVirtualKey(char32_t ch);

}  // namespace ui
