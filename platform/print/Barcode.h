#pragma once
// Bar-code encodings shared by the slip engine and the report components.
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/Page.h"

namespace print {

// Interleaved 2 of 5 as a text of elements, "0" narrow and "1" wide, bars and
// spaces alternating from a bar: "0000" start, the digit pairs interleaved
// (first digit the bars, second the spaces), "100" stop. An odd count of
// digits gets a leading zero. The caller checks that the text is all digits.
std::string Interleaved2of5Pattern(std::string_view digits);

// The narrow module that makes the 44-digit slip bar code 103 mm wide (405
// narrow modules at a wide-to-narrow ratio of 3).
inline constexpr double kSlipNarrowModule = 103.0 / 405.0;
inline constexpr double kSlipBarHeight = 13.0;

// Width in mm of the drawn code.
double Interleaved2of5Width(std::string_view digits, double narrow = kSlipNarrowModule, double ratio = 3.0);

// Draws the bar code (one TBarcodeOp) from (left, top), in mm.
// Raises EPrintError for an empty text or one with a character other than a
// digit; an odd count of digits gets a leading zero.
void DrawInterleaved2of5(TPage& page, double left, double top, std::string_view digits,
                         double narrow = kSlipNarrowModule, double ratio = 3.0, double height = kSlipBarHeight);

// The bars of a drawn bar code as rectangles, left to right.
std::vector<TRectOp> BarcodeBars(const TBarcodeOp& op);

// The modules of a QR code (error correction level M), row by row.
struct TQrMatrix {
    int Size = 0;
    std::vector<bool> Dark;
    bool At(int x, int y) const { return Dark[static_cast<size_t>(y) * Size + x]; }
};
TQrMatrix QrCodeMatrix(std::string_view text);

// Draws the QR code of the text in a square of side size (mm), with the
// quiet zone inside the square.
void DrawQrCode(TPage& page, double left, double top, double size, std::string_view text);

}  // namespace print
