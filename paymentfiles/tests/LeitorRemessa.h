#pragma once
// An independent reader of the banks' own remittance layouts for tests: it
// knows only where each layout keeps its lengths, sequence numbers, counts and
// sums, and checks a file's trailer against the lines above it.
#include <cstdint>
#include <string>
#include <vector>

#include "paymentfiles/tests/LeitorCnab240.h"

namespace leitor {

inline int64_t Numero(const std::string& linha, int de, int ate) { return Numero(Campo(linha, de, ate)); }

// Lines of a CR LF file; a line without its CR LF is reported by name.
inline std::vector<std::string> Linhas(const std::string& conteudo, std::vector<std::string>& problemas) {
    std::vector<std::string> v;
    size_t i = 0;
    while (i < conteudo.size()) {
        const size_t fim = conteudo.find("\r\n", i);
        if (fim == std::string::npos) {
            problemas.push_back("last line without CR LF");
            v.push_back(conteudo.substr(i));
            break;
        }
        v.push_back(conteudo.substr(i, fim - i));
        i = fim + 2;
    }
    return v;
}

struct Sequencia {
    int de, ate;
};

// What one layout promises about its lines.
struct Leiaute {
    size_t tamanho;            // every line, or the detail lines when tamanhoTrailer is set
    size_t tamanhoTrailer = 0; // 0: the same as tamanho
    Sequencia sequencia{0, 0}; // each line's own number (1, 2, ...), when the layout has one
    int primeiroDetalhe = 1;   // 0-based index of the first detail line
    Sequencia valorDetalhe{0, 0};
    Sequencia somaTrailer{0, 0};
    Sequencia linhasTrailer{0, 0};   // number of lines of the file
    Sequencia detalhesTrailer{0, 0}; // number of detail lines
};

inline std::vector<std::string> Confere(const std::string& conteudo, const Leiaute& l) {
    std::vector<std::string> problemas;
    const std::vector<std::string> linhas = Linhas(conteudo, problemas);
    if (linhas.size() < 2) return {"fewer than two lines"};
    const std::string& trailer = linhas.back();
    for (size_t n = 0; n < linhas.size(); ++n) {
        const bool ultima = n + 1 == linhas.size();
        const size_t esperado = ultima && l.tamanhoTrailer ? l.tamanhoTrailer : l.tamanho;
        if (linhas[n].size() != esperado)
            problemas.push_back("line " + std::to_string(n + 1) + " has " + std::to_string(linhas[n].size()) + " positions");
        else if (l.sequencia.de && Numero(linhas[n], l.sequencia.de, l.sequencia.ate) != static_cast<int64_t>(n + 1))
            problemas.push_back("line " + std::to_string(n + 1) + " carries sequence " +
                                Campo(linhas[n], l.sequencia.de, l.sequencia.ate));
    }
    if (!problemas.empty()) return problemas;
    const int64_t detalhes = static_cast<int64_t>(linhas.size()) - l.primeiroDetalhe - 1;
    if (l.linhasTrailer.de && Numero(trailer, l.linhasTrailer.de, l.linhasTrailer.ate) != static_cast<int64_t>(linhas.size()))
        problemas.push_back("trailer line count " + Campo(trailer, l.linhasTrailer.de, l.linhasTrailer.ate));
    if (l.detalhesTrailer.de && Numero(trailer, l.detalhesTrailer.de, l.detalhesTrailer.ate) != detalhes)
        problemas.push_back("trailer detail count " + Campo(trailer, l.detalhesTrailer.de, l.detalhesTrailer.ate));
    if (l.somaTrailer.de) {
        int64_t soma = 0;
        for (size_t n = static_cast<size_t>(l.primeiroDetalhe); n + 1 < linhas.size(); ++n)
            soma += Numero(linhas[n], l.valorDetalhe.de, l.valorDetalhe.ate);
        if (Numero(trailer, l.somaTrailer.de, l.somaTrailer.ate) != soma)
            problemas.push_back("trailer sum " + Campo(trailer, l.somaTrailer.de, l.somaTrailer.ate) + " but details add up to " +
                                std::to_string(soma));
    }
    return problemas;
}

// The layouts as their banks publish them.
inline const Leiaute kPagfor{500, 0, {495, 500}, 1, {205, 219}, {8, 24}, {2, 7}, {0, 0}};
inline const Leiaute kSafra{400, 0, {395, 400}, 1, {367, 379}, {125, 139}, {395, 400}, {0, 0}};
inline const Leiaute kUnibanco{320, 0, {315, 320}, 1, {55, 67}, {8, 20}, {21, 26}, {0, 0}};
inline const Leiaute kCitiBank{600, 100, {0, 0}, 0, {0, 0}, {0, 0}, {0, 0}, {4, 18}};

inline std::string Junta(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + "; ";
    return s;
}

}  // namespace leitor
