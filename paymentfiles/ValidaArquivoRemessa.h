#pragma once
// The check of a written remittance file against what its bank layout
// promises: line lengths, headers, trailer, counts and the total.
#include <cstdint>
#include <string>
#include <vector>

// What the generator leaves for the check.
struct ControleRemessa {
    int64_t CodigoBanco = 0;          // batch CODIGO_BANCO, compared as a number
    std::string LeiautePagfor;        // batch LEIAUTE_PAGFOR, compared exactly
    double SomaValorPagamento = 0;
    double ValorTotalPagar = 0;
    int64_t QtdeRegistros = 0;
    int64_t QtdeRegistrosControle = 0;
    int64_t QtdeTitulos = 0;
};

// The messages of every failed test, in the order the check shows them; an
// empty result means the file passed. A position that must hold a whole
// number and does not raises rtl::EConvertError, which ends the run.
std::vector<std::string> ValidaLinhasRemessa(const std::vector<std::string>& linhas, const ControleRemessa& controle);

// The lines of a remittance file as written (single-byte text, CRLF); raises
// rtl::Exception when the file cannot be read.
std::vector<std::string> LeLinhasArquivo(const std::string& caminho);

// Reads the file back and checks it.
std::vector<std::string> ValidaArquivoRemessa(const std::string& caminho, const ControleRemessa& controle);
