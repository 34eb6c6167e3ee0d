/*
 * Runs the erphost command line inside the test process through RunErphost and checks the exit
 * status and the text of both streams. A small helper turns an argument list into one value
 * holding status, output and errors, so no state passes from one run to the next. The tests pin
 * the meaning of the status: 2 for a command line that is wrong, 1 for a run that fails, 0 for
 * success.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "host/Erphost.h"

using namespace erphost;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Erphost(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunErphost(args, out, err);
    return {status, out.str(), err.str()};
}

const std::string kPlugins = KORVA_BINARY_DIR "/bin";

}  // namespace

TEST(Erphost, CommandLineErrorsExitWithTwoAndSayWhatIsWrong) {
    struct Row {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{}, "erphost: no command given"},
        {{"frobnicate"}, "erphost: unknown command 'frobnicate'"},
        {{"--db"}, "erphost: --db needs a value"},
        {{"--db", ""}, "erphost: --db needs a value"},
        {{"--verbose", "exports"}, "erphost: unknown option '--verbose'"},
        {{"exports", "--plugin", "x"}, "erphost exports: unknown plug-in 'x' (finplug, salesplug or reportplug)"},
        {{"exports", "--plugin"}, "erphost exports: --plugin needs a value"},
        {{"exports", "extra"}, "erphost exports: unexpected argument 'extra'"},
        {{"sync", "--param", "NOEQUALS"}, "erphost sync: --param wants NAME=VALUE, got 'NOEQUALS'"},
        {{"sync", "--param", "=1"}, "erphost sync: --param wants NAME=VALUE, got '=1'"},
        {{"init", "--demo", "--demo"}, "erphost init: unexpected argument '--demo'"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        Outcome run = Erphost(r.args);
        EXPECT_EQ(run.status, 2);
        // Only the first line is compared, so other text may follow the message. Without a newline
        // find gives npos and substr takes the whole output.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), r.message);
    }
}

TEST(Erphost, ExportsListsTheEntryPointsOfOnePlugin) {
    Outcome run = Erphost({"--plugins", kPlugins, "exports", "--plugin", "reportplug"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "reportplug (" + kPlugins + "/libreportplug.so): 3 exports\n"
                       "  DBSync\n  Ex_F_RExtratoOrdemVenda\n  LibExit\n");
}

TEST(Erphost, AMissingPluginFolderFailsWithTheLoadersReason) {
    Outcome run = Erphost({"--plugins", "/nonexistent", "exports"});
    EXPECT_EQ(run.status, 1);
    // With position 0, rfind is a prefix test: the loader's own reason follows and depends on the
    // system. No --plugin was given, and finplug is the first library tried.
    EXPECT_EQ(run.err.rfind("erphost: cannot load /nonexistent/libfinplug.so: ", 0), 0u) << run.err;
}
