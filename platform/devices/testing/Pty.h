/*
 * Holds the master end of a pseudo-terminal for a test: the constructor unlocks the slave and
 * records its path, Write and Read play the device behind the port, and the destructor closes the
 * master.
 */
#pragma once
// Tests' pseudo-terminal: the master side; a port opens the slave by its path.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace testes {

class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // On failure slave_ stays empty, which is how Ok tells the test.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        slave_ = ::ptsname(master_);
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool Ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& Slave() const { return slave_; }
    void Write(const std::string& s) { ASSERT_EQ(::write(master_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    std::string Read(size_t n) {
        std::string r;
        while (r.size() < n) {
            pollfd p{master_, POLLIN, 0};
            // Two seconds of silence end the loop, so fewer than n bytes may come back.
            if (::poll(&p, 1, 2000) <= 0) break;
            char buf[256];
            const ssize_t k = ::read(master_, buf, sizeof buf);
            if (k <= 0) break;
            r.append(buf, static_cast<size_t>(k));
        }
        return r;
    }

private:
    int master_ = -1;
    std::string slave_;
};

}  // namespace testes
