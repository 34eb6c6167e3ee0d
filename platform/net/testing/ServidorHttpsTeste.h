#pragma once
// A local HTTPS server for tests: listens on 127.0.0.1 (a free port), speaks
// TLS with certificates made when the test program first asks for them (a
// test CA, a server certificate for 127.0.0.1 and localhost, one with a
// wrong host name, and one of a foreign CA), answers from a script and
// records every request it read. Nothing leaves the machine.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace net::testing {

// Which certificate the server presents.
enum class TCertificadoServidor { Valido, NomeErrado, OutraAC };

// The certificates of the test program, made once; CaFile is the PEM of the
// test CA a client trusts, OutraCaFile the foreign one.
struct TCertificadosTeste {
    std::string Pasta, CaFile, OutraCaFile;
};
const TCertificadosTeste& CertificadosTeste();
// A server-side TLS context (an SSL_CTX*, freed with SSL_CTX_free) that
// presents that certificate; for the other test servers of the layer.
void* NovoContextoTlsServidor(TCertificadoServidor certificado);

// The listening side the test servers share: a socket on 127.0.0.1 (a free
// port) and a thread that hands each connection, one at a time and with 10 s
// read and write limits, to `atende`; it stops and closes the socket when
// destroyed. Despertador() is readable once it is stopping.
class TPortaLocalTeste {
public:
    explicit TPortaLocalTeste(std::function<void(int socket)> atende);
    ~TPortaLocalTeste();
    TPortaLocalTeste(const TPortaLocalTeste&) = delete;
    TPortaLocalTeste& operator=(const TPortaLocalTeste&) = delete;
    int Porta() const { return porta_; }
    int Despertador() const { return despertador_[0]; }

private:
    std::function<void(int)> atende_;
    int escuta_ = -1, porta_ = 0;
    int despertador_[2] = {-1, -1};
    std::thread thread_;
};

struct TRespostaTeste {
    int Status = 200;
    std::string Corpo;
    std::string ContentType = "application/json; charset=utf-8";
    // Reads the request and never answers (until the client gives up).
    bool Silencio = false;
};

struct TPedidoTeste {
    std::string Metodo, Alvo, Versao;  // "POST", "/api/v1/x?y=1", "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> Cabecalhos;  // in the order sent
    std::string Corpo;
    // Value of the first header of that name (case-insensitive); "" when absent.
    std::string Cabecalho(const std::string& nome) const;
    // Request line, headers and body as text, with the port of the Host
    // header written "{porta}" so that golden files do not depend on it.
    std::string ComoTexto() const;
};

class TServidorHttpsTeste {
public:
    explicit TServidorHttpsTeste(TCertificadoServidor certificado = TCertificadoServidor::Valido);
    ~TServidorHttpsTeste();
    TServidorHttpsTeste(const TServidorHttpsTeste&) = delete;
    TServidorHttpsTeste& operator=(const TServidorHttpsTeste&) = delete;

    int Porta() const { return porta_->Porta(); }
    // "https://127.0.0.1:<porta>" + caminho.
    std::string Url(const std::string& caminho) const;

    // Answers in the order queued; with a handler set, it answers instead.
    void Responde(TRespostaTeste resposta);
    void Responde(int status, std::string corpo) { Responde(TRespostaTeste{status, std::move(corpo)}); }
    void Roteiro(std::function<TRespostaTeste(const TPedidoTeste&)> handler);

    std::vector<TPedidoTeste> Pedidos() const;
    // Handshakes the client broke off (certificate refused, say).
    int FalhasTls() const;

private:
    void Atende(int socket);
    TRespostaTeste Proxima(const TPedidoTeste& pedido);

    void* ctx_ = nullptr;
    mutable std::mutex mutex_;
    std::deque<TRespostaTeste> fila_;
    std::function<TRespostaTeste(const TPedidoTeste&)> handler_;
    std::vector<TPedidoTeste> pedidos_;
    int falhasTls_ = 0;
    std::unique_ptr<TPortaLocalTeste> porta_;  // last: stops before the rest goes
};

}  // namespace net::testing
