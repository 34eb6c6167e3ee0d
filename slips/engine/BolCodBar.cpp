/*
 * Derives three forms from the stored 44-digit code: the typeable line, the pattern of wide and
 * narrow elements, and a raster of the bars. Each is worked out again on every call. The image is
 * drawn from the pattern and passes its "Erro" on as text, while the line is cut from fixed
 * positions of the code.
 */
#include "slips/engine/BolCodBar.h"

#include <algorithm>

#include "platform/print/Barcode.h"
#include "slips/engine/BolModulos.h"

namespace {

// Characters [from, from + count) of a text, 1-based, clamped at its end.
std::string_view Part(std::string_view text, size_t from, size_t count) {
    // A start of 0 wraps to a huge unsigned value and also ends here with an empty view.
    if (from - 1 >= text.size()) return {};
    return text.substr(from - 1, count);
}

// A field of the line: its digits with their modulo-10 digit, printed as
// the first five, ".", the rest.
void AppendField(std::string& linha, std::string_view a, std::string_view b = {}) {
    // The longest field is ten digits plus its check digit, which fits.
    char digits[16];
    const size_t size = a.size() + b.size();
    std::copy(a.begin(), a.end(), digits);
    std::copy(b.begin(), b.end(), digits + a.size());
    digits[size] = Modulo10(std::string_view(digits, size))[0];
    const std::string_view field(digits, size + 1);
    linha.append(field.substr(0, 5)).append(1, '.').append(field.substr(std::min<size_t>(5, field.size())));
}

}  // namespace

std::string TBolCodBar::LinhaDigitavel() const {
    std::string linha;
    linha.reserve(54);
    // The line does not follow the order of the code: digits 1 to 4 join 20 to 24, then come 25 to
    // 34 and 35 to 44, and last digit 5 and digits 6 to 19.
    AppendField(linha, Part(Codigo, 1, 4), Part(Codigo, 20, 5));
    linha.push_back(' ');
    AppendField(linha, Part(Codigo, 25, 10));
    linha.push_back(' ');
    AppendField(linha, Part(Codigo, 35, 10));
    linha.append(1, ' ').append(Part(Codigo, 5, 1)).append(1, ' ').append(Part(Codigo, 6, 14));
    return linha;
}

std::string TBolCodBar::GerarPadraoBarras() const {
    if (!std::all_of(Codigo.begin(), Codigo.end(), [](char c) { return c >= '0' && c <= '9'; })) return "Erro";
    return print::Interleaved2of5Pattern(Codigo);
}

TBolImagem TBolCodBar::Imagem() const {
    const std::string padrao = GerarPadraoBarras();
    TBolImagem imagem;
    imagem.Height = kAlturaImagem;
    if (padrao == "Erro") {
        imagem.Texto = padrao;
        return imagem;
    }
    // Each digit has two wide and three narrow elements, 2 x 3 + 3 x 1 = 9 pixels, so 44 digits
    // take 396 besides start and stop.
    for (char c : padrao) imagem.Width += c == '1' ? kLarguraLarga : kLarguraEstreita;
    imagem.Pixels.assign(static_cast<size_t>(imagem.Width) * kAlturaImagem, 0);
    int x = 0;
    for (size_t j = 0; j < padrao.size(); ++j) {
        const int largura = padrao[j] == '1' ? kLarguraLarga : kLarguraEstreita;
        // Even elements are bars, odd ones spaces.
        if (j % 2 == 0)
            for (int y = 0; y < kAlturaImagem; ++y)
                std::fill_n(imagem.Pixels.begin() + y * imagem.Width + x, largura, uint8_t{1});
        x += largura;
    }
    return imagem;
}
