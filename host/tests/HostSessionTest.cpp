// The host's session on its own connection before the hand-over: the role,
// the NLS settings and the company, on a copy of the demo database, and the
// company every command that hands over works in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/HostSession.h"
#include "host/tests/DemoHost.h"

using namespace erphost;
using namespace erphost::testing_support;

namespace {

using HostSessionTest = DemoHost;

// First column of the first row as text. No row gives an empty string, so a missing row shows up
// as a failed comparison.
std::string First(db::Connection& connection, const std::string& sql) {
    auto query = connection.Prepare(sql);
    return query->Step() ? query->Column(0).AsString() : std::string();
}

TEST_F(HostSessionTest, TheSessionStartsInTheUsersCompany) {
    // The cases depend on their order: the third removes company 1 from the user, leaving 2, and
    // the fourth removes the rest, so the choice falls back to company 1 of the whole table.
    struct Caso {
        const char* nome;
        const char* antes;  // SQL run on the demo first, or nullptr
        std::optional<int64_t> dada;
        int64_t empresa;
    } casos[] = {
        // the demo's KORVA sees companies 1 and 2
        {"the lowest of the user's companies", nullptr, std::nullopt, 1},
        {"the company given", nullptr, 2, 2},
        // each case keeps what the earlier ones changed
        {"the user's one company", "DELETE FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = 'KORVA' AND CODIGO_EMPRESA = 1",
         std::nullopt, 2},
        {"no company of the user's: the first", "DELETE FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = 'KORVA'",
         std::nullopt, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new connection for each case, so the company set by the case before cannot answer for
        // this one; only changes to the file carry over.
        auto connection = OpenDatabase(path);
        if (c.antes) connection->Execute(c.antes);
        Options options;
        options.db = path;
        options.company = c.dada;
        // ResolveSession only has to choose the company and user; the checks on the connection
        // itself come after PrepareSession has applied them.
        const HostSession session = ResolveSession(*connection, options);
        EXPECT_EQ(session.company, c.empresa);
        EXPECT_EQ(session.user, "KORVA");
        PrepareSession(*connection, session);
        // Asked of the database package, which shows that the company was set on the connection
        // and not just in the session value.
        EXPECT_EQ(First(*connection, "SELECT KORVA.PKG_KORVA.GET_EMPRESA FROM DUAL"), std::to_string(c.empresa));
        EXPECT_EQ(First(*connection, "SELECT ROLE FROM SESSION_ROLES"), "KORVA_USER");
        // The first character is the decimal sign and the second the group separator, so 1234.5 is
        // written 1.234,5.
        EXPECT_EQ(First(*connection,
                        "SELECT VALUE FROM NLS_SESSION_PARAMETERS WHERE PARAMETER = 'NLS_NUMERIC_CHARACTERS'"),
                  ",.");
        const SessionParameters rows = session.Parameters();
        // DEFAULT COMPANY is the third parameter, index 2, and must name the same company the
        // connection was set to.
        EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"DEFAULT COMPANY", std::to_string(c.empresa)}));
    }
}

TEST_F(HostSessionTest, ACompanyThatDoesNotExistIsRefusedBeforeTheHandOver) {
    // Status 2 is for a value refused while reading the command line, such as x1 or 0. Company 9
    // is well formed and fails with 1, once the database has been asked.
    struct Caso {
        std::vector<std::string> args;
        int status;
        const char* err;
    } casos[] = {
        {{"sync", "--company", "9"}, 1, "erphost: company 9 does not exist (no row of KORVA_FIS.EMPRESA)"},
        {{"screen", "ex_titulo_receber", "--script", KORVA_SOURCE_DIR "/payables/demo/titulo_pagar.txt", "--company", "9"},
         1, "erphost: company 9 does not exist"},
        {{"return", "341", "x", "--company", "9"}, 1, "erphost: company 9 does not exist"},
        {{"sync", "--company", "x1"}, 2, "erphost sync: --company takes a company code, got 'x1'"},
        {{"sync", "--company", "0"}, 2, "erphost sync: --company takes a company code, got '0'"},
        {{"sync", "--param", "DEFAULT COMPANY=2"}, 2,
         "erphost sync: the session's company is given with --company N, not --param"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Erphost(c.args), c.status) << err;
        // Compares only as many characters as the expected text has, so a row may give just the
        // start of the message.
        EXPECT_EQ(err.substr(0, std::string(c.err).size()), c.err) << err;
        // A plug-in's report contains DBSync, so its absence shows that the run stopped before the
        // hand-over.
        EXPECT_EQ(out.find("DBSync"), std::string::npos) << out;
    }
}

TEST_F(HostSessionTest, SyncHandsOverTheCompanyItSet) {
    // The count stays at four because the given company takes the place of the default one and
    // adds no parameter.
    ASSERT_EQ(Erphost({"sync", "--plugin", "finplug", "--company", "2"}), 0) << err;
    EXPECT_EQ(out, "finplug:\n  DBSync: 4 session parameters handed over (company 2)\n  LibExit: done\n");
    // Back to company 1 without the option: the company of the previous run is not remembered in
    // the database.
    ASSERT_EQ(Erphost({"sync", "--plugin", "salesplug"}), 0) << err;
    EXPECT_EQ(out, "salesplug:\n  DBSync: 4 session parameters handed over (company 1)\n  LibExit: done\n");
}

// A role password the statement cannot carry stops the session before the
// hand-over, and its text never shows.
TEST_F(HostSessionTest, ARolePasswordThatCannotBeUsedStopsTheSession) {
    ::setenv("KORVA_ROLE_PASSWORD", "SEGREDO'X", 1);
    // The variable is removed right after the run, before the checks, so that later tests in this
    // process do not inherit it.
    const int status = Erphost({"sync", "--plugin", "finplug"});
    ::unsetenv("KORVA_ROLE_PASSWORD");
    EXPECT_EQ(status, 1);
    // The whole text is compared, which also proves that the password is not repeated in the
    // message.
    EXPECT_EQ(err, "erphost: The configured role password is not valid (letters and digits only)\n");
    EXPECT_EQ(out.find("DBSync"), std::string::npos) << out;
}

}  // namespace
