/*
 * Creates files under a temporary name next to their target and moves them into place. OpenBeside
 * makes the file, the writers fill and close it, RenameOver publishes it; a failing step removes
 * the temporary file and ends in Fail.
 */
#include "platform/rtl/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rtl {

namespace {

// Takes the error as a parameter because clean-up calls before it may change errno.
[[noreturn]] void Fail(const char* verb, const std::string& path, int error) {
    throw EFileError(std::string("Não foi possível ") + verb + " o arquivo " + path + ": " + std::strerror(error), error);
}

// The descriptor of a new file beside path, its name in name.
int OpenBeside(const std::string& path, unsigned mode, std::string& name) {
    std::vector<char> buf(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    buf.insert(buf.end(), suffix, suffix + sizeof suffix);  // with its terminating NUL
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) Fail("criar", path, errno);
    name = buf.data();
    // umask can be read only by setting it, so it is put back at once. With mask 022, mode 0666
    // becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, static_cast<mode_t>(mode) & ~mask) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        Fail("criar", path, error);
    }
    return fd;
}

}  // namespace

// The file stays on disk under the returned name; the caller has to rename or remove it.
std::string CreateFileBeside(const std::string& path, unsigned mode) {
    std::string name;
    const int fd = OpenBeside(path, mode, name);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        Fail("criar", path, error);
    }
    return name;
}

std::string WriteFileBeside(const std::string& path, const std::string& bytes, unsigned mode, bool durable) {
    std::string name;
    const int fd = OpenBeside(path, mode, name);
    int error = 0;
    for (size_t done = 0; !error && done < bytes.size();) {
        // A write may take just part of the bytes, so the loop goes on from done; EINTR simply
        // tries again.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n == 0) error = EIO;  // a regular file that takes nothing will take nothing more
        else if (errno != EINTR) error = errno;
    }
    // Flushed before any rename, so the final name does not point to content still in memory.
    if (!error && durable && ::fsync(fd) != 0) error = errno;
    // The close reports what a delayed write met (a full disk over NFS, say).
    if (::close(fd) != 0 && !error) error = errno;
    if (error) {
        ::unlink(name.c_str());
        Fail("gravar", path, error);
    }
    return name;
}

void RenameOver(const std::string& tmp, const std::string& path) {
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(tmp.c_str());
        Fail("gravar", path, error);
    }
}

void WriteFileAtomic(const std::string& path, const std::string& bytes, unsigned mode) {
    RenameOver(WriteFileBeside(path, bytes, mode), path);
}

}  // namespace rtl
