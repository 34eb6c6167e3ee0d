/*
 * Exercises the init command on a database file in a folder of its own: creating, upgrading in
 * place, replacing with --force, and filling with demo data. Each run goes through the fixture,
 * which keeps the last run's output and errors. A marker row written between runs tells whether
 * the file survived, and every helper connection is closed before the next forced init, because an
 * open one makes it refuse.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"

using namespace erphost;

namespace {

struct InitTest : testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("erphost-init-" + std::to_string(::getpid()));
    std::string path = (dir / "erp.db").string();
    std::string out, err;

    // Only the folder is made; the database file must be absent so that the first init takes the
    // path that creates it.
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Puts the database and plug-in options in front, where the global options belong, then runs
    // the command. out and err are overwritten, so check them before the next call.
    int Erphost(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", path, "--plugins", KORVA_BINARY_DIR "/bin"});
        std::ostringstream o, e;
        int status = RunErphost(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }

    // A row of our own that tells whether the database was kept or replaced.
    void Mark() {
        // Local on purpose: the connection closes on return. Left open, it would make a following
        // init --force fail.
        auto connection = OpenDatabase(path);
        connection->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('MARK', 'x', 1)");
    }
    bool Marked() {
        auto connection = OpenDatabase(path);
        auto q = connection->Prepare("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME = 'MARK'");
        // COUNT gives one row even when nothing matches, so the count itself has to be compared
        // and not just the result of Step.
        return q->Step() && q->Column(0).AsInt64() == 1;
    }
};

}  // namespace

TEST_F(InitTest, CreatesUpgradesInPlaceAndReplacesOnlyWhenForced) {
    ASSERT_EQ(Erphost({"init"}), 0) << err;
    EXPECT_EQ(out.rfind("created " + path + ": ", 0), 0u) << out;
    Mark();

    ASSERT_EQ(Erphost({"init"}), 0) << err;
    // All scripts were applied when the file was created, so a second init finds none to run and
    // leaves the data alone.
    EXPECT_EQ(out.rfind("upgraded " + path + " (0 new scripts): ", 0), 0u) << out;
    EXPECT_TRUE(Marked());

    ASSERT_EQ(Erphost({"init", "--force"}), 0) << err;
    EXPECT_FALSE(Marked());
    // The replacement is built beside the old file under this name; after success no such file may
    // remain.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// Replacing a database under an open connection would lose what it commits next: refused until it is closed.
TEST_F(InitTest, ForceRefusesWhileAnotherConnectionHoldsTheDatabase) {
    ASSERT_EQ(Erphost({"init"}), 0) << err;
    Mark();
    {
        // Held for the whole block, so the forced init meets a database in use. The closing brace
        // releases it for the checks and the last init.
        auto other = OpenDatabase(path);
        EXPECT_EQ(Erphost({"init", "--demo", "--force"}), 1);
        EXPECT_NE(err.find("is open in another program or workstation; nothing was replaced"), std::string::npos)
            << err;
        // the other connection goes on, and what it commits stays
        other->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('MARK2', 'y', 2)");
    }
    EXPECT_TRUE(Marked());
    // A refusal must not leave a half-made replacement in the folder either.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    {
        auto connection = OpenDatabase(path);
        auto q = connection->Prepare("SELECT COUNT(*) FROM KORVA.KORVA_SESSION WHERE NAME = 'MARK2'");
        // Read through a new connection, which shows that the write made after the refusal reached
        // the file that is still in place.
        ASSERT_TRUE(q->Step());
        EXPECT_EQ(q->Column(0).AsInt64(), 1);
    }
    // closed, it is replaced
    ASSERT_EQ(Erphost({"init", "--force"}), 0) << err;
    EXPECT_FALSE(Marked());
}

TEST_F(InitTest, AFailedRebuildLeavesTheOldDatabaseAsItWas) {
    ASSERT_EQ(Erphost({"init"}), 0) << err;
    Mark();
    // Something in the way of the new file stops the rebuild before it starts.
    std::filesystem::create_directories(path + ".new/blocker");
    EXPECT_EQ(Erphost({"init", "--force"}), 1);
    EXPECT_TRUE(Marked());
}

TEST_F(InitTest, SyncWorksOnANewDatabase) {
    ASSERT_EQ(Erphost({"init"}), 0) << err;
    // Without a company there is no session to hand over.
    EXPECT_EQ(Erphost({"sync"}), 1);
    EXPECT_NE(err.find("company 1 does not exist"), std::string::npos) << err;
    {
        auto connection = OpenDatabase(path);
        EXPECT_EQ(CountSessionRows(*connection), 0);
        connection->Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'EMPRESA NOVA')");
    }
    // With no --plugin the sync goes through the three plug-ins one after the other.
    ASSERT_EQ(Erphost({"sync"}), 0) << err;
    EXPECT_NE(out.find("finplug:\n"), std::string::npos);
    EXPECT_NE(out.find("salesplug:\n"), std::string::npos);
    EXPECT_NE(out.find("reportplug:\n"), std::string::npos);
    auto connection = OpenDatabase(path);
    EXPECT_EQ(CountSessionRows(*connection), 0);
}

TEST_F(InitTest, DemoRemittanceFilesGoBesideTheDatabase) {
    ASSERT_EQ(Erphost({"init", "--demo"}), 0) << err;
    const std::string folder = (dir / "remessas").string();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_NE(out.find("remittance files of the demo accounts go to " + folder), std::string::npos) << out;
    auto connection = OpenDatabase(path);
    auto q = connection->Prepare(
        "SELECT COUNT(*), SUM(CASE WHEN DIRETORIO_ARQUIVO_REMESSA = :1 THEN 1 ELSE 0 END) "
        "FROM KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    // Bind counts from 0, so index 0 fills :1. The stored folder ends in a slash, which the
    // printed one does not have.
    q->Bind(0, rtl::Variant(folder + "/"));
    ASSERT_TRUE(q->Step());
    // Guards the next check: without accounts there would be nothing to compare. A NULL folder
    // counts as 0 in the sum and so fails there.
    EXPECT_GT(q->Column(0).AsInt64(), 0);
    EXPECT_EQ(q->Column(1).AsInt64(), q->Column(0).AsInt64()) << "every demo account writes beside the database";
}
