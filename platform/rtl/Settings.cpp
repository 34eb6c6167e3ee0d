/*
 * Looks a setting up in the environment first and then, through a second variable that names a
 * file, on disk. Setting picks the source and turns an unreadable file into an exception;
 * ReadPrivateFile opens the file, checks its type, owner and permissions, and only then reads it.
 */
#include "platform/rtl/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace rtl {

std::optional<std::string> ReadPrivateFile(const std::string& variable, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every way out, including the exceptions thrown by recusa.
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    // The file opened is the one looked at: a name swapped after a check cannot bring another file in.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    const auto recusa = [&](const std::string& porque) {
        throw Exception("A configuração " + variable + " indica o arquivo " + path + ", " + porque +
                        ": deixe-o legível só pelo seu dono (chmod 600).");
    };
    if (!S_ISREG(st.st_mode)) recusa("que não é um arquivo comum");
    if (st.st_uid != ::geteuid() && st.st_uid != 0) recusa("que pertence a outro usuário");
    if (st.st_mode & (S_IWGRP | S_IWOTH)) recusa("que outros usuários podem alterar");
    if (st.st_mode & (S_IRGRP | S_IROTH)) recusa("que outros usuários podem ler");
    std::string value;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before it brings data; the read is then tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        value.append(buffer, static_cast<size_t>(n));
    }
    return value;
}

std::optional<std::string> Setting(const std::string& name) {
    // An empty variable counts as unset and lets the file be tried.
    if (const char* value = std::getenv(name.c_str()); value && *value) return std::string(value);
    const std::string fileVariable = name + "_FILE";
    const char* file = std::getenv(fileVariable.c_str());
    if (!file || !*file) return std::nullopt;
    std::optional<std::string> value = ReadPrivateFile(fileVariable, file);
    if (!value) throw Exception("A configuração " + fileVariable + " indica um arquivo que não pode ser lido.");
    while (!value->empty() && (value->back() == '\n' || value->back() == '\r')) value->pop_back();
    // Every trailing break is gone by now, so "abc\r\n\n" gives "abc"; a file of only line breaks
    // gives an empty string, not nullopt.
    return value;
}

}  // namespace rtl
