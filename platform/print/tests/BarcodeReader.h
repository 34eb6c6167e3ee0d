#pragma once
// Reads an interleaved 2 of 5 bar code back from pixels, the way a scanner
// does: the widths of the dark and light runs along one row through the bars,
// narrow or wide by a threshold, then the digit pairs. The tests' own reading,
// apart from the code that draws the bars.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/print/tests/TestFiles.h"

namespace print::testing {

// dark: one row of pixels, true where the pixel is dark. narrow: the narrow
// element in mm; pxPerMm: the row's resolution. Answers the digits, or a
// text saying what is wrong.
inline std::string DecodeInterleaved2of5Row(const std::vector<bool>& dark, double pxPerMm, double narrow) {
    std::vector<double> elements;
    size_t x = 0;
    while (x < dark.size() && !dark[x]) ++x;
    while (x < dark.size()) {
        const bool d = dark[x];
        const size_t start = x;
        while (x < dark.size() && dark[x] == d) ++x;
        if (x >= dark.size() && !d) break;  // the light margin after the stop bar
        elements.push_back((x - start) / pxPerMm);
    }
    std::string wide;
    for (double w : elements) wide.push_back(w > 2 * narrow ? '1' : '0');
    if (wide.size() < 7 || wide.substr(0, 4) != "0000" || wide.substr(wide.size() - 3) != "100")
        return "bad start/stop";
    const std::string body = wide.substr(4, wide.size() - 7);
    if (body.size() % 10 != 0) return "bad length";
    static const char* const kDigit[10] = {"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};
    auto digitOf = [&](const std::string& five) -> char {
        for (int d = 0; d < 10; ++d)
            if (five == kDigit[d]) return static_cast<char>('0' + d);
        return '?';
    };
    std::string out;
    for (size_t i = 0; i < body.size(); i += 10) {
        std::string bars, spaces;
        for (int e = 0; e < 5; ++e) {
            bars.push_back(body[i + 2 * e]);
            spaces.push_back(body[i + 2 * e + 1]);
        }
        out.push_back(digitOf(bars));
        out.push_back(digitOf(spaces));
    }
    return out;
}

// The bar code a PDF page shows in the strip [left, left + width) mm at the
// height top mm (page numbered from 1), as a printer would draw it: the page
// rendered by pdftoppm at 1200 dpi in grey, one row of pixels.
inline std::string DecodePdfBars(const std::string& pdf, int page, double left, double top, double width,
                                 double narrow) {
    constexpr double kDpi = 1200;
    const double pxPerMm = kDpi / 25.4;
    TempDir dir;
    const std::string prefix = dir.File("faixa");
    const std::string command = "pdftoppm -r 1200 -gray -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " -x " + std::to_string(static_cast<int>(left * pxPerMm)) +
                                " -y " + std::to_string(static_cast<int>(top * pxPerMm)) + " -W " +
                                std::to_string(static_cast<int>(width * pxPerMm)) + " -H 1 '" + pdf + "' '" +
                                prefix + "'";
    RunCommand(command);
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();  // the one white space after the header
    if (magic != "P5" || w <= 0 || h != 1 || max != 255) return "no image from pdftoppm";
    std::vector<bool> dark(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) dark[static_cast<size_t>(x)] = static_cast<uint8_t>(in.get()) < 128;
    if (!in) return "short image from pdftoppm";
    return DecodeInterleaved2of5Row(dark, pxPerMm, narrow);
}

}  // namespace print::testing
