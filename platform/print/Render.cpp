#include "platform/print/Render.h"

#include "platform/print/FontFiles.h"
#include "platform/print/Pictures.h"
#include "platform/print/QpdfMerge.h"
#include "platform/print/SharedParts.h"
#include "platform/rtl/Files.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fcfreetype.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#define KORVA_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_LEAK_CHECKS 1
#endif
#endif
#ifndef KORVA_LEAK_CHECKS
#define KORVA_LEAK_CHECKS 0
#endif
#if KORVA_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace print {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kMmPerPoint = 25.4 / 72.0;

// cairo's toy faces are looked up through fontconfig; one face per family and
// style serves every page and every document.
// The faces live until the process ends; then they are released together
// with cairo's and fontconfig's caches, so leak checkers see a clean exit.
// The host and every plug-in link this layer, each with its own cache, while
// cairo and fontconfig are one per process: the caches are released by the
// last module to go. cairo's own table of toy faces keeps the count, as the
// reference count of a face that every cache holds once.
constexpr const char* kModuleCountFamily = "korva-print-modules";

cairo_font_face_t* ModuleCountFace() {
    return cairo_toy_font_face_create(kModuleCountFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

// A font file loaded by this module: its bytes without hinting, and the
// FreeType face over them that cairo draws and embeds.
struct MemoryFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string bytes;
    ~MemoryFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

struct FontFaces {
    std::mutex mutex;
    std::map<std::tuple<std::string, bool, bool>, cairo_font_face_t*> faces;
    std::map<std::tuple<std::string, double, double, double, uint32_t>, cairo_surface_t*> barGroups;
    std::vector<std::unique_ptr<MemoryFace>> memoryFaces;
    cairo_font_face_t* moduleCount = ModuleCountFace();
    ~FontFaces() {
        for (auto& [key, face] : faces) cairo_font_face_destroy(face);
        for (auto& [key, group] : barGroups) cairo_surface_destroy(group);
        const bool lastModule = cairo_font_face_get_reference_count(moduleCount) == 1;
        cairo_font_face_destroy(moduleCount);
        if (!lastModule) {
            // cairo's caches may still hold this module's faces, and other
            // modules go on drawing: the faces stay for the process's life.
            for (auto& kept : memoryFaces) KeepForever(kept.release());
            return;
        }
        cairo_debug_reset_static_data();
        memoryFaces.clear();
        FcFini();
    }
    static void KeepForever(MemoryFace* face) {
#if KORVA_LEAK_CHECKS
        __lsan_ignore_object(face);
#else
        (void)face;
#endif
    }
};

FontFaces& Cache() {
    static FontFaces cache;
    return cache;
}

const cairo_font_options_t* UnhintedMetrics();

// The face of the font file fontconfig picks for the family and style, as
// cairo's toy face would pick it, loaded without its hinting: the output never
// hints, and a PDF embeds every byte of what it uses (half of a slip's file
// was hinting). nullptr when the file is not one plain TrueType font.
cairo_font_face_t* UnhintedFace(const TFont& font, FontFaces& cache) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
    FcPatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    cairo_ft_font_options_substitute(UnhintedMetrics(), pattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* resolved = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!resolved) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcPatternGetBool(resolved, FC_EMBOLDEN, 0, &embolden);
    std::string bytes;
    if (FcPatternGetString(resolved, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(resolved, FC_INDEX, 0, &index) == FcResultMatch && index == 0 && !embolden) {
        std::ifstream in(reinterpret_cast<const char*>(file), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        bytes = WithoutHinting(bytes);
    }
    auto loaded = std::make_unique<MemoryFace>();
    loaded->bytes = std::move(bytes);
    if (loaded->bytes.empty() || FT_Init_FreeType(&loaded->library) != 0 ||
        FT_New_Memory_Face(loaded->library, reinterpret_cast<const FT_Byte*>(loaded->bytes.data()),
                           static_cast<FT_Long>(loaded->bytes.size()), 0, &loaded->face) != 0) {
        FcPatternDestroy(resolved);
        return nullptr;
    }
    FcPatternAddFTFace(resolved, FC_FT_FACE, loaded->face);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(resolved);
    FcPatternDestroy(resolved);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    cache.memoryFaces.push_back(std::move(loaded));
    return face;
}

cairo_font_face_t* FontFace(const TFont& font) {
    FontFaces& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto& faces = cache.faces;
    auto key = std::make_tuple(font.Name, font.Bold, font.Italic);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    cairo_font_face_t* face = UnhintedFace(font, cache);
    if (!face)
        face = cairo_toy_font_face_create(font.Name.c_str(),
                                          font.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                          font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    faces.emplace(key, face);
    return face;
}

// Metrics never snapped to the device grid: our unit is the millimetre, and
// snapped advances would put whole millimetres between letters. Measuring,
// PDF, PNG and shared forms then agree on every position.
const cairo_font_options_t* UnhintedMetrics() {
    // Freed with the module that made it: a plug-in unloaded by the host
    // must not leave it behind.
    static const std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        return std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)>(o, cairo_font_options_destroy);
    }();
    return options.get();
}

// Selects the font on a context whose unit is the millimetre.
void SelectFont(cairo_t* cr, const TFont& font) {
    cairo_set_font_options(cr, UnhintedMetrics());
    cairo_set_font_face(cr, FontFace(font));
    double size = font.Size * kMmPerPoint;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, size * font.Stretch, size);
    cairo_set_font_matrix(cr, &m);
}

// A scratch context for measuring, one per thread.
cairo_t* MeasureContext() {
    struct Holder {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Holder() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local Holder holder;
    return holder.cr;
}

void SetColor(cairo_t* cr, TColor c) { cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0); }

struct PngReader {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->pos + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// The bars of op as two stroked paths, one of the narrow and one of the wide
// bars: a vertical segment as wide as its bar with butt ends covers exactly
// the bar's rectangle, in half the numbers a filled rectangle takes (a slip's
// page is mostly numbers, and writing them is most of its cost).
void StrokeBars(cairo_t* cr, const TBarcodeOp& op) {
    SetColor(cr, op.Color);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    const double wide = op.Narrow * op.Ratio;
    for (const char kind : {'0', '1'}) {
        const double w = kind == '1' ? wide : op.Narrow;
        bool any = false;
        double x = op.Left;
        for (size_t j = 0; j < op.Pattern.size(); ++j) {
            const double width = op.Pattern[j] == '1' ? wide : op.Narrow;
            if (j % 2 == 0 && op.Pattern[j] == kind) {
                cairo_move_to(cr, x + width / 2, op.Top);
                cairo_line_to(cr, x + width / 2, op.Top + op.Height);
                any = true;
            }
            x += width;
        }
        if (!any) continue;
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
}

// The bars of one group of elements (start, a digit pair, stop) drawn once
// and reused: a PDF holds each group once and places it by reference, so a
// bar code costs a few placements instead of a hundred rectangles per page.
cairo_surface_t* BarGroup(const std::string& elements, const TBarcodeOp& op) {
    FontFaces& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto key = std::make_tuple(elements, op.Narrow, op.Ratio, op.Height,
                               uint32_t(op.Color.R) << 16 | uint32_t(op.Color.G) << 8 | op.Color.B);
    auto it = cache.barGroups.find(key);
    if (it != cache.barGroups.end()) return it->second;
    double width = 0;
    for (char e : elements) width += e == '1' ? op.Narrow * op.Ratio : op.Narrow;
    cairo_rectangle_t extents{0, 0, width, op.Height};
    cairo_surface_t* group = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* cr = cairo_create(group);
    TBarcodeOp bars = op;
    bars.Left = 0;
    bars.Top = 0;
    bars.Pattern = elements;
    StrokeBars(cr, bars);
    cairo_destroy(cr);
    cache.barGroups.emplace(key, group);
    return group;
}

// The surfaces placed directly in one content stream (a page or a form). A
// PDF names each placed object once in its stream's resources; cairo names it
// again for every placement, and readers warn of the duplicated key. So a
// surface goes in directly only the first time; later placements on the same
// stream go through a group of their own, which still refers to the one copy.
using Placed = std::set<cairo_surface_t*>;

// Paints source at (x, y) over the rectangle w x h.
void PlaceSurface(cairo_t* cr, cairo_surface_t* source, double x, double y, double w, double h, Placed& placed) {
    const bool first = placed.insert(source).second;
    cairo_save(cr);
    if (!first) {
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        cairo_push_group(cr);
    }
    cairo_set_source_surface(cr, source, x, y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    if (!first) {
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

void DrawBarcode(cairo_t* cr, const TBarcodeOp& op, bool shareGroups, Placed& placed) {
    if (op.Pattern.empty()) return;
    // drawn directly: cheaper than shared groups when the bar code's groups
    // are not placed again on other pages
    if (!shareGroups) {
        StrokeBars(cr, op);
        return;
    }
    // groups of even length, so each starts on a bar: the 4 start elements,
    // then 10 (a digit pair of I2of5), the stop last
    double x = op.Left;
    size_t pos = 0;
    while (pos < op.Pattern.size()) {
        size_t len = pos == 0 ? std::min<size_t>(4, op.Pattern.size()) : std::min<size_t>(10, op.Pattern.size() - pos);
        std::string elements = op.Pattern.substr(pos, len);
        double width = 0;
        for (char e : elements) width += e == '1' ? op.Narrow * op.Ratio : op.Narrow;
        cairo_surface_t* group = BarGroup(elements, op);
        if (placed.insert(group).second) {
            cairo_set_source_surface(cr, group, x, op.Top);
            cairo_rectangle(cr, x, op.Top, width, op.Height);
            cairo_fill(cr);
        } else {
            // a group already on this page: its few bars cost less drawn again
            TBarcodeOp piece = op;
            piece.Left = x;
            piece.Pattern = elements;
            StrokeBars(cr, piece);
        }
        x += width;
        pos += len;
    }
}

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    if (at + bytes > b.size()) throw EPrintError("Imagem inválida: bitmap truncado");
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// Uncompressed Windows bitmaps of 1, 4, 8, 24 or 32 bits.
cairo_surface_t* DecodeBmp(const std::vector<uint8_t>& b) {
    uint32_t dataAt = Le(b, 10, 4), headerSize = Le(b, 14, 4);
    int32_t width = static_cast<int32_t>(Le(b, 18, 4)), height = static_cast<int32_t>(Le(b, 22, 4));
    uint32_t bits = Le(b, 28, 2), compression = Le(b, 30, 4);
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > 20000 || height > 20000)
        throw EPrintError("Imagem inválida: tamanho do bitmap");
    if (!(compression == 0 || (compression == 3 && bits == 32)) ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        throw EPrintError("Imagem inválida: bitmap compactado ou de " + std::to_string(bits) + " bits não suportado");
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        uint32_t colours = Le(b, 46, 4);
        if (colours == 0) colours = 1u << bits;
        for (uint32_t i = 0; i < colours; ++i) palette.push_back(Le(b, 14 + headerSize + i * 4, 4) | 0xFF000000u);
    }
    size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    Le(b, dataAt + rowBytes * (height - 1) + rowBytes - 1, 1);  // the pixels are all there
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = b.data() + dataAt + rowBytes * (topDown ? y : height - 1 - y);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t px;
            if (bits == 24 || bits == 32) {
                const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
                px = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                size_t bit = static_cast<size_t>(x) * bits;
                uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                px = index < palette.size() ? palette[index] : 0xFF000000u;
            }
            out[x] = px;
        }
    }
    cairo_surface_mark_dirty(img);
    return img;
}

cairo_surface_t* RasterSurface(const TRaster& r) {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.Width, r.Height);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < r.Height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, r.Pixels.data() + static_cast<size_t>(y) * r.Stride,
                    static_cast<size_t>(r.Width) * 4);
    cairo_surface_mark_dirty(img);
    return img;
}

cairo_surface_t* DecodePicture(const std::vector<uint8_t>& bytes) {
    switch (PictureFormat(bytes)) {
        case TPictureFormat::Bmp:
            return DecodeBmp(bytes);
        case TPictureFormat::Jpeg:
            return RasterSurface(DecodeJpeg(bytes));
        case TPictureFormat::Gif:
            return RasterSurface(DecodeGif(bytes));
        case TPictureFormat::Icon: {
            std::vector<uint8_t> inner = IconPicture(bytes);
            return DecodePicture(inner);
        }
        default:
            break;
    }
    PngReader reader{&bytes};
    cairo_surface_t* img = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        throw EPrintError("Imagem inválida: o conteúdo não é uma imagem legível (PNG, JPEG, GIF, ícone ou bitmap)");
    }
    return img;
}

// The pixels of the pictures decoded lately, for every document of the
// process: a run of slips shows the same few bank logos on every file. Each
// document still gets a surface of its own (cairo writes into the surfaces it
// draws, so one is never shared between documents or threads).
struct DecodedPixels {
    cairo_format_t format;
    int width, height, stride;
    std::vector<unsigned char> data;
};

cairo_surface_t* DecodedPicture(const std::vector<uint8_t>& bytes) {
    static std::mutex mutex;
    static std::map<std::vector<uint8_t>, std::shared_ptr<const DecodedPixels>> decoded;
    constexpr size_t kKept = 64;
    std::shared_ptr<const DecodedPixels> pixels;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = decoded.find(bytes); it != decoded.end()) pixels = it->second;
    }
    if (!pixels) {
        cairo_surface_t* img = DecodePicture(bytes);
        cairo_surface_flush(img);
        auto made = std::make_shared<DecodedPixels>();
        made->format = cairo_image_surface_get_format(img);
        made->width = cairo_image_surface_get_width(img);
        made->height = cairo_image_surface_get_height(img);
        made->stride = cairo_image_surface_get_stride(img);
        const unsigned char* data = cairo_image_surface_get_data(img);
        made->data.assign(data, data + static_cast<size_t>(made->stride) * made->height);
        cairo_surface_destroy(img);
        pixels = made;
        std::lock_guard<std::mutex> lock(mutex);
        if (decoded.size() >= kKept) decoded.clear();
        decoded.emplace(bytes, pixels);
    }
    cairo_surface_t* img = cairo_image_surface_create(pixels->format, pixels->width, pixels->height);
    if (cairo_image_surface_get_stride(img) != pixels->stride) {
        cairo_surface_destroy(img);
        throw EPrintError("Imagem inválida: formato de pixels inesperado");
    }
    std::memcpy(cairo_image_surface_get_data(img), pixels->data.data(), pixels->data.size());
    cairo_surface_mark_dirty(img);
    return img;
}

// The pictures and forms of one document, each decoded or recorded once: a
// PDF then holds one copy of a picture however many pages or boxes show it.
struct FormCache {
    // Bar groups are shared across the pages of a document of several pages;
    // a one-page file (a slip) draws its bars directly.
    bool shareBarGroups = false;
    std::map<const TPage*, cairo_surface_t*> forms;
    std::map<std::vector<uint8_t>, cairo_surface_t*> images;
};

void DrawImage(cairo_t* cr, const TImageOp& op, FormCache& cache, Placed& placed) {
    if (op.Picture.empty() || op.Width <= 0 || op.Height <= 0) return;
    cairo_surface_t*& cached = cache.images[op.Picture];
    if (!cached) cached = DecodedPicture(op.Picture);
    cairo_surface_t* img = cairo_surface_reference(cached);
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    cairo_save(cr);
    cairo_translate(cr, op.Left, op.Top);
    cairo_scale(cr, op.Width / w, op.Height / h);
    PlaceSurface(cr, img, 0, 0, w, h, placed);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

void DrawShape(cairo_t* cr, const TRectOp& r) {
    if (r.Radius > 0) {
        double x = r.Left, y = r.Top, w = r.Width, h = r.Height, rad = r.Radius;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - rad, y + rad, rad, -std::numbers::pi / 2, 0);
        cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, std::numbers::pi / 2);
        cairo_arc(cr, x + rad, y + h - rad, rad, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(cr, x + rad, y + rad, rad, std::numbers::pi, 3 * std::numbers::pi / 2);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, r.Left, r.Top, r.Width, r.Height);
    }
    if (r.Filled) {
        SetColor(cr, r.FillColor);
        if (r.PenWidth > 0) cairo_fill_preserve(cr); else cairo_fill(cr);
    }
    if (r.PenWidth > 0) {
        SetColor(cr, r.PenColor);
        cairo_set_line_width(cr, r.PenWidth);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

// Lines of one pen (bar-code bars, rules) go out as one stroked path, and
// the texts of one font as one run of glyphs: far fewer PDF operations for
// the same page, which is what makes slips fast. Only a filled shape or a
// picture (which may cover what came before) ends the runs.
class Batch {
public:
    explicit Batch(cairo_t* cr) : cr_(cr) {}
    ~Batch() { Release(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void Line(const TLineOp& l) {
        for (StrokeRun& run : strokes_) {
            if (run.color == l.Color && run.width == l.Weight && run.dash == l.Dash) {
                run.lines.push_back(l);
                return;
            }
        }
        strokes_.push_back({l.Color, l.Weight, l.Dash, {l}});
    }

    void Text(const TTextOp& op) {
        if (op.Text.empty()) return;
        TextRun& run = RunFor(op.Font);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(run.scaled, 0, 0, op.Text.c_str(), static_cast<int>(op.Text.size()),
                                             &glyphs, &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
            throw EPrintError("Texto inválido para impressão: " + op.Text);
        double advance = 0;
        if ((op.Width > 0 && op.Alignment != TAlignment::Left) || op.Font.Underline) {
            cairo_text_extents_t te;
            cairo_scaled_font_glyph_extents(run.scaled, glyphs, count, &te);
            advance = te.x_advance;
        }
        double x = op.Left;
        if (op.Width > 0 && op.Alignment == TAlignment::Right) x = op.Left + op.Width - advance;
        if (op.Width > 0 && op.Alignment == TAlignment::Center) x = op.Left + (op.Width - advance) / 2;
        double baseline = op.Top + run.extents.ascent;
        for (int i = 0; i < count; ++i) {
            glyphs[i].x += x;
            glyphs[i].y += baseline;
            run.glyphs.push_back(glyphs[i]);
        }
        cairo_glyph_free(glyphs);
        if (op.Font.Underline) {
            TLineOp u;
            u.X1 = x;
            u.X2 = x + advance;
            u.Y1 = u.Y2 = baseline + run.extents.descent / 2;
            u.Weight = op.Font.Size * kMmPerPoint / 14;
            u.Color = op.Font.Color;
            Line(u);
        }
    }

    void Flush() {
        for (const StrokeRun& run : strokes_) {
            SetColor(cr_, run.color);
            cairo_set_line_width(cr_, run.width);
            if (run.dash > 0) cairo_set_dash(cr_, &run.dash, 1, 0);
            for (const TLineOp& l : run.lines) {
                cairo_move_to(cr_, l.X1, l.Y1);
                cairo_line_to(cr_, l.X2, l.Y2);
            }
            cairo_stroke(cr_);
            if (run.dash > 0) cairo_set_dash(cr_, nullptr, 0, 0);
        }
        for (const TextRun& run : texts_) {
            SelectFont(cr_, run.font);
            SetColor(cr_, run.font.Color);
            cairo_show_glyphs(cr_, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
        }
        Release();
    }

private:
    struct StrokeRun {
        TColor color;
        double width;
        double dash;
        std::vector<TLineOp> lines;
    };
    struct TextRun {
        TFont font;
        cairo_scaled_font_t* scaled;
        cairo_font_extents_t extents;
        std::vector<cairo_glyph_t> glyphs;
    };

    TextRun& RunFor(const TFont& font) {
        for (TextRun& run : texts_)
            if (run.font == font) return run;
        SelectFont(cr_, font);
        TextRun run{font, cairo_scaled_font_reference(cairo_get_scaled_font(cr_)), {}, {}};
        cairo_scaled_font_extents(run.scaled, &run.extents);
        texts_.push_back(std::move(run));
        return texts_.back();
    }

    void Release() {
        for (TextRun& run : texts_) cairo_scaled_font_destroy(run.scaled);
        texts_.clear();
        strokes_.clear();
    }

    cairo_t* cr_;
    std::vector<StrokeRun> strokes_;
    std::vector<TextRun> texts_;
};


void DrawPage(cairo_t* cr, const TPage& page, FormCache& forms, const TFormOp* lead = nullptr,
              const std::vector<bool>* stays = nullptr);

void DrawForm(cairo_t* cr, const TFormOp& op, FormCache& forms, Placed& placed) {
    if (!op.Form) return;
    cairo_surface_t*& recorded = forms.forms[op.Form.get()];
    if (!recorded) {
        cairo_rectangle_t extents{0, 0, op.Form->Width, op.Form->Height};
        recorded = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* fcr = cairo_create(recorded);
        try {
            DrawPage(fcr, *op.Form, forms);
        } catch (...) {
            cairo_destroy(fcr);
            throw;
        }
        cairo_destroy(fcr);
    }
    PlaceSurface(cr, recorded, op.Left, op.Top, op.Form->Width, op.Form->Height, placed);
}

struct FormCacheOwner {
    FormCache forms;
    ~FormCacheOwner() {
        for (auto& [page, surface] : forms.forms) cairo_surface_destroy(surface);
        for (auto& [bytes, surface] : forms.images) cairo_surface_destroy(surface);
    }
};

// The page's operations, or those of stays only, after the lead form.
void DrawPage(cairo_t* cr, const TPage& page, FormCache& forms, const TFormOp* lead,
              const std::vector<bool>* stays) {
    Batch batch(cr);
    Placed placed;  // this page's or this form's own content stream
    if (lead) DrawForm(cr, *lead, forms, placed);
    for (size_t at = 0; at < page.Ops.size(); ++at) {
        if (stays && !(*stays)[at]) continue;
        const TDrawOp& any = page.Ops[at];
        if (const auto* l = std::get_if<TLineOp>(&any)) {
            batch.Line(*l);
            continue;
        }
        if (const auto* t = std::get_if<TTextOp>(&any)) {
            batch.Text(*t);
            continue;
        }
        if (const auto* r = std::get_if<TRectOp>(&any)) {
            if (r->Filled) batch.Flush();
            DrawShape(cr, *r);
        } else if (const auto* i = std::get_if<TImageOp>(&any)) {
            batch.Flush();
            DrawImage(cr, *i, forms, placed);
        } else if (const auto* b = std::get_if<TBarcodeOp>(&any)) {
            batch.Flush();
            DrawBarcode(cr, *b, forms.shareBarGroups, placed);
        } else if (const auto* f = std::get_if<TFormOp>(&any)) {
            batch.Flush();
            DrawForm(cr, *f, forms, placed);
        }
    }
    batch.Flush();
}

// rtl's file errors raised as print's own, with the same text.
template <class F>
auto AsPrintError(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const rtl::EFileError& e) {
        throw EPrintError(e.Message());
    }
}

bool FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        // an empty entry of PATH means the current directory
        std::string candidate = end > start ? all.substr(start, end - start) : std::string(1, '.');
        candidate.push_back('/');
        candidate.append(name);
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string TempNameBeside(const std::string& path) {
    return AsPrintError([&] { return rtl::CreateFileBeside(path); });
}

void RenameInto(const std::string& tmp, const std::string& path) {
    AsPrintError([&] { rtl::RenameOver(tmp, path); });
}

std::string PageText(const TPage& page) {
    std::string out;
    for (const TDrawOp& op : page.Ops) {
        if (const auto* t = std::get_if<TTextOp>(&op)) {
            out += t->Text;
            out += '\n';
        } else if (const auto* f = std::get_if<TFormOp>(&op); f && f->Form) {
            out += PageText(*f->Form);
        }
    }
    return out;
}

double TextWidth(const std::string& text, const TFont& font) {
    // Word wrap measures the same lines again and again (every slip of a
    // run wraps the same instructions): widths measured lately are kept.
    static std::mutex mutex;
    static std::unordered_map<std::string, double> measured;
    constexpr size_t kKept = 8192;
    std::string key = font.Name;
    key.push_back('\0');
    for (double v : {font.Size, font.Stretch}) key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key.push_back(static_cast<char>(font.Bold << 1 | font.Italic));
    key.append(text);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = measured.find(key); it != measured.end()) return it->second;
    }
    cairo_t* cr = MeasureContext();
    SelectFont(cr, font);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    std::lock_guard<std::mutex> lock(mutex);
    if (measured.size() >= kKept) measured.clear();
    measured.emplace(std::move(key), te.x_advance);
    return te.x_advance;
}

double LineHeight(const TFont& font) {
    cairo_t* cr = MeasureContext();
    SelectFont(cr, font);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    return fe.ascent + fe.descent;
}

void SavePdf(const TDocument& doc, const std::string& path) {
    SavePdf(doc, path, 0, static_cast<int>(doc.Pages.size()) - 1);
}

namespace {

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws pages [first, last] on a PDF surface; an empty result, else the failure.
std::string DrawPdf(const TDocument& doc, int first, int last,
                    const std::function<cairo_surface_t*(double, double)>& surfaceOf) {
    FormCacheOwner forms;  // outlives the surface that refers to the forms
    forms.forms.shareBarGroups = last > first;
    // a page that repeats what other pages draw refers to one stored copy
    std::vector<const TPage*> given;
    for (int i = first; i <= last; ++i) given.push_back(&doc.Pages[i]);
    const TSharedParts shared = last > first ? PlanSharedParts(given) : TSharedParts();
    const TPage& p0 = doc.Pages[first];
    cairo_surface_t* surface = surfaceOf(p0.Width * kPointsPerMm, p0.Height * kPointsPerMm);
    cairo_t* cr = cairo_create(surface);
    std::string failure;
    try {
        for (int i = first; i <= last; ++i) {
            const TPage& page = doc.Pages[i];
            cairo_pdf_surface_set_size(surface, page.Width * kPointsPerMm, page.Height * kPointsPerMm);
            cairo_save(cr);
            cairo_scale(cr, kPointsPerMm, kPointsPerMm);
            const size_t at = static_cast<size_t>(i - first);
            if (!shared.Form.empty() && shared.Form[at]) {
                const TFormOp lead{shared.Form[at], 0, 0};
                DrawPage(cr, page, forms.forms, &lead, &shared.Stays[at]);
            } else {
                DrawPage(cr, page, forms.forms);
            }
            cairo_restore(cr);
            cairo_show_page(cr);
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (failure.empty() && status != CAIRO_STATUS_SUCCESS) failure = cairo_status_to_string(status);
    return failure;
}

}  // namespace

void SavePdf(const TDocument& doc, const std::string& path, int first, int last) {
    if (doc.Pages.empty() || first < 0 || last >= static_cast<int>(doc.Pages.size()) || first > last)
        throw EPrintError("Intervalo de páginas inválido para o arquivo " + path);
    std::string tmp = TempNameBeside(path);
    const std::string failure = DrawPdf(doc, first, last, [&tmp](double w, double h) {
        return cairo_pdf_surface_create(tmp.c_str(), w, h);
    });
    if (!failure.empty()) {
        std::remove(tmp.c_str());
        throw EPrintError("Erro ao gerar o PDF " + path + ": " + failure);
    }
    RenameInto(tmp, path);
}

std::string PdfBytes(const TDocument& doc) {
    if (doc.Pages.empty()) throw EPrintError("Documento sem páginas para o PDF");
    std::string bytes;
    const std::string failure =
        DrawPdf(doc, 0, static_cast<int>(doc.Pages.size()) - 1, [&bytes](double w, double h) {
            return cairo_pdf_surface_create_for_stream(AppendToString, &bytes, w, h);
        });
    if (!failure.empty()) throw EPrintError("Erro ao gerar o PDF: " + failure);
    return bytes;
}

TRaster RenderPage(const TPage& page, double zoom) {
    if (zoom <= 0) throw EPrintError("Zoom inválido");
    double pxPerMm = 96.0 / 25.4 * zoom;
    int w = std::max(1, static_cast<int>(page.Width * pxPerMm + 0.5));
    int h = std::max(1, static_cast<int>(page.Height * pxPerMm + 0.5));
    FormCacheOwner forms;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, pxPerMm, pxPerMm);
    std::string failure;
    try {
        DrawPage(cr, page, forms.forms);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    TRaster r;
    if (failure.empty()) {
        r.Width = w;
        r.Height = h;
        r.Stride = cairo_image_surface_get_stride(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        r.Pixels.assign(data, data + static_cast<size_t>(r.Stride) * h);
    }
    cairo_surface_destroy(surface);
    if (!failure.empty()) throw EPrintError(failure);
    return r;
}

namespace {
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::vector<uint8_t> RasterToPng(const TRaster& raster) {
    TRaster copy = raster;  // cairo wants a writable buffer
    cairo_surface_t* surface = cairo_image_surface_create_for_data(copy.Pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                   copy.Width, copy.Height, copy.Stride);
    std::vector<uint8_t> png;
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendBytes, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw EPrintError(std::string("Erro ao gerar o PNG: ") + cairo_status_to_string(status));
    return png;
}

std::vector<uint8_t> RenderPagePng(const TPage& page, double zoom) { return RasterToPng(RenderPage(page, zoom)); }

namespace {
uint32_t PixelAt(const TRaster& r, int x, int y) {
    uint32_t px;
    std::memcpy(&px, &r.Pixels[static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4], 4);
    return px;
}
void SetPixel(TRaster& r, int x, int y, uint32_t px) {
    std::memcpy(&r.Pixels[static_cast<size_t>(y) * r.Stride + static_cast<size_t>(x) * 4], &px, 4);
}
}  // namespace

TRaster Monochrome(const TRaster& raster) {
    TRaster out = raster;
    for (int y = 0; y < raster.Height; ++y)
        for (int x = 0; x < raster.Width; ++x) {
            uint32_t px = PixelAt(raster, x, y);
            // luminance of the premultiplied colour over white
            double a = ((px >> 24) & 0xFF) / 255.0;
            double r = ((px >> 16) & 0xFF) + 255 * (1 - a), g = ((px >> 8) & 0xFF) + 255 * (1 - a),
                   b = (px & 0xFF) + 255 * (1 - a);
            bool dark = 0.299 * r + 0.587 * g + 0.114 * b < 128;
            SetPixel(out, x, y, dark ? 0xFF000000u : 0xFFFFFFFFu);
        }
    return out;
}

TRaster StretchRegion(const TRaster& raster, int left, int top, int right, int bottom, int width, int height) {
    left = std::clamp(left, 0, raster.Width);
    right = std::clamp(right, 0, raster.Width);
    top = std::clamp(top, 0, raster.Height);
    bottom = std::clamp(bottom, 0, raster.Height);
    if (right <= left || bottom <= top || width <= 0 || height <= 0)
        throw EPrintError("Região da imagem vazia");
    TRaster out;
    out.Width = width;
    out.Height = height;
    out.Stride = width * 4;
    out.Pixels.assign(static_cast<size_t>(out.Stride) * height, 0xFF);
    for (int y = 0; y < height; ++y) {
        int sy = top + static_cast<int>(static_cast<int64_t>(y) * (bottom - top) / height);
        for (int x = 0; x < width; ++x) {
            int sx = left + static_cast<int>(static_cast<int64_t>(x) * (right - left) / width);
            SetPixel(out, x, y, PixelAt(raster, sx, sy));
        }
    }
    return out;
}

void WriteFileAtomic(const std::string& path, const std::string& bytes, unsigned mode) {
    AsPrintError([&] { rtl::WriteFileAtomic(path, bytes, mode); });
}

namespace {

void RunLp(const std::string& path, const std::string& printer, int copies, bool raw) {
    if (!FindOnPath("lp"))
        throw EPrintError("Impressão indisponível: o comando lp não foi encontrado neste computador");
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw EPrintError("O arquivo " + path + " não foi localizado");
    std::vector<std::string> args = {"lp"};
    if (!printer.empty()) args.insert(args.end(), {"-d", printer});
    if (copies > 1) args.insert(args.end(), {"-n", std::to_string(copies)});
    if (raw) args.insert(args.end(), {"-o", "raw"});
    args.push_back("--");  // a file name starting with "-" stays a file name
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "lp", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) throw EPrintError(std::string("Não foi possível executar o comando lp: ") + std::strerror(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw EPrintError("Falha ao aguardar o comando lp");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw EPrintError("O comando lp recusou a impressão do arquivo " + path);
}

}  // namespace

void PrintFile(const std::string& path, const std::string& printer, int copies) { RunLp(path, printer, copies, false); }

void PrintFileRaw(const std::string& path, const std::string& printer) { RunLp(path, printer, 1, true); }

void MergePdf(const std::vector<std::string>& inputs, const std::string& output) {
    if (inputs.empty()) throw EPrintError("Nenhum arquivo PDF para juntar");
    std::string tmp = TempNameBeside(output);
    try {
        WriteMergedPdf(inputs, tmp);
    } catch (const std::exception& e) {
        std::remove(tmp.c_str());
        throw EPrintError("Erro ao juntar arquivos PDF: " + std::string(e.what()));
    }
    RenameInto(tmp, output);
}

}  // namespace print
