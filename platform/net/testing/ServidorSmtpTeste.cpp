#include "platform/net/testing/ServidorSmtpTeste.h"

#include <sys/socket.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <stdexcept>

namespace net::testing {

namespace {

std::string Minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string DeBase64(const std::string& texto) {
    std::string limpo;
    for (char c : texto)
        if (!std::isspace(static_cast<unsigned char>(c))) limpo += c;
    if (limpo.empty()) return {};
    std::string saida(limpo.size() * 3 / 4 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()), static_cast<int>(limpo.size()));
    if (n < 0) return {};
    size_t tamanho = static_cast<size_t>(n);
    if (limpo.size() >= 1 && limpo.back() == '=') --tamanho;
    if (limpo.size() >= 2 && limpo[limpo.size() - 2] == '=') --tamanho;
    saida.resize(tamanho);
    return saida;
}

// The socket before and after TLS.
class Canal {
public:
    explicit Canal(int s) : s_(s) {}
    ~Canal() {
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
    }
    bool IniciaTls(SSL_CTX* ctx) {
        ssl_ = SSL_new(ctx);
        SSL_set_fd(ssl_, s_);
        buffer_.clear();
        if (SSL_accept(ssl_) != 1) {
            ERR_clear_error();
            SSL_free(ssl_);
            ssl_ = nullptr;
            return false;
        }
        return true;
    }
    bool Tls() const { return ssl_ != nullptr; }
    void Escreve(const std::string& t) {
        if (ssl_) SSL_write(ssl_, t.data(), static_cast<int>(t.size()));
        else [[maybe_unused]] ssize_t n = ::send(s_, t.data(), t.size(), MSG_NOSIGNAL);
    }
    // One line without its CRLF; false when the peer is gone.
    bool Linha(std::string& linha) {
        for (;;) {
            const size_t fim = buffer_.find("\r\n");
            if (fim != std::string::npos) {
                linha = buffer_.substr(0, fim);
                buffer_.erase(0, fim + 2);
                return true;
            }
            char buf[4096];
            const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : static_cast<int>(::recv(s_, buf, sizeof buf, 0));
            if (n <= 0) return false;
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int s_;
    SSL* ssl_ = nullptr;
    std::string buffer_;
};

std::string DecodificaPalavras(const std::string& valor) {
    std::string saida;
    size_t pos = 0;
    for (;;) {
        const size_t a = valor.find("=?", pos);
        if (a == std::string::npos) break;
        const size_t q1 = valor.find('?', a + 2), q2 = q1 == std::string::npos ? q1 : valor.find('?', q1 + 1);
        const size_t b = q2 == std::string::npos ? q2 : valor.find("?=", q2 + 1);
        if (b == std::string::npos) break;
        saida += valor.substr(pos, a - pos);
        const std::string codificacao = Minusculas(valor.substr(q1 + 1, q2 - q1 - 1));
        const std::string texto = valor.substr(q2 + 1, b - q2 - 1);
        saida += codificacao == "b" ? DeBase64(texto) : texto;
        pos = b + 2;
    }
    return saida + valor.substr(pos);
}

struct Parte {
    std::string cabecalhos, corpo;
};

std::string CabecalhoDe(const std::string& cabecalhos, const std::string& nome) {
    size_t pos = 0;
    const std::string alvo = Minusculas(nome) + ":";
    while (pos < cabecalhos.size()) {
        size_t fim = cabecalhos.find("\r\n", pos);
        if (fim == std::string::npos) fim = cabecalhos.size();
        std::string linha = cabecalhos.substr(pos, fim - pos);
        pos = fim + 2;
        if (Minusculas(linha.substr(0, alvo.size())) != alvo) continue;
        std::string valor = linha.substr(alvo.size());
        while (pos < cabecalhos.size() && (cabecalhos[pos] == ' ' || cabecalhos[pos] == '\t')) {
            fim = cabecalhos.find("\r\n", pos);
            if (fim == std::string::npos) fim = cabecalhos.size();
            valor += " " + cabecalhos.substr(pos + 1, fim - pos - 1);
            pos = fim + 2;
        }
        while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
        return valor;
    }
    return {};
}

Parte Separa(const std::string& dados) {
    const size_t fim = dados.find("\r\n\r\n");
    if (fim == std::string::npos) return {dados, {}};
    return {dados.substr(0, fim + 2), dados.substr(fim + 4)};
}

std::string Parametro(const std::string& valor, const std::string& nome) {
    const size_t p = Minusculas(valor).find(nome + "=");
    if (p == std::string::npos) return {};
    std::string v = valor.substr(p + nome.size() + 1);
    if (!v.empty() && v.front() == '"') {
        std::string saida;
        for (size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) ++i;
            saida += v[i];
        }
        return saida;
    }
    return v.substr(0, v.find(';'));
}

std::vector<Parte> Partes(const TEmailRecebido& e) {
    const Parte topo = Separa(e.Dados);
    const std::string fronteira = Parametro(CabecalhoDe(topo.cabecalhos, "Content-Type"), "boundary");
    if (fronteira.empty()) return {topo};
    std::vector<Parte> partes;
    const std::string marca = "--" + fronteira;
    size_t pos = topo.corpo.find(marca);
    while (pos != std::string::npos) {
        pos += marca.size();
        if (topo.corpo.compare(pos, 2, "--") == 0) break;
        pos += 2;
        const size_t prox = topo.corpo.find("\r\n" + marca, pos);
        if (prox == std::string::npos) break;
        partes.push_back(Separa(topo.corpo.substr(pos, prox - pos)));
        pos = prox + 2;
    }
    return partes;
}

std::string Decodificado(const Parte& p) {
    return Minusculas(CabecalhoDe(p.cabecalhos, "Content-Transfer-Encoding")) == "base64" ? DeBase64(p.corpo) : p.corpo;
}

}  // namespace

std::string TEmailRecebido::Cabecalho(const std::string& nome) const { return CabecalhoDe(Separa(Dados).cabecalhos, nome); }

std::string TEmailRecebido::Assunto() const { return DecodificaPalavras(Cabecalho("Subject")); }

std::string TEmailRecebido::Texto() const {
    for (const Parte& p : Partes(*this))
        if (CabecalhoDe(p.cabecalhos, "Content-Disposition").empty()) return Decodificado(p);
    return {};
}

std::vector<std::pair<std::string, std::string>> TEmailRecebido::Anexos() const {
    std::vector<std::pair<std::string, std::string>> anexos;
    for (const Parte& p : Partes(*this)) {
        const std::string disp = CabecalhoDe(p.cabecalhos, "Content-Disposition");
        if (Minusculas(disp).rfind("attachment", 0) == 0)
            anexos.emplace_back(DecodificaPalavras(Parametro(disp, "filename")), Decodificado(p));
    }
    return anexos;
}

TServidorSmtpTeste::TServidorSmtpTeste(TModoSmtpTeste modo, TCertificadoServidor certificado) : modo_(modo) {
    ctx_ = NovoContextoTlsServidor(certificado);
    porta_ = std::make_unique<TPortaLocalTeste>([this](int s) { Atende(s); });
}

TServidorSmtpTeste::~TServidorSmtpTeste() {
    porta_.reset();
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void TServidorSmtpTeste::ExigeLogin(const std::string& usuario, const std::string& senha) {
    std::lock_guard<std::mutex> l(mutex_);
    usuario_ = usuario;
    senha_ = senha;
}

void TServidorSmtpTeste::Recusa(const std::string& comando, const std::string& resposta, int vezes) {
    std::lock_guard<std::mutex> l(mutex_);
    recusas_.push_back({Minusculas(comando), resposta, vezes});
}

std::vector<TEmailRecebido> TServidorSmtpTeste::Emails() const {
    std::lock_guard<std::mutex> l(mutex_);
    return emails_;
}

std::vector<std::string> TServidorSmtpTeste::Comandos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return comandos_;
}

int TServidorSmtpTeste::FalhasTls() const {
    std::lock_guard<std::mutex> l(mutex_);
    return falhasTls_;
}

void TServidorSmtpTeste::Atende(int s) {
    SSL_CTX* ctx = static_cast<SSL_CTX*>(ctx_);
    Canal canal(s);
    auto falhaTls = [&] {
        std::lock_guard<std::mutex> l(mutex_);
        ++falhasTls_;
    };
    if (modo_ == TModoSmtpTeste::TlsImplicito && !canal.IniciaTls(ctx)) return falhaTls();
    canal.Escreve("220 korva-teste ESMTP\r\n");
    std::string usuarioExigido, senhaExigida;
    {
        std::lock_guard<std::mutex> l(mutex_);
        usuarioExigido = usuario_;
        senhaExigida = senha_;
    }
    TEmailRecebido atual;
    std::string autenticado;
    std::string linha;
    while (canal.Linha(linha)) {
        const std::string cmd = Minusculas(linha);
        std::string recusa;
        {
            std::lock_guard<std::mutex> l(mutex_);
            comandos_.push_back(linha);
            for (TRecusa& r : recusas_)
                if (r.vezes > 0 && cmd.rfind(r.comando, 0) == 0) {
                    --r.vezes;
                    recusa = r.resposta;
                    break;
                }
        }
        if (!recusa.empty()) {
            canal.Escreve(recusa + "\r\n");
            continue;
        }
        if (cmd.rfind("ehlo", 0) == 0) {
            std::string r = "250-korva-teste\r\n";
            if (modo_ == TModoSmtpTeste::StartTls && !canal.Tls()) r += "250-STARTTLS\r\n";
            if (!usuarioExigido.empty() && canal.Tls()) r += "250-AUTH PLAIN\r\n";
            canal.Escreve(r + "250 8BITMIME\r\n");
        } else if (cmd.rfind("helo", 0) == 0) {
            canal.Escreve("250 korva-teste\r\n");
        } else if (cmd == "starttls" && modo_ == TModoSmtpTeste::StartTls && !canal.Tls()) {
            canal.Escreve("220 2.0.0 pronto para TLS\r\n");
            if (!canal.IniciaTls(ctx)) return falhaTls();
        } else if (cmd.rfind("auth plain", 0) == 0 && canal.Tls() && !usuarioExigido.empty()) {
            std::string dado = linha.size() > 11 ? linha.substr(11) : "";
            if (dado.empty()) {
                canal.Escreve("334 \r\n");
                if (!canal.Linha(dado)) return;
            }
            const std::string claro = DeBase64(dado);
            const size_t a = claro.find('\0'), b = a == std::string::npos ? a : claro.find('\0', a + 1);
            if (b != std::string::npos && claro.substr(a + 1, b - a - 1) == usuarioExigido &&
                claro.substr(b + 1) == senhaExigida) {
                autenticado = usuarioExigido;
                canal.Escreve("235 2.7.0 autenticado\r\n");
            } else {
                canal.Escreve("535 5.7.8 credenciais inválidas\r\n");
            }
        } else if (cmd.rfind("mail from:", 0) == 0) {
            if (!usuarioExigido.empty() && autenticado.empty()) {
                canal.Escreve("530 5.7.0 autenticação exigida\r\n");
                continue;
            }
            atual = TEmailRecebido{};
            atual.Usuario = autenticado;
            const size_t a = linha.find('<'), b = linha.find('>');
            atual.Remetente = a == std::string::npos || b == std::string::npos ? "" : linha.substr(a + 1, b - a - 1);
            canal.Escreve("250 2.1.0 ok\r\n");
        } else if (cmd.rfind("rcpt to:", 0) == 0) {
            const size_t a = linha.find('<'), b = linha.find('>');
            atual.Destinatarios.push_back(a == std::string::npos || b == std::string::npos ? ""
                                                                                            : linha.substr(a + 1, b - a - 1));
            canal.Escreve("250 2.1.5 ok\r\n");
        } else if (cmd == "data") {
            canal.Escreve("354 envie os dados\r\n");
            std::string dados;
            bool fim = false;
            while (canal.Linha(linha)) {
                if (linha == ".") {
                    fim = true;
                    break;
                }
                if (!linha.empty() && linha[0] == '.') linha.erase(0, 1);
                dados += linha + "\r\n";
            }
            if (!fim) return;
            atual.Dados = dados;
            {
                std::lock_guard<std::mutex> l(mutex_);
                emails_.push_back(atual);
            }
            canal.Escreve("250 2.0.0 aceito\r\n");
        } else if (cmd == "rset" || cmd == "noop") {
            canal.Escreve("250 2.0.0 ok\r\n");
        } else if (cmd == "quit") {
            canal.Escreve("221 2.0.0 até logo\r\n");
            return;
        } else {
            canal.Escreve("502 5.5.1 comando não reconhecido\r\n");
        }
    }
}

}  // namespace net::testing
