// Files written whole or not at all: the new content under the final name,
// the mode asked, and every failure named with its reason and leaving
// nothing behind.
#include "platform/rtl/Files.h"

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Runs f in a thread of its own whose file system checks are an ordinary
// user's: root passes a folder's mode, and the tests run as root too.
void AsOrdinaryUser(const std::function<void()>& f) {
    std::exception_ptr failure;
    std::thread t([&] {
        if (::geteuid() == 0) ::setfsuid(65534);  // this thread alone
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    t.join();
    if (failure) std::rethrow_exception(failure);
}

// A folder of the test's own, and a known umask while it runs.
class FilesTest : public ::testing::Test {
protected:
    FilesTest() : mask_(::umask(022)) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~FilesTest() override {
        ::umask(mask_);
        for (const auto& e : fs::recursive_directory_iterator(folder_))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    const fs::path folder_ = fs::temp_directory_path() / ("korva_files_" + std::to_string(::getpid()));
    const mode_t mask_;
};

TEST_F(FilesTest, NewContentReplacesTheOldWholeWithTheModeAsked) {
    const fs::path target = folder_ / "remessa.txt";
    std::ofstream(target) << "an older and longer content that must go whole";
    rtl::WriteFileAtomic(target.string(), "novo", 0640);
    EXPECT_EQ(Read(target), "novo");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(Names(folder_), std::set<std::string>{"remessa.txt"});

    // the default mode less the umask; bytes of any value kept as they are
    const std::string bytes("a\0b\r\n\xFF", 6);
    rtl::WriteFileAtomic((folder_ / "novo.bin").string(), bytes);
    EXPECT_EQ(Read(folder_ / "novo.bin"), bytes);
    EXPECT_EQ(fs::status(folder_ / "novo.bin").permissions(), fs::perms(0644));

    // written beside the target, under a name of its own, until renamed
    const std::string beside = rtl::WriteFileBeside((folder_ / "boleto.pdf").string(), "pdf", 0600, false);
    EXPECT_EQ(fs::path(beside).parent_path(), folder_);
    EXPECT_EQ(fs::path(beside).filename().string().rfind("boleto.pdf.", 0), 0u) << beside;
    EXPECT_EQ(Read(beside), "pdf");
    EXPECT_EQ(fs::status(beside).permissions(), fs::perms(0600));
    EXPECT_FALSE(fs::exists(folder_ / "boleto.pdf"));
    const std::string empty = rtl::CreateFileBeside((folder_ / "vazio.txt").string());
    EXPECT_EQ(Read(empty), "");
    EXPECT_EQ(fs::status(empty).permissions(), fs::perms(0644));
}

TEST_F(FilesTest, EveryFailureNamesTheFileAndItsReasonAndLeavesNothing) {
    fs::create_directories(folder_ / "somente-leitura");
    fs::permissions(folder_ / "somente-leitura", fs::perms(0555));
    std::ofstream(folder_ / "arquivo") << "x";
    fs::create_directories(folder_ / "pasta");
    std::ofstream(folder_ / "pasta" / "dentro") << "x";
    const std::set<std::string> before = Names(folder_);
    struct Caso {
        const char* nome;
        std::string path;
        bool ordinaryUser;
        const char* message;  // after the path
        int error;
    } casos[] = {
        {"a folder that does not exist", (folder_ / "falta" / "a.txt").string(), false, ": No such file or directory",
         ENOENT},
        {"a read-only folder", (folder_ / "somente-leitura" / "a.txt").string(), true, ": Permission denied", EACCES},
        {"a file where the folder should be", (folder_ / "arquivo" / "a.txt").string(), false, ": Not a directory",
         ENOTDIR},
        {"a folder under the final name", (folder_ / "pasta").string(), false, ": Is a directory", EISDIR},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string verb = c.error == EISDIR ? "gravar" : "criar";
        try {
            if (c.ordinaryUser) AsOrdinaryUser([&] { rtl::WriteFileAtomic(c.path, "conteudo"); });
            else rtl::WriteFileAtomic(c.path, "conteudo");
            ADD_FAILURE() << "written";
        } catch (const rtl::EFileError& e) {
            EXPECT_EQ(e.Message(), "Não foi possível " + verb + " o arquivo " + c.path + c.message);
            EXPECT_EQ(e.Error(), c.error);
        }
        EXPECT_EQ(Names(folder_), before);
        EXPECT_EQ(Names(folder_ / "somente-leitura"), std::set<std::string>{});
        EXPECT_EQ(Names(folder_ / "pasta"), std::set<std::string>{"dentro"});
    }
}

TEST_F(FilesTest, AWriteCutShortKeepsTheOldFile) {
    const fs::path target = folder_ / "remessa.txt";
    std::ofstream(target) << "anterior";
    // the file size limit stops the write after 16 bytes, as a full disk would
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const struct rlimit small = {16, old.rlim_max};
    auto* const handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    int error = 0;
    try {
        rtl::WriteFileAtomic(target.string(), std::string(100, 'x'));
    } catch (const rtl::EFileError& e) {
        message = e.Message();
        error = e.Error();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(message, "Não foi possível gravar o arquivo " + target.string() + ": File too large");
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Read(target), "anterior");
    EXPECT_EQ(Names(folder_), std::set<std::string>{"remessa.txt"});
}

}  // namespace
