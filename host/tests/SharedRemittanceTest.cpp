// Remittances as a finance team runs them: several workstations (real
// erphost processes) on one database file at once, a machine that dies in
// the middle of a run, names typed by hand, a lock held by someone else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>

#include "host/tests/DemoHost.h"
#include "platform/rtl/DateTime.h"

using namespace erphost::testing_support;
namespace fs = std::filesystem;

namespace {

// The demo's batches of account 100 on one payment date: 7002 fails
// validation (a settled title), the others are sent.
const std::vector<std::string> kSendable = {"7001", "7004", "7205"};

struct SharedRemittance : DemoHost {
    struct Run {
        pid_t pid;
        std::string batch;
        fs::path out, err;
    };

    // Starts erphost without waiting for it; a long busy timeout, so that a
    // loaded machine never turns waiting into failing.
    Run Start(const std::string& batch, int n) {
        Run run{0, batch, dir / ("out" + std::to_string(n) + ".txt"), dir / ("err" + std::to_string(n) + ".txt")};
        std::vector<std::string> args = {KORVA_BINARY_DIR "/bin/erphost", "--db", path, "--busy-timeout", "60000",
                                         "remittance", batch};
        run.pid = ::fork();
        if (run.pid == 0) {
            std::freopen(run.out.c_str(), "wb", stdout);
            std::freopen(run.err.c_str(), "wb", stderr);
            // The leak checker stops the world through ptrace at exit and can
            // crash itself with many processes ending at once on a loaded
            // machine; the single-process tests cover a run's leaks.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan ? asan : "") + ":detect_leaks=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
        return run;
    }
    static int Wait(const Run& run) {
        int status = -1;
        ::waitpid(run.pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    void Reset() {
        Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL, "
                "ARQUIVO_TEMPORARIO = NULL, CAMINHO_ARQUIVO = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 100");
        Execute("DELETE FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".REM" || e.path().extension() == ".tmp") fs::remove(e.path());
    }
    std::string Situation(const std::string& batch) {
        return Value("SELECT SITUACAO || '/' || NVL(NOME_ARQUIVO, '-') FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_PAGAMENTO = " + batch);
    }
    std::vector<std::string> Files(const std::string& extension) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == extension) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file's records after the file header (which carries the time and the file number).
    static std::string Body(const fs::path& file) {
        const std::string text = ReadFile(file);
        const size_t first = text.find("\r\n");
        return first == std::string::npos ? "" : text.substr(first + 2);
    }
};

TEST_F(SharedRemittance, WorkstationsSendingAtOnceSendEachBatchOnceIntoItsOwnFile) {
    // Each batch sent alone first: the records its file must hold.
    std::map<std::string, std::string> own;
    for (const auto& batch : kSendable) {
        ASSERT_EQ(Erphost({"remittance", batch}), 0) << err;
        own[batch] = Body(FileSent(out));
        ASSERT_FALSE(own[batch].empty());
    }
    // Four processes a round: one batch twice, the others and the failing one once each.
    const std::vector<std::vector<std::string>> rounds = {
        {"7001", "7001", "7004", "7205"}, {"7004", "7004", "7002", "7001"}, {"7205", "7001", "7205", "7004"},
        {"7001", "7002", "7001", "7004"},
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Reset();
        const auto& batches = rounds[static_cast<size_t>(round) % rounds.size()];
        std::vector<Run> runs;
        for (size_t i = 0; i < batches.size(); ++i) runs.push_back(Start(batches[i], static_cast<int>(i)));
        std::map<std::string, int> sentBy;
        for (const auto& run : runs) {
            const int status = Wait(run);
            const std::string runErr = ReadFile(run.err);
            EXPECT_TRUE(status == 0 || status == 1) << run.batch << ": " << status << "\n" << runErr;
            EXPECT_EQ(runErr.find("database is locked"), std::string::npos) << runErr;
            if (status == 0) ++sentBy[run.batch];
        }
        std::set<std::string> names;
        for (const std::string batch : {"7001", "7004", "7205"}) {
            const bool asked = std::count(batches.begin(), batches.end(), batch) > 0;
            EXPECT_EQ(sentBy[batch], asked ? 1 : 0) << batch;
            if (!asked) continue;
            const std::string situation = Situation(batch);
            ASSERT_EQ(situation.substr(0, 2), "E/") << batch;
            const std::string name = situation.substr(2);
            names.insert(name);
            EXPECT_EQ(Body(dir / (name + ".REM")), own[batch]) << batch << " in " << name;
        }
        // One file per batch sent, each under its own number; nothing left half-done.
        EXPECT_EQ(Files(".REM").size(), names.size());
        EXPECT_TRUE(Files(".tmp").empty());
        if (std::count(batches.begin(), batches.end(), "7002")) {
            EXPECT_EQ(Situation("7002"), "A/-");
            EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = 7002"), "1");
        }
        EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO <> 7002"), "0");
    }
}

// The test program with the run's stop; the released one has none.
const std::string kErphostParadas = KORVA_BINARY_DIR "/bin/erphost_paradas";

TEST_F(SharedRemittance, ARunKilledAtAnyStepLeavesTheBatchUnsentOrSentWithItsWholeFile) {
    std::string whole;
    ASSERT_EQ(Erphost({"remittance", "7001"}), 0) << err;
    whole = Body(FileSent(out));
    const struct {
        const char* step;
        bool sent;
    } cases[] = {{"reservado", false}, {"escrito", false}, {"confirmado", true}, {"publicado", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        for (const bool again : {false, true}) {
            SCOPED_TRACE(again ? "the same batch run again" : "another batch run next");
            Reset();
            ::setenv("KORVA_REMESSA_PARADA", c.step, 1);
            const int status = Erphost({"remittance", "7001"}, kErphostParadas);
            ::unsetenv("KORVA_REMESSA_PARADA");
            EXPECT_EQ(status, 128 + SIGKILL) << err;
            // Killed after it wrote and before its commit, a run leaves a file nobody will finish.
            const bool abandoned = std::string(c.step) == "escrito";
            const std::string step = c.step;
            EXPECT_EQ(Files(".tmp").size(), step == "escrito" || step == "confirmado" ? 1u : 0u);
            std::string next;  // what the first run after the kill said
            if (again) {
                // the killed batch's own next run sends it when the kill came before the commit; after the
                // commit it gives the sent file its name and says so, ending with 1: it sent nothing
                ASSERT_EQ(Erphost({"remittance", "7001"}), c.sent ? 1 : 0) << err;
                next = err;
                EXPECT_EQ(FileSent(out), (dir / (Situation("7001").substr(2) + ".REM")).string());
                if (c.sent) EXPECT_NE(err.find("já tinha sido enviado por outra estação"), std::string::npos) << err;
            } else {
                // the next run of any batch finishes what a committed one left under its temporary name
                ASSERT_EQ(Erphost({"remittance", "7004"}), 0) << err;
                next = err;
                const std::string situation = Situation("7001");
                if (!c.sent) {
                    EXPECT_EQ(situation, "A/-");
                    EXPECT_EQ(Files(".REM").size(), 1u);  // 7004's
                    ASSERT_EQ(Erphost({"remittance", "7001"}), 0) << err;
                } else {
                    ASSERT_EQ(situation.substr(0, 2), "E/");
                }
            }
            EXPECT_EQ(Value("SELECT NVL(ARQUIVO_TEMPORARIO, '-') FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
                            "WHERE SEQUENCIAL_PAGAMENTO = 7001"),
                      "-");
            EXPECT_EQ(Body(dir / (Situation("7001").substr(2) + ".REM")), whole);
            // The next run took away what the killed one left unfinished, and said so; a committed
            // batch's file it finished instead.
            EXPECT_TRUE(Files(".tmp").empty());
            EXPECT_EQ(next.find("arquivos temporários de envios interrompidos") != std::string::npos, abandoned) << next;
        }
    }
}

// The released program has no test stop: the variable changes nothing.
TEST_F(SharedRemittance, TheReleasedProgramHasNoTestStop) {
    ::setenv("KORVA_REMESSA_PARADA", "confirmado", 1);
    const int status = Erphost({"remittance", "7001"});
    ::unsetenv("KORVA_REMESSA_PARADA");
    ASSERT_EQ(status, 0) << err;
    EXPECT_EQ(Situation("7001").substr(0, 2), "E/");
    EXPECT_TRUE(Files(".tmp").empty());
}

TEST_F(SharedRemittance, NamesTypedByHandStayInTheRemittanceFolder) {
    fs::create_directories(dir / "fora");
    const std::string proposed = "PG" + rtl::FormatDateTime("ddmm", rtl::Date()) + "00.REM";
    const std::string taken = "arquivo de antes\r\n";
    const struct {
        const char* name;
        std::string as;
        const char* errorPart;
    } cases[] = {
        {"parent folder", "../x", "no '/'"},
        {"absolute path", dir.string() + "/fora/x", "no '/'"},
        {"two dots", "..", "not '..'"},
        {"newline", "a\nb", "without control characters"},
        {"too long", std::string(256, 'a'), "at most 255 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / proposed, std::ios::binary) << taken;
        EXPECT_EQ(Erphost({"remittance", "7001", "--as", c.as}), 2);
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
        EXPECT_EQ(Situation("7001"), "A/-");
    }
    EXPECT_TRUE(fs::is_empty(dir / "fora"));
    EXPECT_FALSE(fs::exists(dir.parent_path() / "x.REM"));

    // A name with shell characters is only a name: the file goes into the folder under it.
    ASSERT_EQ(Erphost({"remittance", "7001", "--as", "a;$(id)"}), 0) << err;
    EXPECT_EQ(out, "Lote 7001 enviado. Arquivo de remessa: " + (dir / "a;$(id).REM").string() + "\n");
    EXPECT_EQ(ReadFile(dir / proposed), taken);

    // A link placed at the name the run proposes is never followed: the name
    // counts as taken, and replacing it replaces the link, not its target.
    const fs::path target = dir / "fora" / "alvo";
    std::ofstream(target, std::ios::binary) << "alvo";
    fs::remove(dir / proposed);
    fs::create_symlink(target, dir / proposed);
    EXPECT_EQ(Erphost({"remittance", "7004"}), 1);
    EXPECT_NE(err.find("já existe"), std::string::npos) << err;
    EXPECT_EQ(Erphost({"remittance", "7004", "--overwrite"}), 0) << err;
    EXPECT_EQ(ReadFile(target), "alvo");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / proposed)));
}

TEST_F(SharedRemittance, BatchesOfOtherPaymentDatesSentOnOneDayNeverShareOrReplaceAFile) {
    // Three payment dates: each date's counter starts at 0, and the name carries the run's date.
    Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET DATA_PAGAMENTO = DATA_PAGAMENTO + 1 WHERE SEQUENCIAL_PAGAMENTO = 7004");
    Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET DATA_PAGAMENTO = DATA_PAGAMENTO + 2 WHERE SEQUENCIAL_PAGAMENTO = 7205");
    ASSERT_EQ(Erphost({"remittance", "7001"}), 0) << err;
    const fs::path first = FileSent(out);
    const std::string firstBody = ReadFile(first);
    ASSERT_EQ(Erphost({"remittance", "7004"}), 0) << err;
    const fs::path second = FileSent(out);
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadFile(first), firstBody);

    // --overwrite replaces no sent batch's file: the run takes the next free name.
    const std::string secondBody = ReadFile(second);
    ASSERT_EQ(Erphost({"remittance", "7205", "--overwrite"}), 0) << err;
    const fs::path third = FileSent(out);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(ReadFile(first), firstBody);
    EXPECT_EQ(ReadFile(second), secondBody);
    EXPECT_EQ(Value("SELECT COUNT(DISTINCT CAMINHO_ARQUIVO) || '/' || COUNT(*) FROM KORVA_FIN.PAGAMENTO_ELETRONICO "
                    "WHERE SEQUENCIAL_PAGAMENTO IN (7001, 7004, 7205)"),
              "3/3");

    // A sent batch's file given by name is refused, naming its batch.
    Reset();
    ASSERT_EQ(Erphost({"remittance", "7001"}), 0) << err;
    const fs::path owned = FileSent(out);
    const std::string ownedBody = ReadFile(owned);
    // 7004 (the next payment date) is proposed the name after 7001's; a loose file there makes the run ask.
    std::ofstream(dir / ("PG" + rtl::FormatDateTime("ddmm", rtl::Now()) + "01.REM"), std::ios::binary) << "solto";
    EXPECT_EQ(Erphost({"remittance", "7004", "--as", owned.filename().string()}), 1);
    EXPECT_NE(err.find("pertence ao pagamento 7001"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(owned), ownedBody);
    EXPECT_EQ(Situation("7004"), "A/-");
}

TEST_F(SharedRemittance, TwoSpellingsOfOneFolderNeverShareOrReplaceAFile) {
    // Accounts 100 and 101 send into one folder; 101 names it another way.
    // 7007 (account 101) is alone on its payment date, so its counter starts where 7001's did.
    const fs::path remessas = dir / "remessas";
    fs::create_directories(remessas);
    fs::create_directory_symlink(remessas, dir / "banco");
    Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET DATA_PAGAMENTO = DATA_PAGAMENTO + 1 WHERE SEQUENCIAL_PAGAMENTO = 7007");
    Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '" + remessas.string() +
            "' WHERE SEQUENCIAL_CONTA_CORRENTE = 100");
    const std::string day = "PG" + rtl::FormatDateTime("ddmm", rtl::Now());
    const struct {
        const char* name;
        std::string folder;
        std::vector<std::string> options;
    } cases[] = {
        {"link", (dir / "banco").string(), {}},
        {"dot part", dir.string() + "/./remessas", {}},
        {"doubled slash", dir.string() + "//remessas/", {}},
        {"link, --overwrite", (dir / "banco").string(), {"--overwrite"}},
        {"dot part, --overwrite", dir.string() + "/./remessas", {"--overwrite"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL, "
                "ARQUIVO_TEMPORARIO = NULL, CAMINHO_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO IN (7001, 7007)");
        for (const auto& e : fs::directory_iterator(remessas)) fs::remove(e.path());
        Execute("UPDATE KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '" + c.folder +
                "' WHERE SEQUENCIAL_CONTA_CORRENTE = 101");
        ASSERT_EQ(Erphost({"remittance", "7001"}), 0) << err;
        ASSERT_EQ(FileSent(out), (remessas / (day + "00.REM")).string());
        const std::string owned = ReadFile(remessas / (day + "00.REM"));

        // The name 7001's file holds is passed, under whatever spelling.
        std::vector<std::string> args = {"remittance", "7007"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Erphost(args), 0) << err;
        EXPECT_EQ(fs::path(FileSent(out)).filename(), day + "01.REM");
        EXPECT_EQ(ReadFile(remessas / (day + "00.REM")), owned);

        // Asked for by name under the other spelling, it is refused naming its batch, and nothing
        // offered replaces it.
        Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL, "
                "ARQUIVO_TEMPORARIO = NULL, CAMINHO_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO = 7007");
        EXPECT_EQ(Erphost({"remittance", "7007", "--as", day + "00.REM"}), 1);
        EXPECT_NE(err.find("pertence ao pagamento 7001"), std::string::npos) << err;
        EXPECT_EQ(err.find("--overwrite"), std::string::npos) << err;
        EXPECT_EQ(ReadFile(remessas / (day + "00.REM")), owned);
        EXPECT_EQ(Situation("7007"), "A/-");
        EXPECT_EQ(Situation("7001"), "E/" + day + "00");
    }
}

TEST_F(SharedRemittance, ALockHeldPastTheBusyTimeoutIsReportedNamingTheBatch) {
    auto holder = erphost::OpenDatabase(path);
    holder->StartTransaction();
    holder->Execute("UPDATE KORVA_FIN.PAGAMENTO_ELETRONICO SET NUMERO_PAGAMENTO = NUMERO_PAGAMENTO "
                    "WHERE SEQUENCIAL_PAGAMENTO = 7205");
    EXPECT_EQ(Erphost({"--busy-timeout", "200", "remittance", "7001"}), 1);
    holder->Rollback();
    EXPECT_NE(err.find("Lote 7001 não enviado: outra estação manteve o banco de dados ocupado por mais de 200 ms"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("database is locked"), std::string::npos) << err;
    EXPECT_EQ(Situation("7001"), "A/-");
    // Released, the same run goes through.
    EXPECT_EQ(Erphost({"remittance", "7001"}), 0) << err;
}

}  // namespace
