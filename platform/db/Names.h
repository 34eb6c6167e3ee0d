#pragma once
// Case-insensitive comparison of field, parameter and database names. Names
// are nearly always plain ASCII, compared here byte by byte without building
// upper-case copies; any other text goes through rtl::SameText.
#include <string_view>

#include "platform/rtl/Strings.h"

namespace db {

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if ((x | y) >= 0x80) return rtl::SameText(a, b);
            if (x == y) continue;
            // ASCII letters map only to ASCII letters, so a difference here is final.
            const unsigned char ux = x >= 'a' && x <= 'z' ? x - 32 : x, uy = y >= 'a' && y <= 'z' ? y - 32 : y;
            if (ux != uy) return false;
        }
        return true;
    }
    for (const std::string_view s : {a, b})
        for (const char c : s)
            if (static_cast<unsigned char>(c) >= 0x80) return rtl::SameText(a, b);
    return false;
}

}  // namespace db
