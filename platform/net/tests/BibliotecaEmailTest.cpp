// The mail library's calls against the local SMTP server: one message with
// its attachment, refusals without a send, the server's refusal as "not
// sent"; the stored password form under the key setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/net/BibliotecaEmail.h"
#include "platform/net/testing/ServidorSmtpTeste.h"
#include "platform/rtl/SysUtils.h"

namespace {

using net::testing::CertificadosTeste;
using net::testing::TModoSmtpTeste;
using net::testing::TServidorSmtpTeste;

const char* kChave = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

struct Ambiente : ::testing::Test {
    void SetUp() override {
        ::setenv("KORVA_SMTP_CA_FILE", CertificadosTeste().CaFile.c_str(), 1);
        ::setenv("KORVA_CHAVE_EMAIL", kChave, 1);
        ::unsetenv("KORVA_CHAVE_EMAIL_FILE");
        anexo = (std::filesystem::temp_directory_path() / ("korva-anexo-" + std::to_string(::getpid()) + ".pdf")).string();
        std::ofstream(anexo, std::ios::binary) << conteudo;
    }
    void TearDown() override {
        ::unsetenv("KORVA_SMTP_CA_FILE");
        ::unsetenv("KORVA_CHAVE_EMAIL");
        std::filesystem::remove(anexo);
    }
    net::TEnvioEmail Envio(const TServidorSmtpTeste& s) const {
        net::TEnvioEmail e;
        e.HostPop3 = e.HostSmtp = "127.0.0.1";
        e.PortaSmtp = s.Porta();
        e.Usuario = e.Remetente = "vendas@empresa.example";
        e.Senha = "s3nha";
        e.Destinatario = "importer@buyer.example";
        e.Assunto = "Invoice 7";
        e.Anexo = anexo;
        e.Corpo = "Dear customer,\r\nplease find the invoice.";
        e.Autenticacao = 1;
        return e;
    }
    std::string anexo;
    std::string conteudo = std::string("%PDF-1.4\n\0\r\n.\r\n", 14) + std::string(2000, '\xAB');
};

TEST_F(Ambiente, OneMessageWithItsAttachment) {
    TServidorSmtpTeste s(TModoSmtpTeste::StartTls);
    s.ExigeLogin("vendas@empresa.example", "s3nha");
    net::TEnvioEmail e = Envio(s);
    e.Assunto = std::string(300, 'a');
    ASSERT_EQ(net::Enviar(e), 1);
    auto emails = s.Emails();
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].Destinatarios, std::vector<std::string>{"importer@buyer.example"});
    EXPECT_EQ(emails[0].Usuario, "vendas@empresa.example");
    EXPECT_EQ(emails[0].Assunto(), std::string(300, 'a')) << "the subject is not cut";
    ASSERT_EQ(emails[0].Anexos().size(), 1u);
    EXPECT_EQ(emails[0].Anexos()[0].first, std::filesystem::path(anexo).filename().string());
    EXPECT_EQ(emails[0].Anexos()[0].second, conteudo);
}

TEST_F(Ambiente, RefusedWithoutSending) {
    TServidorSmtpTeste s(TModoSmtpTeste::TlsImplicito);
    struct Caso {
        const char* nome;
        void (*muda)(net::TEnvioEmail&);
    } casos[] = {
        {"CR LF in the subject", [](net::TEnvioEmail& e) { e.Assunto = "Invoice\r\nBcc: x@y.example"; }},
        {"LF in the recipient", [](net::TEnvioEmail& e) { e.Destinatario = "a@b.example\nx"; }},
        {"recipient without @", [](net::TEnvioEmail& e) { e.Destinatario = "importer"; }},
        {"empty recipient", [](net::TEnvioEmail& e) { e.Destinatario = " ; "; }},
        {"sender without @", [](net::TEnvioEmail& e) { e.Remetente = ""; }},
        {"no server", [](net::TEnvioEmail& e) { e.HostSmtp = ""; }},
        {"attachment missing", [](net::TEnvioEmail& e) { e.Anexo += ".none"; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        net::TEnvioEmail e = Envio(s);
        e.ConexaoSegura = 1;
        c.muda(e);
        EXPECT_EQ(net::Enviar(e), 0);
    }
    EXPECT_TRUE(s.Emails().empty());
    EXPECT_TRUE(s.Comandos().empty()) << "nothing reached the server";
}

TEST_F(Ambiente, ServerRefusalAndPlainServerAreNotSent) {
    TServidorSmtpTeste recusa(TModoSmtpTeste::StartTls);
    recusa.Recusa("RCPT TO", "550 5.1.1 no such user");
    EXPECT_EQ(net::Enviar(Envio(recusa)), 0);
    EXPECT_TRUE(recusa.Emails().empty());

    TServidorSmtpTeste semTls(TModoSmtpTeste::SemTls);
    EXPECT_EQ(net::Enviar(Envio(semTls)), 0);
    for (const std::string& c : semTls.Comandos()) EXPECT_EQ(c.find("AUTH"), std::string::npos) << c;
}

TEST_F(Ambiente, StoredPasswordForm) {
    const std::string guardada = net::Encrypt("minha senha ç");
    EXPECT_EQ(guardada.find("minha"), std::string::npos);
    EXPECT_NE(guardada, net::Encrypt("minha senha ç")) << "a new nonce each time";
    EXPECT_EQ(net::Decrypt(guardada), "minha senha ç");
    struct Caso {
        const char* nome;
        std::string valor;
    } ilegiveis[] = {{"empty", ""},
                     {"old clear text", "minha senha"},
                     {"not base64", "v1:***"},
                     {"short", "v1:AAAA"},
                     {"altered", guardada.substr(0, guardada.size() - 2) + (guardada.end()[-2] == 'A' ? "B=" : "A=")}};
    for (const Caso& c : ilegiveis) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(net::Decrypt(c.valor), "");
    }
    ::setenv("KORVA_CHAVE_EMAIL", "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100", 1);
    EXPECT_EQ(net::Decrypt(guardada), "") << "another key";
    ::unsetenv("KORVA_CHAVE_EMAIL");
    EXPECT_FALSE(net::ChaveEmailConfigurada());
    EXPECT_EQ(net::Encrypt("x"), "") << "no key: nothing remembered";
    EXPECT_EQ(net::Decrypt(guardada), "");
    ::setenv("KORVA_CHAVE_EMAIL", "curta", 1);
    EXPECT_THROW(net::Encrypt("x"), rtl::Exception);
    EXPECT_FALSE(net::ChaveEmailConfigurada());
}

}  // namespace
