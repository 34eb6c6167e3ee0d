/*
 * Checks interleaved 2 of 5 codes at three levels: the pattern string, the bars' measures in
 * millimetres, and the digits read back from a rendered page. The read-back relies on the decoder
 * in BarcodeReader.h, so a mistake in the drawing code is not repeated in the check. A last test
 * looks at the fixed marks of a QR matrix and at the horizontal extent of its drawn modules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/print/Barcode.h"
#include "platform/print/Render.h"
#include "platform/print/tests/BarcodeReader.h"

namespace print {
namespace {

// Reads a drawn bar code back from the page image, along a row through the bars.
std::string DecodeInterleaved2of5(const TPage& page, double narrow) {
    // At 96 dpi times 8 a millimetre is about 30.2 pixels, enough to tell narrow from wide. The
    // same zoom must go into the scale passed to the decoder below.
    const double zoom = 8;
    TRaster r = RenderPage(page, zoom);
    // The middle row has to cross the bars: on the 30 mm page used below it lies 15 mm down, under
    // a bar top at 10 mm.
    const int y = r.Height / 2;
    std::vector<bool> dark(static_cast<size_t>(r.Width));
    for (int x = 0; x < r.Width; ++x) {
        uint32_t px;
        std::memcpy(&px, &r.Pixels[static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4], 4);
        dark[static_cast<size_t>(x)] = (px & 0xFF) < 128;  // blue channel of an opaque grey
    }
    return testing::DecodeInterleaved2of5Row(dark, 96.0 / 25.4 * zoom, narrow);
}

// Expects the code to be the page's first operation; at() and get throw on an empty page or
// another kind of operation.
const TBarcodeOp& Code(const TPage& page) { return std::get<TBarcodeOp>(page.Ops.at(0)); }

size_t ElementCount(const TPage& page) {
    return BarcodeBars(Code(page)).size() * 2 - 1;  // spaces lie between the bars
}

TEST(Interleaved2of5, DrawnCodeDecodesBack) {
    struct Case {
        const char* name;
        std::string digits;
        std::string decoded;
        size_t elements;
    };
    // Elements are 4 for the start, 5 per digit and 3 for the stop: 44 digits give 4 + 220 + 3 =
    // 227, two digits 17. An odd count gets a leading zero, so 43 digits also give 227.
    const Case cases[] = {
        {"slip bar code", "23793381286000782713695000063305975520000370", "23793381286000782713695000063305975520000370", 227},
        {"43 digits padded", "2379338128600078271369500006330597552000037", "02379338128600078271369500006330597552000037", 227},
        {"two digits", "12", "12", 17},
    };
    for (const Case& c : cases) {
        TPage page{130, 30, {}};
        DrawInterleaved2of5(page, 10, 10, c.digits);
        EXPECT_EQ(ElementCount(page), c.elements) << c.name;
        EXPECT_EQ(DecodeInterleaved2of5(page, kSlipNarrowModule), c.decoded) << c.name;
    }
}

TEST(Interleaved2of5, SlipCodeIs103By13Millimetres) {
    TPage page;
    std::string code = "23793381286000782713695000063305975520000370";
    DrawInterleaved2of5(page, 5, 7, code);
    std::vector<TRectOp> bars = BarcodeBars(Code(page));
    // 227 elements start and end with a bar, hence (227 + 1) / 2 = 114 bars.
    ASSERT_EQ(bars.size(), 114u);
    const TRectOp& first = bars.front();
    const TRectOp& last = bars.back();
    EXPECT_NEAR(last.Left + last.Width - first.Left, 103.0, 1e-6);
    EXPECT_NEAR(first.Height, 13.0, 1e-9);
    EXPECT_NEAR(first.Left, 5.0, 1e-9);
    EXPECT_NEAR(first.Top, 7.0, 1e-9);
    // The width computed from the digits alone must agree with the extent of the drawn bars.
    EXPECT_NEAR(Interleaved2of5Width(code), 103.0, 1e-6);
}

TEST(Interleaved2of5, RefusesNonDigits) {
    // The last entry holds Arabic-Indic digits: only ASCII digits are accepted.
    const char* bad[] = {"12a4", "", "1234 5678", "١٢"};
    for (const char* text : bad) {
        TPage page;
        EXPECT_THROW(DrawInterleaved2of5(page, 0, 0, text), EPrintError) << "\"" << text << "\"";
        // A refusal must leave the page as it was, with no half-drawn code.
        EXPECT_TRUE(page.Ops.empty()) << "\"" << text << "\"";
    }
}

TEST(Interleaved2of5, PatternOfTheSlipEngine) {
    // The pattern function accepts empty text, which drawing refuses, and gives just start 0000
    // and stop 100.
    EXPECT_EQ(Interleaved2of5Pattern(""), "0000100");
    // Digit 1 (10001) sets the bars and 2 (01001) the spaces; taken alternately they give
    // 1001000011 between start and stop.
    EXPECT_EQ(Interleaved2of5Pattern("12"), "00001001000011100");
    EXPECT_EQ(Interleaved2of5Pattern("2379338128600078271369500006330597552000037").size(), 227u);
}

TEST(QrCode, MatrixHasFinderPatterns) {
    TQrMatrix m = QrCodeMatrix("00020126580014BR.GOV.BCB.PIX0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D");
    // 21 modules is the side of the smallest QR code.
    ASSERT_GE(m.Size, 21);
    // Walks the 7-module outer edge of the three finder patterns; At takes the column first, then
    // the row.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(m.At(i, 0)) << "top-left finder, column " << i;
        EXPECT_TRUE(m.At(m.Size - 1 - i, 0)) << "top-right finder, column " << i;
        EXPECT_TRUE(m.At(0, m.Size - 1 - i)) << "bottom-left finder, row " << i;
    }
    // Column 7, row 7 is the corner of the light border around the top-left finder.
    EXPECT_FALSE(m.At(7, 7)) << "separator";
    TPage page;
    DrawQrCode(page, 0, 0, 30, "PIX");
    ASSERT_FALSE(page.Ops.empty());
    for (const TDrawOp& op : page.Ops) {
        const auto& r = std::get<TRectOp>(op);
        EXPECT_GE(r.Left, 0);
        // The tolerance allows for rounding when module positions and widths are added up.
        EXPECT_LE(r.Left + r.Width, 30 + 1e-9);
    }
}

}  // namespace
}  // namespace print
