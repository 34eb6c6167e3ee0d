#pragma once
// The tests' own check of a slip's digits, apart from the engine's routines:
// a typeable line's field digits (modulo 10) and the bar code's general digit
// (modulo 11, weights 2 to 9; 0, 10 and 11 become 1).
#include <string>

namespace conferencia {

inline int Mod10(const std::string& d) {
    int soma = 0, peso = 2;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        int p = (*it - '0') * peso;
        soma += p / 10 + p % 10;
        peso = peso == 2 ? 1 : 2;
    }
    return (10 - soma % 10) % 10;
}

inline int Mod11Geral(const std::string& codigo43) {
    int soma = 0, peso = 2;
    for (auto it = codigo43.rbegin(); it != codigo43.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    int d = 11 - soma % 11;
    return d == 0 || d == 10 || d == 11 ? 1 : d;
}

}  // namespace conferencia
