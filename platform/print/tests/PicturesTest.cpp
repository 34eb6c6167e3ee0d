// JPEG, GIF and icon pictures decoded and drawn; a metafile or unknown
// content prints as an empty frame instead of failing the report.
#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include <gif_lib.h>
}

#include "platform/print/Pictures.h"
#include "platform/print/Report.h"

namespace print {
namespace {

// Builds an opaque raster of one colour as test input. Rows are packed with no padding, so Stride
// is Width * 4 and the buffer holds Stride * h bytes.
TRaster Solid(int w, int h, uint32_t rgb) {
    TRaster r;
    r.Width = w;
    r.Height = h;
    r.Stride = w * 4;
    r.Pixels.resize(static_cast<size_t>(r.Stride) * h);
    // The alpha byte is forced to FF, so callers pass only 0xRRGGBB; red 0xFF0000 is stored as the
    // word 0xFFFF0000.
    uint32_t px = 0xFF000000u | rgb;
    for (size_t i = 0; i < r.Pixels.size(); i += 4) std::memcpy(&r.Pixels[i], &px, 4);
    return r;
}

// Reads one pixel as the same 32-bit word that Solid writes, alpha in the top byte. The row offset
// goes through Stride, not Width: in a raster from Solid(16, 8, ...) pixel (5, 5) is at byte 5 *
// 64 + 5 * 4 = 340. Neither x nor y is checked, so they must lie inside the raster.
uint32_t Pixel(const TRaster& r, int x, int y) {
    uint32_t px;
    std::memcpy(&px, &r.Pixels[static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4], 4);
    return px;
}

// Output callback for giflib: UserData is the vector handed to EGifOpen, and each call appends to
// it. Returning n tells the library that all the bytes were taken; a smaller count would count as
// a write error.
int Write(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// 3 x 2 pixels: the first row red, the second blue; colour 2 transparent.
std::vector<uint8_t> Gif3x2() {
    // Must stay alive until EGifCloseFile, because the encoder keeps its address and still writes
    // the end of the stream while closing.
    std::vector<uint8_t> bytes;
    int err = 0;
    GifFileType* gif = EGifOpen(&bytes, Write, &err);
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    // giflib accepts only a power of two as the colour count, which is why a fourth, undrawn
    // colour fills up the table.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = 2;
    GifByteType ext[4];
    // The transparent index travels in a graphics control extension, which applies to the image
    // that follows it, so it has to be written before the image descriptor.
    size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
    // With no local colour map the image uses the one from the screen descriptor.
    EGifPutImageDesc(gif, 0, 0, 3, 2, false, nullptr);
    // Values are indexes into the colour table; only the last pixel of the second row uses the
    // transparent index 2.
    GifPixelType rows[2][3] = {{0, 0, 0}, {1, 1, 2}};
    EGifPutLine(gif, rows[0], 3);
    EGifPutLine(gif, rows[1], 3);
    EGifCloseFile(gif, &err);
    // The encoder made its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return bytes;
}

// An icon of one 2 x 1 entry, 24 bits: green, red.
std::vector<uint8_t> Icon2x1() {
    // A 40-byte header, then the pixels as blue, green, red. The height field says 2 for a one-row
    // picture because an icon counts the colour rows and the mask rows together.
    std::vector<uint8_t> dib = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, 255, 0, 0, 0, 255, 0, 0,   // the pixels: green, red, padding
                                0, 0, 0, 0};                  // the mask row
    // Six bytes of directory and one 16-byte entry, so the entry's data offset is 6 + 16 = 22,
    // exactly where the DIB is appended.
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 2, 1, 0, 0, 1, 0, 24, 0,
                                static_cast<uint8_t>(dib.size()), 0, 0, 0, 22, 0, 0, 0};
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

TEST(Pictures, DecodedByContent) {
    std::vector<uint8_t> jpeg = EncodeJpeg(Solid(16, 8, 0xFF0000));
    ASSERT_EQ(PictureFormat(jpeg), TPictureFormat::Jpeg);
    TRaster j = DecodeJpeg(jpeg);
    EXPECT_EQ(j.Width, 16);
    EXPECT_EQ(j.Height, 8);
    // JPEG is lossy, so the channels are held to thresholds instead of an exact colour.
    uint32_t red = Pixel(j, 5, 5);
    EXPECT_GT((red >> 16) & 0xFF, 240u);
    EXPECT_LT((red >> 8) & 0xFF, 16u);

    std::vector<uint8_t> gif = Gif3x2();
    ASSERT_EQ(PictureFormat(gif), TPictureFormat::Gif);
    TRaster g = DecodeGif(gif);
    EXPECT_EQ(Pixel(g, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(g, 1, 1), 0xFF0000FFu);
    // A transparent pixel comes out as all zero bits, not as the table's green with a zero alpha.
    EXPECT_EQ(Pixel(g, 2, 1), 0u) << "the transparent colour";

    std::vector<uint8_t> ico = Icon2x1();
    ASSERT_EQ(PictureFormat(ico), TPictureFormat::Icon);
    // An icon is not decoded to a raster here: it is rewritten as bytes that PictureFormat then
    // recognises as a bitmap.
    std::vector<uint8_t> bmp = IconPicture(ico);
    EXPECT_EQ(PictureFormat(bmp), TPictureFormat::Bmp);

    // every format draws through the page renderer
    for (const auto& picture : {jpeg, gif, ico}) {
        TPage page{10, 10, {}};
        page.Ops.emplace_back(TImageOp{0, 0, 10, 10, picture});
        EXPECT_NO_THROW(RenderPage(page, 1.0));
    }
}

TEST(Pictures, DamagedContentIsRefused) {
    // Both sources are valid pictures, so the cut cases fail only because of where they end. The
    // GIF's signature and screen descriptor take 6 + 7 = 13 bytes; cutting at 14 leaves one byte
    // of the colour table.
    std::vector<uint8_t> jpeg = EncodeJpeg(Solid(16, 16, 0x00FF00));
    std::vector<uint8_t> gif = Gif3x2();
    struct Caso {
        const char* nome;
        std::vector<uint8_t> bytes;
        TRaster (*decode)(const std::vector<uint8_t>&);
    } casos[] = {
        {"jpeg cut", {jpeg.begin(), jpeg.begin() + 40}, DecodeJpeg},
        {"jpeg header only", {0xFF, 0xD8, 0xFF}, DecodeJpeg},
        {"gif cut", {gif.begin(), gif.begin() + 14}, DecodeGif},
        {"gif signature only", {'G', 'I', 'F', '8'}, DecodeGif},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_THROW(c.decode(c.bytes), EPrintError);
    }
    std::vector<uint8_t> ico = Icon2x1();
    // The offset field starts at 6 + 12 = 18. The whole icon is 22 + 52 = 74 bytes, so an offset
    // of 200 lies outside it.
    ico[18] = 200;  // the entry's data past the end
    EXPECT_THROW(IconPicture(ico), EPrintError);
}

// The declared type counts as well as the bytes: the same JPEG prints as an image when typed JPEG
// and as a frame when typed MetaFile. With an empty type the content alone decides, and TIFF bytes
// give a frame.
TEST(Pictures, MetafileAndUnknownContentPrintAnEmptyFrame) {
    struct Caso {
        const char* nome;
        std::string tipo;
        std::vector<uint8_t> bytes;
        bool imagem;
    } casos[] = {
        {"jpeg", "JPEG", EncodeJpeg(Solid(4, 4, 0x0000FF)), true},
        {"jpeg typed as metafile", "MetaFile", EncodeJpeg(Solid(4, 4, 0x0000FF)), false},
        {"tiff content", "", {'I', 'I', 42, 0, 8, 0, 0, 0}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TReport r;
        auto& img = r.Detail.Add<TImage>("foto");
        img.Width = img.Height = 20;
        img.Picture = c.bytes;
        img.PictureType = c.tipo;
        r.Detail.Height = 25;
        TDocument doc = r.Generate();
        int images = 0, frames = 0;
        for (const auto& op : doc.Pages.at(0).Ops) {
            // holds_alternative yields a bool, so each sum counts the operations of that kind.
            images += std::holds_alternative<TImageOp>(op);
            frames += std::holds_alternative<TRectOp>(op);
        }
        EXPECT_EQ(images, c.imagem ? 1 : 0);
        EXPECT_EQ(frames, c.imagem ? 0 : 1);
        // The page must also render, so the frame put in place of a picture is drawable too.
        EXPECT_NO_THROW(RenderPage(doc.Pages.at(0), 0.5));
    }
}

}  // namespace
}  // namespace print
