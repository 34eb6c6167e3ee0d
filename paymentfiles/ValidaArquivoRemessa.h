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

// The check fed one line at a time, in file order, so that a file of any
// size is checked holding a few of its lines.
class ConferenciaRemessa {
public:
    explicit ConferenciaRemessa(const ControleRemessa& controle);
    void Linha(const std::string& linha);
    // The messages of every failed test, as ValidaLinhasRemessa gives them.
    std::vector<std::string> Resultado();

private:
    void ConfereHeader();

    ControleRemessa c_;
    size_t comprimentoL_ = 0, comprimentoT_ = 0;
    int regra_ = 0;
    int64_t linhasHeader_ = 1;  // lines the header check reads
    int64_t linhas_ = 0;
    std::string tamanho_, header_;
    bool headerConferido_ = false;
    std::string primeira_, segunda_, ultima_;
    int64_t tipo_ = 0, sequencia_ = 0, qtdePagamentos_ = 0;
    std::string marca_;
};

// The messages of every failed test, in the order the check shows them; an
// empty result means the file passed. Each message is the layout's own text,
// then the line found wrong and what it holds there. A position that must hold a whole
// number and does not raises rtl::EConvertError, which ends the run.
std::vector<std::string> ValidaLinhasRemessa(const std::vector<std::string>& linhas, const ControleRemessa& controle);

// The lines of a remittance file as written (single-byte text, CRLF); raises
// rtl::Exception when the file cannot be read.
std::vector<std::string> LeLinhasArquivo(const std::string& caminho);

// Reads the file back and checks it.
std::vector<std::string> ValidaArquivoRemessa(const std::string& caminho, const ControleRemessa& controle);
