#pragma once
// SMTP client of the network layer (the sending of queued e-mails): one
// message at a time over libcurl, always over TLS (implicit TLS on connect, or
// STARTTLS that the server must offer), the server's certificate and host name
// always verified. Credentials travel only once TLS is up; they never appear
// in a message of this layer.
#include <chrono>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace net {

// How TLS starts: on connect (usually port 465) or with STARTTLS (usually 587).
enum class TSegurancaSmtp { Implicita, StartTls };

struct TSmtpSettings {
    std::string Servidor;  // host name or address
    int Porta = 465;
    TSegurancaSmtp Seguranca = TSegurancaSmtp::Implicita;
    std::string Usuario, Senha;  // no authentication when Usuario is empty
    std::string CaFile;          // empty: the system's store
    std::chrono::milliseconds ConnectTimeout{10000};
    std::chrono::milliseconds Timeout{60000};

    // From the settings KORVA_SMTP_SERVIDOR (required), KORVA_SMTP_PORTA,
    // KORVA_SMTP_SEGURANCA ("tls" or "starttls"), KORVA_SMTP_USUARIO,
    // KORVA_SMTP_SENHA (kept in a file: KORVA_SMTP_SENHA_FILE),
    // KORVA_SMTP_CA_FILE and KORVA_SMTP_TIMEOUT (seconds). A missing or
    // malformed one raises rtl::Exception naming it (never a value).
    static TSmtpSettings FromSettings();
};

struct TAnexoEmail {
    std::string Nome;  // file name shown to the recipient
    std::string Conteudo;
    std::string Tipo;  // MIME type; empty: by the name's extension
};

struct TMensagemEmail {
    std::string Remetente;
    std::vector<std::string> Destinatarios;
    std::string Assunto;
    std::string Corpo;  // UTF-8 text
    std::vector<TAnexoEmail> Anexos;
};

// Raises rtl::Exception when an address or the subject cannot go in a header
// (CR, LF, NUL, "<", ">"), an address is empty or there is no recipient.
void ValidaMensagemEmail(const TMensagemEmail& mensagem);

// The message as it goes after DATA (headers, text part, attachments in
// base64), without the final dot. The subject is a UTF-8 encoded word when
// it is not plain ASCII. `fronteira` and `data` are for tests.
std::string MontaMensagemEmail(const TMensagemEmail& mensagem, const std::string& fronteira,
                               const std::string& data);

class TSmtpClient {
public:
    explicit TSmtpClient(TSmtpSettings settings);
    ~TSmtpClient();
    TSmtpClient(const TSmtpClient&) = delete;
    TSmtpClient& operator=(const TSmtpClient&) = delete;

    // Sends one message to every recipient; raises ENetError when the server
    // refused any step (the message holds the server's last reply), for TLS
    // and connection failures and timeouts. Method "SMTP", path the step.
    void Envia(const TMensagemEmail& mensagem);

private:
    TSmtpSettings settings_;
    void* curl_ = nullptr;
};

}  // namespace net
