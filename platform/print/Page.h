#pragma once
// A laid-out document: pages of drawing operations in millimetres, measured
// from the top-left corner of the page. Reports, slips and the dot-matrix
// preview all end here; the renderers turn it into PDF, PNG or print jobs.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace print {

// Every failure of the print layer (bad input, a file that cannot be
// written, a missing print command).
class EPrintError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

struct TColor {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TColor&) const = default;
};
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clSilver{192, 192, 192};

struct TFont {
    std::string Name = "Liberation Sans";
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TColor Color = clBlack;
    // Horizontal stretch of every glyph (the dot-matrix double width).
    double Stretch = 1.0;
    bool operator==(const TFont&) const = default;
};

enum class TAlignment { Left, Center, Right };

// Text inside the box (Left, Top, Width, Height); the first line's top is
// the box top. Width 0 means no box: the text starts at Left.
struct TTextOp {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Text;  // UTF-8, one line
    TFont Font;
    TAlignment Alignment = TAlignment::Left;
};

struct TLineOp {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    double Weight = 0.25;  // mm
    TColor Color = clBlack;
    double Dash = 0;  // mm of each dash and of each gap; 0: a solid line
};

struct TRectOp {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Filled = false;
    TColor FillColor = clBlack;
    double PenWidth = 0.25;  // 0: no outline
    TColor PenColor = clBlack;
    double Radius = 0;       // rounded corners
};

// A picture stretched over the box: the bytes of a PNG or of a BMP file
// (the company logos are bitmaps).
struct TImageOp {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Picture;
};

// Bars of a bar code: Pattern holds the elements from the first bar, "0"
// narrow and "1" wide, bars and spaces alternating; wide elements are Ratio
// times Narrow (mm).
struct TBarcodeOp {
    double Left = 0, Top = 0, Height = 0;
    double Narrow = 0, Ratio = 3;
    std::string Pattern;
    TColor Color = clBlack;
};

struct TPage;

// A shared drawing (the fixed part of a form: frames, captions, logos)
// placed with its top-left corner at (Left, Top). A PDF holds each form once
// and places it by reference on every page that shows it.
struct TFormOp {
    std::shared_ptr<const TPage> Form;
    double Left = 0, Top = 0;
};

using TDrawOp = std::variant<TTextOp, TLineOp, TRectOp, TImageOp, TBarcodeOp, TFormOp>;

struct TPage {
    double Width = 210, Height = 297;  // mm
    std::vector<TDrawOp> Ops;
};

struct TDocument {
    std::vector<TPage> Pages;
};

// All text of a page in drawing order, one operation a line, forms
// included (for search and tests).
std::string PageText(const TPage& page);

}  // namespace print
