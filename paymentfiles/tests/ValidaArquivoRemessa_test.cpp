/*
 * Checks the validation of a finished remittance file, both on lines held in memory and on files
 * read from disk. Small builders make blank-filled lines that carry little more than the positions
 * the rules look at, and a table pairs such lines with the generator's control figures and the
 * exact messages expected. The file tests write bytes to a temporary file, read it back through
 * the same line reader and remove it. The last test covers input that raises an exception instead
 * of giving a message.
 */
#include "paymentfiles/ValidaArquivoRemessa.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace {

// A CNAB 240 style line: bank code at 1-3, record type at 8.
std::string Cnab(const std::string& banco, char tipo, size_t tamanho = 240) {
    // Three digits of bank and four zeros put the type at position 8, so banco must have exactly
    // three characters. The resize then pads or cuts, which is how the short lines are made.
    std::string l = banco + "0000" + tipo;
    l.resize(tamanho, ' ');
    return l;
}

// A line with its record type at 1 and a six-digit sequence at its end.
std::string ComSequencia(char tipo, const std::string& seq, size_t tamanho) {
    std::string l(tamanho, ' ');
    l[0] = tipo;
    // Fills 495-500 of a 500-position line or 315-320 of a 320-position one. seq must have six
    // characters to keep the length, and tamanho must be at least 6 or the subtraction wraps
    // round.
    l.replace(tamanho - 6, 6, seq);
    return l;
}

// A tamanho of 0 picks the usual length, 600 for PAY and 100 for other marks; another value forces
// that length. qtde follows the mark directly, so a 15-digit count lies at 4-18.
std::string Citi(const std::string& marca, const std::string& qtde = "", size_t tamanho = 0) {
    std::string l = marca + qtde;
    l.resize(tamanho ? tamanho : (marca == "PAY" ? 600 : 100), ' ');
    return l;
}

// Two headers, then type 3 lines up to linhas - 1, then the closing line: 12 gives 2 + 9 + 1.
// Fewer than 3 still gives three lines.
std::vector<std::string> Itau(int linhas, char ultimoTipo) {
    std::vector<std::string> v{Cnab("341", '0'), Cnab("341", '1')};
    while (static_cast<int>(v.size()) < linhas - 1) v.push_back(Cnab("341", '3'));
    v.push_back(Cnab("341", ultimoTipo));
    return v;
}

// Each message is the layout's own text, then the line and what it holds.
const char* const kTamanho3 = "Arquivo com erro na linha 3 (Tamanho inválido).\rTente gerá-lo novamente!\r"
                              "A linha 3 tem 239 posições; o leiaute exige 240.";
// Bank 001 has its own wording here; the Itaú and Citibank cases name the line in the first
// sentence instead.
const char* const kSemTrailler = "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo "
                                 "novamente!\rA linha 4 traz \"5\" na posição 8; o trailer de arquivo é do tipo 9.";
// 5 records less 4 control records leave 1, which is not the 2 titles counted.
const char* const kQtdeTitulos =
    "A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!\r"
    "Foram gravados 5 registros, 4 deles de controle (headers e trailers), e contados 2 títulos.";
// The sums are compared after rounding to cents: 100.006 becomes 100,01 and 100.001 becomes
// 100,00, while 100.004 and 100.001 agree.
const char* const kTotal = "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!\r"
                           "Os pagamentos gravados somam 100,01; o Valor Total a Pagar é 100,00.";

struct Caso {
    const char* nome;
    // Filled by position: bank code, layout name, sum of the payments, total to pay, records,
    // control records, titles. The order matters, as the last three are plain counts that could be
    // swapped unnoticed.
    ControleRemessa controle;
    std::vector<std::string> linhas;
    std::vector<std::string> esperado;
};

// Just the first line of wrong length is reported, and the check then goes on to the trailer. A
// bad header ends it: the bank 1 case also has unequal totals and counts, yet gives no message for
// them. For bank 341 records less control records must equal titles, whereas Unibanco adds them, 1
// + 2 = 3. Citibank's trailer counts the PAY lines, not the lines of the file.
TEST(ValidaArquivoRemessa, TableOfFiles) {
    const std::vector<Caso> casos = {
        {"itau good file", {341, "", 0, 0, 4, 4, 0}, {Cnab("341", '0'), Cnab("341", '1'), Cnab("341", '5'), Cnab("341", '9')}, {}},
        {"line 3 short, line 5 not reported",
         {341, "", 0, 0, 6, 4, 2},
         {Cnab("341", '0'), Cnab("341", '1'), Cnab("341", '3', 239), Cnab("341", '3'), Cnab("341", '5', 238), Cnab("341", '9')},
         {kTamanho3}},
        {"short line and a missing trailer both reported",
         {341, "", 0, 0, 5, 3, 2},
         {Cnab("341", '0'), Cnab("341", '1'), Cnab("341", '3', 239), Cnab("341", '3'), Cnab("341", '5')},
         {kTamanho3, "Problemas com o registro Trailler(linha 5)! Tente gerá-lo novamente!\r"
                     "A linha 5 traz \"5\" na posição 8; o trailer de arquivo é do tipo 9."}},
        {"banco do brasil ends with a lote trailer",
         {1, "", 0, 0, 3, 2, 1},
         {Cnab("001", '0'), Cnab("001", '1'), Cnab("001", '3'), Cnab("001", '5')},
         {kSemTrailler}},
        {"itau 12 lines ending in type 5", {341, "", 0, 0, 12, 2, 10}, Itau(12, '5'),
         {"Problemas com o registro Trailler(linha 12)! Tente gerá-lo novamente!\r"
          "A linha 12 traz \"5\" na posição 8; o trailer de arquivo é do tipo 9."}},
        {"bank 1 header with 002 stops the check",
         {1, "", 1, 2, 9, 9, 9},
         {Cnab("002", '0'), Cnab("001", '1', 10), Cnab("001", '5')},
         {"Arquivo com erro na linha 2 (Tamanho inválido).\rTente gerá-lo novamente!\r"
          "A linha 2 tem 10 posições; o leiaute exige 240.",
          "Problemas com o Header do arquivo, tente gerá-lo novamente!\r"
          "A linha 1 traz \"002\" nas posições 1 a 3; o pagamento é do banco 001."}},
        {"header of the wrong record type",
         {341, "", 0, 0, 0, 0, 0},
         {Cnab("341", '1'), Cnab("341", '1'), Cnab("341", '9')},
         {"Problemas com o Header do arquivo, tente gerá-lo novamente!\r"
          "A linha 1 traz \"1\" na posição 8; o header de arquivo é do tipo 0."}},
        {"lote header missing",
         {237, "CNAB 240", 0, 0, 0, 0, 0},
         {Cnab("237", '0'), Cnab("237", '3'), Cnab("237", '9')},
         {"Problemas com o Header do Lote, tente gerá-lo novamente!\r"
          "A linha 2 traz \"3\" na posição 8; o header de lote é do tipo 1."}},
        {"pagfor 500 of 7 lines numbered up to 8",
         {237, "CNAB 500", 0, 0, 0, 0, 5},
         {ComSequencia('0', "000001", 500), ComSequencia('1', "000002", 500), ComSequencia('1', "000003", 500),
          ComSequencia('1', "000004", 500), ComSequencia('1', "000005", 500), ComSequencia('1', "000006", 500),
          ComSequencia('9', "000008", 500)},
         {"Faltando linhas no arquivo, tente gerá-lo novamente!\r"
          "A linha 7 traz \"000008\" nas posições 495 a 500; o arquivo tem 7 linhas."}},
        {"pagfor 500 header out of sequence",
         {237, "CNAB 500", 0, 0, 0, 0, 1},
         {ComSequencia('0', "000002", 500), ComSequencia('1', "000002", 500), ComSequencia('9', "000003", 500)},
         {"Problemas com o Header do arquivo, tente gerá-lo novamente!\r"
          "A linha 1 traz \"000002\" nas posições 495 a 500; o header é o registro 000001."}},
        {"pagfor 500 detail count",
         {237, "CNAB 500", 0, 0, 0, 0, 2},
         {ComSequencia('0', "000001", 500), ComSequencia('1', "000002", 500), ComSequencia('9', "000003", 500)},
         {"A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!\r"
          "As linhas 2 a 2 trazem 1 títulos; foram gerados 2."}},
        {"pagfor 500 good",
         {237, "CNAB 500", 0, 0, 0, 0, 1},
         {ComSequencia('0', "000001", 500), ComSequencia('1', "000002", 500), ComSequencia('9', "000003", 500)},
         {}},
        {"unibanco counts add up", {409, "", 0, 0, 1, 2, 3},
         {ComSequencia('0', "000001", 320), ComSequencia('1', "000002", 320), ComSequencia('9', "000003", 320)}, {}},
        {"unibanco header",
         {409, "", 0, 0, 1, 2, 3},
         {ComSequencia('1', "000001", 320), ComSequencia('9', "000002", 320)},
         {"Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!\r"
          "A linha 1 traz \"1\" na posição 1; o header é do tipo 0."}},
        {"citibank three payments", {745, "", 0, 0, 0, 0, 0},
         {Citi("PAY"), Citi("PAY"), Citi("PAY"), Citi("TRL", "000000000000003")}, {}},
        {"citibank trailer counting four", {745, "", 0, 0, 0, 0, 0},
         {Citi("PAY"), Citi("PAY"), Citi("PAY"), Citi("TRL", "000000000000004")},
         {"Faltando linhas no arquivo, tente gerá-lo novamente!\r"
          "A linha 4 traz \"000000000000004\" nas posições 4 a 18; o arquivo tem 3 pagamentos."}},
        {"citibank ending in a payment", {745, "", 0, 0, 0, 0, 0}, {Citi("PAY"), Citi("PAY")},
         {"Problemas com o registro Trailler(linha 2)! Tente gerá-lo novamente!\r"
          "A linha 2 traz \"PAY\" nas posições 1 a 3; o trailer é TRL."}},
        {"citibank under cnab 240 lengths",
         {745, "CNAB 240", 0, 0, 0, 0, 0},
         {Citi("PAY", "", 240), Citi("TRL", "000000000000001")},
         {"Arquivo com erro na linha 2 (Tamanho inválido).\rTente gerá-lo novamente!\r"
          "A linha 2 tem 100 posições; o banco 745 não tem tamanho de registro conhecido no leiaute \"CNAB 240\"."}},
        {"bank without rules and unknown layout", {999, "XYZ", 0, 0, 0, 0, 0}, {"", "ABC"},
         {"Arquivo com erro na linha 2 (Tamanho inválido).\rTente gerá-lo novamente!\r"
          "A linha 2 tem 3 posições; o banco 999 não tem tamanho de registro conhecido no leiaute \"XYZ\"."}},
        {"bank without rules, first line not empty", {999, "", 0, 0, 0, 0, 0}, {"A"},
         {"Arquivo com erro na linha 1 (Tamanho inválido).\rTente gerá-lo novamente!\r"
          "A linha 1 tem 1 posições; o banco 999 não tem tamanho de registro conhecido no leiaute \"\"."}},
        {"santander gets no header, trailer or count test", {33, "", 0, 0, 7, 1, 1},
         {Cnab("999", '7'), Cnab("033", '3')}, {}},
        {"count differs", {341, "", 0, 0, 5, 4, 2},
         {Cnab("341", '0'), Cnab("341", '1'), Cnab("341", '3'), Cnab("341", '5'), Cnab("341", '9')}, {kQtdeTitulos}},
        {"totals equal as two-decimal texts", {33, "", 100.004, 100.001, 0, 0, 0}, {Cnab("033", '0')}, {}},
        {"totals differ", {33, "", 100.006, 100.001, 0, 0, 0}, {Cnab("033", '0')}, {kTotal}},
    };
    // Whole lists are compared, so the order of the messages counts as well as their text.
    for (const auto& c : casos) EXPECT_EQ(ValidaLinhasRemessa(c.linhas, c.controle), c.esperado) << c.nome;
}

// The file is checked line by line as it is read: a line may end in CR LF, CR or LF.
TEST(ValidaArquivoRemessa, FileReadLineByLine) {
    const std::string caminho = ::testing::TempDir() + "korva_confere_" + std::to_string(::getpid()) + ".REM";
    {
        std::ofstream f(caminho, std::ios::binary);
        // Binary mode keeps the three kinds of line end as written, and the last line has none.
        // The enclosing block closes the stream, so the data is on disk before it is read.
        f << Cnab("341", '0') << "\r\n" << Cnab("341", '1') << "\r" << Cnab("341", '3', 239) << "\n" << Cnab("341", '9');
    }
    EXPECT_EQ(ValidaArquivoRemessa(caminho, {341, "", 0, 0, 4, 3, 1}), std::vector<std::string>{kTamanho3});
    EXPECT_EQ(LeLinhasArquivo(caminho).size(), 4u);
    std::remove(caminho.c_str());
}

// Lines as a text-file reader sees them, also where a line or its CR LF
// straddles the reader's blocks of 64 KiB.
TEST(ValidaArquivoRemessa, LineEndsWhereverTheyFall) {
    // Exactly one block. substr(1) leaves 65535 characters, so a CR after it is the block's last
    // byte and the reader must remember it to join the LF that opens the next block. After a lone
    // CR there, the w must not be lost.
    const std::string bloco(65536, 'x');
    const struct {
        const char* nome;
        std::string conteudo;
        // An end closes a line and does not open another, so a final CR LF adds no empty line, and
        // two of them alone give two empty lines.
        std::vector<std::string> linhas;
    } casos[] = {
        {"CR LF", "A\r\nB", {"A", "B"}},
        {"CR, LF", "A\rB\nC", {"A", "B", "C"}},
        {"empty lines", "A\r\r\nB\n\nC\r\n", {"A", "", "B", "", "C"}},
        {"LF CR is two ends", "A\n\rB", {"A", "", "B"}},
        {"nothing", "", {}},
        {"only ends", "\r\n\r\n", {"", ""}},
        {"CR last of a block, LF first of the next", bloco.substr(1) + "\r\ny", {bloco.substr(1), "y"}},
        {"CR LF first of a block", bloco + "\r\nq", {bloco, "q"}},
        {"a line over two blocks", bloco + "abc\nz", {bloco + "abc", "z"}},
        {"a lone CR last of a block", bloco.substr(1) + "\rw", {bloco.substr(1), "w"}},
    };
    const std::string caminho = ::testing::TempDir() + "korva_linhas_" + std::to_string(::getpid()) + ".REM";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The temporary stream closes at the end of the statement, before the read, and opening it
        // again empties the file of the previous case.
        std::ofstream(caminho, std::ios::binary) << c.conteudo;
        EXPECT_EQ(LeLinhasArquivo(caminho), c.linhas);
    }
    std::remove(caminho.c_str());
}

// The record type is converted to a number, so a blank at position 8 raises EConvertError rather
// than adding a message, and so does a file without lines. Callers have to expect the exception as
// well as the list.
TEST(ValidaArquivoRemessa, PositionThatIsNoNumberEndsTheCheck) {
    const ControleRemessa itau{341, "", 0, 0, 0, 0, 0};
    EXPECT_THROW(ValidaLinhasRemessa({Cnab("341", ' ')}, itau), rtl::EConvertError);
    EXPECT_THROW(ValidaLinhasRemessa({}, itau), rtl::EConvertError);
}

}  // namespace
