#include "slips/engine/BolCodBar.h"

#include <algorithm>

#include "platform/print/Barcode.h"
#include "slips/engine/BolModulos.h"

namespace {

// Positions are 1-based and clamp at the end of the text, as Copy does.
std::string Part(const std::string& text, size_t from, size_t count) {
    if (from - 1 >= text.size()) return std::string();
    return text.substr(from - 1, count);
}

// "first 5" + "." + the rest of a field.
std::string Dotted(const std::string& field) {
    return Part(field, 1, 5) + "." + Part(field, 6, field.size());
}

}  // namespace

std::string TBolCodBar::LinhaDigitavel() const {
    std::string campo1 = Part(Codigo, 1, 4) + Part(Codigo, 20, 5);
    campo1 += Modulo10(campo1);
    std::string campo2 = Part(Codigo, 25, 10);
    campo2 += Modulo10(campo2);
    std::string campo3 = Part(Codigo, 35, 10);
    campo3 += Modulo10(campo3);
    return Dotted(campo1) + " " + Dotted(campo2) + " " + Dotted(campo3) + " " + Part(Codigo, 5, 1) + " " +
           Part(Codigo, 6, 14);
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
