#include "platform/print/Barcode.h"

namespace print {

std::string Interleaved2of5Pattern(std::string_view digits) {
    static const char* const kDigit[10] = {"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};
    std::string padded;
    if (digits.size() % 2 != 0) padded.push_back('0');
    padded.append(digits);
    std::string out = "0000";
    out.reserve(4 + padded.size() * 5 + 3);
    for (size_t i = 0; i + 1 < padded.size(); i += 2) {
        const char* bars = kDigit[padded[i] - '0'];
        const char* spaces = kDigit[padded[i + 1] - '0'];
        for (int e = 0; e < 5; ++e) {
            out.push_back(bars[e]);
            out.push_back(spaces[e]);
        }
    }
    out += "100";
    return out;
}

}  // namespace print
