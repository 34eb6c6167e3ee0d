#include "paymentfiles/ValidaArquivoRemessa.h"

#include <fstream>
#include <iterator>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Lines are single-byte text, so positions are bytes.
std::string Trecho(const std::string& linha, int de, int ate) {
    if (de < 1 || static_cast<size_t>(de) > linha.size()) return {};
    return linha.substr(static_cast<size_t>(de - 1), static_cast<size_t>(ate - de + 1));
}

int64_t Numero(const std::string& linha, int de, int ate) { return rtl::StrToInt(Trecho(linha, de, ate)); }

enum class Regra { Nenhuma, Brasil, Pagfor500, Cnab240Banco, Hsbc, Unibanco, Citibank };

struct Comprimento {
    size_t L = 0;
    size_t T = 0;
};

Comprimento EscolheComprimento(const ControleRemessa& c) {
    const int64_t b = c.CodigoBanco;
    const std::string& l = c.LeiautePagfor;
    if (b == 1) return {240, 0};
    if (b == 237 && l == "CNAB 500") return {500, 0};
    if (b == 237 && l == "CNAB 240") return {240, 0};
    if (b == 341 || b == 356 || b == 399 || b == 33 || b == 756) return {240, 0};
    if (b == 409) return {320, 0};
    if (l == "CNAB 240") return {240, 0};
    if (b == 745) return {600, 100};
    if (l == "CNAB 320") return {320, 0};
    if (l == "CNAB 400") return {400, 0};
    if (l == "CNAB 500") return {500, 0};
    if (l == "CNAB 600") return {600, 0};
    return {0, 0};
}

Regra EscolheRegra(const ControleRemessa& c) {
    const int64_t b = c.CodigoBanco;
    if (b == 1) return Regra::Brasil;
    if (b == 237 && c.LeiautePagfor == "CNAB 500") return Regra::Pagfor500;
    if ((b == 237 && c.LeiautePagfor == "CNAB 240") || b == 341 || b == 356) return Regra::Cnab240Banco;
    if (b == 399) return Regra::Hsbc;
    if (b == 409) return Regra::Unibanco;
    if (b == 745) return Regra::Citibank;
    return Regra::Nenhuma;
}

const char* const kHeaderArquivo = "Problemas com o Header do arquivo, tente gerá-lo novamente!";
const char* const kHeaderLote = "Problemas com o Header do Lote, tente gerá-lo novamente!";
const char* const kSemTrailler =
    "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!";
const char* const kFaltandoLinhas = "Faltando linhas no arquivo, tente gerá-lo novamente!";

std::string TraillerNaLinha(int64_t n) {
    return "Problemas com o registro Trailler(linha " + rtl::IntToStr(n) + ")! Tente gerá-lo novamente!";
}

}  // namespace

std::vector<std::string> ValidaLinhasRemessa(const std::vector<std::string>& linhas, const ControleRemessa& c) {
    std::vector<std::string> msgs;
    const Comprimento comp = EscolheComprimento(c);
    const Regra regra = EscolheRegra(c);

    // First pass: the first line of a wrong length is reported, later ones are not.
    for (size_t i = 0; i < linhas.size(); ++i) {
        const std::string& linha = linhas[i];
        size_t esperado;
        if (c.CodigoBanco == 745) {
            const std::string marca = Trecho(linha, 1, 3);
            if (marca == "PAY") esperado = comp.L;
            else if (marca == "TRL") esperado = comp.T;
            else continue;
        } else {
            esperado = comp.L;
        }
        if (linha.size() != esperado) {
            msgs.push_back("Arquivo com erro na linha " + rtl::IntToStr(static_cast<int64_t>(i + 1)) +
                           " (Tamanho inválido).\rTente gerá-lo novamente!");
            break;
        }
    }

    // Second pass: headers. A missing line reads as empty text.
    auto linha = [&](size_t n) -> std::string { return n <= linhas.size() ? linhas[n - 1] : std::string(); };
    int64_t n = 1;
    const std::string primeira = linha(1);
    switch (regra) {
    case Regra::Brasil:
    case Regra::Cnab240Banco:
    case Regra::Hsbc: {
        if (Numero(primeira, 1, 3) != c.CodigoBanco || Numero(primeira, 8, 8) != 0) {
            msgs.push_back(kHeaderArquivo);
            return msgs;
        }
        n = 2;
        const std::string segunda = linha(2);
        if (Numero(segunda, 1, 3) != c.CodigoBanco || Numero(segunda, 8, 8) != 1) {
            msgs.push_back(kHeaderLote);
            return msgs;
        }
        break;
    }
    case Regra::Pagfor500:
        if (Numero(primeira, 1, 1) != 0 || Numero(primeira, 495, 500) != 1) {
            msgs.push_back(kHeaderArquivo);
            return msgs;
        }
        break;
    case Regra::Unibanco:
        if (Numero(primeira, 1, 1) != 0 || Numero(primeira, 315, 320) != 1) {
            msgs.push_back("Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!");
            return msgs;
        }
        break;
    case Regra::Citibank:
    case Regra::Nenhuma:
        break;
    }

    // Trailer: the values of the file's last line.
    int64_t tipo = 0, sequencia = 0, qtdePagamentos = 0;
    std::string marca;
    for (size_t i = static_cast<size_t>(n); i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        ++n;
        switch (regra) {
        case Regra::Brasil:
        case Regra::Cnab240Banco:
        case Regra::Hsbc:
            tipo = Numero(l, 8, 8);
            break;
        case Regra::Pagfor500:
            tipo = Numero(l, 1, 1);
            sequencia = Numero(l, 495, 500);
            break;
        case Regra::Unibanco:
            tipo = Numero(l, 1, 1);
            sequencia = Numero(l, 315, 320);
            break;
        case Regra::Citibank:
            marca = Trecho(l, 1, 3);
            if (marca == "TRL") qtdePagamentos = Numero(l, 4, 18);
            break;
        case Regra::Nenhuma:
            break;
        }
    }
    switch (regra) {
    case Regra::Brasil:
    case Regra::Hsbc:
        if (tipo != 9) msgs.push_back(kSemTrailler);
        break;
    case Regra::Pagfor500:
        if (tipo != 9) msgs.push_back(kSemTrailler);
        else if (n != sequencia) msgs.push_back(kFaltandoLinhas);
        break;
    case Regra::Cnab240Banco:
        if (tipo != 9) msgs.push_back(TraillerNaLinha(n));
        break;
    case Regra::Unibanco:
        if (tipo != 9) msgs.push_back(TraillerNaLinha(n));
        else if (n != sequencia) msgs.push_back(kFaltandoLinhas);
        break;
    case Regra::Citibank:
        if (marca != "TRL") msgs.push_back(TraillerNaLinha(n));
        else if (n != qtdePagamentos + 1) msgs.push_back(kFaltandoLinhas);
        break;
    case Regra::Nenhuma:
        break;
    }

    // Counts: detail records against what the generator counted.
    const char* const titulosLancamentos =
        "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!";
    const char* const titulos =
        "A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!";
    switch (regra) {
    case Regra::Brasil:
        if (c.QtdeRegistros - c.QtdeRegistrosControle != c.QtdeTitulos) msgs.push_back(titulosLancamentos);
        break;
    case Regra::Pagfor500:
        if (n - 2 != c.QtdeTitulos) msgs.push_back(titulos);
        break;
    case Regra::Cnab240Banco:
    case Regra::Hsbc:
        if (c.QtdeRegistros - c.QtdeRegistrosControle != c.QtdeTitulos) msgs.push_back(titulos);
        break;
    case Regra::Unibanco:
        if (c.QtdeRegistros + c.QtdeRegistrosControle != c.QtdeTitulos) msgs.push_back(titulos);
        break;
    case Regra::Citibank:
    case Regra::Nenhuma:
        break;
    }

    // Total, compared as the two-decimal texts.
    if (rtl::FormatFloat("0.00", c.SomaValorPagamento) != rtl::FormatFloat("0.00", c.ValorTotalPagar))
        msgs.push_back("O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!");
    return msgs;
}

std::vector<std::string> LeLinhasArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw rtl::Exception("Não foi possível abrir o arquivo " + caminho + " para conferência.");
    std::string conteudo;
    char bloco[1 << 16];
    while (in.read(bloco, sizeof bloco) || in.gcount() > 0) conteudo.append(bloco, static_cast<size_t>(in.gcount()));
    if (in.bad()) throw rtl::Exception("Erro ao ler o arquivo " + caminho + ".");
    // A line ends at CR LF, CR or LF, as a text-file reader sees it.
    std::vector<std::string> linhas;
    size_t inicio = 0;
    for (size_t i = 0; i < conteudo.size(); ++i) {
        const char ch = conteudo[i];
        if (ch != '\r' && ch != '\n') continue;
        linhas.emplace_back(conteudo, inicio, i - inicio);
        if (ch == '\r' && i + 1 < conteudo.size() && conteudo[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < conteudo.size()) linhas.emplace_back(conteudo, inicio);
    return linhas;
}

std::vector<std::string> ValidaArquivoRemessa(const std::string& caminho, const ControleRemessa& controle) {
    return ValidaLinhasRemessa(LeLinhasArquivo(caminho), controle);
}
