#pragma once
// Colours, fonts and cursors as the screens name them.
#include <cstdint>
#include <string>

namespace ui {

// 0x00BBGGRR for a fixed colour; 0x800000nn for a system colour (nn = index).
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor clInfoBk = clSystemColor | 24;

// "clWhite", "clMenu", or "$00BBGGRR" for an unnamed colour.
std::string ColorToString(TColor color);
// Accepts the names above, "$hex" and decimal; raises EConvertError otherwise.
TColor StringToColor(const std::string& text);
// The colour as a page draws it: "#rrggbb", a system colour as the
// desktop's standard scheme paints it ("#000000" for an unknown index).
std::string ColorToHtml(TColor color);
// Red, green and blue (0..255) of a fixed colour.
constexpr TColor RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    bool operator==(const TFont&) const = default;
};
// "[fsBold,fsItalic]"
std::string FontStylesToString(TFontStyles styles);

enum class TCursor { crDefault = 0, crArrow = -2, crHourGlass = -11, crSQLWait = -17, crHandPoint = -21 };
std::string CursorToString(TCursor cursor);

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

struct TBrush {
    TColor Color = clWindow;
};

// Where a control draws. Nothing is drawn here: the canvas keeps what was
// last painted (its colours, font and text) so that the result of a draw
// handler can be read.
class TCanvas {
public:
    TBrush Brush;
    TFont Font;
    void FillRect(const TRect& rect);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& rect, int x, int y, const std::string& text);
    // What the last painting left.
    bool Painted() const { return painted_; }
    TColor PaintedColor() const { return paintedColor_; }
    const TFont& PaintedFont() const { return paintedFont_; }
    const std::string& PaintedText() const { return paintedText_; }
    void ResetPainted();

private:
    bool painted_ = false;
    TColor paintedColor_ = clWindow;
    TFont paintedFont_;
    std::string paintedText_;
};
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

}  // namespace ui
