/*
 * Checks a password against the salted PBKDF2 hash kept in the database, and makes the salts and
 * hashes such a row holds. The check reads the user's row and hashes the given password with that
 * row's own salt and iteration count, so the count can differ between rows. Changing the digest,
 * the output size or the hexadecimal form would stop the stored rows from matching.
 */
#include "platform/db/engine/Senha.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* digitos = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        s += digitos[bytes[i] >> 4];
        s += digitos[bytes[i] & 0x0F];
    }
    return s;
}

}  // namespace

// The salt goes in as the characters given: a salt from NovoSalt counts as its 32 hexadecimal
// digits, not as the 16 bytes behind them.
std::string HashSenha(std::string_view senha, std::string_view salt, int iteracoes) {
    if (iteracoes < 1) throw rtl::EDatabaseError("Invalid credential: iteration count");
    unsigned char saida[32];
    if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iteracoes, EVP_sha256(), sizeof saida, saida) != 1)
        throw rtl::EDatabaseError("Cannot compute the password hash");
    std::string h = Hex(saida, sizeof saida);
    // A plain memset before the return could be optimised away; this call is not.
    OPENSSL_cleanse(saida, sizeof saida);
    return h;
}

std::string NovoSalt() {
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1) throw rtl::EDatabaseError("Cannot draw a random salt");
    return Hex(b, sizeof b);
}

void VerificaSenha(Connection& conexao, const std::string& usuario, const std::string& senha) {
    std::unique_ptr<Statement> st;
    try {
        st = conexao.Prepare("SELECT SALT, HASH, ITERACOES FROM KORVA.USUARIO_SENHA WHERE USUARIO = :u");
    } catch (const rtl::EDatabaseError& e) {
        // a database older than the credentials table has none to check
        if (std::string(e.what()).find("no such table") != std::string::npos) return;
        throw;
    }
    st->Bind(0, rtl::Variant(rtl::UpperCase(usuario)));
    if (!st->Step()) return;
    const std::string salt = st->Column(0).AsString();
    // Hex writes lower-case digits, so a hash stored in upper case still matches.
    const std::string guardado = rtl::LowerCase(st->Column(1).AsString());
    const std::string calculado = HashSenha(senha, salt, static_cast<int>(st->Column(2).AsInt64()));
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be equal
    // first.
    if (guardado.size() != calculado.size() ||
        CRYPTO_memcmp(guardado.data(), calculado.data(), calculado.size()) != 0)
        throw rtl::EDatabaseError("ORA-01017: invalid username/password; logon denied");
}

}  // namespace db
