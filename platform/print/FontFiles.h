#pragma once
// TrueType font files as the PDF output embeds them.
#include <string>

namespace print {

// The font without its hinting: the programs and tables that fit outlines to
// a screen's pixels (fpgm, prep, cvt, hdmx, LTSH, VDMX and each glyph's
// instructions). Outlines, metrics and names stay as they are. The output
// draws unhinted, so these bytes only weigh on every PDF that embeds the
// font (half of a slip's file). Empty when the bytes are not one TrueType
// font with outlines in glyf (a collection or a CFF font is left alone).
std::string WithoutHinting(const std::string& sfnt);

}  // namespace print
