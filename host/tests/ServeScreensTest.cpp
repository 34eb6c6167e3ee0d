// erphost serve's screens as a browser reaches them, without the browser: the
// program serving a copy of the demo on the loopback address, a log-in, the
// menu, and a screen opened in its worker and driven through the page's
// requests. The drawing in a real browser is tests/browser/serve_test.py.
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

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;
using json = nlohmann::json;

namespace {

int FreePort() {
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

struct ServeScreens : DemoHost {
    pid_t server = -1;
    int port = 0;
    std::string cookie, csrf;

    void SetUp() override {
        DemoHost::SetUp();
        port = FreePort();
        const std::string log = (dir / "serve.log").string();
        server = ::fork();
        if (server == 0) {
            std::freopen(log.c_str(), "wb", stdout);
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
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            int status = 0;
            ::waitpid(server, &status, 0);
        }
        DemoHost::TearDown();
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port);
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
};

// The receipt screen, which no plug-in exports, is in the page's menu in the
// host's words and opens in a worker of its own on the session's company; the
// page's commands drive it until it is closed.
TEST_F(ServeScreens, TheReceiptScreenOpensFromTheMenuInItsWorker) {
    const json login = Post("/api/login", {{"user", "DEMO"}, {"password", "demo"}, {"company", "1"}});
    ASSERT_TRUE(login.is_object()) << ReadFile(dir / "serve.log");
    ASSERT_TRUE(login.contains("csrf")) << login.dump();
    csrf = login["csrf"];
    bool listed = false;
    for (const json& s : login["screens"]) listed = listed || (s["export"] == "receipt" && s["caption"] == "Recebimento de Títulos");
    EXPECT_TRUE(listed) << login["screens"].dump();

    const json opened = Post("/api/open", {{"export", "receipt"}});
    ASSERT_TRUE(opened.is_object()) << ReadFile(dir / "serve.log");
    ASSERT_FALSE(opened.contains("ended")) << opened.dump();
    const json& state = opened["state"];
    EXPECT_EQ(state["active"], "F_Recebimento_Titulo") << state.dump();
    ASSERT_FALSE(state["forms"].empty());
    EXPECT_EQ(state["forms"][0]["caption"], "Liquidação de Títulos");
    const int tab = opened["tab"];

    // the second page, then closed by the user: the worker ends with the screen
    const json page = Post("/api/act", {{"tab", tab}, {"line", "click TabSheet2"}});
    ASSERT_TRUE(page.is_object());
    EXPECT_FALSE(page.contains("ended")) << page.dump();
    EXPECT_EQ(page["state"]["active"], "F_Recebimento_Titulo") << page.dump();
    const json closed = Post("/api/act", {{"tab", tab}, {"line", "close OK"}});
    ASSERT_TRUE(closed.is_object());
    EXPECT_EQ(closed.value("message", ""), "A tela foi fechada.") << closed.dump();
    EXPECT_NE(ReadFile(dir / "serve.log").find("user DEMO opened receipt"), std::string::npos);

    // a name that is neither an export nor a screen of the host opens nothing
    int status = 0;
    const json unknown = Post("/api/open", {{"export", "init"}}, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(unknown.value("error", ""), "Tela desconhecida.");
}

}  // namespace
