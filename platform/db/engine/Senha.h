#pragma once
// Stored credentials of database users (KORVA.USUARIO_SENHA): a random salt
// and the PBKDF2-HMAC-SHA256 hash of the password. The password itself is
// never stored, logged or echoed.
#include <string>
#include <string_view>

namespace db {

class Connection;

// The hash (64 hexadecimal digits) of the password over the salt's bytes.
std::string HashSenha(std::string_view senha, std::string_view salt, int iteracoes);

// A new random salt (32 hexadecimal digits).
std::string NovoSalt();

// Refuses with "ORA-01017: invalid username/password; logon denied" a
// password that does not match the user's stored credential; a user without
// one is not checked.
void VerificaSenha(Connection& conexao, const std::string& usuario, const std::string& senha);

}  // namespace db
