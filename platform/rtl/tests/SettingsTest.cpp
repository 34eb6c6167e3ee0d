/*
 * Checks that rtl::Setting takes a value from the file named by the variable with the _FILE
 * suffix, and refuses that file when its group or others may read or write it. One test walks
 * through permission modes, then a folder, a missing path and a symbolic link. It works on the
 * process environment and the temporary folder, so it unsets and removes what it made at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/rtl/Settings.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// A secret kept in a file is read only from a file no one but its owner may read or change.
TEST(Settings, ASecretsFileReadableByOthersIsRefusedNamingIt) {
    const fs::path arquivo = fs::temp_directory_path() / ("korva_segredo_" + std::to_string(::getpid()));
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // first read.
    std::ofstream(arquivo) << "segredo\n";
    ::setenv("KORVA_TESTE_SEGREDO_FILE", arquivo.c_str(), 1);
    ::unsetenv("KORVA_TESTE_SEGREDO");
    const struct Caso {
        const char* nome;
        fs::perms modo;
        bool aceito;
    } casos[] = {
        {"owner only", fs::perms::owner_read | fs::perms::owner_write, true},
        {"owner read only", fs::perms::owner_read, true},
        {"group may read", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false},
        {"everyone may read", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
        {"others may read", fs::perms::owner_read | fs::perms::others_read, false},
        {"others may write", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write, false},
        {"group may write", fs::perms::owner_read | fs::perms::group_write, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::permissions(arquivo, c.modo);
        if (c.aceito) {
            // The file ends in a line break and the expected value does not: the reader drops it.
            EXPECT_EQ(rtl::Setting("KORVA_TESTE_SEGREDO").value_or(""), "segredo");
            continue;
        }
        try {
            rtl::Setting("KORVA_TESTE_SEGREDO");
            // A non-fatal failure lets the remaining modes run and the cleanup at the end be
            // reached.
            ADD_FAILURE() << "read";
        } catch (const rtl::Exception& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("KORVA_TESTE_SEGREDO_FILE"), std::string::npos) << m;
            EXPECT_NE(m.find(arquivo.string()), std::string::npos) << m;
            // The search includes the line break because the path, which the message must contain,
            // has "segredo" in it as well.
            EXPECT_EQ(m.find("segredo\n"), std::string::npos) << m;
        }
    }
    // Not a regular file, or no file at all.
    fs::permissions(arquivo, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path pasta = fs::temp_directory_path() / ("korva_segredo_pasta_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    // Owner-only permissions leave the folder's type, not its mode, as the reason for the refusal.
    fs::permissions(pasta, fs::perms::owner_all);
    ::setenv("KORVA_TESTE_SEGREDO_FILE", pasta.c_str(), 1);
    EXPECT_THROW(rtl::Setting("KORVA_TESTE_SEGREDO"), rtl::Exception);
    ::setenv("KORVA_TESTE_SEGREDO_FILE", (pasta / "nenhum").c_str(), 1);
    // A path that leads nowhere raises instead of counting as a setting that is not there.
    EXPECT_THROW(rtl::Setting("KORVA_TESTE_SEGREDO"), rtl::Exception);
    // A link to a private file reads the file; the checks are the file's own.
    fs::create_symlink(arquivo, pasta / "elo");
    ::setenv("KORVA_TESTE_SEGREDO_FILE", (pasta / "elo").c_str(), 1);
    EXPECT_EQ(rtl::Setting("KORVA_TESTE_SEGREDO").value_or(""), "segredo");
    // Only the target's mode changes here, and reading through the link must now fail.
    fs::permissions(arquivo, fs::perms::owner_read | fs::perms::others_write);
    EXPECT_THROW(rtl::Setting("KORVA_TESTE_SEGREDO"), rtl::Exception);
    ::unsetenv("KORVA_TESTE_SEGREDO_FILE");
    fs::remove(arquivo);
    // remove_all deletes the link itself and does not follow it, hence the separate remove of the
    // file.
    fs::remove_all(pasta);
}

}  // namespace
