#include "host/Serve.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include "host/serve/Connections.h"
#include "host/serve/Routes.h"

namespace erphost {

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    const bool tls = !options.tlsCert.empty();
    SSL_CTX* context = nullptr;
    if (tls) {
        std::string error;
        context = TlsContext(options.tlsCert, options.tlsKey, error);
        if (!context) {
            err << "erphost serve: " << error << "\n";
            return 1;
        }
    }
    // Signals go to one thread that stops the server; a worker gone away is
    // a failed write, not the server's end.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    {
        EventServer http(ConnectionLimits{}, context);
        Server server(options, err);
        // An upload (a return file) may be large; a JSON request is capped lower by its route.
        http.set_payload_max_length(64 * 1024 * 1024);
        server.Install(http);
        if (!http.bind_to_port(options.bind.c_str(), options.port)) {
            err << "erphost serve: cannot listen on " << options.bind << ":" << options.port << "\n";
            status = 1;
        } else {
            out << "erphost serve: " << (tls ? "https" : "http") << "://" << options.bind << ":" << options.port << "/"
                << std::endl;
            std::mutex stopMutex;
            std::condition_variable stopped;
            bool done = false;
            std::thread reaper([&] {
                std::unique_lock lock(stopMutex);
                while (!stopped.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) server.Reap();
            });
            std::thread signals([&] {
                int signal = 0;
                sigwait(&set, &signal);
                http.stop();
            });
            http.listen_after_bind();
            {
                std::lock_guard lock(stopMutex);
                done = true;
            }
            stopped.notify_all();
            reaper.join();
            // The signal thread still waits when the server stopped otherwise.
            ::kill(::getpid(), SIGTERM);
            signals.join();
            // The workers end first: a request waiting on one returns.
            server.EndAll();
            http.Shutdown();
        }
    }
    if (context) SSL_CTX_free(context);
    if (status == 0) out << "erphost serve: stopped" << std::endl;
    return status;
}

}  // namespace erphost
