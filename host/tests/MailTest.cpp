// erphost mail on a demo database against the local SMTP server: queued
// notifications go with their attachments and are marked sent; a refused one
// stays queued with the server's reply printed; the password never shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>

#include "host/tests/DemoHost.h"
#include "platform/net/testing/ServidorSmtpTeste.h"

using namespace erphost::testing_support;
using net::testing::CertificadosTeste;
using net::testing::TModoSmtpTeste;
using net::testing::TServidorSmtpTeste;

namespace {

// The test server demands it at login, and the tests search the output for it to prove that it is
// never printed.
const char* kSenha = "senha-do-servidor-de-email";

// Adds the mail settings to the demo database fixture. They are environment variables of the whole
// process, so each one set through Define is recorded and removed in TearDown.
struct Mail : DemoHost {
    std::vector<std::string> nomes;
    // Call it after the server is constructed, since the port comes from the running server, and
    // before the mail run that reads the settings.
    void Configura(const TServidorSmtpTeste& servidor) {
        const std::string arquivoSenha = (dir / "senha").string();
        // The newline ends the line as an editor would. It is not part of the password: the server
        // is told to expect kSenha without it, and the login succeeds.
        std::ofstream(arquivoSenha) << kSenha << "\n";
        // Readable and writable by the owner alone, as a password file should be.
        std::filesystem::permissions(arquivoSenha,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        Define("KORVA_SMTP_SERVIDOR", "127.0.0.1");
        Define("KORVA_SMTP_PORTA", std::to_string(servidor.Porta()));
        Define("KORVA_SMTP_SEGURANCA", "starttls");
        Define("KORVA_SMTP_USUARIO", "cobranca");
        Define("KORVA_SMTP_SENHA_FILE", arquivoSenha);
        // The client needs the authority of the test certificates to accept the server's
        // certificate during STARTTLS.
        Define("KORVA_SMTP_CA_FILE", CertificadosTeste().CaFile);
        Define("KORVA_SMTP_TIMEOUT", "5");
    }
    void Define(const char* nome, const std::string& valor) {
        ::setenv(nome, valor.c_str(), 1);
        nomes.push_back(nome);
    }
    void TearDown() override {
        // Without this the next test in the process would still point at a server that is gone. A
        // name recorded twice does no harm, since unsetting an absent variable is allowed.
        for (const auto& n : nomes) ::unsetenv(n.c_str());
        DemoHost::TearDown();
    }
    // A queued e-mail notification with one attachment of `anexo` bytes.
    void Enfileira(int id, const std::string& destinatario, const std::string& assunto, const std::string& anexo) {
        auto c = erphost::OpenDatabase(path);
        // Clears an earlier row with the same id so that it can be queued again, attachments first
        // so that none is left without its notification.
        c->Execute("DELETE FROM KORVA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO = :1", {rtl::Variant(id)});
        c->Execute("DELETE FROM KORVA.NOTIFICACAO WHERE ID_NOTIFICACAO = :1", {rtl::Variant(id)});
        c->Execute(
            "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO) "
            "VALUES (:1, 'E', 'cobranca@empresa.example', :2, :3, 'Segue o boleto.', 0)",
            {rtl::Variant(id), rtl::Variant(destinatario), rtl::Variant(assunto)});
        // An empty text means no attachment row at all. :1 appears twice in the statement and
        // takes the same value both times, so the attachment's own id equals the notification's.
        if (!anexo.empty())
            c->Execute("INSERT INTO KORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO) "
                       "VALUES (:1, :1, :2, 'boleto.pdf')",
                       {rtl::Variant(id), rtl::Variant::FromBlob(rtl::Blob(anexo.begin(), anexo.end()))});
    }
    std::string Enviado(int id) {
        return Value("SELECT ENVIADO FROM KORVA.NOTIFICACAO WHERE ID_NOTIFICACAO = " + std::to_string(id));
    }
};

// The explicit length carries the text past its NUL, where a plain literal would end. A line
// holding a lone dot would end an SMTP message if it were sent raw, so the attachment has to
// arrive encoded or escaped.
const std::string kPdf = std::string("%PDF-1.4\n\0\r\n.\r\n\xff", 15) + "%%EOF\n";

TEST_F(Mail, SendsTheQueueAndMarksItSent) {
    // Marks the demo's own notifications as sent, so that the totals printed count only what the
    // test queues.
    Execute("UPDATE KORVA.NOTIFICACAO SET ENVIADO = 1");
    TServidorSmtpTeste servidor(TModoSmtpTeste::StartTls);
    servidor.ExigeLogin("cobranca", kSenha);
    Configura(servidor);
    Enfileira(9001, "a@x.example; b@y.example", "Cobrança", kPdf);
    ASSERT_EQ(Erphost({"mail"}), 0) << out << err;
    // The space after the semicolon is dropped from the address list. Both addresses belong to one
    // notification, so it counts once in the totals.
    EXPECT_EQ(out, "notification 9001: sent to a@x.example;b@y.example (1 attachment)\n1 sent, 0 not sent\n");
    const auto emails = servidor.Emails();
    // One message with two recipients, not one message for each address.
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].Destinatarios, (std::vector<std::string>{"a@x.example", "b@y.example"}));
    EXPECT_EQ(emails[0].Assunto(), "Cobrança");
    ASSERT_EQ(emails[0].Anexos().size(), 1u);
    EXPECT_TRUE(emails[0].Anexos()[0].second == kPdf);
    EXPECT_EQ(Enviado(9001), "1");
    // Nothing left: a second run sends nothing.
    ASSERT_EQ(Erphost({"mail"}), 0) << out << err;
    EXPECT_EQ(out, "0 sent, 0 not sent\n");
}

// The demo's road: the slip dialog of title 6510, reached from the title
// editor, queues the slip e-mail to Frigomar's two financial addresses; the
// mail run sends it with the slip's PDF and marks it sent.
TEST_F(Mail, TheDemoSlipEmailGoesFromTheDialogToTheServer) {
    Execute("UPDATE KORVA.NOTIFICACAO SET ENVIADO = 1");
    ASSERT_EQ(Erphost({"screen", "ex_titulo_receber", "--script",
                       std::string(KORVA_SOURCE_DIR) + "/receivables/demo/envio_boleto.txt"}),
              0)
        << out << err;
    EXPECT_NE(out.find("Notificação de Envio de E-mail gerado com sucesso!"), std::string::npos) << out;
    TServidorSmtpTeste servidor(TModoSmtpTeste::StartTls);
    servidor.ExigeLogin("cobranca", kSenha);
    Configura(servidor);
    ASSERT_EQ(Erphost({"mail"}), 0) << out << err;
    const auto emails = servidor.Emails();
    ASSERT_EQ(emails.size(), 1u) << out;
    EXPECT_EQ(emails[0].Destinatarios, (std::vector<std::string>{"financeiro@frigomar.example.com.br",
                                                                 "contas.receber@frigomar.example.com.br"}));
    EXPECT_EQ(emails[0].Assunto(), "Cobrança");
    ASSERT_EQ(emails[0].Anexos().size(), 1u);
    EXPECT_EQ(emails[0].Anexos()[0].second.rfind("%PDF-", 0), 0u);
    // NVL counts a notification whose ENVIADO was never filled as still queued.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE NVL(ENVIADO, 0) = 0"), "0");
}

TEST_F(Mail, ARefusedNotificationStaysQueuedAndTheOthersGo) {
    Execute("UPDATE KORVA.NOTIFICACAO SET ENVIADO = 1");
    TServidorSmtpTeste servidor(TModoSmtpTeste::StartTls);
    servidor.ExigeLogin("cobranca", kSenha);
    // Only the second recipient of 9001 is refused, which is enough to hold back the whole
    // notification.
    servidor.Recusa("RCPT TO:<b@y.example>", "550 5.1.1 caixa inexistente");
    Configura(servidor);
    Enfileira(9001, "a@x.example;b@y.example", "Cobrança", kPdf);
    // The line break in the subject would add a Bcc header to the message; the notification must
    // be refused, not sent with an extra recipient.
    Enfileira(9002, "c@z.example", "Cobrança\r\nBcc: intruso@z.example", "");
    Enfileira(9003, "c@z.example", "Outra", "");
    // One notification that is not sent makes the status 1, even though the run goes on to send
    // the others.
    EXPECT_EQ(Erphost({"mail"}), 1) << out << err;
    EXPECT_NE(out.find("notification 9001: not sent: "), std::string::npos) << out;
    EXPECT_NE(out.find("550 5.1.1 caixa inexistente"), std::string::npos) << out;
    EXPECT_NE(out.find("notification 9002: not sent: "), std::string::npos) << out;
    EXPECT_NE(out.find("notification 9003: sent to c@z.example"), std::string::npos) << out;
    EXPECT_NE(out.find("1 sent, 2 not sent"), std::string::npos) << out;
    EXPECT_EQ(out.find(kSenha), std::string::npos);
    EXPECT_EQ(err.find(kSenha), std::string::npos);
    EXPECT_EQ(Enviado(9001), "0");
    EXPECT_EQ(Enviado(9002), "0");
    EXPECT_EQ(Enviado(9003), "1");
    // Just 9003 arrived. The first address of 9001 got nothing either, so sending it again later
    // does not give that reader a second copy.
    ASSERT_EQ(servidor.Emails().size(), 1u);
}

TEST_F(Mail, AServerWithoutTlsGetsNoCredentials) {
    Execute("UPDATE KORVA.NOTIFICACAO SET ENVIADO = 1");
    TServidorSmtpTeste servidor(TModoSmtpTeste::SemTls);
    // The server would accept a login, so a missing AUTH is the client's own decision.
    servidor.ExigeLogin("cobranca", kSenha);
    Configura(servidor);
    Enfileira(9001, "a@x.example", "Cobrança", kPdf);
    EXPECT_EQ(Erphost({"mail"}), 1) << out << err;
    EXPECT_NE(out.find("notification 9001: not sent: O servidor de e-mail não oferece TLS"), std::string::npos) << out;
    // Looks at what the server really received: no command may begin with AUTH, whatever the
    // program prints.
    for (const std::string& c : servidor.Comandos()) EXPECT_NE(c.rfind("AUTH", 0), 0u) << c;
    EXPECT_EQ(Enviado(9001), "0");
}

TEST_F(Mail, MissingSettingsStopBeforeAnything) {
    ::unsetenv("KORVA_SMTP_SERVIDOR");
    // Configura was not called, and the variable is removed above in case the surrounding
    // environment defines it. The message must name the missing setting.
    EXPECT_EQ(Erphost({"mail"}), 1);
    EXPECT_NE(err.find("KORVA_SMTP_SERVIDOR"), std::string::npos) << err;
}

}  // namespace
