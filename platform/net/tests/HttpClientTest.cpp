// The HTTP client against the local HTTPS server: what goes on the wire,
// the status and body that come back, and each kind of failure, with the
// peer always verified against the test CA.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/testing/ServidorHttpsTeste.h"
#include "platform/net/tests/ErroRede.h"

namespace {

using net::ENetError;
using net::TNetErrorKind;
using net::testing::CertificadosTeste;
using net::testing::TCertificadoServidor;
using net::testing::TServidorHttpsTeste;

net::THttpSettings Confianca(const std::string& ca = CertificadosTeste().CaFile) {
    net::THttpSettings s;
    s.CaFile = ca;
    s.ConnectTimeout = std::chrono::milliseconds(3000);
    s.Timeout = std::chrono::milliseconds(1000);
    return s;
}

using net::testing::Erro;

TEST(HttpClient, PostSendsHeadersInOrderAndBodyAsGiven) {
    TServidorHttpsTeste servidor;
    servidor.Responde(200, "{\"ok\":true}");
    net::THttpClient http(Confianca());
    http.Request.ContentType = "application/json; charset=utf-8";
    http.Request.BasicAuthentication = true;
    http.Request.AddCustomHeader("b-primeiro", "1");
    http.Request.AddCustomHeader("a-segundo", "2");
    EXPECT_EQ(http.Post(servidor.Url("/x/y?k=v"), "[{\"a\":\"ç\"}]"), "{\"ok\":true}");
    EXPECT_EQ(http.ResponseCode(), 200);
    const auto pedidos = servidor.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const auto& p = pedidos[0];
    EXPECT_EQ(p.Metodo, "POST");
    EXPECT_EQ(p.Alvo, "/x/y?k=v");
    EXPECT_EQ(p.Corpo, "[{\"a\":\"ç\"}]");
    EXPECT_EQ(p.Cabecalho("Authorization"), "Basic Og==");  // empty user and password
    EXPECT_EQ(p.Cabecalho("Expect"), "");
    std::vector<std::string> nomes;
    for (const auto& [n, v] : p.Cabecalhos)
        if (n == "Content-Type" || n == "Authorization" || n == "b-primeiro" || n == "a-segundo") nomes.push_back(n);
    EXPECT_EQ(nomes, (std::vector<std::string>{"Content-Type", "Authorization", "b-primeiro", "a-segundo"}));
}

TEST(HttpClient, ErrorStatusRaisesProtocolWithStatusAndBodyExecuteDoesNot) {
    TServidorHttpsTeste servidor;
    servidor.Responde(403, "proibido");
    servidor.Responde(201, "criado");
    servidor.Responde(500, "falhou");
    net::THttpClient http(Confianca());
    const ENetError e = Erro([&] { http.Get(servidor.Url("/a/b?token=segredo")); });
    EXPECT_EQ(e.Kind(), TNetErrorKind::Protocol);
    EXPECT_EQ(e.Status(), 403);
    EXPECT_EQ(e.Body(), "proibido");
    EXPECT_EQ(e.Path(), "/a/b");
    EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
    EXPECT_EQ(http.Get(servidor.Url("/c")), "criado");
    const net::THttpResponse r = http.Execute("GET", servidor.Url("/d"));
    EXPECT_EQ(r.Status, 500);
    EXPECT_EQ(r.Body, "falhou");
}

TEST(HttpClient, PeerIsAlwaysVerified) {
    struct Caso {
        const char* nome;
        TCertificadoServidor certificado;
        bool outraAc;  // the client trusts the foreign CA instead of the test CA
    } casos[] = {
        {"certificate of a CA the client does not trust", TCertificadoServidor::OutraAC, false},
        {"host name not in the certificate", TCertificadoServidor::NomeErrado, false},
        {"client trusting only a foreign CA", TCertificadoServidor::Valido, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TServidorHttpsTeste servidor(c.certificado);
        servidor.Responde(200, "{}");
        net::THttpClient http(Confianca(c.outraAc ? CertificadosTeste().OutraCaFile : CertificadosTeste().CaFile));
        http.Request.AddCustomHeader("token-sh", "0123456789abcdef");
        const ENetError e = Erro([&] { http.Post(servidor.Url("/p?q=1"), "corpo"); });
        EXPECT_EQ(e.Kind(), TNetErrorKind::Tls) << e.what();
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(servidor.Porta())), std::string::npos)
            << e.what();
        EXPECT_EQ(std::string(e.what()).find("0123456789abcdef"), std::string::npos);
        EXPECT_TRUE(servidor.Pedidos().empty());
    }
}

TEST(HttpClient, OnlyHttpsAndCleanHeadersLeave) {
    net::THttpClient http(Confianca());
    const ENetError e = Erro([&] { http.Get("http://127.0.0.1:1/x?y"); });
    EXPECT_EQ(e.Kind(), TNetErrorKind::Connection);
    EXPECT_NE(std::string(e.what()).find("https://"), std::string::npos) << e.what();
    EXPECT_EQ(Erro([&] { http.Get("https://user:senha@127.0.0.1:1/x"); }).Kind(), TNetErrorKind::Connection);
    EXPECT_EQ(std::string(Erro([&] { http.Get("https://user:senha@127.0.0.1:1/x"); }).what()).find("senha"),
              std::string::npos);

    TServidorHttpsTeste servidor;
    http.Request.AddCustomHeader("token-sh", "abc\r\nX-Injetado: 1");
    const ENetError h = Erro([&] { http.Get(servidor.Url("/x")); });
    EXPECT_EQ(std::string(h.what()).find("Injetado"), std::string::npos) << h.what();
    EXPECT_TRUE(servidor.Pedidos().empty());
}

TEST(HttpClient, TimeoutRefusedConnectionAndOversizedAnswer) {
    {
        TServidorHttpsTeste servidor;
        net::testing::TRespostaTeste silencio;
        silencio.Silencio = true;
        servidor.Responde(silencio);
        net::THttpClient http(Confianca());
        const auto inicio = std::chrono::steady_clock::now();
        const ENetError e = Erro([&] { http.Get(servidor.Url("/lento?x=1")); });
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(2));
        EXPECT_EQ(e.Kind(), TNetErrorKind::Timeout);
        EXPECT_EQ(e.TimeoutSeconds(), 1);
        EXPECT_EQ(e.Method(), "GET");
    }
    int porta = 0;
    {
        TServidorHttpsTeste fechado;
        porta = fechado.Porta();
    }
    net::THttpClient http(Confianca());
    EXPECT_EQ(Erro([&] { http.Get("https://127.0.0.1:" + std::to_string(porta) + "/x"); }).Kind(),
              TNetErrorKind::Connection);

    TServidorHttpsTeste servidor;
    servidor.Responde(200, std::string(2048, 'x'));
    net::THttpSettings pequeno = Confianca();
    pequeno.MaxResponseBytes = 1024;
    net::THttpClient limitado(pequeno);
    EXPECT_EQ(Erro([&] { limitado.Get(servidor.Url("/grande")); }).Kind(), TNetErrorKind::Protocol);
}

TEST(HttpClient, PercentEncodingAndUrlParts) {
    struct Caso {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"AbC1-._~", "AbC1-._~"}, {"a&b/c", "a%26b%2Fc"}, {"x y,z\"", "x%20y%2Cz%22"}, {"ç", "%C3%A7"}, {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(net::PercentEncode(c.texto), c.esperado);
    }
    const net::TUrl u = net::TUrl::Parse("HTTPS://h.example:8443/api/v1/boletos?IdIntegracao=1#f");
    EXPECT_EQ(u.Scheme, "https");
    EXPECT_EQ(u.Authority, "h.example:8443");
    EXPECT_EQ(u.Path, "/api/v1/boletos");
    EXPECT_EQ(u.Query, "IdIntegracao=1");
}

}  // namespace
