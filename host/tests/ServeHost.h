#pragma once
// erphost serve on a copy of the demo, on the loopback address (on the
// roads' day), reached as the page reaches it: the program started in a
// process of its own, its log in the test's folder.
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
#include "platform/testing/FreePort.h"

namespace erphost::testing_support {

using json = nlohmann::json;

struct ServeScreens : RoadHost {
    // Options of serve besides the port (set before SetUp).
    std::vector<std::string> serveOptions = {"--worker-timeout", "90"};
    bool tls = false;  // served over TLS (serveOptions name the certificate)
    pid_t server = -1;
    int port = 0;
    std::string cookie, csrf;

    void SetUp() override {
        RoadHost::SetUp();
        port = ::testing_support::FreeLoopbackPort();
        const std::string log = (dir / "serve.log").string();
        std::vector<std::string> args = {KORVA_BINARY_DIR "/bin/erphost", "--db", path, "serve", "--port",
                                         std::to_string(port)};
        args.insert(args.end(), serveOptions.begin(), serveOptions.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        server = ::fork();
        if (server == 0) {
            std::freopen(log.c_str(), "wb", stdout);
            std::freopen(log.c_str(), "ab", stderr);
            ::setenv("KORVA_PLUGIN_DIR", KORVA_BINARY_DIR "/bin", 1);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        // up once it answers
        for (int i = 0; i < 600 && !Client().Get("/app.css"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            int status = 0;
            ::waitpid(server, &status, 0);
        }
        RoadHost::TearDown();
    }
    httplib::Client Client() const {
        httplib::Client c(std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port));
        // the test's own certificate, made for the test
        if (tls) c.enable_server_certificate_verification(false);
        c.set_read_timeout(std::chrono::seconds(120));
        return c;
    }
    // A request of the page, with the session's cookie and token; the reply's
    // body as JSON (null when there is none).
    json Post(const std::string& route, const json& body, int* status = nullptr) {
        httplib::Headers headers;
        if (!cookie.empty()) headers.emplace("Cookie", cookie);
        if (!csrf.empty()) headers.emplace("X-CSRF-Token", csrf);
        auto res = Client().Post(route, headers, body.dump(), "application/json");
        if (!res) return nullptr;
        if (status) *status = res->status;
        if (route == "/api/login" && res->has_header("Set-Cookie")) {
            const std::string set = res->get_header_value("Set-Cookie");
            cookie = set.substr(0, set.find(';'));
        }
        return json::parse(res->body, nullptr, false);
    }
    // A log-in; the session's cookie and token kept for the requests after it.
    json LogIn(const std::string& user, const std::string& password, const std::string& company, int* status = nullptr) {
        cookie.clear();
        csrf.clear();
        const json reply = Post("/api/login", {{"user", user}, {"password", password}, {"company", company}}, status);
        if (reply.is_object() && reply.contains("csrf")) csrf = reply["csrf"];
        return reply;
    }
    // A host routine of the page's host screens, its fields as the form sends them.
    json RunHost(const std::string& action, const httplib::MultipartFormDataItems& fields, int* status = nullptr) {
        httplib::Headers headers{{"Cookie", cookie}, {"X-CSRF-Token", csrf}};
        auto res = Client().Post(("/api/host?action=" + action).c_str(), headers, fields);
        if (!res) return nullptr;
        if (status) *status = res->status;
        return json::parse(res->body, nullptr, false);
    }
    std::string Log() const { return ReadFile(dir / "serve.log"); }
};

}  // namespace erphost::testing_support
