/*
 * Turns digit strings and text into shapes on a page. For a linear code, the digits become a
 * string of narrow and wide elements, which DrawInterleaved2of5 stores with its measures in a
 * single page operation; BarcodeBars works out the rectangles from that operation. A QR code takes
 * a shorter path: the library builds the matrix and DrawQrCode adds its rectangles to the page at
 * once.
 */
#include "platform/print/Barcode.h"

#include <qrencode.h>

namespace print {

// For "7" the padded text is "07": bars 00110 and spaces 00011 interleave to 0000101101, between
// the start and the stop.
std::string Interleaved2of5Pattern(std::string_view digits) {
    static const char* const kDigit[10] = {"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};
    std::string padded;
    if (digits.size() % 2 != 0) padded.push_back('0');
    padded.append(digits);
    std::string out = "0000";
    out.reserve(4 + padded.size() * 5 + 3);
    for (size_t i = 0; i + 1 < padded.size(); i += 2) {
        const char* bars = kDigit[padded[i] - '0'];
        const char* spaces = kDigit[padded[i + 1] - '0'];
        for (int e = 0; e < 5; ++e) {
            out.push_back(bars[e]);
            out.push_back(spaces[e]);
        }
    }
    out += "100";
    return out;
}

namespace {

void CheckDigits(std::string_view digits) {
    if (digits.empty()) throw EPrintError("Código de barras vazio");
    for (char c : digits)
        if (c < '0' || c > '9')
            throw EPrintError("Código de barras inválido: \"" + std::string(digits) + "\" contém caracteres que não são dígitos");
}

}  // namespace

double Interleaved2of5Width(std::string_view digits, double narrow, double ratio) {
    // The check comes first because the pattern function uses each character as a table index
    // without testing it.
    CheckDigits(digits);
    double w = 0;
    // "07" with narrow 1 and ratio 3 gives 4 for the start, 18 for the pair and 5 for the stop:
    // 27.
    for (char e : Interleaved2of5Pattern(digits)) w += e == '1' ? narrow * ratio : narrow;
    return w;
}

void DrawInterleaved2of5(TPage& page, double left, double top, std::string_view digits, double narrow,
                         double ratio, double height) {
    CheckDigits(digits);
    TBarcodeOp op;
    op.Left = left;
    op.Top = top;
    op.Height = height;
    op.Narrow = narrow;
    op.Ratio = ratio;
    op.Pattern = Interleaved2of5Pattern(digits);
    page.Ops.emplace_back(std::move(op));
}

std::vector<TRectOp> BarcodeBars(const TBarcodeOp& op) {
    std::vector<TRectOp> bars;
    double x = op.Left;
    // Start and pairs have an even number of elements (4 and 10), so each group begins on a bar
    // and the parity test holds throughout. Spaces only advance x.
    for (size_t j = 0; j < op.Pattern.size(); ++j) {
        double w = op.Pattern[j] == '1' ? op.Narrow * op.Ratio : op.Narrow;
        if (j % 2 == 0) {  // even elements are bars
            TRectOp bar;
            bar.Left = x;
            bar.Top = op.Top;
            bar.Width = w;
            bar.Height = op.Height;
            bar.Filled = true;
            bar.FillColor = op.Color;
            bar.PenWidth = 0;
            bars.push_back(bar);
        }
        x += w;
    }
    return bars;
}

TQrMatrix QrCodeMatrix(std::string_view text) {
    std::string s(text);
    // Version 0 lets the library choose the smallest symbol that fits.
    QRcode* code = QRcode_encodeString8bit(s.c_str(), 0, QR_ECLEVEL_M);
    if (!code) throw EPrintError("Não foi possível gerar o QR Code do texto informado");
    TQrMatrix m;
    m.Size = code->width;
    m.Dark.resize(static_cast<size_t>(m.Size) * m.Size);
    // Only the lowest bit tells dark from light; the others describe the module's role.
    for (size_t i = 0; i < m.Dark.size(); ++i) m.Dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

void DrawQrCode(TPage& page, double left, double top, double size, std::string_view text) {
    TQrMatrix m = QrCodeMatrix(text);
    const int quiet = 4;
    // The margin counts on both sides: a 21-module code in a 29 mm square gets modules of 1 mm.
    double module = size / (m.Size + 2 * quiet);
    for (int y = 0; y < m.Size; ++y) {
        int x = 0;
        while (x < m.Size) {
            if (!m.At(x, y)) {
                ++x;
                continue;
            }
            int run = x;
            while (run < m.Size && m.At(run, y)) ++run;
            // one rectangle per run of dark modules keeps the page small
            TRectOp r;
            r.Left = left + (quiet + x) * module;
            r.Top = top + (quiet + y) * module;
            r.Width = (run - x) * module;
            r.Height = module;
            r.Filled = true;
            r.PenWidth = 0;
            page.Ops.emplace_back(r);
            x = run;
        }
    }
}

}  // namespace print
