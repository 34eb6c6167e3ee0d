#pragma once
// erphost serve's connections, event-driven: one thread watches every open
// connection (epoll) and reads each request's head (and a short body) as it
// arrives, the TLS handshake included; only a whole request goes to one of
// a fixed set of threads, which runs the routes on it and gives the
// connection back. An idle kept-alive connection, a half-open one or one
// sending its head byte by byte holds no thread; past its time it is
// closed. The routes are cpp-httplib's (Server::Get, Post, ...): this class
// only replaces how its connections are served.
#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace erphost {

struct ConnectionLimits {
    int threads = 64;            // requests worked on at once
    size_t connections = 4096;   // open at once; past it the longest idle one goes
    int idleSeconds = 60;        // a kept-alive connection without a request
    int requestSeconds = 10;     // for a request's head (and short body) to arrive
    int ioSeconds = 30;          // a read or write while a request is worked on
    size_t headMax = 64 * 1024;  // a head longer than this closes the connection
};

class EventServer : public httplib::Server {
public:
    // tls: the context of the TLS connections (kept by the caller), or nullptr.
    EventServer(ConnectionLimits limits, SSL_CTX* tls);
    ~EventServer() override;
    // Once listening stopped: the threads joined, every connection closed.
    void Shutdown();

    struct Connection;

private:
    bool process_and_close_socket(socket_t sock) override;
    void Loop();
    void Work();
    void Wake();
    void Arrive(int fd);
    void Readable(Connection& c);
    void Dispatch(Connection& c);
    void Finished(Connection* c, bool keep);
    void CloseConnection(int fd);
    void Sweep();

    const ConnectionLimits limits_;
    SSL_CTX* const tls_;
    int epoll_ = -1;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  // the queues below
    std::condition_variable work_;
    std::deque<int> arrived_;
    std::deque<Connection*> ready_;
    std::deque<std::pair<Connection*, bool>> finished_;
    std::vector<std::thread> workers_;
    std::thread loop_;
    // the loop thread's own
    std::vector<std::unique_ptr<Connection>> connections_;  // by descriptor
    size_t open_ = 0;
};

// A TLS context of the certificate chain and key files, or nullptr with
// the reason in error.
SSL_CTX* TlsContext(const std::string& certFile, const std::string& keyFile, std::string& error);

}  // namespace erphost
