// The SMTP client against the local SMTP server: the message that arrives
// (envelope, subject, text, attachments byte for byte), both ways of starting
// TLS, the server's refusals with its reply, and every way TLS can fail
// without the credentials or the message leaving the client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/net/SmtpClient.h"
#include "platform/net/testing/ServidorSmtpTeste.h"
#include "platform/net/tests/ErroRede.h"

namespace {

using net::ENetError;
using net::TNetErrorKind;
using net::testing::CertificadosTeste;
using net::testing::TCertificadoServidor;
using net::testing::TModoSmtpTeste;
using net::testing::TServidorSmtpTeste;

const char* kSenha = "s3nha-secreta";

net::TSmtpSettings Config(const TServidorSmtpTeste& s, net::TSegurancaSmtp seg = net::TSegurancaSmtp::StartTls,
                          const std::string& ca = CertificadosTeste().CaFile) {
    net::TSmtpSettings c;
    c.Servidor = "127.0.0.1";
    c.Porta = s.Porta();
    c.Seguranca = seg;
    c.Usuario = "cobranca";
    c.Senha = kSenha;
    c.CaFile = ca;
    c.ConnectTimeout = std::chrono::milliseconds(3000);
    c.Timeout = std::chrono::milliseconds(5000);
    return c;
}

// Bytes a PDF may hold that a careless encoder would break: NUL, CR, LF,
// a line made of a dot, non-ASCII.
std::string PdfDeTeste() {
    std::string pdf = "%PDF-1.4\n";
    pdf += std::string("\0\r\n.\r\n..\xff\xfe", 10);
    for (int i = 0; i < 3000; ++i) pdf += static_cast<char>(i * 7);
    return pdf + "\n%%EOF\n";
}

net::TMensagemEmail Mensagem() {
    net::TMensagemEmail m;
    m.Remetente = "cobranca@empresa.example";
    m.Destinatarios = {"a@x.example", "b@y.example"};
    m.Assunto = "Cobrança";
    m.Corpo = "Segue o boleto.\r\n.\r\nAté logo.";
    m.Anexos.push_back({"boleto 123.pdf", PdfDeTeste(), ""});
    return m;
}

using net::testing::Erro;

bool ComandoComeca(const TServidorSmtpTeste& s, const std::string& prefixo) {
    for (const std::string& c : s.Comandos())
        if (c.rfind(prefixo, 0) == 0) return true;
    return false;
}

TEST(SmtpClient, DeliversOverEitherTlsStart) {
    struct Caso {
        TModoSmtpTeste modo;
        net::TSegurancaSmtp seguranca;
    } casos[] = {{TModoSmtpTeste::StartTls, net::TSegurancaSmtp::StartTls},
                 {TModoSmtpTeste::TlsImplicito, net::TSegurancaSmtp::Implicita}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.modo));
        TServidorSmtpTeste servidor(caso.modo);
        servidor.ExigeLogin("cobranca", kSenha);
        net::TSmtpClient smtp(Config(servidor, caso.seguranca));
        smtp.Envia(Mensagem());
        const auto emails = servidor.Emails();
        ASSERT_EQ(emails.size(), 1u);
        const auto& e = emails[0];
        EXPECT_EQ(e.Usuario, "cobranca");
        EXPECT_EQ(e.Remetente, "cobranca@empresa.example");
        EXPECT_EQ(e.Destinatarios, (std::vector<std::string>{"a@x.example", "b@y.example"}));
        EXPECT_EQ(e.Assunto(), "Cobrança");
        EXPECT_EQ(e.Cabecalho("To"), "a@x.example, b@y.example");
        EXPECT_EQ(e.Texto(), "Segue o boleto.\r\n.\r\nAté logo.");
        const auto anexos = e.Anexos();
        ASSERT_EQ(anexos.size(), 1u);
        EXPECT_EQ(anexos[0].first, "boleto 123.pdf");
        EXPECT_TRUE(anexos[0].second == PdfDeTeste());
        if (caso.modo == TModoSmtpTeste::StartTls) {
            // the credentials only after TLS is up
            const auto comandos = servidor.Comandos();
            size_t starttls = comandos.size(), auth = comandos.size();
            for (size_t i = 0; i < comandos.size(); ++i) {
                if (comandos[i] == "STARTTLS" && starttls == comandos.size()) starttls = i;
                if (comandos[i].rfind("AUTH", 0) == 0 && auth == comandos.size()) auth = i;
            }
            EXPECT_LT(starttls, auth);
            EXPECT_LT(auth, comandos.size());
        }
    }
}

TEST(SmtpClient, RefusalsCarryTheServersReply) {
    struct Caso {
        const char* comando;
        const char* resposta;
    } casos[] = {{"RCPT TO:<b@y.example>", "550 5.1.1 caixa inexistente"},
                 {"MAIL FROM:", "451 4.3.0 tente mais tarde"},
                 {"DATA", "554 5.6.0 mensagem recusada"},
                 {"AUTH", "535 5.7.8 credenciais inválidas"}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.comando);
        TServidorSmtpTeste servidor;
        servidor.ExigeLogin("cobranca", kSenha);
        servidor.Recusa(caso.comando, caso.resposta);
        net::TSmtpClient smtp(Config(servidor));
        const ENetError e = Erro([&] { smtp.Envia(Mensagem()); });
        EXPECT_NE(std::string(e.what()).find(caso.resposta), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(kSenha), std::string::npos);
        EXPECT_TRUE(servidor.Emails().empty());
    }
}

TEST(SmtpClient, TlsFailuresSendNothing) {
    struct Caso {
        const char* nome;
        TModoSmtpTeste modo;
        TCertificadoServidor certificado;
        std::string ca;
    } casos[] = {{"foreign CA", TModoSmtpTeste::StartTls, TCertificadoServidor::OutraAC, CertificadosTeste().CaFile},
                 {"wrong host", TModoSmtpTeste::StartTls, TCertificadoServidor::NomeErrado, CertificadosTeste().CaFile},
                 {"untrusted", TModoSmtpTeste::StartTls, TCertificadoServidor::Valido, CertificadosTeste().OutraCaFile},
                 {"no STARTTLS", TModoSmtpTeste::SemTls, TCertificadoServidor::Valido, CertificadosTeste().CaFile}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TServidorSmtpTeste servidor(caso.modo, caso.certificado);
        servidor.ExigeLogin("cobranca", kSenha);
        net::TSmtpClient smtp(Config(servidor, net::TSegurancaSmtp::StartTls, caso.ca));
        const ENetError e = Erro([&] { smtp.Envia(Mensagem()); });
        EXPECT_EQ(e.Kind(), TNetErrorKind::Tls) << e.what();
        EXPECT_FALSE(ComandoComeca(servidor, "AUTH"));
        EXPECT_FALSE(ComandoComeca(servidor, "MAIL"));
        EXPECT_TRUE(servidor.Emails().empty());
    }
}

TEST(SmtpClient, HeaderInjectionIsRefusedBeforeConnecting) {
    TServidorSmtpTeste servidor;
    net::TSmtpClient smtp(Config(servidor));
    struct Caso {
        const char* nome;
        void (*muda)(net::TMensagemEmail&);
    } casos[] = {
        {"subject", [](net::TMensagemEmail& m) { m.Assunto = "Cobrança\r\nBcc: z@z.example"; }},
        {"recipient", [](net::TMensagemEmail& m) { m.Destinatarios[1] = "b@y.example\nRCPT TO:<z@z>"; }},
        {"sender", [](net::TMensagemEmail& m) { m.Remetente = "a@x.example>\r\nRCPT TO:<z@z.example"; }},
        {"empty recipient", [](net::TMensagemEmail& m) { m.Destinatarios.push_back(""); }},
        {"no recipient", [](net::TMensagemEmail& m) { m.Destinatarios.clear(); }},
        {"attachment name", [](net::TMensagemEmail& m) { m.Anexos[0].Nome = "a.pdf\r\nX: y"; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        net::TMensagemEmail m = Mensagem();
        caso.muda(m);
        EXPECT_THROW(smtp.Envia(m), rtl::Exception);
    }
    EXPECT_TRUE(servidor.Comandos().empty());
}

TEST(SmtpClient, MessageWithoutAttachmentsIsOnePart) {
    net::TMensagemEmail m = Mensagem();
    m.Anexos.clear();
    m.Assunto = "Plain";
    const std::string t = net::MontaMensagemEmail(m, "F", "Fri, 18 Dec 2026 09:00:00 +0000");
    EXPECT_EQ(t.rfind("Date: Fri, 18 Dec 2026 09:00:00 +0000\r\nFrom: cobranca@empresa.example\r\n"
                      "To: a@x.example, b@y.example\r\nSubject: Plain\r\nMIME-Version: 1.0\r\n"
                      "Content-Type: text/plain; charset=UTF-8\r\n",
                      0),
              0u);
    EXPECT_EQ(t.find("multipart"), std::string::npos);
}

TEST(SmtpClient, SettingsAreReadAndCheckedByName) {
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> valores;
        const char* erro;  // "" when the settings are good
    } casos[] = {
        {"missing server", {}, "KORVA_SMTP_SERVIDOR"},
        {"bad port", {{"KORVA_SMTP_SERVIDOR", "smtp.example"}, {"KORVA_SMTP_PORTA", "99999"}}, "KORVA_SMTP_PORTA"},
        {"bad security", {{"KORVA_SMTP_SERVIDOR", "smtp.example"}, {"KORVA_SMTP_SEGURANCA", "none"}},
         "KORVA_SMTP_SEGURANCA"},
        {"user without password", {{"KORVA_SMTP_SERVIDOR", "smtp.example"}, {"KORVA_SMTP_USUARIO", "u"}},
         "KORVA_SMTP_SENHA"},
        {"good", {{"KORVA_SMTP_SERVIDOR", "smtp.example"}, {"KORVA_SMTP_SEGURANCA", "starttls"},
                  {"KORVA_SMTP_USUARIO", "u"}, {"KORVA_SMTP_SENHA", "p"}}, ""},
    };
    const char* todos[] = {"KORVA_SMTP_SERVIDOR", "KORVA_SMTP_PORTA", "KORVA_SMTP_SEGURANCA", "KORVA_SMTP_USUARIO",
                           "KORVA_SMTP_SENHA", "KORVA_SMTP_SENHA_FILE", "KORVA_SMTP_CA_FILE", "KORVA_SMTP_TIMEOUT"};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* n : todos) ::unsetenv(n);
        for (const auto& [n, v] : caso.valores) ::setenv(n, v, 1);
        if (*caso.erro) {
            try {
                net::TSmtpSettings::FromSettings();
                ADD_FAILURE() << "accepted";
            } catch (const rtl::Exception& e) {
                EXPECT_NE(std::string(e.what()).find(caso.erro), std::string::npos) << e.what();
            }
        } else {
            const auto s = net::TSmtpSettings::FromSettings();
            EXPECT_EQ(s.Servidor, "smtp.example");
            EXPECT_EQ(s.Porta, 587);
            EXPECT_EQ(s.Seguranca, net::TSegurancaSmtp::StartTls);
            EXPECT_EQ(s.Senha, "p");
        }
    }
    for (const char* n : todos) ::unsetenv(n);
}

}  // namespace
