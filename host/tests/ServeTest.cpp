// erphost serve's command line, its path rule and its memory of failed
// log-ins; the browser walk is tests/browser/serve_test.py.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "host/Erphost.h"
#include "host/LoginFailures.h"
#include "host/Serve.h"
#include "host/serve/Answers.h"
#include "host/serve/HostRoutines.h"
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

// The server's messages count in Portuguese: "1 minuto", "30 minutos".
// A routine's lines reach the page as the command said them, a file by its
// name only: a path loses its folders wherever it stands on the line, and a
// date or a number with slashes stays whole.
TEST(ServeTest, TheRoutinesLinesNameFilesWithoutTheServersFolders) {
    const struct {
        const char* printed;
        const char* shown;
    } casos[] = {
        {"Lote 7001 enviado. Arquivo de remessa: /srv/korva/remessas/PG281200.REM\n",
         "Lote 7001 enviado. Arquivo de remessa: PG281200.REM\n"},
        {"[Informação] Atenção: Arquivo /tmp/a/PG281200.REM gerado ! (OK)\n",
         "[Informação] Atenção: Arquivo PG281200.REM gerado ! (OK)\n"},
        {"Nenhum item lido do arquivo /home/s/host/uploads/retorno.ret; nada a processar.\n",
         "Nenhum item lido do arquivo retorno.ret; nada a processar.\n"},
        {"O diretório do arquivo de remessa \"/srv/x/\" não existe!\n",
         "O diretório do arquivo de remessa \"x/\" não existe!\n"},
        {"  Título DOC7201/TRF - FRIGORIFICO: 3.500,00 em 21/12/2026, aceito pelo banco (ocorrência BW).\n",
         "  Título DOC7201/TRF - FRIGORIFICO: 3.500,00 em 21/12/2026, aceito pelo banco (ocorrência BW).\n"},
        {"erphost: O título AB-100 é da empresa 1, não da empresa 2 da sessão. Nada foi feito.\n",
         "O título AB-100 é da empresa 1, não da empresa 2 da sessão. Nada foi feito.\n"},
        {"erphost certificate: O número do certificado precisa ser maior que zero.\nusage: erphost certificate EXPORT\n",
         "O número do certificado precisa ser maior que zero.\n"},
        {"O banco de dados erp.db (/srv/korva/erp.db) está danificado\n",
         "O banco de dados erp.db (erp.db) está danificado\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(erphost::ForTheClerk(c.printed), c.shown);
    }
}

TEST(ServeTest, CountsTakeTheirPluralInPortuguese) {
    struct Caso {
        int n;
        const char* text;
    } casos[] = {{1, "1 minuto"}, {2, "2 minutos"}, {30, "30 minutos"}, {0, "0 minutos"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(erphost::Count(c.n, "minuto", "minutos"), c.text);
    }
}

// The failed log-ins move through time on a clock of the test's own, as the
// monotonic clock would: a session clock set or pinned by hand moves nothing.
struct LoginFailuresTest : ::testing::Test {
    std::chrono::steady_clock::time_point agora{std::chrono::hours(1000)};
    erphost::LoginFailures::Clock clock = [this] { return agora; };
    void At(int minute, int second = 0) {
        agora = std::chrono::steady_clock::time_point{std::chrono::hours(1000) + std::chrono::minutes(minute) +
                                                      std::chrono::seconds(second)};
    }
};

TEST_F(LoginFailuresTest, EachFailurePastTheFreeOnesMakesTheNextAttemptWaitUpToThirtySeconds) {
    struct Caso {
        int failures;
        int delayMs;
    } casos[] = {{0, 0}, {1, 2000}, {2, 4000}, {3, 8000}, {4, 16000}, {5, 30000}, {6, 30000}, {40, 30000}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.failures);
        EXPECT_EQ(erphost::LoginDelayMs(c.failures), c.delayMs);
    }
}

// The wait is counted from the key's last failure; the free failures wait
// nothing; a guesser keeping to the waits gets a few guesses in the first
// minute and two a minute after that.
TEST_F(LoginFailuresTest, AnAttemptWaitsItsTimeFromTheLastFailure) {
    erphost::LoginFailures failures(100, 15, 1, clock);
    At(0);
    EXPECT_EQ(failures.WaitMs("DEMO"), 0);
    failures.Fail("DEMO");
    EXPECT_EQ(failures.WaitMs("DEMO"), 0) << "a typo is free";
    failures.Fail("DEMO");
    EXPECT_EQ(failures.WaitMs("DEMO"), 2000);
    At(0, 1);
    EXPECT_EQ(failures.WaitMs("DEMO"), 1000);
    EXPECT_EQ(failures.WaitMs("OUTRO"), 0) << "another user waits nothing";

    erphost::LoginFailures guessed(100, 15, 1, clock);
    At(10);
    int guesses = 0, firstMinute = 0;
    for (int s = 0; s < 5 * 60; ++s) {
        At(10, s);
        if (guessed.WaitMs("DEMO") > 0) continue;
        guessed.Fail("DEMO");
        ++guesses;
        if (s < 60) ++firstMinute;
    }
    EXPECT_LE(firstMinute, 6);
    EXPECT_LE(guesses, firstMinute + 2 * 4 + 1);
}

// A key's failures count until fifteen minutes pass after its last failure;
// a failure meanwhile starts the window again, a log-in clears the key.
TEST_F(LoginFailuresTest, AKeyIsForgottenOnlyOnceItsWindowHasPassed) {
    erphost::LoginFailures failures(erphost::LoginFailures::kCapacity, 15, 0, clock);
    At(0);
    failures.Fail("DEMO");
    failures.Fail("DEMO");
    failures.Fail("@127.0.0.1");
    struct Passo {
        int minute, second;
        bool fail;  // another failure of DEMO now
        int demo, address;  // what each key counts then
        size_t size;
    } passos[] = {
        {14, 59, false, 2, 1, 2},  // within the window
        {14, 59, true, 3, 1, 2},   // a failure starts DEMO's window again
        {15, 1, false, 3, 0, 1},   // the address's window passed
        {29, 58, false, 3, 0, 1},
        {30, 0, false, 0, 0, 0},   // DEMO's, fifteen minutes after its last failure
        {31, 0, true, 1, 0, 1},    // a new failure counts from one
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(std::to_string(p.minute) + ":" + std::to_string(p.second));
        At(p.minute, p.second);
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

// The session's clock pinned (as scripted walks pin it) forgets failures
// all the same: only the monotonic clock counts.
TEST(LoginFailuresClock, APinnedSessionClockDoesNotKeepFailuresForever) {
    rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 18) + rtl::EncodeTime(10, 0, 0); });
    erphost::LoginFailures failures(100, 0, 0);
    failures.Fail("DEMO");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(failures.Count("DEMO"), 0);
    rtl::SetClock(nullptr);
}

// The server's sweep forgets the keys nobody asks about once their window passed.
TEST_F(LoginFailuresTest, TheSweepDropsOnlyWhatIsPastItsWindow) {
    erphost::LoginFailures failures(erphost::LoginFailures::kCapacity, 15, 0, clock);
    At(0);
    failures.Fail("ANTIGO");
    At(10);
    failures.Fail("RECENTE");
    At(20);
    failures.DropExpired();
    EXPECT_EQ(failures.Size(), 1u);
    EXPECT_EQ(failures.Count("RECENTE"), 1);
    At(26);
    failures.DropExpired();
    EXPECT_EQ(failures.Size(), 0u);
}

// Full, the memory drops the keys past their window first, then the key of
// the oldest failure: an attacker trying name after name from one address
// stays slowed, and so does a user under attack meanwhile.
TEST_F(LoginFailuresTest, AtItsCapRecentOffendersKeepTheirFailures) {
    erphost::LoginFailures failures(3, 15, 0, clock);
    At(0);
    failures.Fail("A");
    At(1);
    failures.Fail("B");
    At(2);
    failures.Fail("C");
    At(3);
    failures.Fail("D");
    EXPECT_EQ(failures.Size(), 3u);
    EXPECT_EQ(failures.Count("A"), 0) << "the oldest failure goes";
    EXPECT_EQ(failures.Count("B"), 1);
    At(4);
    failures.Fail("C");  // a key it holds takes no room
    EXPECT_EQ(failures.Size(), 3u);
    EXPECT_EQ(failures.Count("B"), 1);
    At(17);
    failures.Fail("E");  // B's window passed: it goes, not D, the oldest of those still counting
    EXPECT_EQ(failures.Count("B"), 0);
    EXPECT_EQ(failures.Count("C"), 2);
    EXPECT_EQ(failures.Count("D"), 1);
    EXPECT_EQ(failures.Count("E"), 1);

    // name after name from one address, a second apart
    for (int i = 0; i < 50; ++i) {
        At(18, i + 1);
        failures.Fail("NOME" + std::to_string(i));
        failures.Fail("@127.0.0.9");
    }
    EXPECT_EQ(failures.Size(), 3u);
    EXPECT_EQ(failures.Count("@127.0.0.9"), 50);
    EXPECT_EQ(failures.Count("NOME49"), 1);
}

}  // namespace
