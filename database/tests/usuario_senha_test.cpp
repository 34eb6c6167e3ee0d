// Logins with a password: checked against the user's stored credential
// (salt and PBKDF2-HMAC-SHA256), users without one not checked, the
// password used as typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"
#include "platform/db/engine/Senha.h"
#include "platform/rtl/SysUtils.h"

namespace {

using rtl::Variant;

TEST(HashSenhaTest, KnownVectorAndSaltMatters) {
    // RFC 7914's PBKDF2-HMAC-SHA256 vector: "passwd", salt "salt", 1 iteration
    EXPECT_EQ(db::HashSenha("passwd", "salt", 1), "55a1fa4ae808556f7f2768adb58865222bdc39ffaea92a38ec66276b6d81d7a5");
    // One more character in the salt has to give another hash, which shows that the salt really
    // enters the derivation.
    EXPECT_NE(db::HashSenha("passwd", "salt2", 1), db::HashSenha("passwd", "salt", 1));
    EXPECT_EQ(db::NovoSalt().size(), 32u);
    // Two calls must give different salts, so that equal passwords of two users do not end up with
    // equal hashes.
    EXPECT_NE(db::NovoSalt(), db::NovoSalt());
}

class UsuarioSenhaTest : public ::testing::Test {
protected:
    // The model database is copied, so the credential inserted for ANA never reaches the shared
    // file. The hash is made with the same salt and 2000 iterations that are stored beside it; a
    // mismatch would refuse the right password.
    void SetUp() override {
        // The process id keeps test processes running side by side from overwriting each other's
        // file.
        path_ = (std::filesystem::temp_directory_path() / ("korva_senha_" + std::to_string(::getpid()) + ".db")).string();
        std::filesystem::copy_file(testes::BancoModelo(false, "KORVA"), path_,
                                   std::filesystem::copy_options::overwrite_existing);
        auto c = db::Connection::Open(path_);
        const std::string salt = db::NovoSalt();
        c->Execute("INSERT INTO KORVA.USUARIO_SENHA (USUARIO, SALT, HASH, ITERACOES) VALUES ('ANA', :s, :h, 2000)",
                   {Variant(salt), Variant(db::HashSenha("Caixa#2026", salt, 2000))});
    }
    void TearDown() override {
        // SQLite may leave -wal and -shm files beside the database; removing a file that does not
        // exist is no error here.
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + s);
    }
    bool Entra(const std::string& usuario, const std::string& senha) {
        db::OpenOptions o;
        o.user = usuario;
        o.password = senha;
        try {
            db::Connection::Open(path_, o);
            return true;
        } catch (const rtl::EDatabaseError& e) {
            // The error text must not reveal the password. An empty one would be found in any
            // text, so a character not expected there is searched for instead.
            EXPECT_EQ(std::string(e.what()).find(senha.empty() ? "\x01" : senha), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("ORA-01017"), std::string::npos) << e.what();
            return false;
        }
    }
    std::string path_;
};

TEST_F(UsuarioSenhaTest, StoredCredentialCheckedOthersNot) {
    struct Caso {
        const char* usuario;
        const char* senha;
        bool entra;
    } casos[] = {{"ANA", "Caixa#2026", true},
                 {"ana", "Caixa#2026", true},  // user names as the engine keeps them
                 {"ANA", "caixa#2026", false},  // as typed: no lower-casing
                 {"ANA", "", false},
                 {"ANA", "Caixa#2026 ", false},
                 {"JOAO", "qualquer", true}};  // no credential: not checked
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + "/" + c.senha);
        EXPECT_EQ(Entra(c.usuario, c.senha), c.entra);
    }
}

}  // namespace
