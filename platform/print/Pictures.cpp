/*
 * Recognises picture files by their first bytes and turns them into 32-bit ARGB rasters, or an
 * icon into a PNG or BMP file. JPEG work is split in two: ReadJpeg and WriteJpeg talk to libjpeg
 * and return an error text, and DecodeJpeg and EncodeJpeg own the C++ objects and throw. That
 * split keeps the library's longjmp from skipping destructors. GIF data reaches giflib through a
 * read callback over the bytes in memory. Icons are parsed by hand, with Le checking the bounds of
 * the fields it reads.
 */
#include "platform/print/Pictures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/print/Page.h"

extern "C" {
#include <gif_lib.h>
#include <jpeglib.h>
}

namespace print {

namespace {

// The raster starts as all zero bytes, which is fully transparent; DecodeGif relies on this for
// pixels it does not draw.
TRaster NewRaster(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw EPrintError("Imagem inválida: tamanho da imagem");
    TRaster r;
    r.Width = width;
    r.Height = height;
    r.Stride = width * 4;
    r.Pixels.assign(static_cast<size_t>(r.Stride) * height, 0);
    return r;
}

// Stores one pixel as a native 32-bit value. There is no bounds check: x and y must lie inside the
// raster.
void Put(TRaster& r, int x, int y, uint32_t argb) {
    std::memcpy(r.Pixels.data() + static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4, &argb, 4);
}

// mgr has to stay the first member: JpegFail casts the library's pointer to it back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not allow its error exit to return, so control jumps to the setjmp in ReadJpeg or
// WriteJpeg.
void JpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(err->jump, 1);
}

// Drops the library's warnings and trace messages, which would otherwise go to stderr.
void JpegSilent(j_common_ptr, int) {}

// A read position over bytes owned by the caller, which must outlive the GIF handle.
struct GifReader {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Hands over at most what is left. At the end of the data the count falls short of the request,
// which giflib takes as a read error.
int GifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    size_t n = std::min<size_t>(static_cast<size_t>(length < 0 ? 0 : length), r->bytes->size() - r->pos);
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

// Reads n bytes, at most 4, lowest first: 28 00 00 00 in hex gives 40. The check subtracts instead
// of adding, so a large position cannot wrap around.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
    if (at > b.size() || b.size() - at < static_cast<size_t>(n)) throw EPrintError("Imagem inválida: ícone truncado");
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

}  // namespace

TPictureFormat PictureFormat(const std::vector<uint8_t>& b) {
    auto starts = [&](std::initializer_list<uint8_t> sig) {
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin());
    };
    if (starts({'B', 'M'})) return TPictureFormat::Bmp;
    if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return TPictureFormat::Png;
    if (starts({0xFF, 0xD8, 0xFF})) return TPictureFormat::Jpeg;
    if (starts({'G', 'I', 'F', '8'})) return TPictureFormat::Gif;
    // An icon's signature is mostly zeros and so weak; a picture count other than zero is required
    // as well.
    if (starts({0, 0, 1, 0}) && b.size() >= 6 && (b[4] | b[5]) != 0) return TPictureFormat::Icon;
    return TPictureFormat::Unknown;
}

namespace {

// The jump of the library's error exit crosses only this frame and the
// library's own: the raster and the row live in the caller's frame.
const char* ReadJpeg(const std::vector<uint8_t>& bytes, TRaster* out, std::vector<uint8_t>* row) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegSilent;
    // Reached a second time, with a non-zero result, when the library fails anywhere below; the
    // decoder is then released here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return "Imagem inválida: o conteúdo não é um JPEG legível";
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    // The header alone gives the size, so an oversized picture is refused before its pixels are
    // allocated.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxPictureSide ||
        info.image_height > kMaxPictureSide) {
        jpeg_destroy_decompress(&info);
        return "Imagem inválida: tamanho da imagem";
    }
    jpeg_start_decompress(&info);
    out->Width = static_cast<int>(info.output_width);
    out->Height = static_cast<int>(info.output_height);
    out->Stride = out->Width * 4;
    out->Pixels.assign(static_cast<size_t>(out->Stride) * out->Height, 0);
    row->resize(static_cast<size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances the counter.
        int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row->data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < out->Width; ++x) {
            const uint8_t* p = row->data() + static_cast<size_t>(x) * 3;
            // JPEG has no transparency, so the alpha byte is set to opaque.
            Put(*out, x, y, 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return nullptr;
}

}  // namespace

TRaster DecodeJpeg(const std::vector<uint8_t>& bytes) {
    TRaster out;
    std::vector<uint8_t> row;
    // Throwing is left to this frame, after ReadJpeg has released the decoder.
    if (const char* error = ReadJpeg(bytes, &out, &row)) throw EPrintError(error);
    return out;
}

namespace {

const char* WriteJpeg(const TRaster& r, int quality, unsigned char** out, unsigned long* size,
                      std::vector<uint8_t>* row) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return "Não foi possível gravar a imagem JPEG";
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(r.Width);
    info.image_height = static_cast<JDIMENSION>(r.Height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation values to what a baseline file may hold.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    row->resize(static_cast<size_t>(r.Width) * 3);
    while (info.next_scanline < info.image_height) {
        size_t y = info.next_scanline;
        for (int x = 0; x < r.Width; ++x) {
            uint32_t px;
            // Rows are found by Stride, which may exceed Width * 4. The alpha byte is dropped, so
            // a transparent pixel is written with whatever colour it carries.
            std::memcpy(&px, r.Pixels.data() + y * r.Stride + static_cast<size_t>(x) * 4, 4);
            (*row)[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(px >> 16);
            (*row)[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(px >> 8);
            (*row)[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(px);
        }
        JSAMPROW rows[1] = {row->data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return nullptr;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const TRaster& raster, int quality) {
    if (raster.Width <= 0 || raster.Height <= 0 || raster.Pixels.size() < static_cast<size_t>(raster.Stride) * raster.Height)
        throw EPrintError("Imagem inválida: tamanho da imagem");
    // A null buffer makes jpeg_mem_dest allocate one with malloc, hence std::free below and the
    // copy into out before it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row;
    const char* error = WriteJpeg(raster, quality, &buffer, &size, &row);
    std::vector<uint8_t> out;
    if (!error) out.assign(buffer, buffer + size);
    std::free(buffer);
    if (error) throw EPrintError(error);
    return out;
}

TRaster DecodeGif(const std::vector<uint8_t>& bytes) {
    GifReader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, GifRead, &error);
    if (!gif) throw EPrintError("Imagem inválida: o conteúdo não é um GIF legível");
    // Closes the handle on every way out, the throws included. It is declared after reader, so the
    // handle goes first.
    struct Closer {
        GifFileType* g;
        ~Closer() {
            int e = 0;
            DGifCloseFile(g, &e);
        }
    } closer{gif};
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1)
        throw EPrintError("Imagem inválida: o conteúdo não é um GIF legível");
    const SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    // The frame's own palette takes precedence over the one shared by the file.
    const ColorMapObject* colours = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (!colours) throw EPrintError("Imagem inválida: GIF sem paleta");
    GraphicsControlBlock gcb;
    // Set beforehand, because the call below leaves the block untouched when the frame has no
    // graphics control extension.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    // The canvas is the logical screen, which may be larger than the frame; the frame's size
    // stands in when the screen has none.
    int width = gif->SWidth > 0 ? gif->SWidth : d.Width;
    int height = gif->SHeight > 0 ? gif->SHeight : d.Height;
    TRaster r = NewRaster(width, height);
    for (int y = 0; y < d.Height; ++y) {
        // The frame sits at an offset on the canvas: column 3 of a frame with Left 5 lands on
        // column 8. Parts outside the canvas are cut off.
        int cy = d.Top + y;
        if (cy < 0 || cy >= height) continue;
        for (int x = 0; x < d.Width; ++x) {
            int cx = d.Left + x;
            if (cx < 0 || cx >= width) continue;
            int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
            // Transparent pixels and indexes beyond the palette stay as NewRaster left them.
            if (index == gcb.TransparentColor || index >= colours->ColorCount) continue;
            const GifColorType& c = colours->Colors[index];
            Put(r, cx, cy, 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
        }
    }
    return r;
}

std::vector<uint8_t> IconPicture(const std::vector<uint8_t>& b) {
    uint32_t count = Le(b, 4, 2);
    size_t best = 0;
    uint64_t bestArea = 0;
    for (uint32_t i = 0; i < count; ++i) {
        size_t entry = 6 + static_cast<size_t>(i) * 16;
        uint32_t w = Le(b, entry, 1), h = Le(b, entry + 1, 1);
        // A side is one byte, where 0 stands for 256. On equal areas the first entry wins; colour
        // depth plays no part.
        uint64_t area = uint64_t(w ? w : 256) * (h ? h : 256);
        if (area > bestArea) {
            bestArea = area;
            best = entry;
        }
    }
    if (bestArea == 0) throw EPrintError("Imagem inválida: ícone vazio");
    uint32_t size = Le(b, best + 8, 4), at = Le(b, best + 12, 4);
    // 40 bytes is the smallest bitmap header, and the fields read from the part below lie within
    // it.
    if (at > b.size() || b.size() - at < size || size < 40) throw EPrintError("Imagem inválida: ícone truncado");
    std::vector<uint8_t> part(b.begin() + at, b.begin() + at + size);
    if (PictureFormat(part) == TPictureFormat::Png) return part;
    // a bitmap without its file header; its height counts the mask as well
    uint32_t header = Le(part, 0, 4), bits = Le(part, 14, 2), colours = Le(part, 32, 4);
    if (header < 40 || header > part.size()) throw EPrintError("Imagem inválida: ícone danificado");
    // A 32-pixel icon states 64, picture plus mask, so half is written back into the header.
    int32_t height = static_cast<int32_t>(Le(part, 8, 4)) / 2;
    for (int i = 0; i < 4; ++i) part[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    // Up to 8 bits a pixel there is a palette of 4-byte entries, and a count of 0 means the full
    // 2^bits. With 8 bits, a 40-byte header and count 0 the pixels start at 14 + 40 + 1024 = 1078.
    uint32_t palette = bits <= 8 ? (colours ? colours : 1u << bits) : 0;
    uint32_t dataAt = 14 + header + palette * 4;
    uint32_t fileSize = 14 + static_cast<uint32_t>(part.size());
    // The 14-byte file header: signature, file size, a reserved zero and the offset of the pixels.
    std::vector<uint8_t> bmp = {'B', 'M'};
    for (uint32_t v : {fileSize, 0u, dataAt})
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<uint8_t>(v >> (8 * i)));
    // The mask bytes still follow the pixels; the halved height keeps a reader from taking them
    // for picture rows.
    bmp.insert(bmp.end(), part.begin(), part.end());
    return bmp;
}

}  // namespace print
