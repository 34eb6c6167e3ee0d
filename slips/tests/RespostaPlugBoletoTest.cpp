// The readers of the slip web service's answers: a real JSON parser (escapes
// and surrogate pairs decoded), and a clear refusal of anything else; the
// fuzz entry over the seed answers, cut and damaged, in the ordinary run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "slips/RespostaPlugBoleto.h"

// Feeds answer bodies to the three readers and checks either the decoded fields or the text of the
// refusal, then pushes the stored seed files through the fuzz entry point. One shared origin value
// goes with the reads, because the refusal text has to quote its method and path. The entry point
// is only declared here, so the test program must link the fuzz target that defines it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const TOrigemResposta kOrigem{"GET", "/api/v1/boletos"};

// An accepted body gives an empty string, which fails both text checks of the caller, so a missing
// refusal can't pass unnoticed.
std::string Recusa(const std::string& corpo) {
    try {
        LeRespostaConsulta(corpo, kOrigem);
    } catch (const rtl::Exception& e) {
        return e.what();
    }
    return "";
}

TEST(RespostaPlugBoleto, EscapesAreDecodedByTheParser) {
    const auto b = LeRespostaConsulta(
        "{\"_dados\":[{\"idintegracao\":\"a\\\"b\",\"situacao\":\"SALVO\",\"motivo\":\"\\ud83d\\ude00 \\u00e1\"}]}", kOrigem);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].IdIntegracao, "a\"b");
    // The surrogate pair joins as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which UTF-8 writes in
    // four bytes.
    EXPECT_EQ(b[0].Motivo, "\xF0\x9F\x98\x80 á");  // U+1F600 as one character
    EXPECT_EQ(LeRespostaConsulta("{\"_dados\":[]}", kOrigem).size(), 0u);

    const TRespostaRegistro r = LeRespostaRegistro(
        "{\"_dados\":{\"_sucesso\":[],\"_falha\":[{\"_erro\":{\"erros\":{\"CedenteContaNumero\":\"inv\\u00e1lido\"}}}]}}",
        kOrigem);
    EXPECT_FALSE(r.Registrado);
    EXPECT_EQ(r.Falha, "\"CedenteContaNumero\":\"inválido\"");
    // A numeric id is accepted and comes back as text.
    EXPECT_EQ(LeRespostaRegistro("{\"_dados\":{\"_sucesso\":[{\"idintegracao\":7}]}}", kOrigem).IdIntegracao, "7");
    EXPECT_EQ(LeProtocoloImpressao("{\"_dados\":{\"protocolo\":\"P-1\"}}", kOrigem), "P-1");
}

TEST(RespostaPlugBoleto, AnythingElseIsAnInvalidAnswer) {
    struct Caso {
        const char* corpo;
        const char* motivo;  // part of the reason
    } casos[] = {
        {"<html>", "parse error"},
        {"{\"_dados\":[{\"motivo\":\"\\u12G4\"}]}", "parse error"},
        {"{\"_dados\":{}}", "_dados não é uma lista"},
        {"[1]", "_dados não é uma lista"},
        {"{\"_dados\":[1]}", "não é um objeto"},
        {"", "parse error"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.corpo);
        const std::string erro = Recusa(c.corpo);
        EXPECT_EQ(erro.rfind("Resposta inválida do serviço de boletos (GET /api/v1/boletos): ", 0), 0u) << erro;
        EXPECT_NE(erro.find(c.motivo), std::string::npos) << erro;
    }
    // Well-formed JSON is refused too when the value needed is absent or empty.
    EXPECT_THROW(LeRespostaRegistro("{\"_dados\":{\"_sucesso\":[{}]}}", kOrigem), rtl::Exception);
    EXPECT_THROW(LeProtocoloImpressao("{\"_dados\":{\"protocolo\":\"\"}}", kOrigem), rtl::Exception);
}

int Alimenta(const std::string& corpo) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(corpo.data()), corpo.size());
}

TEST(RespostaPlugBoletoFuzzSeeds, SeedsCutAndDamaged) {
    const std::filesystem::path pasta = std::filesystem::path(KORVA_SOURCE_DIR) / "slips/fuzz/seeds";
    int sementes = 0;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta)) {
        ++sementes;
        std::ifstream in(entrada.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string corpo = s.str();
        EXPECT_EQ(Alimenta(corpo), 0) << entrada.path();
        // The first cut is at 0, so the empty body is tried as well.
        for (size_t corte = 0; corte < corpo.size(); corte += 7) EXPECT_EQ(Alimenta(corpo.substr(0, corte)), 0);
        std::string danificado = corpo;
        // 0xA5 has its high bit set, so an ASCII byte leaves the ASCII range: a quote, 0x22,
        // becomes 0x87.
        for (size_t i = 3; i < danificado.size(); i += 11) danificado[i] = static_cast<char>(danificado[i] ^ 0xA5);
        EXPECT_EQ(Alimenta(danificado), 0) << entrada.path() << " damaged";
    }
    // An empty folder would skip the loop and pass without having tested anything.
    EXPECT_GT(sementes, 0) << "no seed answers in " << pasta;
}

}  // namespace
