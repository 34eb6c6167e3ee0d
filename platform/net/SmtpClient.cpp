/*
 * Builds an e-mail as MIME text and hands it to an SMTP server through libcurl, one message per
 * call. The client keeps its settings and one curl handle for its whole life. Sending validates
 * and assembles the message in memory, then libcurl pulls the bytes through a read callback while
 * a debug callback picks the server's refusal out of the dialogue; both work on the same state
 * object. On failure, the curl code, the SMTP reply code and that refusal decide which ENetError
 * is raised.
 */
#include "platform/net/SmtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>

#include "platform/net/CurlComum.h"
#include "platform/rtl/Settings.h"

namespace net {

namespace {

// Returns true when the value must be refused. CR or LF would end the header and let the rest
// start a new one. With `endereco` the separators of an address list are refused too, so "a@x,
// b@y" does not pass as one address. An empty string passes, so callers for which empty is wrong
// test that themselves.
bool ImpropriaParaCabecalho(const std::string& s, bool endereco) {
    // The explicit length 3 puts the NUL in the set; built from the literal alone, the string
    // would stop before it.
    if (s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return true;
    return endereco && s.find_first_of("<> ,;") != std::string::npos;
}

// Base64 in lines of 76 characters, each ended by CRLF.
std::string Base64EmLinhas(const std::string& dados) {
    const std::string b = detail::Base64(dados);
    std::string saida;
    // Two extra characters per 76 is size/38, plus 2 for a last short line: 100 characters reserve
    // 100 + 2 + 2 = 104, just what lines of 76 and 24 with their CRLFs take.
    saida.reserve(b.size() + b.size() / 38 + 2);
    for (size_t i = 0; i < b.size(); i += 76) saida += b.substr(i, 76) + "\r\n";
    return saida;
}

bool SoAscii(const std::string& s) {
    // As unsigned char, the bytes of a UTF-8 sequence compare as 0x80 and above; a signed char
    // would make them negative.
    for (unsigned char c : s)
        if (c >= 0x80 || (c < 0x20 && c != '\t')) return false;
    return true;
}

// RFC 2047 encoded word for a header value that is not plain ASCII.
std::string ValorCabecalho(const std::string& s) {
    return SoAscii(s) ? s : "=?UTF-8?B?" + detail::Base64(s) + "?=";
}

// The attachment's name as a MIME parameter: quoted, with quotes and
// backslashes escaped, encoded when not ASCII.
std::string NomeParametro(const std::string& nome) {
    // The encoded form needs no escaping, since base64 has neither quotes nor backslashes.
    if (!SoAscii(nome)) return "\"" + ValorCabecalho(nome) + "\"";
    std::string q = "\"";
    for (char c : nome) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Only what follows the last dot counts, in lower case: "nota.v2.PDF" is a PDF. A name with no
// dot, or ending in one, gives an empty extension and falls through to the generic type.
std::string TipoPorNome(const std::string& nome) {
    const size_t ponto = nome.rfind('.');
    const std::string ext = ponto == std::string::npos ? "" : detail::Minusculas(nome.substr(ponto + 1));
    if (ext == "pdf") return "application/pdf";
    if (ext == "txt") return "text/plain";
    if (ext == "xml") return "application/xml";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "zip") return "application/zip";
    return "application/octet-stream";
}

// Day and month names come from fixed English tables because the mail date format requires them
// whatever the locale. The time is UTC, which is why the offset is a constant. Time zero gives
// "Thu, 01 Jan 1970 00:00:00 +0000".
std::string DataAgora() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* dias[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* meses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char texto[64];
    std::snprintf(texto, sizeof texto, "%s, %02d %s %04d %02d:%02d:%02d +0000", dias[tm.tm_wday], tm.tm_mday,
                  meses[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return texto;
}

// A boundary must not occur inside a part. The bodies are base64, which has no underscore, so the
// prefix alone rules out a match there; the 24 random hex digits make each message's boundary
// different.
std::string NovaFronteira() {
    std::random_device rd;
    std::string f = "=_korva_";
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 24; ++i) f += hex[rd() & 15];
    return f;
}

// State of one transfer, shared by the two callbacks below. It lives on the stack of Envia, so it
// is valid only while that call runs. `lido` never passes dados.size().
struct Envio {
    std::string dados;
    size_t lido = 0;
    std::string ultimaResposta;  // the server's refusal, for messages
};

// libcurl calls this repeatedly until the message is used up. With 40000 bytes and a 16384-byte
// buffer it returns 16384, 16384 and 7232; a further call returns 0, which means end of data.
size_t LeMensagem(char* destino, size_t tamanho, size_t quantos, void* usuario) {
    auto& e = *static_cast<Envio*>(usuario);
    const size_t n = std::min(tamanho * quantos, e.dados.size() - e.lido);
    std::memcpy(destino, e.dados.data() + e.lido, n);
    e.lido += n;
    return n;
}

// Keeps the server's replies only (never what the client sent: AUTH carries
// the credentials).
int Depura(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* usuario) {
    if (tipo != CURLINFO_HEADER_IN) return 0;
    auto& e = *static_cast<Envio*>(usuario);
    // The buffer from libcurl is not NUL-terminated, so the length has to be passed.
    std::string linha(dados, tamanho);
    while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
    // The first refusal (4xx, 5xx) is what failed: QUIT's reply comes after it.
    if (e.ultimaResposta.empty() && !linha.empty() && (linha[0] == '4' || linha[0] == '5')) e.ultimaResposta = linha;
    return 0;
}

// std::stol throws both for text that is not a number and for one too large; the empty catch sends
// these to the same error as an out-of-range value. Comparing `fim` with the length refuses
// trailing text such as "587x". The error names the setting and the range, not the text found.
int Inteiro(const std::string& nome, const std::string& texto, int minimo, int maximo) {
    try {
        size_t fim = 0;
        const long v = std::stol(texto, &fim);
        if (fim == texto.size() && v >= minimo && v <= maximo) return static_cast<int>(v);
    } catch (const std::exception&) {
    }
    throw rtl::Exception("A configuração " + nome + " deve ser um número de " + std::to_string(minimo) + " a " +
                         std::to_string(maximo) + ".");
}

}  // namespace

TSmtpSettings TSmtpSettings::FromSettings() {
    TSmtpSettings s;
    const auto servidor = rtl::Setting("KORVA_SMTP_SERVIDOR");
    // The name later goes into a URL, where these characters would end or split the host part: in
    // "a@b" the "a" would be read as a user name.
    if (!servidor || servidor->empty() || ImpropriaParaCabecalho(*servidor, true) ||
        servidor->find_first_of("/@?#") != std::string::npos)
        throw rtl::Exception("A configuração KORVA_SMTP_SERVIDOR (nome do servidor de e-mail) está ausente ou inválida.");
    s.Servidor = *servidor;
    if (const auto seg = rtl::Setting("KORVA_SMTP_SEGURANCA"); seg && !seg->empty()) {
        const std::string v = detail::Minusculas(*seg);
        if (v == "tls") s.Seguranca = TSegurancaSmtp::Implicita;
        else if (v == "starttls") s.Seguranca = TSegurancaSmtp::StartTls;
        else throw rtl::Exception("A configuração KORVA_SMTP_SEGURANCA deve ser \"tls\" ou \"starttls\".");
    }
    // The default port depends on the security mode, so the mode must be read first. An explicit
    // port then replaces it.
    s.Porta = s.Seguranca == TSegurancaSmtp::Implicita ? 465 : 587;
    if (const auto porta = rtl::Setting("KORVA_SMTP_PORTA"); porta && !porta->empty())
        s.Porta = Inteiro("KORVA_SMTP_PORTA", *porta, 1, 65535);
    if (const auto u = rtl::Setting("KORVA_SMTP_USUARIO")) s.Usuario = *u;
    // The password is asked for only when there is a user name.
    if (!s.Usuario.empty()) {
        const auto senha = rtl::Setting("KORVA_SMTP_SENHA");
        if (!senha) throw rtl::Exception("A configuração KORVA_SMTP_SENHA (ou KORVA_SMTP_SENHA_FILE) está ausente.");
        s.Senha = *senha;
    }
    if (const auto ca = rtl::Setting("KORVA_SMTP_CA_FILE")) s.CaFile = *ca;
    if (const auto t = rtl::Setting("KORVA_SMTP_TIMEOUT"); t && !t->empty())
        s.Timeout = std::chrono::seconds(Inteiro("KORVA_SMTP_TIMEOUT", *t, 1, 3600));
    return s;
}

// The first bad field raises, and the text says which kind of field it was without repeating its
// value.
void ValidaMensagemEmail(const TMensagemEmail& m) {
    auto recusa = [](const std::string& oque) { throw rtl::Exception("E-mail recusado: " + oque + "."); };
    if (m.Remetente.empty() || ImpropriaParaCabecalho(m.Remetente, true)) recusa("remetente inválido");
    if (m.Destinatarios.empty()) recusa("sem destinatários");
    for (const std::string& d : m.Destinatarios)
        if (d.empty() || ImpropriaParaCabecalho(d, true)) recusa("destinatário inválido");
    if (ImpropriaParaCabecalho(m.Assunto, false)) recusa("assunto com quebra de linha");
    // Quotes and spaces are allowed in an attachment's name, because NomeParametro quotes and
    // escapes it. An empty type is allowed too, as the name then decides.
    for (const TAnexoEmail& a : m.Anexos)
        if (a.Nome.empty() || ImpropriaParaCabecalho(a.Nome, false) || ImpropriaParaCabecalho(a.Tipo, false))
            recusa("nome de anexo inválido");
}

// Validates first, so a direct caller gets the same checks as Envia before any value is joined
// into a header.
std::string MontaMensagemEmail(const TMensagemEmail& m, const std::string& fronteira, const std::string& data) {
    ValidaMensagemEmail(m);
    std::string para;
    for (const std::string& d : m.Destinatarios) para += (para.empty() ? "" : ", ") + d;
    std::string t = "Date: " + data + "\r\nFrom: " + m.Remetente + "\r\nTo: " + para + "\r\nSubject: " +
                    ValorCabecalho(m.Assunto) + "\r\nMIME-Version: 1.0\r\n";
    const std::string texto = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                              Base64EmLinhas(m.Corpo);
    // `t` has no blank line yet, so the text part's own headers continue the message's headers and
    // no multipart wrapper is needed.
    if (m.Anexos.empty()) return t + texto;
    t += "Content-Type: multipart/mixed; boundary=\"" + fronteira + "\"\r\n\r\n";
    t += "--" + fronteira + "\r\n" + texto;
    for (const TAnexoEmail& a : m.Anexos) {
        const std::string tipo = a.Tipo.empty() ? TipoPorNome(a.Nome) : a.Tipo;
        // A delimiter must start on its own line. It does, because what comes before it, base64
        // lines or the blank line after the headers, ends in CRLF.
        t += "--" + fronteira + "\r\nContent-Type: " + tipo + "; name=" + NomeParametro(a.Nome) +
             "\r\nContent-Disposition: attachment; filename=" + NomeParametro(a.Nome) +
             "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + Base64EmLinhas(a.Conteudo);
    }
    return t + "--" + fronteira + "--\r\n";
}

// If no handle can be made the constructor raises, so a constructed client holds a valid one.
TSmtpClient::TSmtpClient(TSmtpSettings settings) : settings_(std::move(settings)) {
    detail::IniciaCurl();
    curl_ = curl_easy_init();
    if (!curl_) throw ENetError(TNetErrorKind::Connection, "Não foi possível iniciar o cliente de e-mail.", "SMTP", "", "");
}

TSmtpClient::~TSmtpClient() { curl_easy_cleanup(static_cast<CURL*>(curl_)); }

// Reuses the one handle, so calls on the same client must not overlap.
void TSmtpClient::Envia(const TMensagemEmail& m) {
    const std::string host = settings_.Servidor + ":" + std::to_string(settings_.Porta);
    // Checked here as well because the settings may have been filled in by hand rather than by
    // FromSettings.
    if (settings_.Servidor.empty() || ImpropriaParaCabecalho(settings_.Servidor, true))
        throw ENetError(TNetErrorKind::Connection, "Servidor de e-mail inválido.", "SMTP", "", "");
    Envio envio;
    // Built before any network work: an invalid message raises rtl::Exception without a connection
    // being opened.
    envio.dados = MontaMensagemEmail(m, NovaFronteira(), DataAgora());

    CURL* c = static_cast<CURL*>(curl_);
    // Drops the previous send's options, among them pointers to its `envio` and `erro`, which no
    // longer exist. The handle's open connections survive a reset.
    curl_easy_reset(c);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(nullptr, &curl_slist_free_all);
    for (const std::string& d : m.Destinatarios) {
        // On failure the append returns null and leaves the old list to `rcpt`, which frees it. On
        // success the head may be the same pointer, so it is released before the reset; otherwise
        // the reset would free the list just extended.
        curl_slist* nova = curl_slist_append(rcpt.get(), d.c_str());
        if (!nova) throw ENetError(TNetErrorKind::Connection, "Sem memória para o e-mail.", "SMTP", host, "RCPT");
        rcpt.release();
        rcpt.reset(nova);
    }
    const bool implicita = settings_.Seguranca == TSegurancaSmtp::Implicita;
    const std::string url = std::string(implicita ? "smtps://" : "smtp://") + host;
    char erro[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, implicita ? "smtps" : "smtp");
    // STARTTLS is required: a server that does not offer it gets no credentials and no message.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    detail::ConfiguraTls(c, settings_.CaFile, settings_.ConnectTimeout, settings_.Timeout);
    if (!settings_.Usuario.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, settings_.Usuario.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.Senha.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, m.Remetente.c_str());
    // libcurl copies string options but not this list, so `rcpt` has to live until the transfer
    // ends.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &LeMensagem);
    curl_easy_setopt(c, CURLOPT_READDATA, &envio);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(envio.dados.size()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // Without verbose mode libcurl does not call the debug function, and the server's refusal
    // would be lost.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Depura);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &envio);

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) return;
    const std::string onde = " (smtp " + host + ")";
    // libcurl may leave the buffer empty; the general text for the code then takes its place.
    std::string detalhe = erro[0] ? erro : curl_easy_strerror(rc);
    TNetErrorKind tipo = detail::ClassificaCurl(rc);
    long codigo = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
    // The order of these tests matters: the more specific causes come first, and whatever is left
    // is reported as a protocol error.
    if (rc == CURLE_USE_SSL_FAILED)
        throw ENetError(TNetErrorKind::Tls, "O servidor de e-mail não oferece TLS; nada foi enviado" + onde + ".", "SMTP",
                        host, "STARTTLS");
    // The limit is reported in whole seconds, rounded up: 1500 ms gives (1500 + 999) / 1000 = 2.
    if (tipo == TNetErrorKind::Timeout)
        throw ENetError(tipo, "O servidor de e-mail não respondeu a tempo" + onde + ".", "SMTP", host, "",
                        0, {}, static_cast<int>((settings_.Timeout.count() + 999) / 1000));
    if (tipo == TNetErrorKind::Tls)
        throw ENetError(tipo, "Falha na conexão segura com o servidor de e-mail" + onde + ": " + detalhe, "SMTP", host, "");
    if (codigo >= 400 && !envio.ultimaResposta.empty())
        throw ENetError(TNetErrorKind::Protocol, "O servidor de e-mail recusou" + onde + ": " + envio.ultimaResposta,
                        "SMTP", host, "", codigo, envio.ultimaResposta);
    // A code of 0 means that no SMTP reply was recorded, so this was a failure to connect and not
    // a refusal.
    if (tipo == TNetErrorKind::Connection && codigo == 0)
        throw ENetError(tipo, "Não foi possível conectar ao servidor de e-mail" + onde + ": " + detalhe, "SMTP", host, "");
    throw ENetError(TNetErrorKind::Protocol,
                    "O servidor de e-mail recusou" + onde + ": " +
                        (envio.ultimaResposta.empty() ? detalhe : envio.ultimaResposta),
                    "SMTP", host, "", codigo, envio.ultimaResposta);
}

}  // namespace net
