// erphost serve under load, on the loopback address and a copy of the demo,
// reached over HTTP as the page reaches it:
//   - clerks logged in, each pressing a key (the payable list's search) every
//     two seconds: the answer's time (goal: p95 under 100 ms with 200);
//   - a clerk's key press while 500 connections stay half-open (goal: under
//     100 ms more than without them);
//   - a clerk's key press while 40 clients guess passwords as fast as they
//     can for a minute (goal: under 100 ms more), and how many guesses of
//     one user the server checked in that minute (goal: a few);
//   - a refused log-in's answer time for a user that exists (a wrong
//     password) and for one that does not (goal: the same).
// Each run is bounded in count and in time; the figures are counters (ms).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/HostDatabase.h"
#include "platform/db/engine/Senha.h"
#include "platform/testing/Benchmarks.h"
#include "platform/testing/FreePort.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

fs::path BenchFolder() {
    return fs::temp_directory_path() / ("korva_serve_load_bench-" + std::to_string(::getpid()));
}

const std::string& DemoModel() {
    static const std::string path = [] {
        fs::create_directories(BenchFolder());
        const std::string db = (BenchFolder() / "modelo.db").string();
        const std::string command = std::string(KORVA_BIN_DIR) + "/erphost --db " + db + " init --demo --force > /dev/null";
        if (std::system(command.c_str()) != 0) std::abort();
        return db;
    }();
    return path;
}

// erphost serve on a copy of the demo, for one benchmark.
struct ServeProcess {
    pid_t pid = -1;
    int port = testing_support::FreeLoopbackPort();
    bool up = false;

    // prepare: what the database needs besides the demo, before the server starts.
    explicit ServeProcess(int maxWorkers, const std::function<void(const std::string&)>& prepare = {}) {
        const fs::path db = BenchFolder() / ("erp-" + std::to_string(port) + ".db");
        fs::copy_file(DemoModel(), db, fs::copy_options::overwrite_existing);
        if (prepare) prepare(db.string());
        std::vector<std::string> args = {KORVA_BIN_DIR "/erphost", "--db", db.string(), "serve", "--port",
                                         std::to_string(port), "--max-workers", std::to_string(maxWorkers)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log = (BenchFolder() / ("serve-" + std::to_string(port) + ".log")).string();
        pid = ::fork();
        if (pid == 0) {
            std::freopen(log.c_str(), "ab", stdout);
            std::freopen(log.c_str(), "ab", stderr);
            ::setenv("KORVA_PLUGIN_DIR", KORVA_BIN_DIR, 1);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        for (int i = 0; i < 300 && !up; ++i) {
            httplib::Client c("127.0.0.1", port);
            up = static_cast<bool>(c.Get("/app.css"));
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~ServeProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
};

// One person at the page: a session and a tab of the payable list.
struct Clerk {
    explicit Clerk(int port) : client("127.0.0.1", port) {
        client.set_keep_alive(true);
        client.set_read_timeout(std::chrono::seconds(60));
    }
    httplib::Client client;
    std::string cookie, csrf;
    int tab = 0;

    // Logs in (waiting as the server says when it is busy with other log-ins)
    // and opens the payable list.
    bool Start() {
        const std::string body = json{{"user", "DEMO"}, {"password", "demo"}, {"company", "1"}}.dump();
        // a bound of two minutes: the server checks a few passwords at once
        for (int attempt = 0; attempt < 600 && csrf.empty(); ++attempt) {
            auto res = client.Post("/api/login", body, "application/json");
            if (res && res->status == 200) {
                cookie = res->get_header_value("Set-Cookie").substr(0, res->get_header_value("Set-Cookie").find(';'));
                csrf = json::parse(res->body).value("csrf", "");
            } else if (res && res->has_header("Retry-After")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            } else {
                failure = res ? "log-in answered " + std::to_string(res->status) : "log-in: " + httplib::to_string(res.error());
                return false;
            }
        }
        if (csrf.empty()) {
            failure = "log-in still busy after two minutes";
            return false;
        }
        const json opened = Post("/api/open", {{"export", "ex_titulo_pagar"}});
        if (!opened.contains("tab") || opened.contains("ended")) {
            failure = "open: " + (opened.is_null() ? httplib::to_string(lastError) : opened.dump());
            return false;
        }
        tab = opened["tab"];
        return true;
    }
    json Post(const std::string& route, const json& body) {
        auto res = client.Post(route, {{"Cookie", cookie}, {"X-CSRF-Token", csrf}}, body.dump(), "application/json");
        lastError = res.error();
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    std::string failure;  // why Start failed
    httplib::Error lastError = httplib::Error::Success;
    // A key press and its answer: the time in ms, or -1 when it failed.
    double Act() {
        const auto start = Clock::now();
        const json reply = Post("/api/act", {{"tab", tab}, {"line", "click B_Pesquisa"}});
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        return reply.contains("state") && !reply.contains("ended") ? ms : -1;
    }
};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t at = static_cast<size_t>(std::max(0.0, std::ceil(p * static_cast<double>(v.size())) - 1));
    return v[std::min(at, v.size() - 1)];
}

// Starts the clerks, a few at a time (as a room full of them would arrive).
std::vector<std::unique_ptr<Clerk>> StartClerks(int port, int count, benchmark::State& state) {
    std::vector<std::unique_ptr<Clerk>> clerks;
    for (int i = 0; i < count; ++i) clerks.push_back(std::make_unique<Clerk>(port));
    std::atomic<int> next{0};
    std::mutex mutex;
    std::string failed;
    std::vector<std::thread> starters;
    for (int t = 0; t < 8; ++t)
        starters.emplace_back([&] {
            for (int i; (i = next++) < count;)
                if (!clerks[static_cast<size_t>(i)]->Start()) {
                    std::lock_guard lock(mutex);
                    failed = "a clerk could not start: " + clerks[static_cast<size_t>(i)]->failure;
                }
        });
    for (auto& t : starters) t.join();
    if (!failed.empty()) state.SkipWithError(failed.c_str());
    return clerks;
}

// A clerk's key presses, one every interval, for that long: their times.
std::vector<double> Probe(Clerk& clerk, int presses, std::chrono::milliseconds interval, int& errors) {
    std::vector<double> times;
    for (int i = 0; i < presses; ++i) {
        const auto next = Clock::now() + interval;
        const double ms = clerk.Act();
        if (ms < 0) ++errors;
        else times.push_back(ms);
        std::this_thread::sleep_until(next);
    }
    return times;
}

// A server with one clerk at a tab, and the clerk's key presses before
// anything else happens there.
struct Probed {
    Probed(benchmark::State& state, int presses) : serve(10) {
        if (!serve.up) {
            state.SkipWithError("erphost serve did not start");
            return;
        }
        clerks = StartClerks(serve.port, 1, state);
        if (clerks.empty() || clerks[0]->tab == 0) return;
        before = Probe(*clerks[0], presses, std::chrono::milliseconds(100), errors);
        ready = true;
    }
    Clerk& clerk() { return *clerks[0]; }
    // The counters of the presses while something else happened.
    void Count(benchmark::State& state, const std::vector<double>& during) const {
        state.counters["p95_before_ms"] = Percentile(before, 0.95);
        state.counters["p95_ms"] = Percentile(during, 0.95);
        state.counters["delay_p95_ms"] = Percentile(during, 0.95) - Percentile(before, 0.95);
    }
    ServeProcess serve;
    std::vector<std::unique_ptr<Clerk>> clerks;
    std::vector<double> before;
    int errors = 0;
    bool ready = false;
};

void BM_ClerksPressingAKeyEveryTwoSeconds(benchmark::State& state) {
    const int count = static_cast<int>(benchmarks::Size(200, 3));
    const auto duration = std::chrono::seconds(benchmarks::Size(20, 2));
    for (auto _ : state) {
        ServeProcess serve(count + 10);
        if (!serve.up) return state.SkipWithError("erphost serve did not start");
        auto clerks = StartClerks(serve.port, count, state);
        std::mutex mutex;
        std::vector<double> times;
        std::atomic<int> errors{0};
        const auto end = Clock::now() + duration;
        std::vector<std::thread> room;
        for (int i = 0; i < count; ++i)
            room.emplace_back([&, i] {
                // each at a moment of its own within the two seconds
                std::this_thread::sleep_for(std::chrono::milliseconds(2000 * i / count));
                std::vector<double> own;
                for (int press = 0; press < 1000 && Clock::now() < end; ++press) {
                    const auto next = Clock::now() + std::chrono::seconds(2);
                    const double ms = clerks[static_cast<size_t>(i)]->Act();
                    if (ms < 0) ++errors;
                    else own.push_back(ms);
                    std::this_thread::sleep_until(next);
                }
                std::lock_guard lock(mutex);
                times.insert(times.end(), own.begin(), own.end());
            });
        for (auto& t : room) t.join();
        state.counters["clerks"] = count;
        state.counters["presses"] = static_cast<double>(times.size());
        state.counters["errors"] = errors.load();
        state.counters["p50_ms"] = Percentile(times, 0.50);
        state.counters["p95_ms"] = Percentile(times, 0.95);
        state.counters["max_ms"] = Percentile(times, 1.0);
        if (errors > 0) state.SkipWithError("key presses failed");
    }
}
BENCHMARK(BM_ClerksPressingAKeyEveryTwoSeconds)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeyPressWhileConnectionsStayHalfOpen(benchmark::State& state) {
    const int open = static_cast<int>(benchmarks::Size(500, 10));
    const int presses = static_cast<int>(benchmarks::Size(40, 3));
    for (auto _ : state) {
        Probed probed(state, presses);
        if (!probed.ready) return;
        const int port = probed.serve.port;
        // half of them say nothing, half stop in the middle of a request's head
        std::vector<int> sockets;
        for (int i = 0; i < open; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(s);
                continue;
            }
            if (i % 2) {
                const std::string head = "POST /api/act HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le";
                [[maybe_unused]] const ssize_t n = ::send(s, head.data(), head.size(), MSG_NOSIGNAL);
            }
            sockets.push_back(s);
        }
        const std::vector<double> during = Probe(probed.clerk(), presses, std::chrono::milliseconds(100), probed.errors);
        for (int s : sockets) ::close(s);
        state.counters["half_open"] = static_cast<double>(sockets.size());
        probed.Count(state, during);
        if (probed.errors > 0 || sockets.size() < static_cast<size_t>(open)) state.SkipWithError("key presses failed");
    }
}
BENCHMARK(BM_KeyPressWhileConnectionsStayHalfOpen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeyPressWhileFortyClientsGuessPasswords(benchmark::State& state) {
    const int guessers = static_cast<int>(benchmarks::Size(40, 2));
    // a minute: the log-in's waits are counted by the minute
    const auto duration = std::chrono::seconds(benchmarks::Size(60, 1));
    for (auto _ : state) {
        Probed probed(state, 30);
        if (!probed.ready) return;
        const int port = probed.serve.port;
        std::atomic<int64_t> sent{0}, checkedDemo{0}, refused{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> attack;
        for (int g = 0; g < guessers; ++g)
            attack.emplace_back([&, g] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                std::mt19937 random(static_cast<unsigned>(g));
                // half guess the demo user's password, half try name after name
                for (int i = 0; i < 200000 && !stop; ++i) {
                    std::string user = "DEMO";
                    if (g % 2 == 0) {
                        user = "U";
                        user += std::to_string(g * 1000000 + i);
                    }
                    const std::string body =
                        json{{"user", user}, {"password", std::to_string(random())}, {"company", "1"}}.dump();
                    auto res = c.Post("/api/login", body, "application/json");
                    ++sent;
                    if (res && res->status == 401 && user == "DEMO") ++checkedDemo;
                    if (res && (res->status == 429 || res->status == 503)) ++refused;
                }
            });
        const auto start = Clock::now();
        std::vector<double> during;
        while (Clock::now() - start < duration) {
            const std::vector<double> some = Probe(probed.clerk(), 1, std::chrono::milliseconds(100), probed.errors);
            during.insert(during.end(), some.begin(), some.end());
        }
        stop = true;
        for (auto& t : attack) t.join();
        state.counters["guesses_sent"] = static_cast<double>(sent);
        state.counters["refused_at_once"] = static_cast<double>(refused);
        state.counters["demo_checked"] = static_cast<double>(checkedDemo);
        probed.Count(state, during);
        if (probed.errors > 0) state.SkipWithError("key presses failed");
    }
}
BENCHMARK(BM_KeyPressWhileFortyClientsGuessPasswords)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefusedLogInTakesOneTimeForKnownAndUnknownUsers(benchmark::State& state) {
    const int users = static_cast<int>(benchmarks::Size(20, 2));
    for (auto _ : state) {
        // users with stored credentials, as costly as the demo user's
        ServeProcess serve(10, [users](const std::string& db) {
            auto connection = erphost::OpenDatabase(db);
            for (int i = 0; i < users; ++i) {
                const std::string salt = db::NovoSalt();
                connection->Execute("INSERT INTO KORVA.USUARIO_SENHA (USUARIO, SALT, HASH, ITERACOES) VALUES ('BANCADA" +
                                    std::to_string(i) + "', '" + salt + "', '" + db::HashSenha("certa", salt, 100000) +
                                    "', 100000)");
            }
        });
        if (!serve.up) return state.SkipWithError("erphost serve did not start");
        httplib::Client client("127.0.0.1", serve.port);
        client.set_keep_alive(true);
        auto time = [&](const std::string& user) {
            const std::string body = json{{"user", user}, {"password", "errada"}, {"company", "1"}}.dump();
            const auto start = Clock::now();
            auto res = client.Post("/api/login", body, "application/json");
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            return res && res->status == 401 ? ms : -1.0;
        };
        std::vector<double> known, unknown;
        for (int i = 0; i < users; ++i) {
            // each user's first failure: no wait before it
            known.push_back(time("BANCADA" + std::to_string(i)));
            unknown.push_back(time("NINGUEM" + std::to_string(i)));
        }
        if (std::count(known.begin(), known.end(), -1.0) + std::count(unknown.begin(), unknown.end(), -1.0) > 0)
            return state.SkipWithError("a log-in was not refused as a wrong one");
        state.counters["known_p50_ms"] = Percentile(known, 0.5);
        state.counters["unknown_p50_ms"] = Percentile(unknown, 0.5);
        state.counters["difference_p50_ms"] = Percentile(known, 0.5) - Percentile(unknown, 0.5);
    }
}
BENCHMARK(BM_RefusedLogInTakesOneTimeForKnownAndUnknownUsers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
