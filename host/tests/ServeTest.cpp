// erphost serve's command line, its path rule and its memory of failed
// log-ins; the browser walk is tests/browser/serve_test.py.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sstream>

#include "host/Erphost.h"
#include "host/LoginFailures.h"
#include "host/Serve.h"
#include "platform/rtl/DateTime.h"

namespace {

TEST(ServeTest, OffTheLoopbackAddressOnlyWithTls) {
    struct Caso {
        std::vector<std::string> args;
        const char* err;
    } casos[] = {
        {{"serve", "--bind", "0.0.0.0"}, "--bind 0.0.0.0 needs --tls-cert and --tls-key"},
        {{"serve", "--bind", "192.168.0.10", "--port", "8443"}, "--bind 192.168.0.10 needs --tls-cert and --tls-key"},
        {{"serve", "--tls-cert", "cert.pem"}, "--tls-cert and --tls-key go together"},
        {{"serve", "--port", "80a"}, "--port is a number, got '80a'"},
        {{"serve", "--port", "70000"}, "--port goes from 0 to 65535"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.err);
        std::ostringstream out, err;
        std::vector<std::string> args = {"--db", "nao-existe.db"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(erphost::RunErphost(args, out, err), 2);
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
}

TEST(ServeTest, AFileNameTypedInADialogStaysInsideItsFolder) {
    struct Caso {
        const char* name;
        bool inside;
    } casos[] = {
        {"relatorio.pdf", true},     {"uploads/retorno.ret", true}, {"", false},
        {"/etc/passwd", false},      {"../erp.db", false},          {"a/../../b", false},
        {"./relatorio.pdf", false},  {"linha\nnova", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(erphost::IsPlainRelativePath(c.name), c.inside);
    }
}

// The failed log-ins move through time on a monotonic clock of the test's
// own, read as hours, minutes and seconds from its start.
struct LoginFailuresTest : ::testing::Test {
    using Clock = erphost::LoginFailures::Clock;
    Clock::time_point agora{};
    std::function<Clock::time_point()> Relogio() {
        return [this] { return agora; };
    }
    erphost::LoginFailures Failures(size_t capacity = erphost::LoginFailures::kCapacity) {
        return erphost::LoginFailures(capacity, erphost::LoginFailures::kWindowMinutes, Relogio());
    }
    void At(int hour, int minute, int second = 0) {
        agora = Clock::time_point{} + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                std::chrono::seconds(second);
    }
};

TEST_F(LoginFailuresTest, EachFailureSlowsTheNextAttemptUpToEightSeconds) {
    struct Caso {
        int failures;
        int delayMs;
    } casos[] = {{0, 0}, {1, 500}, {2, 1000}, {3, 2000}, {4, 4000}, {5, 8000}, {6, 8000}, {40, 8000}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(erphost::LoginDelayMs(c.failures), c.delayMs);
    }
}

// A key's failures count until fifteen minutes pass after its last failure;
// a failure meanwhile starts the window again, a log-in clears the key.
TEST_F(LoginFailuresTest, AKeyIsForgottenOnlyOnceItsWindowHasPassed) {
    erphost::LoginFailures failures = Failures();
    At(10, 0);
    failures.Fail("DEMO");
    failures.Fail("DEMO");
    failures.Fail("@127.0.0.1");
    struct Passo {
        int hour, minute, second;
        bool fail;  // another failure of DEMO now
        int demo, address;  // what each key counts then
        size_t size;
    } passos[] = {
        {10, 14, 59, false, 2, 1, 2},  // within the window
        {10, 14, 59, true, 3, 1, 2},   // a failure starts DEMO's window again
        {10, 15, 1, false, 3, 0, 1},   // the address's window passed
        {10, 29, 58, false, 3, 0, 1},
        {10, 30, 0, false, 0, 0, 0},   // DEMO's, fifteen minutes after its last failure
        {10, 31, 0, true, 1, 0, 1},    // a new failure counts from one
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second));
        At(p.hour, p.minute, p.second);
        if (p.fail) failures.Fail("DEMO");
        EXPECT_EQ(failures.Count("DEMO"), p.demo);
        EXPECT_EQ(failures.Count("@127.0.0.1"), p.address);
        EXPECT_EQ(failures.Size(), p.size);
    }
    failures.Clear("DEMO");
    EXPECT_EQ(failures.Count("DEMO"), 0);
    EXPECT_EQ(failures.Size(), 0u);
    EXPECT_EQ(failures.Count("NINGUEM"), 0);
    EXPECT_EQ(failures.Size(), 0u) << "asking about a key remembers nothing";
}

// The window runs on the machine's monotonic clock: a session clock that
// stands still (KORVA_CLOCK) keeps no failure for ever.
TEST(LoginFailuresClock, AFixedSessionClockForgetsAFailureOnceItsWindowPassed) {
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 0, 0); });
    erphost::LoginFailures failures(10, 0);  // a window of no time at all
    failures.Fail("DEMO");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(failures.Count("DEMO"), 0);
    rtl::SetClock(nullptr);
}

// The server's sweep forgets the keys nobody asks about once their window passed.
TEST_F(LoginFailuresTest, TheSweepDropsOnlyWhatIsPastItsWindow) {
    erphost::LoginFailures failures = Failures();
    At(10, 0);
    failures.Fail("ANTIGO");
    At(10, 10);
    failures.Fail("RECENTE");
    At(10, 20);
    failures.DropExpired();
    EXPECT_EQ(failures.Size(), 1u);
    EXPECT_EQ(failures.Count("RECENTE"), 1);
    At(10, 26);
    failures.DropExpired();
    EXPECT_EQ(failures.Size(), 0u);
}

// Full, the memory drops the keys past their window first, then the key of
// the oldest failure: an attacker trying name after name from one address
// stays slowed, and so does a user under attack meanwhile.
TEST_F(LoginFailuresTest, AtItsCapRecentOffendersKeepTheirFailures) {
    erphost::LoginFailures failures = Failures(3);
    At(10, 0);
    failures.Fail("A");
    At(10, 1);
    failures.Fail("B");
    At(10, 2);
    failures.Fail("C");
    At(10, 3);
    failures.Fail("D");
    EXPECT_EQ(failures.Size(), 3u);
    EXPECT_EQ(failures.Count("A"), 0) << "the oldest failure goes";
    EXPECT_EQ(failures.Count("B"), 1);
    At(10, 4);
    failures.Fail("C");  // a key it holds takes no room
    EXPECT_EQ(failures.Size(), 3u);
    EXPECT_EQ(failures.Count("B"), 1);
    At(10, 17);
    failures.Fail("E");  // B's window passed: it goes, not D, the oldest of those still counting
    EXPECT_EQ(failures.Count("B"), 0);
    EXPECT_EQ(failures.Count("C"), 2);
    EXPECT_EQ(failures.Count("D"), 1);
    EXPECT_EQ(failures.Count("E"), 1);

    // name after name from one address, a second apart
    for (int i = 0; i < 50; ++i) {
        At(10, 18, i + 1);
        failures.Fail("NOME" + std::to_string(i));
        failures.Fail("@127.0.0.9");
    }
    EXPECT_EQ(failures.Size(), 3u);
    EXPECT_EQ(failures.Count("@127.0.0.9"), 50);
    EXPECT_EQ(failures.Count("NOME49"), 1);
}

}  // namespace
