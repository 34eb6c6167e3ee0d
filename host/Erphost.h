#pragma once
// erphost: the stand-in for the host ERP. It loads the plug-ins, hands them
// the embedded database and calls their entry points, one command a file.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace erphost {

struct Options {
    std::string db = "erp.db";  // in the working directory
    std::string pluginDir;      // --plugins
    // --busy-timeout: how long a write waits for another workstation's lock.
    int busyTimeoutMs = 5000;
    // --company of a command that opens the host's session; none: the
    // user's company (HostSession.h).
    std::optional<int64_t> company;
    // --user NAME of such a command: what USER answers on its connection, so
    // rows record the person (erphost serve passes the user who logged in).
    std::string user;
    // Read from the descriptor of --password-fd N (never the command line or
    // the environment): handed over as the session's PASSWORD.
    std::string password;
    // --plugins, else $KORVA_PLUGIN_DIR, else the executable's folder.
    std::string PluginDir() const;
};

struct CommandContext {
    Options options;
    std::vector<std::string> args;  // after the command name
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    const char* name;
    const char* usage;  // arguments after the name
    const char* summary;
    int (*run)(CommandContext& context);
    // Opens the host's session on the database: takes "--company N".
    bool session = true;
};

const std::vector<Command>& Commands();

// Runs a command line (without the program name); returns the exit status:
// 0 done, 1 the command failed, 2 the command line is wrong.
int RunErphost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A command line that cannot be run as given; RunErphost prints it with the usage.
struct UsageError {
    std::string message;
};

// Argument helpers for the commands: "--name VALUE" options and flags.
class Arguments {
public:
    explicit Arguments(const std::vector<std::string>& args) : args_(args) {}
    bool Flag(const std::string& name);
    // The value after `name`, or `fallback` when the option is absent.
    std::string Value(const std::string& name, const std::string& fallback = {});
    std::vector<std::string> Values(const std::string& name);  // every occurrence
    void ExpectNoMore() const;  // raises UsageError on an unknown argument
    const std::vector<std::string>& Remaining() const { return args_; }

private:
    std::vector<std::string> args_;
};

// The screen exports a host may open (entry points taking (not used, modal)),
// with the caption of the host's menu.
struct ScreenExport {
    const char* name;
    const char* caption;
};
const std::vector<ScreenExport>& ScreenExports();
bool IsScreenExport(const std::string& name);
// Whether `name` is one of `screens`.
bool IsListed(const std::vector<ScreenExport>& screens, const std::string& name);

// The plug-ins named by "--plugin NAME", or all of them.
std::vector<std::string> SelectedPlugins(Arguments& args);

int RunInit(CommandContext& context);
int RunExports(CommandContext& context);
int RunSync(CommandContext& context);
int RunTour(CommandContext& context);
int RunRemittance(CommandContext& context);
int RunApprove(CommandContext& context);
int RunBatch(CommandContext& context);
int RunReturn(CommandContext& context);
int RunScreen(CommandContext& context);
int RunReceipt(CommandContext& context);
int RunCertificate(CommandContext& context);
int RunSlipPrint(CommandContext& context);
int RunDuplicates(CommandContext& context);
int RunMail(CommandContext& context);
int RunServe(CommandContext& context);

// The pre-printed slip exports `slipprint` prints.
const std::vector<std::string>& SlipPrintExports();

// "1 minuto", "2 minutos": a count with its noun in Portuguese.
std::string Count(int n, const char* singular, const char* plural);

// The line before each printed page in a print command's output ("---- página 1").
std::string PageMark(int page);

}  // namespace erphost
