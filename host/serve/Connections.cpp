/*
 * Carries each connection back and forth between one epoll thread and the worker threads. The
 * accepting thread puts a socket in arrived_; Loop admits it with Arrive and reads it with
 * Readable until RequestArrived says a worker can start, and Dispatch queues it in ready_. Work
 * runs the route through a ConnectionStream and reports in finished_, from which Finished either
 * closes the connection or watches it again. The mutex guards these three queues alone:
 * connections_ and open_ are touched by the loop thread only, and Wake must follow each push meant
 * for it.
 */
#include "host/serve/Connections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/rtl/Strings.h"

namespace erphost {

using Clock = std::chrono::steady_clock;

// Its fields have no lock because one thread at a time uses them: the loop while busy is false,
// and the worker that took it from ready_ while busy is true. The hand-over through the locked
// queues makes one side's writes visible to the other.
struct EventServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    bool handshaken = false;
    bool busy = false;       // with a worker thread: the loop leaves it alone
    bool watching = false;   // in the epoll set
    bool wantWrite = false;  // the handshake waits to write
    std::string in;          // read, not yet taken by a request
    Clock::time_point since = Clock::now();  // accepted, or its last request answered
    Clock::time_point first{};               // the first byte of the request on its way
    ~Connection() {
        // The TLS close notice is written to the socket, so it comes before close. SSL_set_fd does
        // not give the descriptor to the SSL object, which is why it is closed separately.
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0) ::close(fd);
    }
};

namespace {

// For a family other than IPv4 and IPv6 the text is empty and port keeps the value it came with.
std::string Address(const sockaddr_storage& a, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// Waits until the descriptor can be read (or written); false past the time.
bool WaitFor(int fd, short events, int seconds) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, seconds * 1000);
        if (r < 0 && errno == EINTR) continue;
        // A hang-up or an error on the descriptor also counts as ready; the read or write that
        // follows is what reports it.
        return r > 0;
    }
}

// The request's bytes seen from the loop: its head and, when short, its body.
bool RequestArrived(const std::string& in, size_t headMax, bool& tooLong) {
    const size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) {
        // The head is judged too long only while its closing blank line has not been seen.
        tooLong = in.size() > headMax;
        return false;
    }
    const std::string head = rtl::LowerCase(in.substr(0, end + 2));
    // A chunked body does not announce its size, so the worker reads it from the stream to its
    // end.
    if (head.find("\r\ntransfer-encoding:") != std::string::npos) return true;
    const size_t at = head.find("\r\ncontent-length:");
    if (at == std::string::npos) return true;
    // The 17 is the length of the searched text with its leading line break; strtoull skips the
    // blank after the colon. With end at 80 and a length of 20, the request is whole at 80 + 4 +
    // 20 = 104 bytes.
    const unsigned long long length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
    // A longer body (an upload) is read by the thread that works on the request.
    if (length > headMax) return true;
    return in.size() >= end + 4 + length;
}

// One connection as cpp-httplib reads and writes it: first what the loop
// already read, then the socket (or its TLS), waiting within the limits.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(EventServer::Connection& c, int ioSeconds) : c_(c), io_(ioSeconds) {}

    bool is_readable() const override {
        // Bytes already read by the loop or already decrypted inside TLS would not make the socket
        // readable, so polling alone could wait out the limit with data at hand.
        return !c_.in.empty() || (c_.ssl && SSL_pending(c_.ssl) > 0) || WaitFor(c_.fd, POLLIN, io_);
    }
    bool is_writable() const override { return WaitFor(c_.fd, POLLOUT, io_); }

    ssize_t read(char* ptr, size_t size) override {
        if (!c_.in.empty()) {
            // The loop's bytes go first to keep the stream in order. The caller may get fewer
            // bytes than it asked for and calls again.
            const size_t n = std::min(size, c_.in.size());
            std::memcpy(ptr, c_.in.data(), n);
            c_.in.erase(0, n);
            return static_cast<ssize_t>(n);
        }
        for (;;) {
            if (c_.ssl) {
                const int n = SSL_read(c_.ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
                if (n > 0) return n;
                const int e = SSL_get_error(c_.ssl, n);
                // TLS may need the opposite direction before it can go on, so both waits appear in
                // read and in write. The limit applies to each wait, not to the whole transfer.
                if (e == SSL_ERROR_WANT_READ && WaitFor(c_.fd, POLLIN, io_)) continue;
                if (e == SSL_ERROR_WANT_WRITE && WaitFor(c_.fd, POLLOUT, io_)) continue;
                // Zero means that the peer closed TLS in order; a failure or a wait past the limit
                // gives -1.
                return e == SSL_ERROR_ZERO_RETURN ? 0 : -1;
            }
            const ssize_t n = ::recv(c_.fd, ptr, size, 0);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(c_.fd, POLLIN, io_)) continue;
            return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        size_t done = 0;
        // Repeats until everything is out, so the result is either the full size or -1, never a
        // part.
        while (done < size) {
            if (c_.ssl) {
                const int n = SSL_write(c_.ssl, ptr + done, static_cast<int>(std::min<size_t>(size - done, 1 << 30)));
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                const int e = SSL_get_error(c_.ssl, n);
                if (e == SSL_ERROR_WANT_WRITE && WaitFor(c_.fd, POLLOUT, io_)) continue;
                if (e == SSL_ERROR_WANT_READ && WaitFor(c_.fd, POLLIN, io_)) continue;
                return -1;
            }
            // MSG_NOSIGNAL turns a write to a client that has gone into an error result; the
            // signal would by default end the process.
            const ssize_t n = ::send(c_.fd, ptr + done, size - done, MSG_NOSIGNAL);
            if (n >= 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(c_.fd, POLLOUT, io_)) continue;
            return -1;
        }
        return static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (::getpeername(c_.fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) ip = Address(a, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) ip = Address(a, port);
    }
    socket_t socket() const override { return c_.fd; }

private:
    EventServer::Connection& c_;
    const int io_;
};

// Runs every task the accepting thread hands over at once, on that thread:
// handing a connection to the loop takes no time.
class AtOnce : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

}  // namespace

SSL_CTX* TlsContext(const std::string& certFile, const std::string& keyFile, std::string& error) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        error = "no TLS context";
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // With partial writes SSL_write may return after a part of the data, which
    // ConnectionStream::write adds up in done.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        error = "cannot use the certificate " + certFile + " and key " + keyFile;
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

EventServer::EventServer(ConnectionLimits limits, SSL_CTX* tls) : limits_(limits), tls_(tls) {
    new_task_queue = [] { return new AtOnce; };
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("Cannot watch the server's connections");
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
    // The threads start last because they use epoll_, wake_ and the queues from their first
    // moment.
    for (int i = 0; i < limits_.threads; ++i) workers_.emplace_back([this] { Work(); });
    loop_ = std::thread([this] { Loop(); });
}

EventServer::~EventServer() {
    Shutdown();
    if (epoll_ >= 0) ::close(epoll_);
    if (wake_ >= 0) ::close(wake_);
}

void EventServer::Shutdown() {
    if (stopping_.exchange(true)) return;
    work_.notify_all();
    for (auto& t : workers_) t.join();
    Wake();
    loop_.join();
}

// Called on the accepting thread through AtOnce. It only hands the socket over, and true is
// returned before any request is served. The socket must not block: Readable reads until nothing
// is left, and a blocking read there would hold up every other connection.
bool EventServer::process_and_close_socket(socket_t sock) {
    // Writes go out at once: no answer waits for a delayed acknowledgement.
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    if (stopping_) {
        ::close(sock);
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        arrived_.push_back(sock);
    }
    Wake();
    return true;
}

void EventServer::Wake() {
    // The eventfd adds up its writes, so several wakes before the loop looks become one event.
    // That is enough, because the loop empties both of its queues each time.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void EventServer::Work() {
    for (;;) {
        Connection* c = nullptr;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
            if (stopping_) return;
            c = ready_.front();
            ready_.pop_front();
        }
        // The stream keeps no buffer of its own. Bytes of a following request that the loop
        // already read stay in the connection's in, where Readable finds them after Finished.
        ConnectionStream stream(*c, limits_.ioSeconds);
        bool closed = false;
        const bool ok = process_request(stream, false, closed, nullptr);
        {
            std::lock_guard lock(mutex_);
            // The worker closes nothing itself; it only says whether the connection can be kept,
            // and must not touch it after this push.
            finished_.emplace_back(c, ok && !closed);
        }
        Wake();
    }
}

void EventServer::Arrive(int fd) {
    // The slot number is the descriptor. Growing the vector moves only the owning pointers, so a
    // Connection* held by a worker or a queue stays valid.
    if (static_cast<size_t>(fd) >= connections_.size()) connections_.resize(static_cast<size_t>(fd) + 1);
    if (open_ >= limits_.connections) {
        // Full: the connection waiting the longest for a request goes.
        Connection* oldest = nullptr;
        // Busy connections are passed over because a worker is using them. When all are busy, the
        // new socket is the one refused.
        for (auto& c : connections_)
            if (c && !c->busy && (!oldest || c->since < oldest->since)) oldest = c.get();
        if (!oldest) {
            ::close(fd);
            return;
        }
        CloseConnection(oldest->fd);
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    if (tls_) {
        c->ssl = SSL_new(tls_);
        if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) {
            c.reset();  // closes fd
            return;
        }
        SSL_set_accept_state(c->ssl);
    }
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) return;  // c closes fd
    c->watching = true;
    connections_[static_cast<size_t>(fd)] = std::move(c);
    // Counted only once it is stored, to match the decrement in CloseConnection. The failures
    // above leave through the destructor and never touch open_.
    ++open_;
}

void EventServer::CloseConnection(int fd) {
    auto& c = connections_[static_cast<size_t>(fd)];
    // An empty slot is left alone, so closing the same descriptor twice does not lower open_
    // twice.
    if (!c) return;
    if (c->watching) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    c.reset();
    --open_;
}

void EventServer::Readable(Connection& c) {
    if (c.ssl && !c.handshaken) {
        const int r = SSL_do_handshake(c.ssl);
        if (r != 1) {
            const int e = SSL_get_error(c.ssl, r);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
                const bool write = e == SSL_ERROR_WANT_WRITE;
                // Epoll is told only when the direction changes. Watching for writing while TLS
                // wants to read would report a ready socket again and again.
                if (write != c.wantWrite) {
                    c.wantWrite = write;
                    epoll_event ev{};
                    ev.events = EPOLLRDHUP | (write ? EPOLLOUT : EPOLLIN);
                    ev.data.fd = c.fd;
                    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
                }
                // The handshake counts as the start of a request, and first is not reset when it
                // ends: the handshake and the first request share requestSeconds.
                if (c.first == Clock::time_point{}) c.first = Clock::now();
                return;
            }
            // OpenSSL keeps its errors per thread. One left here could make SSL_get_error misjudge
            // the next connection this thread reads.
            ERR_clear_error();
            return CloseConnection(c.fd);
        }
        // Goes on to read at once, since the request may have come together with the end of the
        // handshake and already sit inside TLS.
        c.handshaken = true;
        if (c.wantWrite) {
            c.wantWrite = false;
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = c.fd;
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
        }
    }
    bool ended = false;
    char chunk[16384];
    for (;;) {
        if (c.ssl) {
            const int n = SSL_read(c.ssl, chunk, sizeof chunk);
            if (n > 0) {
                c.in.append(chunk, static_cast<size_t>(n));
            } else {
                const int e = SSL_get_error(c.ssl, n);
                // Wanting to read or write means nothing more for now; any other result means that
                // nothing more will come.
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) ended = true;
                ERR_clear_error();
                break;
            }
        } else {
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                c.in.append(chunk, static_cast<size_t>(n));
            } else {
                if (n < 0 && errno == EINTR) continue;
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ended = true;
                break;
            }
        }
        // Stops past twice headMax, 128 KB by default: room for a head and a short body of headMax
        // each.
        if (c.in.size() > 2 * limits_.headMax) break;
    }
    if (!c.in.empty() && c.first == Clock::time_point{}) c.first = Clock::now();
    bool tooLong = false;
    // Checked before ended, so a client that sent a whole request and then closed its sending side
    // still gets its answer. After Dispatch the connection belongs to a worker, so nothing here
    // may use it again.
    if (!c.in.empty() && RequestArrived(c.in, limits_.headMax, tooLong)) return Dispatch(c);
    if (ended || tooLong) CloseConnection(c.fd);
}

void EventServer::Dispatch(Connection& c) {
    // Left in the epoll set, the descriptor would keep reporting the bytes that are meant for the
    // worker.
    if (c.watching) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        c.watching = false;
    }
    c.busy = true;
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(&c);
    }
    work_.notify_one();
}

void EventServer::Finished(Connection* c, bool keep) {
    c->busy = false;
    if (!keep || stopping_) return CloseConnection(c->fd);
    // The idle time starts over, and clearing first gives the next request its own full
    // requestSeconds.
    c->since = Clock::now();
    c->first = {};
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = c->fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &e) != 0) return CloseConnection(c->fd);
    c->watching = true;
    // What came meanwhile (or waits inside TLS) is read now: no event may tell of it.
    Readable(*c);
}

void EventServer::Sweep() {
    const auto now = Clock::now();
    for (auto& c : connections_) {
        if (!c || c->busy) continue;
        // Once a request has begun only its first byte counts. With the defaults, a first byte at
        // 50 s gives until 60 s, and later bytes do not extend that; a silent connection has 60 s
        // from since.
        const bool started = c->first != Clock::time_point{};
        if (started ? now - c->first > std::chrono::seconds(limits_.requestSeconds)
                    : now - c->since > std::chrono::seconds(limits_.idleSeconds))
            CloseConnection(c->fd);
    }
}

void EventServer::Loop() {
    auto swept = Clock::now();
    epoll_event events[256];
    while (!stopping_) {
        // The one-second limit lets Sweep run and stopping_ be seen when no connection has any
        // event.
        const int n = ::epoll_wait(epoll_, events, 256, 1000);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wake_) {
                uint64_t count = 0;
                // Resets the counter, without which epoll would report it forever. Done before the
                // queues are taken, so that a push made in between raises a new event.
                [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
                // The queues are emptied under the lock and worked through without it: Finished
                // can reach Dispatch, which locks the same mutex.
                std::deque<int> arrived;
                std::deque<std::pair<Connection*, bool>> finished;
                {
                    std::lock_guard lock(mutex_);
                    arrived.swap(arrived_);
                    finished.swap(finished_);
                }
                // Finished connections go first, so that at the limit Arrive can count them as
                // closed or as idle ones to give up.
                for (const auto& [c, keep] : finished) Finished(c, keep);
                for (int a : arrived) Arrive(a);
                continue;
            }
            // An earlier event of the same batch may have closed this connection, for instance
            // when Arrive made room, so its slot is checked first.
            if (static_cast<size_t>(fd) < connections_.size() && connections_[static_cast<size_t>(fd)] &&
                !connections_[static_cast<size_t>(fd)]->busy)
                Readable(*connections_[static_cast<size_t>(fd)]);
        }
        if (Clock::now() - swept > std::chrono::seconds(1)) {
            Sweep();
            swept = Clock::now();
        }
    }
    // The worker threads are gone: every connection, busy or not, closes.
    std::lock_guard lock(mutex_);
    for (int a : arrived_) ::close(a);
    arrived_.clear();
    ready_.clear();
    finished_.clear();
    for (auto& c : connections_) c.reset();
    open_ = 0;
}

}  // namespace erphost
