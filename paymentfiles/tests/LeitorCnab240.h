#pragma once
// A reader of CNAB 240 remittance files written for the tests alone: it knows
// nothing of the generators' tables and checks a file as a bank would, line
// length, record order, the numbering inside each lote and every trailer's
// counts and sums against the lines above it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace leitor {

inline std::string Campo(const std::string& linha, int de, int ate) {
    if (static_cast<int>(linha.size()) < ate) return "<curta>";
    return linha.substr(static_cast<size_t>(de - 1), static_cast<size_t>(ate - de + 1));
}

inline int64_t Numero(const std::string& texto) {
    int64_t n = 0;
    for (char c : texto) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// How a bank's file carries amounts: the cents that a detail record adds to
// its lote (0 for records that repeat an amount already counted), and the
// total that a lote trailer declares, given the segments of its lote.
struct Regras {
    std::function<int64_t(const std::string& detalhe)> ValorDetalhe;
    std::function<int64_t(const std::string& trailer, const std::string& segmentos)> TotalTrailer;
};

// Every disagreement found, one text each; empty for a sound file.
inline std::vector<std::string> Confere(const std::vector<std::string>& linhas, const Regras& regras) {
    std::vector<std::string> erros;
    const auto erro = [&](size_t i, const std::string& texto) {
        erros.push_back("line " + std::to_string(i + 1) + ": " + texto);
    };
    int64_t lotes = 0;
    bool dentroDoLote = false;
    std::string loteAtual, segmentos;
    int64_t detalhes = 0, soma = 0;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        if (l.size() != 240) {
            erro(i, "length " + std::to_string(l.size()));
            continue;
        }
        const char tipo = l[7];
        if (tipo == '0') {
            if (i != 0) erro(i, "file header not first");
        } else if (tipo == '1') {
            if (dentroDoLote) erro(i, "lote header inside lote " + loteAtual);
            dentroDoLote = true;
            loteAtual = Campo(l, 4, 7);
            segmentos.clear();
            detalhes = soma = 0;
            ++lotes;
        } else if (tipo == '3') {
            if (!dentroDoLote || Campo(l, 4, 7) != loteAtual) erro(i, "detail outside its lote");
            ++detalhes;
            if (Numero(Campo(l, 9, 13)) != detalhes) erro(i, "sequence " + Campo(l, 9, 13));
            segmentos += l[13];
            soma += regras.ValorDetalhe(l);
        } else if (tipo == '5') {
            if (!dentroDoLote || Campo(l, 4, 7) != loteAtual) {
                erro(i, "lote trailer without its lote header");
                continue;
            }
            if (Numero(Campo(l, 18, 23)) != detalhes + 2)
                erro(i, "lote count " + Campo(l, 18, 23) + ", lines " + std::to_string(detalhes + 2));
            const int64_t total = regras.TotalTrailer(l, segmentos);
            if (total != soma) erro(i, "lote total " + std::to_string(total) + ", details " + std::to_string(soma));
            dentroDoLote = false;
        } else if (tipo == '9') {
            if (i + 1 != linhas.size()) erro(i, "file trailer not last");
            if (Numero(Campo(l, 18, 23)) != lotes) erro(i, "file trailer lotes " + Campo(l, 18, 23));
            if (Numero(Campo(l, 24, 29)) != static_cast<int64_t>(linhas.size()))
                erro(i, "file trailer lines " + Campo(l, 24, 29));
        } else {
            erro(i, std::string("record type ") + tipo);
        }
    }
    if (dentroDoLote) erros.push_back("lote " + loteAtual + " without trailer");
    if (linhas.empty() || linhas.back().size() < 8 || linhas.back()[7] != '9') erros.push_back("no file trailer");
    return erros;
}

// The segment letters of the detail records, "J52" for a J-52, with record
// types for the other lines: "0 1 A B 5 9".
inline std::string Estrutura(const std::vector<std::string>& linhas) {
    std::string s;
    for (const auto& l : linhas) {
        if (!s.empty()) s += ' ';
        if (l.size() < 14) {
            s += '?';
        } else if (l[7] == '3') {
            s += l[13];
            if (l[13] == 'J' && Campo(l, 18, 19) == "52") s += "52";
        } else {
            s += l[7];
        }
    }
    return s;
}

// Positions 9-13 of the detail records, blank-separated.
inline std::string Sequencias(const std::vector<std::string>& linhas) {
    std::string s;
    for (const auto& l : linhas)
        if (l.size() >= 13 && l[7] == '3') s += (s.empty() ? "" : " ") + Campo(l, 9, 13);
    return s;
}

inline std::string LeArquivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compares a written file with its checked-in expected file. On a difference
// the written file is left in the build tree for review; the expected file is
// only ever replaced by hand.
inline void ComparaComGolden(const std::string& escrito, const std::string& nomeGolden) {
    namespace fs = std::filesystem;
    const fs::path esperado = fs::path(KORVA_SOURCE_DIR) / "paymentfiles/tests/golden" / nomeGolden;
    ASSERT_TRUE(fs::exists(esperado)) << "missing golden file " << esperado;
    if (LeArquivo(escrito) != LeArquivo(esperado)) {
        const fs::path revisar = fs::path(KORVA_BINARY_DIR) / "tmp" / nomeGolden;
        fs::create_directories(revisar.parent_path());
        fs::copy_file(escrito, revisar, fs::copy_options::overwrite_existing);
        FAIL() << "the file differs from " << esperado << "; written file left at " << revisar;
    }
}

}  // namespace leitor
