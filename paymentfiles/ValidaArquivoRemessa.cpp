/*
 * Checks a generated bank remittance file against its layout and against the totals the generator
 * counted, and returns the problems as Portuguese messages. The bank code and layout name select
 * record lengths and a rule; ConferenciaRemessa then takes the lines one at a time through Linha,
 * keeping just the header lines, the last line and a few values read from it. Resultado, called
 * after the last line, turns that state into messages, an empty list meaning that no test failed.
 * The lines can come from a vector or straight from disk, and both routes feed the same class.
 */
#include "paymentfiles/ValidaArquivoRemessa.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Lines are single-byte text, so positions are bytes.
std::string Trecho(const std::string& linha, int de, int ate) {
    // Positions are 1-based and inclusive, as in bank layouts: 8 to 8 becomes substr(7, 1). The
    // guard matters because substr throws when the start lies beyond the end; a line that ends
    // inside the range yields the part it has.
    if (de < 1 || static_cast<size_t>(de) > linha.size()) return {};
    return linha.substr(static_cast<size_t>(de - 1), static_cast<size_t>(ate - de + 1));
}

int64_t Numero(const std::string& linha, int de, int ate) { return rtl::StrToInt(Trecho(linha, de, ate)); }

// Selects which positions are read and which tests run. Nenhuma leaves just the length and total
// checks.
enum class Regra { Nenhuma, Brasil, Pagfor500, Cnab240Banco, Hsbc, Unibanco, Citibank };

// L is the record length; T is a separate trailer length, used for bank 745. Zero in L means that
// no length is known for the bank and layout.
struct Comprimento {
    size_t L = 0;
    size_t T = 0;
};

// The order decides: several banks get their length whatever the layout name says, and the name
// settles the rest. Bank 341 gives 240 even with "CNAB 400", while bank 237 with "CNAB 400" passes
// its two own cases and ends at 400.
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

// This choice is separate from the length: banks 33 and 756 have a length of 240 but fall to
// Nenhuma, so their headers and trailers are not examined. Bank 237 needs one of its two layout
// names to get a rule.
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

// Pads the code for messages, so 33 becomes "033". The header tests compare numbers instead, which
// makes "001" in the file equal to bank 1.
std::string PreencheBanco(int64_t banco) {
    std::string s = rtl::IntToStr(banco);
    while (s.size() < 3) s = "0" + s;
    return s;
}

std::string TraillerNaLinha(int64_t n) {
    return "Problemas com o registro Trailler(linha " + rtl::IntToStr(n) + ")! Tente gerá-lo novamente!";
}

}  // namespace

namespace {

// Each failed test is the layout's own message, then the line it found
// wrong and what it found there.
std::string ComCausa(const std::string& mensagem, const std::string& causa) { return mensagem + "\r" + causa + "."; }

std::string NaLinha(int64_t n) { return "A linha " + rtl::IntToStr(n); }

// "A linha N traz "X" na posição P; <esperado>"
std::string Traz(int64_t n, const std::string& linha, int de, int ate, const std::string& esperado) {
    const std::string onde = de == ate ? " na posição " + rtl::IntToStr(de)
                                       : " nas posições " + rtl::IntToStr(de) + " a " + rtl::IntToStr(ate);
    return NaLinha(n) + " traz \"" + Trecho(linha, de, ate) + "\"" + onde + "; " + esperado;
}

// Rounding to two decimals before comparing hides binary residue in summed doubles: 0.1 + 0.2 is
// not exactly 0.3, but both sides read 0.30.
std::string Valor(double v) { return rtl::FormatFloat("0.00", v); }

}  // namespace

// The choices are made once, before any line arrives. Regra is local to this file, so regra_
// stores it as an int and each switch casts it back. The 240-position rules wait for two header
// lines, file and batch; the others wait for one.
ConferenciaRemessa::ConferenciaRemessa(const ControleRemessa& controle) : c_(controle) {
    const Comprimento comp = EscolheComprimento(c_);
    comprimentoL_ = comp.L;
    comprimentoT_ = comp.T;
    regra_ = static_cast<int>(EscolheRegra(c_));
    const Regra r = static_cast<Regra>(regra_);
    linhasHeader_ = (r == Regra::Brasil || r == Regra::Cnab240Banco || r == Regra::Hsbc) ? 2 : 1;
}

// Must be called once per line in file order, since the line number, the header lines and the
// trailer are all recognised by position in the sequence.
void ConferenciaRemessa::Linha(const std::string& linha) {
    ++linhas_;
    // The first line of a wrong length is reported, later ones are not.
    if (tamanho_.empty()) {
        size_t esperado = comprimentoL_;
        bool medir = true;
        // Bank 745 mixes record lengths, so the mark in positions 1-3 picks the expected one; a
        // line with any other mark is not measured.
        if (c_.CodigoBanco == 745) {
            const std::string marca = Trecho(linha, 1, 3);
            if (marca == "PAY") esperado = comprimentoL_;
            else if (marca == "TRL") esperado = comprimentoT_;
            else medir = false;
        }
        // With no known length, n is 0 and any non-empty line is reported; the message then names
        // the bank and layout instead of a required size.
        const auto Exigido = [&](size_t n) -> std::string {
            if (n) return "o leiaute exige " + rtl::IntToStr(static_cast<int64_t>(n));
            return "o banco " + PreencheBanco(c_.CodigoBanco) + " não tem tamanho de registro conhecido no leiaute \"" +
                   c_.LeiautePagfor + "\"";
        };
        if (medir && linha.size() != esperado)
            tamanho_ = ComCausa("Arquivo com erro na linha " + rtl::IntToStr(linhas_) +
                                    " (Tamanho inválido).\rTente gerá-lo novamente!",
                                NaLinha(linhas_) + " tem " + rtl::IntToStr(static_cast<int64_t>(linha.size())) +
                                    " posições; " + Exigido(esperado));
    }
    // Header lines are set aside until the last expected one is in, then tested together. They
    // return here and so never count as a trailer: a file made up of headers alone leaves the
    // trailer fields at their initial values.
    if (linhas_ <= linhasHeader_) {
        (linhas_ == 1 ? primeira_ : segunda_) = linha;
        if (linhas_ == linhasHeader_) ConfereHeader();
        return;
    }
    // After a header failure Resultado stops at that message, so reading trailer values would
    // serve nothing. The length check above still runs for these lines.
    if (!header_.empty()) return;
    // Trailer: the values of the file's last line.
    ultima_ = linha;
    // Each line overwrites the values of the one before, so after the last call they belong to the
    // final line, with no need to know in advance which line that is.
    switch (static_cast<Regra>(regra_)) {
    case Regra::Brasil:
    case Regra::Cnab240Banco:
    case Regra::Hsbc:
        tipo_ = Numero(linha, 8, 8);
        break;
    case Regra::Pagfor500:
        tipo_ = Numero(linha, 1, 1);
        sequencia_ = Numero(linha, 495, 500);
        break;
    case Regra::Unibanco:
        tipo_ = Numero(linha, 1, 1);
        sequencia_ = Numero(linha, 315, 320);
        break;
    case Regra::Citibank:
        marca_ = Trecho(linha, 1, 3);
        // The payment count is read from a TRL line alone, because Resultado uses it just when the
        // last mark is TRL.
        if (marca_ == "TRL") qtdePagamentos_ = Numero(linha, 4, 18);
        break;
    case Regra::Nenhuma:
        break;
    }
}

// Each chain stops at its first failed test, so header_ holds at most one message. The flag is set
// first to tell Resultado that the test has already run.
void ConferenciaRemessa::ConfereHeader() {
    headerConferido_ = true;
    const std::string banco = PreencheBanco(c_.CodigoBanco);
    switch (static_cast<Regra>(regra_)) {
    case Regra::Brasil:
    case Regra::Cnab240Banco:
    case Regra::Hsbc:
        if (Numero(primeira_, 1, 3) != c_.CodigoBanco)
            header_ = ComCausa(kHeaderArquivo, Traz(1, primeira_, 1, 3, "o pagamento é do banco " + banco));
        else if (Numero(primeira_, 8, 8) != 0)
            header_ = ComCausa(kHeaderArquivo, Traz(1, primeira_, 8, 8, "o header de arquivo é do tipo 0"));
        else if (Numero(segunda_, 1, 3) != c_.CodigoBanco)
            header_ = ComCausa(kHeaderLote, Traz(2, segunda_, 1, 3, "o pagamento é do banco " + banco));
        else if (Numero(segunda_, 8, 8) != 1)
            header_ = ComCausa(kHeaderLote, Traz(2, segunda_, 8, 8, "o header de lote é do tipo 1"));
        break;
    case Regra::Pagfor500:
        if (Numero(primeira_, 1, 1) != 0)
            header_ = ComCausa(kHeaderArquivo, Traz(1, primeira_, 1, 1, "o header é do tipo 0"));
        else if (Numero(primeira_, 495, 500) != 1)
            header_ = ComCausa(kHeaderArquivo, Traz(1, primeira_, 495, 500, "o header é o registro 000001"));
        break;
    case Regra::Unibanco: {
        const char* const m = "Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!";
        if (Numero(primeira_, 1, 1) != 0) header_ = ComCausa(m, Traz(1, primeira_, 1, 1, "o header é do tipo 0"));
        else if (Numero(primeira_, 315, 320) != 1)
            header_ = ComCausa(m, Traz(1, primeira_, 315, 320, "o header é o registro 000001"));
        break;
    }
    // No header test for these two: the first line is consumed unchecked and header_ stays empty,
    // so the later lines are still read.
    case Regra::Citibank:
    case Regra::Nenhuma:
        break;
    }
}

// Messages come in a fixed order: length, header, trailer, counts, total. The length message does
// not prevent the later tests, but a header message ends the list.
std::vector<std::string> ConferenciaRemessa::Resultado() {
    std::vector<std::string> msgs;
    if (!tamanho_.empty()) msgs.push_back(tamanho_);
    // A file shorter than its headers: a missing line reads as empty text.
    if (!headerConferido_) ConfereHeader();
    if (!header_.empty()) {
        msgs.push_back(header_);
        return msgs;
    }
    const int64_t n = std::max(linhas_, linhasHeader_);
    const std::string trailer9 = "o trailer de arquivo é do tipo 9";
    switch (static_cast<Regra>(regra_)) {
    case Regra::Brasil:
    case Regra::Hsbc:
        if (tipo_ != 9) msgs.push_back(ComCausa(kSemTrailler, Traz(n, ultima_, 8, 8, trailer9)));
        break;
    case Regra::Pagfor500:
        // The trailer's own sequence number must equal the number of lines read: a 10-line file
        // ends in 000010. Since this is an else branch, lines are reported missing only when the
        // last record is a trailer.
        if (tipo_ != 9) msgs.push_back(ComCausa(kSemTrailler, Traz(n, ultima_, 1, 1, trailer9)));
        else if (n != sequencia_)
            msgs.push_back(ComCausa(kFaltandoLinhas, Traz(n, ultima_, 495, 500, "o arquivo tem " + rtl::IntToStr(n) +
                                                                                   " linhas")));
        break;
    // Same type test as Brasil and Hsbc, but the message used here names the line number.
    case Regra::Cnab240Banco:
        if (tipo_ != 9) msgs.push_back(ComCausa(TraillerNaLinha(n), Traz(n, ultima_, 8, 8, trailer9)));
        break;
    case Regra::Unibanco:
        if (tipo_ != 9) msgs.push_back(ComCausa(TraillerNaLinha(n), Traz(n, ultima_, 1, 1, trailer9)));
        else if (n != sequencia_)
            msgs.push_back(ComCausa(kFaltandoLinhas, Traz(n, ultima_, 315, 320, "o arquivo tem " + rtl::IntToStr(n) +
                                                                                   " linhas")));
        break;
    case Regra::Citibank:
        // The trailer states the number of payments and is itself one line more: 5 payments make 6
        // lines.
        if (marca_ != "TRL") msgs.push_back(ComCausa(TraillerNaLinha(n), Traz(n, ultima_, 1, 3, "o trailer é TRL")));
        else if (n != qtdePagamentos_ + 1)
            msgs.push_back(ComCausa(kFaltandoLinhas,
                                    Traz(n, ultima_, 4, 18, "o arquivo tem " + rtl::IntToStr(n - 1) + " pagamentos")));
        break;
    case Regra::Nenhuma:
        break;
    }

    // Counts: detail records against what the generator counted.
    const char* const titulosLancamentos =
        "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!";
    const char* const titulos =
        "A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!";
    // A lambda, so the explanatory text is built just when a count test fails.
    const auto contados = [&] {
        return "Foram gravados " + rtl::IntToStr(c_.QtdeRegistros) + " registros, " +
               rtl::IntToStr(c_.QtdeRegistrosControle) + " deles de controle (headers e trailers), e contados " +
               rtl::IntToStr(c_.QtdeTitulos) + " títulos";
    };
    switch (static_cast<Regra>(regra_)) {
    case Regra::Brasil:
        // Compares the generator's own counters and not the lines read: 10 records with 4 control
        // records must leave 6 titles.
        if (c_.QtdeRegistros - c_.QtdeRegistrosControle != c_.QtdeTitulos)
            msgs.push_back(ComCausa(titulosLancamentos, contados()));
        break;
    case Regra::Pagfor500:
        // This test uses the lines actually read, less one header and one trailer: 10 lines must
        // stand for 8 titles.
        if (n - 2 != c_.QtdeTitulos)
            msgs.push_back(ComCausa(titulos, "As linhas 2 a " + rtl::IntToStr(n - 1) + " trazem " +
                                                 rtl::IntToStr(n - 2) + " títulos; foram gerados " +
                                                 rtl::IntToStr(c_.QtdeTitulos)));
        break;
    case Regra::Cnab240Banco:
    case Regra::Hsbc:
        if (c_.QtdeRegistros - c_.QtdeRegistrosControle != c_.QtdeTitulos) msgs.push_back(ComCausa(titulos, contados()));
        break;
    case Regra::Unibanco:
        if (c_.QtdeRegistros + c_.QtdeRegistrosControle != c_.QtdeTitulos) msgs.push_back(ComCausa(titulos, contados()));
        break;
    case Regra::Citibank:
    case Regra::Nenhuma:
        break;
    }

    // Total, compared as the two-decimal texts.
    if (Valor(c_.SomaValorPagamento) != Valor(c_.ValorTotalPagar))
        msgs.push_back(ComCausa("O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!",
                                "Os pagamentos gravados somam " + Valor(c_.SomaValorPagamento) +
                                    "; o Valor Total a Pagar é " + Valor(c_.ValorTotalPagar)));
    return msgs;
}

// Same checks for lines already in memory, without line ends, since the length test measures each
// string whole.
std::vector<std::string> ValidaLinhasRemessa(const std::vector<std::string>& linhas, const ControleRemessa& controle) {
    ConferenciaRemessa conferencia(controle);
    for (const std::string& l : linhas) conferencia.Linha(l);
    return conferencia.Resultado();
}

namespace {

// Hands the lines of a file to ler one at a time; a line ends at CR LF, CR or
// LF, as a text-file reader sees it.
template <class F>
void PercorreLinhas(const std::string& caminho, F&& ler) {
    // Binary mode keeps CR and LF as stored, so the splitting below sees the same bytes on every
    // platform.
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw rtl::Exception("Não foi possível abrir o arquivo " + caminho + " para conferência.");
    std::string linha;
    // Both flags outlive a block: a line may continue in the next one, and a CR may end one block
    // while its LF opens the next.
    bool temLinha = false, depoisDeCr = false;
    char bloco[1 << 16];
    // The last read usually comes up short and fails the stream, yet its bytes still count; gcount
    // lets them through, and the following read returns 0 and ends the loop.
    while (in.read(bloco, sizeof bloco) || in.gcount() > 0) {
        const char* p = bloco;
        const char* const fim = bloco + in.gcount();
        // The next CR and the next LF of the block, each searched again only once passed.
        const char* cr = nullptr;
        const char* lf = nullptr;
        // Keeps the position found until p moves past it, and stores fim when the character is
        // absent. A block with LF alone is thus scanned once for CR instead of once per line.
        const auto proximo = [&](const char*& achado, char ch) {
            if (!achado || achado < p) {
                achado = static_cast<const char*>(std::memchr(p, ch, static_cast<size_t>(fim - p)));
                if (!achado) achado = fim;
            }
            return achado;
        };
        while (p < fim) {
            // Skips the LF of a CR LF pair so that it does not produce an extra empty line. If
            // that LF was the block's last byte, p reaches fim and the next block is read.
            if (depoisDeCr && *p == '\n') ++p;
            depoisDeCr = false;
            if (p == fim) break;
            // The line's text up to its end, taken whole.
            const char* const quebra = std::min(proximo(cr, '\r'), proximo(lf, '\n'));
            if (quebra > p) {
                linha.append(p, quebra);
                temLinha = true;
            }
            // No line end in the rest of the block: the text stays in linha and the next block is
            // appended to it.
            if (quebra == fim) break;
            depoisDeCr = *quebra == '\r';
            // Empty lines are handed over too. ler receives the reused buffer, so it must copy
            // whatever it wants to keep before linha is cleared.
            ler(linha);
            linha.clear();
            temLinha = false;
            p = quebra + 1;
        }
    }
    // Tells a read error from the normal end of the file, so that a partly read file is not taken
    // for a short one.
    if (in.bad()) throw rtl::Exception("Erro ao ler o arquivo " + caminho + ".");
    // Hands over a last line that has no line end. A file that does end with one adds no empty
    // line here, so the line count stays right.
    if (temLinha) ler(linha);
}

}  // namespace

// Loads the whole file, so memory grows with its size.
std::vector<std::string> LeLinhasArquivo(const std::string& caminho) {
    std::vector<std::string> linhas;
    PercorreLinhas(caminho, [&](const std::string& l) { linhas.push_back(l); });
    return linhas;
}

// A file that cannot be opened or read raises an exception; the returned messages concern the
// content alone.
std::vector<std::string> ValidaArquivoRemessa(const std::string& caminho, const ControleRemessa& controle) {
    // Read line by line: the check holds a few lines, whatever the file's size.
    ConferenciaRemessa conferencia(controle);
    PercorreLinhas(caminho, [&](const std::string& l) { conferencia.Linha(l); });
    return conferencia.Resultado();
}
