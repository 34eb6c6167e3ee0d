#pragma once
// erphost serve, the program of this build, serving a copy of the demo on a
// free port of the loopback address (on the roads' day); requests go to it
// as the page sends them.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/tests/RoadHost.h"

namespace erphost::testing_support {

inline int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

struct ServeHost : RoadHost {
    pid_t server = -1;
    int port = 0;

    void SetUp() override {
        RoadHost::SetUp();
        StartServer();
    }
    void TearDown() override {
        StopServer();
        RoadHost::TearDown();
    }
    void StartServer() {
        port = FreePort();
        const std::string log = (dir / "serve.log").string();
        server = ::fork();
        if (server == 0) {
            std::freopen(log.c_str(), "ab", stdout);
            std::freopen(log.c_str(), "ab", stderr);
            ::setenv("KORVA_PLUGIN_DIR", KORVA_BINARY_DIR "/bin", 1);
            const std::string portText = std::to_string(port);
            const char* argv[] = {KORVA_BINARY_DIR "/bin/erphost", "--db", path.c_str(), "serve", "--port",
                                  portText.c_str(), "--worker-timeout", "90", nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            std::_Exit(127);
        }
        // up once it answers
        for (int i = 0; i < 600 && !Client().Get("/app.css"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    void StopServer() {
        if (server <= 0) return;
        ::kill(server, SIGTERM);
        int status = 0;
        ::waitpid(server, &status, 0);
        server = -1;
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(std::chrono::seconds(120));
        return c;
    }
};

}  // namespace erphost::testing_support
