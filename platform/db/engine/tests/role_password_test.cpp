// The role password as configured: the setting's variable, its file, or the
// built-in default, and what may stand in the SET ROLE statement.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/engine/Routines.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// Neither setting set before or after each test; the file is the test's own.
class RolePassword : public ::testing::Test {
protected:
    // Clearing on both sides keeps the cases independent: a value exported in the shell that
    // starts the tests cannot decide the first result, and nothing set here reaches the next test.
    RolePassword() { Clear(); }
    ~RolePassword() override {
        Clear();
        // Removing a file that does not exist only returns false, so a test that never wrote the
        // file still ends quietly.
        fs::remove(file_);
    }
    static void Clear() {
        for (const char* name : {"KORVA_ROLE_PASSWORD", "KORVA_ROLE_PASSWORD_FILE"}) ::unsetenv(name);
    }
    // The process id keeps test programs running at the same time on different files; the tests of
    // one process reuse the name in turn.
    const fs::path file_ = fs::temp_directory_path() / ("korva_role_password_" + std::to_string(::getpid()));
};

// Each case goes through both functions. The configured value comes back as found, even when empty
// or holding a space; the check on letters and digits shows only in the statement's version, so
// "S3GREDO X" passes the first and is refused by the second.
TEST_F(RolePassword, FromTheVariableItsFileOrTheDefault) {
    struct Caso {
        const char* nome;
        const char* variable;  // null: not set
        const char* content;   // of the file KORVA_ROLE_PASSWORD_FILE names; null: not set
        unsigned mode;
        const char* password;  // ConfiguredRolePassword
        const char* statement;  // RolePasswordForStatement, or the error it raises
    } casos[] = {
        {"nothing set", nullptr, nullptr, 0, "KORVA", "KORVA"},
        {"the variable", "S3GREDO", nullptr, 0, "S3GREDO", "S3GREDO"},
        {"the variable before the file", "S3GREDO", "OUTRA\n", 0600, "S3GREDO", "S3GREDO"},
        {"an empty variable counts as not set", "", nullptr, 0, "KORVA", "KORVA"},
        {"the file, without its line break", nullptr, "S3GREDO\r\n", 0600, "S3GREDO", "S3GREDO"},
        {"a file with more than letters and digits", nullptr, "S3GREDO X\n", 0600, "S3GREDO X",
         "The configured role password is not valid (letters and digits only)"},
        {"an empty file", nullptr, "", 0600, "",
         "The configured role password is not valid (letters and digits only)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.variable) ::setenv("KORVA_ROLE_PASSWORD", c.variable, 1);
        else ::unsetenv("KORVA_ROLE_PASSWORD");
        if (c.content) {
            // The unnamed stream closes at the end of this statement, so the text is on disk
            // before the password is read. Empty content still creates the file.
            std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.content;
            // The mode is set explicitly because a new file's mode would otherwise depend on the
            // umask.
            fs::permissions(file_, fs::perms(c.mode));
            ::setenv("KORVA_ROLE_PASSWORD_FILE", file_.c_str(), 1);
        } else {
            ::unsetenv("KORVA_ROLE_PASSWORD_FILE");
        }
        EXPECT_EQ(db::ConfiguredRolePassword(), c.password);
        // Holds either the password or the error text, so one comparison serves both outcomes.
        std::string statement;
        try {
            statement = db::RolePasswordForStatement();
        } catch (const rtl::EDatabaseError& e) {
            statement = e.what();
        }
        EXPECT_EQ(statement, c.statement);
    }
}

TEST_F(RolePassword, AFileOthersMayReadOrNoneAtAllIsRefusedWithoutThePassword) {
    std::ofstream(file_) << "S3GREDO\n";
    // 0644 adds reading for the group and for others to the owner's rights, which is what the
    // first case needs.
    fs::permissions(file_, fs::perms(0644));
    ::setenv("KORVA_ROLE_PASSWORD_FILE", file_.c_str(), 1);
    struct Caso {
        const char* nome;
        std::string path;
        std::string message;
    } casos[] = {
        {"readable by others", file_.string(),
         "A configuração KORVA_ROLE_PASSWORD_FILE indica o arquivo " + file_.string() +
             ", que outros usuários podem ler: deixe-o legível só pelo seu dono (chmod 600)."},
        {"missing", file_.string() + "-falta",
         "A configuração KORVA_ROLE_PASSWORD_FILE indica um arquivo que não pode ser lido."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ::setenv("KORVA_ROLE_PASSWORD_FILE", c.path.c_str(), 1);
        try {
            db::ConfiguredRolePassword();
            ADD_FAILURE() << "read";
        } catch (const rtl::Exception& e) {
            // The whole message is compared, so any trace of the file's content in it would fail
            // the test. The path is named only in the first case.
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

}  // namespace
