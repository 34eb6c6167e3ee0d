/*
 * Sends a message by SMTP and keeps mail passwords in encrypted form. Sending checks the
 * addresses, subject and server name first, then loads the attachment, validates the message and
 * hands it to the SMTP client; a failure at any of these steps comes back as 0. Encryption and
 * decryption share one key, read from the settings at each call, and one layout: a version prefix,
 * then the Base64 of nonce, ciphertext and tag in that order. A change to that layout has to be
 * made on both sides, and stored passwords depend on it.
 */
#include "platform/net/BibliotecaEmail.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/net/CurlComum.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Settings.h"
#include "platform/rtl/SysUtils.h"

namespace net {

namespace {

constexpr const char* kChave = "KORVA_CHAVE_EMAIL";
// Decrypt accepts only texts that begin with this prefix and skips it by its length of 3, so a
// prefix of another length needs that number changed too.
constexpr const char* kVersao = "v1:";
// Sizes in bytes. An 8-character password packs into 12 + 8 + 16 = 36 bytes, which is 48 Base64
// characters and 51 with the prefix.
constexpr size_t kNonce = 12, kTag = 16;

// A line break inside an address or a subject would end its header line and let the rest pass as
// further headers.
bool TemQuebra(const std::string& s) { return s.find_first_of("\r\n", 0) != std::string::npos; }

std::string Apara(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The ";" added to the end flushes the last address through the same branch as the others. Blank
// entries are dropped, so "a;; b," gives "a" and "b".
std::vector<std::string> Enderecos(const std::string& lista) {
    std::vector<std::string> out;
    std::string atual;
    for (char c : lista + ";") {
        if (c == ';' || c == ',') {
            if (!Apara(atual).empty()) out.push_back(Apara(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    return out;
}

// The key's 32 bytes; empty when the setting is absent or empty.
std::string Chave() {
    const auto valor = rtl::Setting(kChave);
    if (!valor || Apara(*valor).empty()) return {};
    const std::string hex = Apara(*valor);
    // The digit check has to come before the conversion below, because stoi would throw its own
    // exception type on other characters. Encrypt lets this exception out, while Decrypt and
    // ChaveEmailConfigurada turn it into an empty text and false.
    if (hex.size() != 64 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw rtl::Exception(std::string("A configuração ") + kChave + " deve ter 64 dígitos hexadecimais");
    std::string chave(32, '\0');
    for (size_t i = 0; i < 32; ++i) chave[i] = static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return chave;
}

std::string DecodificaBase64(const std::string& texto) {
    // Rejecting the empty text here also keeps the look at the last two characters below within
    // bounds.
    if (texto.empty() || texto.size() % 4 != 0) return {};
    std::string saida(texto.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                            reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as decoded zero bytes, so they are taken off here: "QQ=="
    // yields 3 bytes, of which 2 are padding and 1 is data.
    size_t pad = (texto.end()[-1] == '=') + (texto.end()[-2] == '=');
    saida.resize(static_cast<size_t>(n) - pad);
    return saida;
}

// Owns the cipher context, so it is freed on each early return and exception. The context may be
// null when allocation fails; users test it before the first call.
struct Cifra {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~Cifra() { EVP_CIPHER_CTX_free(ctx); }
};

bool LeArquivo(const std::string& caminho, std::string& conteudo) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    // Only a read error counts as failure. An empty file sets the fail state of the string stream,
    // not of the input, and so succeeds with empty content.
    if (in.bad()) return false;
    conteudo = s.str();
    return true;
}

}  // namespace

int Enviar(const TEnvioEmail& envio) {
    try {
        const std::vector<std::string> destinos = Enderecos(envio.Destinatario);
        if (destinos.empty() || TemQuebra(envio.Destinatario) || TemQuebra(envio.Assunto) ||
            TemQuebra(envio.Remetente) || envio.Remetente.find('@') == std::string::npos || Apara(envio.HostSmtp).empty())
            return 0;
        for (const std::string& d : destinos)
            if (d.find('@') == std::string::npos) return 0;
        TMensagemEmail m;
        m.Remetente = envio.Remetente;
        m.Destinatarios = destinos;
        m.Assunto = envio.Assunto;
        m.Corpo = envio.Corpo;
        if (!envio.Anexo.empty()) {
            TAnexoEmail anexo;
            if (!LeArquivo(envio.Anexo, anexo.Conteudo)) return 0;
            // Only the part after the last slash or backslash is sent as the name, so
            // "docs\nota.pdf" goes out as "nota.pdf" and the local folders stay private.
            anexo.Nome = envio.Anexo.substr(envio.Anexo.find_last_of("/\\") == std::string::npos ? 0 : envio.Anexo.find_last_of("/\\") + 1);
            m.Anexos.push_back(std::move(anexo));
        }
        ValidaMensagemEmail(m);
        TSmtpSettings s;
        s.Servidor = Apara(envio.HostSmtp);
        // A positive port from the caller wins. Otherwise the port follows the TLS mode: 465 when
        // TLS starts at once, 587 for STARTTLS.
        s.Porta = envio.PortaSmtp > 0 ? envio.PortaSmtp : (envio.ConexaoSegura == 1 ? 465 : 587);
        s.Seguranca = envio.ConexaoSegura == 1 ? TSegurancaSmtp::Implicita : TSegurancaSmtp::StartTls;
        if (envio.Autenticacao == 1) {
            s.Usuario = envio.Usuario;
            s.Senha = envio.Senha;
        }
        if (const auto ca = rtl::Setting("KORVA_SMTP_CA_FILE")) s.CaFile = *ca;
        TSmtpClient cliente(s);
        cliente.Envia(m);
        return 1;
    } catch (...) {
        // the library answers "not sent"; the caller shows its own message
        return 0;
    }
}

bool ChaveEmailConfigurada() {
    try {
        return !Chave().empty();
    } catch (const rtl::Exception&) {
        return false;
    }
}

std::string Encrypt(const std::string& senha) {
    const std::string chave = Chave();
    if (chave.empty() || senha.empty()) return {};
    unsigned char nonce[kNonce];
    // GCM needs a fresh nonce for each encryption under the same key. It also makes two calls with
    // the same password give different stored forms.
    if (RAND_bytes(nonce, sizeof nonce) != 1) throw rtl::Exception("Não foi possível gerar o vetor da cifra");
    Cifra c;
    std::string cifrado(senha.size(), '\0');
    int n = 0, fim = 0;
    unsigned char tag[kTag];
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded. The tag can be read only after the final step.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(chave.data()), nonce) != 1 ||
        EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(cifrado.data()), &n,
                          reinterpret_cast<const unsigned char*>(senha.data()), static_cast<int>(senha.size())) != 1 ||
        EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(cifrado.data()) + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTag, tag) != 1)
        throw rtl::Exception("Não foi possível cifrar a senha");
    std::string pacote(reinterpret_cast<char*>(nonce), kNonce);
    pacote += cifrado.substr(0, static_cast<size_t>(n + fim));
    pacote.append(reinterpret_cast<char*>(tag), kTag);
    return kVersao + detail::Base64(pacote);
}

std::string Decrypt(const std::string& armazenada) {
    std::string chave;
    try {
        chave = Chave();
    } catch (const rtl::Exception&) {
        return {};
    }
    if (chave.empty() || armazenada.rfind(kVersao, 0) != 0) return {};
    const std::string pacote = DecodificaBase64(armazenada.substr(3));
    // Text that is not valid Base64 arrives here empty and fails this test too, which also keeps
    // the subtraction below from wrapping around.
    if (pacote.size() < kNonce + kTag) return {};
    const size_t tamanho = pacote.size() - kNonce - kTag;
    std::string claro(tamanho, '\0');
    std::string tag = pacote.substr(kNonce + tamanho);
    Cifra c;
    int n = 0, fim = 0;
    // The expected tag has to be set before the final step, which compares it. With a wrong key or
    // altered data that step fails and the bytes already in claro are dropped, so unverified text
    // is not returned.
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(chave.data()),
                           reinterpret_cast<const unsigned char*>(pacote.data())) != 1 ||
        EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(claro.data()), &n,
                          reinterpret_cast<const unsigned char*>(pacote.data()) + kNonce, static_cast<int>(tamanho)) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTag, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(claro.data()) + n, &fim) != 1)
        return {};
    claro.resize(static_cast<size_t>(n + fim));
    return claro;
}

}  // namespace net
