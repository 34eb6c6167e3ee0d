/*
 * Carries out single HTTPS requests over one reused curl handle and turns failures into one
 * exception type. A request's URL is parsed and checked first, then the headers are built from the
 * shared Request object, the curl options are set afresh, and the reply is collected in memory up
 * to a limit. Execute returns whatever status arrived, while Get and Post go through Checked,
 * which accepts only 2xx. The helpers in the detail namespace hold the curl start-up, Base64,
 * error classes and TLS options. Request keeps its contents between calls, so it must be cleared
 * when the next request needs other headers.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlComum.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace net {

namespace detail {

void IniciaCurl() {
    static std::once_flag feito;
    // The global start-up must come before handles are created, and call_once keeps it to a single
    // run even when several threads create clients at the same time.
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Minusculas(std::string s) {
    // The cast through unsigned char is needed because tolower is undefined for negative values,
    // which bytes above 127 would give where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Base64(const std::string& texto) {
    // Each started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a terminating
    // NUL, hence the extra byte. For 4 input bytes that is 8 characters in a buffer of 9; the
    // resize then drops the NUL. The output has no line breaks, so it can go straight into a
    // header.
    std::string saida(4 * ((texto.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                                  reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    saida.resize(static_cast<size_t>(n));
    return saida;
}

// Sorts curl codes into the layer's four kinds. A write error counts as Protocol because
// EscreveCorpo provokes one for an oversized reply. Codes not listed, such as a host name that
// does not resolve, fall to Connection.
TNetErrorKind ClassificaCurl(int codigo) {
    switch (static_cast<CURLcode>(codigo)) {
        case CURLE_OPERATION_TIMEDOUT: return TNetErrorKind::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED: return TNetErrorKind::Tls;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_WRITE_ERROR:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_HTTP3:
        case CURLE_QUIC_CONNECT_ERROR: return TNetErrorKind::Protocol;
        default: return TNetErrorKind::Connection;
    }
}

void ConfiguraTls(void* curl, const std::string& caFile, std::chrono::milliseconds conexao,
                  std::chrono::milliseconds total) {
    CURL* c = static_cast<CURL*>(curl);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl compare the certificate's name with the host; peer verification alone
    // would accept a valid certificate issued for another host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(conexao.count()));
    // This limit covers the whole transfer, connecting included, so a connect limit above it has
    // no effect.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
}

}  // namespace detail

namespace {

using detail::Base64;
using detail::IniciaCurl;
using detail::Minusculas;

// NUL is refused as well as line breaks, because URL and headers reach curl as C strings and would
// be cut off at that byte.
bool TemQuebra(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos; }

// What the write callback and Execute share during one transfer. The flag excedeu tells a reply
// stopped for its size from other write errors.
struct Recebido {
    std::string corpo;
    size_t limite = 0;
    bool excedeu = false;
};

size_t EscreveCorpo(char* dados, size_t tamanho, size_t quantos, void* usuario) {
    auto& r = *static_cast<Recebido*>(usuario);
    const size_t n = tamanho * quantos;
    // Tested before appending, so the stored body never passes the limit; a reply of exactly that
    // size is still accepted.
    if (r.corpo.size() + n > r.limite) {
        r.excedeu = true;
        return 0;  // makes curl stop with a write error
    }
    r.corpo.append(dados, n);
    return n;
}

// "GET host/path": what a message may say of a request.
std::string Alvo(const std::string& metodo, const TUrl& url) { return metodo + " " + url.Authority + url.Path; }

}  // namespace

ENetError::ENetError(TNetErrorKind kind, std::string message, std::string method, std::string host, std::string path,
                     long status, std::string body, int timeoutSeconds)
    : rtl::Exception(message),
      kind_(kind),
      method_(std::move(method)),
      host_(std::move(host)),
      path_(std::move(path)),
      status_(status),
      body_(std::move(body)),
      timeoutSeconds_(timeoutSeconds) {}

TUrl TUrl::Parse(const std::string& url) {
    TUrl u;
    const size_t fim = url.find("://");
    if (fim != std::string::npos) u.Scheme = Minusculas(url.substr(0, fim));
    // Without "://" the scan starts at 0 and Scheme stays empty, which the scheme test below then
    // rejects.
    const size_t inicio = fim == std::string::npos ? 0 : fim + 3;
    // The authority ends at whichever of the three characters comes first, so a query placed
    // directly after the host is not taken as part of the host.
    const size_t barra = url.find_first_of("/?#", inicio);
    u.Authority = url.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
    std::string resto = barra == std::string::npos ? std::string() : url.substr(barra);
    // The fragment goes before the query is looked for, so a "?" inside it is not mistaken for
    // one. From "/a/b?x=1#y" this leaves path "/a/b" and query "x=1".
    if (const size_t cerca = resto.find('#'); cerca != std::string::npos) resto.erase(cerca);
    const size_t q = resto.find('?');
    u.Path = resto.substr(0, q);
    if (q != std::string::npos) u.Query = resto.substr(q + 1);
    if (u.Path.empty()) u.Path = "/";
    if (u.Scheme != "https")
        throw ENetError(TNetErrorKind::Connection, "Somente endereços https:// são aceitos (" + u.Scheme + "://" +
                                                       u.Authority + u.Path + ").",
                        "", u.Authority, u.Path);
    // Credentials never travel in a URL (they would reach messages and logs).
    if (u.Authority.empty() || u.Authority.find('@') != std::string::npos || TemQuebra(url) ||
        url.find(' ') != std::string::npos)
        throw ENetError(TNetErrorKind::Connection, "Endereço inválido: https://" +
                                                       u.Authority.substr(u.Authority.find('@') + 1) + u.Path,
                        "", "", u.Path);
    return u;
}

std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Working on unsigned bytes keeps the shift and the table index from going negative. A space,
    // 0x20, becomes "%20"; a UTF-8 letter of two bytes becomes two escapes, as 0xC3 0xA7 gives
    // "%C3%A7".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Resets the request fields, custom headers included. Execute does not call this, so headers added
// for one request go out again with the next until the caller clears them.
void TIdHTTPRequest::Clear() {
    ContentType.clear();
    BasicAuthentication = false;
    Username.clear();
    Password.clear();
    custom_.clear();
}

void TIdHTTPRequest::AddCustomHeader(const std::string& name, const std::string& value) {
    // Appends without looking for an equal name, so adding a header twice sends it twice.
    custom_.emplace_back(name, value);
}

THttpClient::THttpClient(THttpSettings settings) : settings_(std::move(settings)) {
    IniciaCurl();
    curl_ = curl_easy_init();
    if (!curl_) throw ENetError(TNetErrorKind::Connection, "Não foi possível iniciar o cliente HTTP.", "", "", "");
}

THttpClient::~THttpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

THttpResponse THttpClient::Execute(const std::string& method, const std::string& url, const std::string& body) {
    const TUrl alvo = TUrl::Parse(url);
    CURL* c = static_cast<CURL*>(curl_);
    // Drops the options of the previous request but keeps the handle's open connections for reuse.
    // The options therefore all have to be set again below, the TLS ones included.
    curl_easy_reset(c);
    // Cleared here so that a transfer that fails does not leave the previous request's status
    // behind.
    responseCode_ = 0;

    // Headers in this order: content type, authorization, then the custom ones.
    std::vector<std::string> linhas;
    auto cabecalho = [&](const std::string& nome, const std::string& valor) {
        // A line break in a name or value would start another header, and a colon in the name
        // would shift where the value begins. The message gives the header's name but never its
        // value, which may hold credentials.
        if (TemQuebra(nome) || TemQuebra(valor) || nome.find(':') != std::string::npos)
            throw ENetError(TNetErrorKind::Protocol, "Cabeçalho " + (TemQuebra(nome) ? std::string("?") : nome) +
                                                         " inválido (" + Alvo(method, alvo) + ").",
                            method, alvo.Authority, alvo.Path);
        // "Name;" is curl's way of sending a header with an empty value.
        linhas.push_back(valor.empty() ? nome + ";" : nome + ": " + valor);
    };
    if (!Request.ContentType.empty()) cabecalho("Content-Type", Request.ContentType);
    if (Request.BasicAuthentication)
        cabecalho("Authorization", "Basic " + Base64(Request.Username + ":" + Request.Password));
    for (const auto& [nome, valor] : Request.CustomHeaders()) cabecalho(nome, valor);
    linhas.push_back("Expect:");  // no 100-continue round trip before a body
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, &curl_slist_free_all);
    for (const std::string& l : linhas) {
        curl_slist* nova = curl_slist_append(lista.get(), l.c_str());
        if (!nova) throw ENetError(TNetErrorKind::Connection, "Sem memória para o pedido.", method, alvo.Authority, alvo.Path);
        // curl_slist_append normally returns the same head it was given, so ownership is released
        // before the reset; otherwise the reset would free the list still in use. When the append
        // fails, the old list is intact and is freed by its owner.
        lista.release();
        lista.reset(nova);
    }

    Recebido recebido;
    recebido.limite = settings_.MaxResponseBytes;
    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Redirects are not followed, so the Authorization header is not carried to another location.
    // A 3xx reply comes back as an ordinary status, which Get and Post raise as an error.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    detail::ConfiguraTls(c, settings_.CaFile, settings_.ConnectTimeout, settings_.Timeout);
    // curl keeps only a pointer to the list, as it does for the body and the error buffer, so all
    // three must stay alive until the transfer ends.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &EscreveCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // A GET ignores the body argument.
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        // For a method such as PUT, only the verb is replaced; the POST options that follow still
        // make curl send the body.
        if (method != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        // The explicit size lets the body contain NUL bytes, where curl would otherwise measure it
        // as a C string.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        TNetErrorKind tipo = recebido.excedeu ? TNetErrorKind::Protocol : detail::ClassificaCurl(rc);
        std::string detalhe = erro[0] ? erro : curl_easy_strerror(rc);
        if (!alvo.Query.empty())
            for (size_t p; (p = detalhe.find(alvo.Query)) != std::string::npos;) detalhe.replace(p, alvo.Query.size(), "...");
        const std::string onde = " (" + Alvo(method, alvo) + ")";
        switch (tipo) {
            case TNetErrorKind::Timeout: {
                curl_off_t conectado = 0;
                curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado);
                // A connect time of 0 is read as never having connected, so the connect limit is
                // the one reported; otherwise the total limit is.
                const auto limite = conectado > 0 ? settings_.Timeout : settings_.ConnectTimeout;
                // Rounds up to whole seconds, so 10000 ms gives 10 and 1500 ms gives 2, and a
                // limit under a second is not shown as 0.
                const int segundos = static_cast<int>((limite.count() + 999) / 1000);
                throw ENetError(tipo, "Sem resposta em " + std::to_string(segundos) + " s" + onde + ".", method,
                                alvo.Authority, alvo.Path, 0, {}, segundos);
            }
            case TNetErrorKind::Tls:
                throw ENetError(tipo, "Falha na conexão segura com " + alvo.Authority + onde + ": " + detalhe, method,
                                alvo.Authority, alvo.Path);
            case TNetErrorKind::Connection:
                throw ENetError(tipo, "Não foi possível conectar a " + alvo.Authority + onde + ": " + detalhe, method,
                                alvo.Authority, alvo.Path);
            case TNetErrorKind::Protocol:
                throw ENetError(tipo,
                                "Resposta inválida de " + alvo.Authority + onde + ": " +
                                    (recebido.excedeu ? "resposta maior que o limite" : detalhe),
                                method, alvo.Authority, alvo.Path);
        }
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = status;
    return THttpResponse{status, std::move(recebido.corpo)};
}

std::string THttpClient::Checked(const std::string& method, const std::string& url, const std::string& body) {
    THttpResponse r = Execute(method, url, body);
    if (r.Status < 200 || r.Status > 299) {
        // The parse cannot fail here, since Execute has already accepted the same URL. It is
        // repeated to get host and path for the message without the query.
        const TUrl alvo = TUrl::Parse(url);
        throw ENetError(TNetErrorKind::Protocol, "HTTP " + std::to_string(r.Status) + " (" + Alvo(method, alvo) + ")",
                        method, alvo.Authority, alvo.Path, r.Status, std::move(r.Body));
    }
    // The explicit move is needed because a member of a local object is not moved automatically on
    // return, and a large body would be copied.
    return std::move(r.Body);
}

std::string THttpClient::Get(const std::string& url) { return Checked("GET", url, {}); }

std::string THttpClient::Post(const std::string& url, const std::string& body) { return Checked("POST", url, body); }

}  // namespace net
