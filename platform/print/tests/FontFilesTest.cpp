/*
 * Checks the removal of hinting from TrueType fonts against FreeType. A font file is located
 * through fontconfig and read whole; the stripped copy is then opened next to the original and
 * compared glyph by glyph. Input that is not a single plain TrueType font must give an empty
 * result, which callers can tell from a font.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <fstream>
#include <iterator>
#include <string>

#include "platform/print/FontFiles.h"

namespace print {
namespace {

// The file fontconfig gives for the family and style, as the print layer asks.
std::string FontFile(const char* family, bool bold, bool italic) {
    // a configuration of its own, destroyed after: the default one would
    // outlive the test (the renderer finalizes it only when it used it)
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions come before the match: fontconfig expects the rules of the configuration
    // and then the defaults to be applied to the pattern first.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    std::string path;
    // The string belongs to match, so it is copied into path before the pattern is destroyed.
    // Without a match the path stays empty, and the test stops at its check for empty bytes.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcConfigDestroy(config);
    return path;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool HasTable(FT_Face face, const char* tag) {
    FT_ULong length = 0;
    // With no buffer and a length of zero FreeType only reports the size of the table, so success
    // means that the table exists and nothing is loaded. The tag needs four characters, hence the
    // blank in "cvt ".
    return FT_Load_Sfnt_Table(face, FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]), 0, nullptr, &length) == 0;
}

// Outlines, advances and names as the font had them; the hinting gone.
TEST(FontFiles, WithoutHintingKeepsOutlinesAndMetrics) {
    struct Caso {
        bool bold, italic;
    } casos[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.bold ? "bold" : "regular") + (c.italic ? " italic" : ""));
        const std::string original = Bytes(FontFile("Liberation Sans", c.bold, c.italic));
        ASSERT_FALSE(original.empty());
        const std::string stripped = WithoutHinting(original);
        ASSERT_FALSE(stripped.empty());
        // The stripped font must be under 70 percent of the size: from 400000 bytes, less than
        // 280000.
        EXPECT_LT(stripped.size(), original.size() * 7 / 10);
        FT_Face before, after;
        // FreeType does not copy the bytes of a memory face, so original and stripped must live
        // until FT_Done_Face at the end of the loop body.
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(original.data()),
                                     static_cast<FT_Long>(original.size()), 0, &before), 0);
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(stripped.data()),
                                     static_cast<FT_Long>(stripped.size()), 0, &after), 0);
        EXPECT_EQ(after->num_glyphs, before->num_glyphs);
        EXPECT_STREQ(FT_Get_Postscript_Name(after), FT_Get_Postscript_Name(before));
        EXPECT_STREQ(after->family_name, "Liberation Sans");
        for (const char* tag : {"fpgm", "prep", "cvt "}) {
            EXPECT_TRUE(HasTable(before, tag)) << tag;
            EXPECT_FALSE(HasTable(after, tag)) << tag;
        }
        // every glyph, composites (the accented letters) included
        int differing = 0;
        for (FT_Long g = 0; g < before->num_glyphs; ++g) {
            // Unscaled loading gives whole font units, so the values can be compared exactly and
            // no character size has to be set first.
            ASSERT_EQ(FT_Load_Glyph(before, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
            const FT_Pos advance = before->glyph->metrics.horiAdvance;
            const short points = before->glyph->outline.n_points, contours = before->glyph->outline.n_contours;
            // A blank glyph has no points, and index points - 1 would then fall before the array.
            // The last point stands for the outline: a shifted or badly rebuilt glyph tends to
            // show there, along with the two counts and the advance.
            const FT_Vector last = points ? before->glyph->outline.points[points - 1] : FT_Vector{0, 0};
            ASSERT_EQ(FT_Load_Glyph(after, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
            const FT_Outline& o = after->glyph->outline;
            if (after->glyph->metrics.horiAdvance != advance || o.n_points != points || o.n_contours != contours ||
                (points && (o.points[points - 1].x != last.x || o.points[points - 1].y != last.y)))
                ++differing;
        }
        EXPECT_EQ(differing, 0);
        FT_Done_Face(after);
        // Faces are released before the library that made them.
        FT_Done_Face(before);
    }
    FT_Done_FreeType(library);
}

TEST(FontFiles, WhatIsNotOnePlainTrueTypeFontIsLeftAlone) {
    const std::string font = Bytes(FontFile("Liberation Sans", false, false));
    // The samples below rely on this length: substr(4) throws on a shorter string, and 600 bytes
    // must be a real cut.
    ASSERT_GT(font.size(), 1000u);
    // The collection and CFF samples swap just the four-byte tag at the start and keep the rest.
    // The last sample keeps the 12-byte header and follows it with 20 directory entries of 16
    // bytes filled with 0xFF, so offsets and lengths lie far past its 332 bytes.
    struct Caso {
        const char* name;
        std::string bytes;
    } casos[] = {
        {"nothing", ""},
        {"not a font", "%PDF-1.5 not a font at all"},
        {"a collection", "ttcf" + font.substr(4)},
        {"a CFF font", "OTTO" + font.substr(4)},
        {"cut short", font.substr(0, 600)},
        {"its directory pointing past the end", font.substr(0, 12) + std::string(16 * 20, '\xff')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WithoutHinting(c.bytes), "");
    }
}

}  // namespace
}  // namespace print
