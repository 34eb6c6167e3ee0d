/*
 * Turns colours, font styles and cursors into text, and keeps a record of canvas drawing in place
 * of pixels. One name table serves both colour directions: a colour without a name is written as
 * "$" and eight hex digits, a form the parser reads back. The canvas methods store the brush
 * colour, font and text in use at the time of the call, and a later call overwrites what an
 * earlier one stored. Resetting clears that record between uses.
 */
#include "platform/ui/Graphics.h"

#include <cstdio>
#include <iterator>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {
namespace {

struct NamedColor {
    TColor color;
    const char* name;
};

// Searched from the top in both directions, so an entry added here is at once written and parsed
// by name.
constexpr NamedColor kColors[] = {
    {clBlack, "clBlack"},         {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},         {clOlive, "clOlive"},
    {clNavy, "clNavy"},           {clPurple, "clPurple"},
    {clTeal, "clTeal"},           {clGray, "clGray"},
    {clSilver, "clSilver"},       {clRed, "clRed"},
    {clLime, "clLime"},           {clYellow, "clYellow"},
    {clBlue, "clBlue"},           {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},           {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},           {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},     {clBtnShadow, "clBtnShadow"},     {cl3DDkShadow, "cl3DDkShadow"},
    {clGrayText, "clGrayText"},   {clBtnText, "clBtnText"},
    {clInfoBk, "clInfoBk"},
};

}  // namespace

std::string ColorToString(TColor color) {
    for (const auto& c : kColors)
        if (c.color == color) return c.name;
    char buf[16];
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

std::string ColorToHtml(TColor color) {
    uint32_t rgb = 0;  // 0xRRGGBB
    // A system colour is marked by its top byte and carries a scheme index in its low byte; an
    // index past the table gives black.
    if ((static_cast<uint32_t>(color) & 0xFF000000u) == static_cast<uint32_t>(clSystemColor)) {
        // The standard scheme's system colours, by index.
        static constexpr uint32_t kScheme[] = {
            0xD4D0C8, 0x004E98, 0x0A246A, 0x7A96DF, 0xF1EFE2, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
            0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x316AC5, 0xFFFFFF, 0xECE9D8, 0xACA899, 0xACA899,
            0x000000, 0xD8E4F8, 0xFFFFFF, 0x716F64, 0xF1EFE2, 0x000000, 0xFFFFE1};
        const uint32_t index = static_cast<uint32_t>(color) & 0xFFu;
        rgb = index < std::size(kScheme) ? kScheme[index] : 0;
    } else {
        const uint32_t bgr = static_cast<uint32_t>(color) & 0xFFFFFFu;
        // TColor keeps red in the low byte and HTML wants it first, so the outer bytes swap:
        // $00123456 becomes #563412.
        rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    }
    // Exactly fits "#", six digits and the terminator, as rgb never exceeds 24 bits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(rgb));
    return buf;
}

// Tries names first, ignoring case, then "$" hex or decimal. The number must use up the whole
// text: "12x" stops after two of three characters and raises EConvertError, as does empty text, on
// which stoll throws.
TColor StringToColor(const std::string& text) {
    for (const auto& c : kColors)
        if (rtl::SameText(c.name, text)) return c.color;
    try {
        size_t used = 0;
        long long v = 0;
        if (!text.empty() && text[0] == '$') {
            v = std::stoll(text.substr(1), &used, 16);
            // Counts the "$" cut off before parsing: "$FF" uses 2 digits, plus 1 equals its size
            // of 3.
            ++used;
        } else {
            v = std::stoll(text, &used, 10);
        }
        if (used == text.size()) return static_cast<TColor>(static_cast<uint32_t>(v));
    } catch (const std::exception&) {
        // falls through to the conversion error below
    }
    throw rtl::EConvertError("'" + text + "' is not a valid colour");
}

// Names follow the table's order: bold with underline gives "[fsBold,fsUnderline]", no style "[]".
std::string FontStylesToString(TFontStyles styles) {
    std::string out = "[";
    const std::pair<TFontStyle, const char*> names[] = {
        {fsBold, "fsBold"}, {fsItalic, "fsItalic"}, {fsUnderline, "fsUnderline"}, {fsStrikeOut, "fsStrikeOut"}};
    bool first = true;
    for (auto& [flag, name] : names) {
        if (!(styles & flag)) continue;
        if (!first) out += ",";
        out += name;
        first = false;
    }
    return out + "]";
}

std::string CursorToString(TCursor cursor) {
    switch (cursor) {
        case TCursor::crDefault: return "crDefault";
        case TCursor::crArrow: return "crArrow";
        case TCursor::crHourGlass: return "crHourGlass";
        case TCursor::crSQLWait: return "crSQLWait";
        case TCursor::crHandPoint: return "crHandPoint";
    }
    return "crDefault";
}

void TCanvas::FillRect(const TRect&) {
    painted_ = true;
    paintedColor_ = Brush.Color;
}

void TCanvas::TextOut(int, int, const std::string& text) {
    painted_ = true;
    paintedFont_ = Font;
    paintedText_ = text;
}

// Leaves both the fill colour and the text on record.
void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    FillRect(rect);
    TextOut(x, y, text);
}

// Takes colour and font from the current Brush and Font, so set those before resetting.
void TCanvas::ResetPainted() {
    painted_ = false;
    paintedColor_ = Brush.Color;
    paintedFont_ = Font;
    paintedText_.clear();
}

}  // namespace ui
