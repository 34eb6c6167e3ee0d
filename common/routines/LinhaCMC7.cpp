/*
 * Splits a cheque's CMC-7 line into its parts: the separators are stripped first, and nothing is
 * returned unless the length, the digits and all three check digits hold.
 */
#include "common/routines/LinhaCMC7.h"

#include <algorithm>
#include <cctype>

#include "common/routines/Rotinas.h"
#include "common/routines/U_Arquivos.h"

std::optional<TLinhaCMC7> DivideCMC7(const std::string& linha) {
    const std::string codigo = LimpaCMC7(linha);
    if (codigo.size() != 30 ||
        !std::all_of(codigo.begin(), codigo.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    // Positions are 1-based and inclusive: confere(19, 1, 7) sums codigo[0..6] and compares with
    // codigo[18].
    const auto confere = [&](size_t posicaoDigito, size_t inicio, size_t fim) {
        const std::string_view campo(codigo.data() + inicio - 1, fim - inicio + 1);
        return DigitoSomaModulo10(SomaModulo10(campo)) == codigo[posicaoDigito - 1] - '0';
    };
    if (!confere(19, 1, 7) || !confere(8, 9, 18) || !confere(30, 20, 29)) return std::nullopt;
    return TLinhaCMC7{codigo.substr(0, 3), codigo.substr(3, 4), codigo.substr(11, 6), codigo.substr(23, 6), codigo};
}
