#pragma once
// The 44-digit slip bar code, its typeable line and its interleaved 2 of 5 image.
#include <cstdint>
#include <string>
#include <vector>

// A small black-and-white raster: one byte per pixel, 1 = black.
struct TBolImagem {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // row by row
    std::string Texto;            // text drawn at (0, 0) instead of bars ("Erro")
    bool Preto(int x, int y) const { return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)] != 0; }
};

class TBolCodBar {
public:
    std::string Codigo;  // 44 digits

    // "ddddd.ddddd ddddd.dddddd ddddd.dddddd d dddddddddddddd"; a shorter
    // code gives shorter groups.
    std::string LinhaDigitavel() const;
    // "0" narrow, "1" wide, bars and spaces alternating; "Erro" when the code
    // holds a non-digit.
    std::string GerarPadraoBarras() const;
    // 50 pixels high, 1 pixel per narrow and 3 per wide element.
    TBolImagem Imagem() const;

    static constexpr int kAlturaImagem = 50;
    static constexpr int kLarguraEstreita = 1;
    static constexpr int kLarguraLarga = 3;
};
