#pragma once
// A local SMTP server for tests: listens on 127.0.0.1 (a free port), speaks
// implicit TLS or offers STARTTLS with the test certificates, checks AUTH
// PLAIN against one user, refuses the commands the test scripted, and records
// every command and every message it accepted. Nothing leaves the machine.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/testing/ServidorHttpsTeste.h"

namespace net::testing {

enum class TModoSmtpTeste {
    TlsImplicito,  // TLS from the first byte
    StartTls,      // plain until STARTTLS
    SemTls         // never offers STARTTLS
};

// One accepted message: the envelope and what came after DATA (dots unstuffed).
struct TEmailRecebido {
    std::string Remetente;
    std::vector<std::string> Destinatarios;
    std::string Dados;
    std::string Usuario;  // who authenticated; "" when nobody

    // The first header of that name, unfolded; "" when absent.
    std::string Cabecalho(const std::string& nome) const;
    // The Subject decoded from UTF-8 encoded words.
    std::string Assunto() const;
    // The text part, decoded.
    std::string Texto() const;
    // File name and decoded bytes of each attachment, in order.
    std::vector<std::pair<std::string, std::string>> Anexos() const;
};

class TServidorSmtpTeste {
public:
    explicit TServidorSmtpTeste(TModoSmtpTeste modo = TModoSmtpTeste::StartTls,
                                TCertificadoServidor certificado = TCertificadoServidor::Valido);
    ~TServidorSmtpTeste();
    TServidorSmtpTeste(const TServidorSmtpTeste&) = delete;
    TServidorSmtpTeste& operator=(const TServidorSmtpTeste&) = delete;

    int Porta() const { return porta_->Porta(); }
    // AUTH PLAIN is offered (after TLS) and required before MAIL.
    void ExigeLogin(const std::string& usuario, const std::string& senha);
    // Answers `resposta` ("550 5.1.1 ...") to the next commands that start
    // with `comando` (case-insensitive, e.g. "RCPT TO:<b@y>"), `vezes` times.
    void Recusa(const std::string& comando, const std::string& resposta, int vezes = 1);

    std::vector<TEmailRecebido> Emails() const;
    // Every command line read, AUTH payloads included (a test server).
    std::vector<std::string> Comandos() const;
    int FalhasTls() const;

private:
    void Atende(int socket);

    TModoSmtpTeste modo_;
    void* ctx_ = nullptr;
    mutable std::mutex mutex_;
    std::string usuario_, senha_;
    struct TRecusa {
        std::string comando, resposta;
        int vezes;
    };
    std::vector<TRecusa> recusas_;
    std::vector<TEmailRecebido> emails_;
    std::vector<std::string> comandos_;
    int falhasTls_ = 0;
    std::unique_ptr<TPortaLocalTeste> porta_;  // last: stops before the rest goes
};

}  // namespace net::testing
