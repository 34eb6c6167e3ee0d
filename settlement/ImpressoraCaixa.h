#pragma once
// The cash-register printer: text with escape codes sent in pieces, each
// piece leaving at once (cp1252). The port is the setting KORVA_PORTA_CAIXA
// ("LPT1" when not set); a port that cannot be opened or written raises
// "Erro na comunicação com a impressora!".
#include <string>
#include <string_view>

namespace settlement {

class TImpressoraCaixa {
public:
    TImpressoraCaixa();
    // Checks that the port opens for writing.
    void Abre();
    // Writes the piece and lets it go (the port is opened for each piece).
    void Escreve(std::string_view texto);
    // Nothing stays open between pieces; closing never fails.
    void Fecha() {}
    const std::string& Porta() const { return porta_; }

private:
    std::string porta_;
};

inline constexpr const char* kErroImpressoraCaixa = "Erro na comunicação com a impressora!";

}  // namespace settlement
