#include <gtest/gtest.h>

#include <regex>

#include "slips/engine/BolCodBar.h"

namespace {

TBolCodBar Code(const char* codigo) {
    TBolCodBar c;
    c.Codigo = codigo;
    return c;
}

const char* const kCodigo = "23791971200001234561234190000000000276543210";

TEST(BolCodBarTest, LinhaDigitavel) {
    struct Case { const char* codigo; const char* linha; };
    const Case cases[] = {
        {kCodigo, "23791.23413 90000.000001 02765.432105 1 97120000123456"},
        {"00191100000000123450000001234567000000000117", "00190.00009 01234.567004 00000.001172 1 10000000012345"},
        // A short code gives short groups, not an error.
        {"0019", "00190. 0. 0.  "},
    };
    for (const Case& c : cases) EXPECT_EQ(Code(c.codigo).LinhaDigitavel(), c.linha) << c.codigo;
    const std::regex shape(R"(\d{5}\.\d{5} \d{5}\.\d{6} \d{5}\.\d{6} \d \d{14})");
    EXPECT_TRUE(std::regex_match(Code(kCodigo).LinhaDigitavel(), shape));
}

TEST(BolCodBarTest, BarPattern) {
    struct Case { const char* codigo; const char* padrao; };
    const Case cases[] = {
        {"", "0000100"},
        {"12a4", "Erro"},
        // 1 = 10001 (bars), 2 = 01001 (spaces), interleaved.
        {"12", "0000" "1001000011" "100"},
        // An odd count gets a leading zero: 0 = 00110, 7 = 00011.
        {"7", "0000" "0000101101" "100"},
    };
    for (const Case& c : cases) EXPECT_EQ(Code(c.codigo).GerarPadraoBarras(), c.padrao) << c.codigo;
    EXPECT_EQ(Code(kCodigo).GerarPadraoBarras().size(), 227u);
    // 43 digits: the same 227 elements thanks to the leading zero.
    EXPECT_EQ(Code("2379197120000123456123419000000000027654321").GerarPadraoBarras().size(), 227u);
}

TEST(BolCodBarTest, Imagem) {
    const TBolImagem imagem = Code(kCodigo).Imagem();
    EXPECT_EQ(imagem.Width, 405);
    EXPECT_EQ(imagem.Height, 50);
    EXPECT_TRUE(imagem.Texto.empty());
    // Start "0000": bar, space, bar, space of one column each; then the first
    // pair (2, 3) starts with a narrow bar and a wide space.
    const bool expectedRow[] = {true, false, true, false, true, false, false, false};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(imagem.Preto(x, 0), expectedRow[x]) << "column " << x;
        EXPECT_EQ(imagem.Preto(x, 49), expectedRow[x]) << "column " << x << " bottom";
    }
    // Stop "100": wide bar, narrow space, narrow bar at the right edge.
    EXPECT_TRUE(imagem.Preto(404, 25));
    EXPECT_FALSE(imagem.Preto(403, 25));
    EXPECT_TRUE(imagem.Preto(400, 25) && imagem.Preto(401, 25) && imagem.Preto(402, 25));

    const TBolImagem erro = Code("12a4").Imagem();
    EXPECT_EQ(erro.Width, 0);
    EXPECT_EQ(erro.Height, 50);
    EXPECT_EQ(erro.Texto, "Erro");
}

}  // namespace
