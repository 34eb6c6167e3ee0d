/*
 * Checks how the host writes the session parameters into KORVA.KORVA_SESSION, which connection
 * sees them, and that they are gone after a sync. The fixture builds a small database file by
 * hand; the tests then work on it through OpenDatabase and the hand-over functions, or through a
 * whole RunErphost call. Two connections to the same file show the difference between what the
 * handing-over connection reads and what the file keeps.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "platform/rtl/SysUtils.h"

using namespace erphost;

namespace {

// A database file holding only the hand-over table, so the host's side is
// tested apart from the schemas.
struct SessionDatabase : testing::Test {
    // The process id keeps test processes that run side by side out of each other's folder, which
    // TearDown deletes whole.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("erphost-db-" + std::to_string(::getpid()));
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string path = (dir / "erp.db").string();

    void SetUp() override {
        std::filesystem::create_directories(dir);
        auto connection = db::Connection::Open(path);
        connection->Execute("CREATE TABLE KORVA.KORVA_SESSION (NAME VARCHAR2(100), C_VALUE VARCHAR2(4000), N_VALUE NUMBER)");
        // what the host's session reads of the company
        connection->Execute("CREATE TABLE KORVA_FIS.EMPRESA (CODIGO_EMPRESA NUMBER(5) PRIMARY KEY)");
        // This one company and the empty EMPRESA_USUARIO below make a session without --company
        // work in company 1, the number the sync test expects.
        connection->Execute("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)");
        connection->Execute("CREATE TABLE KORVA.EMPRESA_USUARIO (USUARIO VARCHAR2(30), CODIGO_EMPRESA NUMBER(5))");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::vector<std::string> Rows(db::Connection& connection) {
        std::vector<std::string> rows;
        auto q = connection.Prepare("SELECT NAME, C_VALUE, N_VALUE FROM KORVA.KORVA_SESSION ORDER BY N_VALUE");
        while (q->Step())
            rows.push_back(q->Column(0).AsString() + "|" + q->Column(1).AsString() + "|" + q->Column(2).AsString());
        return rows;
    }
};

}  // namespace

TEST_F(SessionDatabase, HandOverRowsCarryPrefixValueAndOrder) {
    auto connection = OpenDatabase(path);
    connection->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*STALE', 'x', 9)");
    connection->Execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('OTHER', 'kept', 10)");
    // A given name replaces its default in place: USER NAME stays second and becomes X. Names are
    // put in upper case, the text is split at the first equals sign, so ROLE=A=B gives the value
    // A=B, and an empty value still makes a row.
    SessionParameters params =
        BuildSessionParameters("erp.db", "KORVA", {"language=3", "USER NAME=X", "ROLE=A=B", "EMPTY="});
    WriteSessionRows(*connection, params);
    std::vector<std::string> expected = {
        "*BDE*SERVER NAME|erp.db|1", "*BDE*USER NAME|X|2", "*BDE*DEFAULT COMPANY|1|3", "*BDE*LANGUAGE|3|4",
        "*BDE*ROLE|A=B|5",           "*BDE*EMPTY||6",
    };
    EXPECT_EQ(Rows(*connection), expected);
    EXPECT_EQ(CountSessionRows(*connection), 6);
    // The hand-over lives with the connection: the file holds none of it, and
    // an older host's leftover rows are gone; the file's other rows stay.
    auto other = OpenDatabase(path);
    // OTHER is in the file but not in the rows read through the first connection, which sees its
    // own hand-over in place of the file's table.
    EXPECT_EQ(Rows(*other), std::vector<std::string>{"OTHER|kept|10"});
    DeleteSessionRows(*connection);
    EXPECT_TRUE(Rows(*connection).empty());
}

TEST_F(SessionDatabase, SyncHandsOverToEachPluginAndLeavesNoParameterBehind) {
    std::ostringstream out, err;
    int status = RunErphost({"--db", path, "--plugins", KORVA_BINARY_DIR "/bin", "sync", "--plugin", "salesplug",
                             "--param", "PASSWORD=secret"},
                            out, err);
    EXPECT_EQ(status, 0) << err.str();
    // A sync without --param hands over four parameters; PASSWORD makes the fifth. It is counted
    // but its value must not be printed.
    EXPECT_EQ(out.str(),
              "salesplug:\n"
              "  DBSync: 5 session parameters handed over (company 1)\n"
              "  LibExit: done\n");
    EXPECT_EQ(out.str().find("secret"), std::string::npos);
    auto connection = OpenDatabase(path);
    EXPECT_EQ(CountSessionRows(*connection), 0);
}

TEST(HostDatabase, AMissingDatabaseIsNotCreatedBehindTheUsersBack) {
    std::ostringstream out, err;
    int status = RunErphost({"--db", "/nonexistent/erp.db", "sync"}, out, err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(),
              "erphost: database /nonexistent/erp.db does not exist; create it with 'erphost --db "
              "/nonexistent/erp.db init'\n");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/erp.db"));
}
