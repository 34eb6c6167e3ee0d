/*
 * Gives tests an HTTPS server on the loopback address, with throwaway certificates made on first
 * use. A background thread polls the listening socket and a wake-up pipe, and takes each
 * connection from handshake to close before accepting the next. A connection carries one request,
 * which is parsed, recorded and answered by a handler or from a queue. Script, records and failure
 * count are shared by the test's threads and the server's thread under one mutex. On destruction
 * the thread must end before the TLS context is freed.
 */
#include "platform/net/testing/ServidorHttpsTeste.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace net::testing {

namespace {

// Reports the oldest entry in the calling thread's OpenSSL error queue, so call it before anything
// clears that queue.
[[noreturn]] void Falha(const std::string& onde) {
    char texto[256] = {0};
    ERR_error_string_n(ERR_get_error(), texto, sizeof texto);
    throw std::runtime_error("servidor de teste: " + onde + ": " + texto);
}

struct LiberaChave { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct LiberaCert { void operator()(X509* x) const { X509_free(x); } };
using Chave = std::unique_ptr<EVP_PKEY, LiberaChave>;
using Cert = std::unique_ptr<X509, LiberaCert>;

Chave NovaChave() {
    Chave k(EVP_EC_gen("P-256"));
    if (!k) Falha("chave");
    return k;
}

// The context tells OpenSSL which certificates the text refers to: "hash" is computed from the key
// of `x`, "keyid" is copied from `emissor`. Adding the extension copies it, so the local one is
// freed here.
void Extensao(X509* x, X509* emissor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, x, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!e) Falha("extensão");
    X509_add_ext(x, e, -1);
    X509_EXTENSION_free(e);
}

// A CA certificate (no issuer) or a server certificate for the names given.
Cert NovoCertificado(EVP_PKEY* chave, const char* nome, X509* emissor, EVP_PKEY* chaveEmissor, const char* nomesAlt) {
    // Incremented before use, so the first certificate gets 2 and no two share a serial number.
    // The counter has no lock; its callers run inside the call_once of Certificados.
    static long serie = 1;
    Cert x(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that has extensions.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), ++serie);
    // Starting an hour in the past tolerates small clock differences. The end is 7 × 86400 =
    // 604800 seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 7L * 86400);
    X509_set_pubkey(x.get(), chave);
    X509_NAME* sujeito = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Korva testes"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(nome), -1, -1, 0);
    // Without an issuer the certificate signs itself. Its own subject is then copied as the
    // issuer's name, so the subject must be complete by this point.
    X509* assinante = emissor ? emissor : x.get();
    X509_set_issuer_name(x.get(), X509_get_subject_name(assinante));
    if (!emissor) {
        Extensao(x.get(), assinante, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(x.get(), assinante, NID_key_usage, "critical,keyCertSign,cRLSign");
        // The certificates this CA signs copy this identifier through "keyid", so the CA must
        // carry it. It is a hash of the public key, which therefore has to be set earlier.
        Extensao(x.get(), assinante, NID_subject_key_identifier, "hash");
    } else {
        Extensao(x.get(), assinante, NID_basic_constraints, "critical,CA:FALSE");
        Extensao(x.get(), assinante, NID_key_usage, "critical,digitalSignature");
        Extensao(x.get(), assinante, NID_ext_key_usage, "serverAuth");
        // Clients match the host against these names, so `nomesAlt` must not be null when there is
        // an issuer.
        Extensao(x.get(), assinante, NID_subject_alt_name, nomesAlt);
        Extensao(x.get(), assinante, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (!X509_sign(x.get(), emissor ? chaveEmissor : chave, EVP_sha256())) Falha("assinatura");
    return x;
}

// Only certificates are written to disk; the private keys stay in memory.
void GravaPem(const std::string& arquivo, X509* x) {
    FILE* f = std::fopen(arquivo.c_str(), "w");
    if (!f || !PEM_write_X509(f, x)) {
        if (f) std::fclose(f);
        throw std::runtime_error("servidor de teste: não gravou " + arquivo);
    }
    std::fclose(f);
}

// Holds the keys and certificates until the program ends, then deletes the temporary folder. The
// error_code form of remove_all keeps a failed deletion from throwing out of the destructor.
struct Material {
    TCertificadosTeste publico;
    Chave chaveServidor, chaveNomeErrado, chaveOutra;
    Cert servidor, nomeErrado, outra;
    ~Material() {
        std::error_code ec;
        if (!publico.Pasta.empty()) std::filesystem::remove_all(publico.Pasta, ec);
    }
};

void Prepara(Material& r) {
        std::string modelo = (std::filesystem::temp_directory_path() / "korva-https-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `modelo` holds the real path afterwards.
        if (!::mkdtemp(modelo.data())) throw std::runtime_error("servidor de teste: sem pasta temporária");
        // Recorded at once, so that the folder is removed even if a later step raises.
        r.publico.Pasta = modelo;
        // The CA keys are local: once this function returns, nothing more can be signed by either
        // CA.
        Chave chaveAc = NovaChave(), chaveOutraAc = NovaChave();
        Cert ac = NovoCertificado(chaveAc.get(), "AC de teste Korva", nullptr, nullptr, nullptr);
        Cert outraAc = NovoCertificado(chaveOutraAc.get(), "AC estranha", nullptr, nullptr, nullptr);
        r.chaveServidor = NovaChave();
        r.chaveNomeErrado = NovaChave();
        r.chaveOutra = NovaChave();
        r.servidor = NovoCertificado(r.chaveServidor.get(), "127.0.0.1", ac.get(), chaveAc.get(),
                                     "DNS:localhost,IP:127.0.0.1");
        // Signed by the CA that clients trust, so the host name is the only thing wrong with it.
        // The next one is the reverse: right names, foreign CA. Each bad certificate thus tests a
        // single check.
        r.nomeErrado = NovoCertificado(r.chaveNomeErrado.get(), "outro.exemplo.invalid", ac.get(), chaveAc.get(),
                                       "DNS:outro.exemplo.invalid");
        r.outra = NovoCertificado(r.chaveOutra.get(), "127.0.0.1", outraAc.get(), chaveOutraAc.get(),
                                  "DNS:localhost,IP:127.0.0.1");
        r.publico.CaFile = r.publico.Pasta + "/ac-teste.pem";
        r.publico.OutraCaFile = r.publico.Pasta + "/ac-estranha.pem";
        GravaPem(r.publico.CaFile, ac.get());
        GravaPem(r.publico.OutraCaFile, outraAc.get());
}

// call_once makes threads that arrive together wait for a single preparation. If Prepara raises,
// the flag stays unset and the next call tries again.
Material& Certificados() {
    static Material m;
    static std::once_flag feito;
    std::call_once(feito, [] { Prepara(m); });
    return m;
}

std::string Minusculas(std::string s) {
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* Razao(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Reads until the headers end and the body of Content-Length has come.
bool LePedido(SSL* ssl, TPedidoTeste& p) {
    // Returns false if the client closes, fails or exceeds the socket's read limit before the
    // whole request has come.
    std::string dados;
    char buf[4096];
    size_t fimCabecalho = std::string::npos;
    size_t esperado = 0;
    for (;;) {
        // The 4 is the blank line's "\r\n\r\n". With headers ending at offset 120 and a
        // Content-Length of 30, it reads on until 154 bytes are there.
        if (fimCabecalho != std::string::npos && dados.size() >= fimCabecalho + 4 + esperado) break;
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return false;
        dados.append(buf, static_cast<size_t>(n));
        // Searches all the data so far, not just the last block, so a terminator split between two
        // reads is found. The headers are parsed only once, when it first appears.
        if (fimCabecalho == std::string::npos && (fimCabecalho = dados.find("\r\n\r\n")) != std::string::npos) {
            size_t pos = dados.find("\r\n");
            const std::string linha = dados.substr(0, pos);
            // The target is what lies between the first and the last space: in "POST /a HTTP/1.1"
            // these are at 4 and 7, which gives the two characters "/a".
            const size_t a = linha.find(' '), b = linha.rfind(' ');
            p.Metodo = linha.substr(0, a);
            p.Alvo = linha.substr(a + 1, b - a - 1);
            p.Versao = linha.substr(b + 1);
            // `pos` sits on the CRLF that ends the previous line, hence the + 2. The last header
            // ends exactly at `fimCabecalho`, which stops the loop; with no headers it does not
            // run at all.
            while (pos < fimCabecalho) {
                const size_t prox = dados.find("\r\n", pos + 2);
                const std::string h = dados.substr(pos + 2, prox - pos - 2);
                const size_t dp = h.find(':');
                std::string valor = h.substr(dp + 1);
                while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
                p.Cabecalhos.emplace_back(h.substr(0, dp), valor);
                pos = prox;
            }
            const std::string tamanho = p.Cabecalho("Content-Length");
            // Without a Content-Length the body is taken as empty.
            esperado = tamanho.empty() ? 0 : std::stoul(tamanho);
        }
    }
    p.Corpo = dados.substr(fimCabecalho + 4, esperado);
    return true;
}

}  // namespace

const TCertificadosTeste& CertificadosTeste() { return Certificados().publico; }

void* NovoContextoTlsServidor(TCertificadoServidor certificado) {
    Material& m = Certificados();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) Falha("contexto");
    X509* x = m.servidor.get();
    EVP_PKEY* k = m.chaveServidor.get();
    // Certificate and key must change together, since OpenSSL refuses a key that does not match
    // the certificate.
    if (certificado == TCertificadoServidor::NomeErrado) x = m.nomeErrado.get(), k = m.chaveNomeErrado.get();
    if (certificado == TCertificadoServidor::OutraAC) x = m.outra.get(), k = m.chaveOutra.get();
    // The context takes its own references, so freeing it leaves the shared certificate and key
    // intact.
    if (SSL_CTX_use_certificate(ctx, x) != 1 || SSL_CTX_use_PrivateKey(ctx, k) != 1) {
        SSL_CTX_free(ctx);
        Falha("certificado");
    }
    return ctx;
}

std::string TPedidoTeste::Cabecalho(const std::string& nome) const {
    for (const auto& [n, v] : Cabecalhos)
        if (Minusculas(n) == Minusculas(nome)) return v;
    return {};
}

std::string TPedidoTeste::ComoTexto() const {
    std::string t = Metodo + " " + Alvo + " " + Versao + "\n";
    for (const auto& [n, v] : Cabecalhos) {
        std::string valor = v;
        if (Minusculas(n) == "host")
            if (const size_t dp = valor.rfind(':'); dp != std::string::npos) valor = valor.substr(0, dp) + ":{porta}";
        t += n + ": " + valor + "\n";
    }
    return t + "\n" + Corpo;
}

TPortaLocalTeste::TPortaLocalTeste(std::function<void(int)> atende) : atende_(std::move(atende)) {
    // A client that hangs up early must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below then tells which.
    a.sin_port = 0;
    socklen_t tam = sizeof a;
    if (escuta_ < 0 || ::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 16) != 0 ||
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &tam) != 0)
        throw std::runtime_error("servidor de teste: não abriu a porta");
    porta_ = ntohs(a.sin_port);
    if (::pipe2(despertador_, O_CLOEXEC) != 0) throw std::runtime_error("servidor de teste: sem pipe");
    // Started last, because the thread uses the descriptors at once. The socket is already
    // listening, so a client may connect as soon as the constructor returns.
    thread_ = std::thread([this] {
        for (;;) {
            pollfd fds[2] = {{escuta_, POLLIN, 0}, {despertador_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // Checked before the listening socket, so connections still waiting are not served
            // once a stop is asked for.
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            const int s = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0) continue;
            // A peer that stops talking cannot hold the server past these limits.
            timeval limite{10, 0};
            ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
            ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
            // The callback must leave the socket open, as it is closed here, and must not throw,
            // since an exception leaving the thread would end the program.
            atende_(s);
            ::close(s);
        }
    });
}

TPortaLocalTeste::~TPortaLocalTeste() {
    const char c = 'x';
    // Nobody reads this byte, so the pipe stays readable. It wakes both the loop above and a
    // callback that is waiting on Despertador().
    [[maybe_unused]] ssize_t n = ::write(despertador_[1], &c, 1);
    // The descriptors are closed only after the thread has ended, as it might otherwise poll a
    // closed one.
    if (thread_.joinable()) thread_.join();
    ::close(escuta_);
    ::close(despertador_[0]);
    ::close(despertador_[1]);
}

TServidorHttpsTeste::TServidorHttpsTeste(TCertificadoServidor certificado) {
    // Made before the port opens, because the first connection already needs it.
    ctx_ = NovoContextoTlsServidor(certificado);
    porta_ = std::make_unique<TPortaLocalTeste>([this](int s) { Atende(s); });
}

TServidorHttpsTeste::~TServidorHttpsTeste() {
    // Waits for the thread to finish, so no connection is using the context when it is freed.
    porta_.reset();
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string TServidorHttpsTeste::Url(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(Porta()) + caminho;
}

void TServidorHttpsTeste::Responde(TRespostaTeste resposta) {
    std::lock_guard<std::mutex> l(mutex_);
    fila_.push_back(std::move(resposta));
}

// An empty function removes the handler, and answers come from the queue again.
void TServidorHttpsTeste::Roteiro(std::function<TRespostaTeste(const TPedidoTeste&)> handler) {
    std::lock_guard<std::mutex> l(mutex_);
    handler_ = std::move(handler);
}

std::vector<TPedidoTeste> TServidorHttpsTeste::Pedidos() const {
    // The result is a copy, so the caller can examine it while the server goes on recording.
    std::lock_guard<std::mutex> l(mutex_);
    return pedidos_;
}

int TServidorHttpsTeste::FalhasTls() const {
    std::lock_guard<std::mutex> l(mutex_);
    return falhasTls_;
}

// The request is recorded before the answer goes out, so a client that has its reply will find it
// in Pedidos(). The handler runs with the mutex held: calling Responde, Roteiro, Pedidos or
// FalhasTls of the same server from it would deadlock.
TRespostaTeste TServidorHttpsTeste::Proxima(const TPedidoTeste& pedido) {
    std::lock_guard<std::mutex> l(mutex_);
    pedidos_.push_back(pedido);
    if (handler_) return handler_(pedido);
    // A request beyond the script gets a 500 with a clear text instead of leaving the client
    // waiting.
    if (fila_.empty()) return TRespostaTeste{500, "{\"erro\":\"sem resposta no roteiro\"}"};
    TRespostaTeste r = std::move(fila_.front());
    fila_.pop_front();
    return r;
}

void TServidorHttpsTeste::Atende(int s) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    // SSL_free does not close a descriptor attached this way; TPortaLocalTeste closes it after
    // Atende returns.
    SSL_set_fd(ssl, s);
    if (SSL_accept(ssl) != 1) {
        // The error queue belongs to the thread, not to the connection, so leftovers would show up
        // while the next client is served.
        ERR_clear_error();
        std::lock_guard<std::mutex> l(mutex_);
        ++falhasTls_;
        SSL_free(ssl);
        return;
    }
    TPedidoTeste pedido;
    // An incomplete request is neither recorded nor answered.
    if (LePedido(ssl, pedido)) {
        const TRespostaTeste r = Proxima(pedido);
        if (r.Silencio) {
            // Wait until the client hangs up, the server stops, or 10 s pass.
            pollfd fds[2] = {{s, POLLIN, 0}, {porta_->Despertador(), POLLIN, 0}};
            ::poll(fds, 2, 10000);
        } else {
            std::string saida = "HTTP/1.1 " + std::to_string(r.Status) + " " + Razao(r.Status) + "\r\n";
            if (!r.ContentType.empty()) saida += "Content-Type: " + r.ContentType + "\r\n";
            // "Connection: close" tells the client to open a new connection for its next request,
            // as only one is read here.
            saida += "Content-Length: " + std::to_string(r.Corpo.size()) + "\r\nConnection: close\r\n\r\n" + r.Corpo;
            SSL_write(ssl, saida.data(), static_cast<int>(saida.size()));
            // Sends the TLS closing alert, so the client can tell a finished answer from a cut
            // connection.
            SSL_shutdown(ssl);
        }
    }
    ERR_clear_error();
    SSL_free(ssl);
}

}  // namespace net::testing
