// erphost serve: the command line of the web server (host/Serve.h).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>

#include "host/Erphost.h"
#include "host/Serve.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

bool IsLoopback(const std::string& address) {
    return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

// An option that is absent or empty gives the fallback, which skips the range check; the limits
// themselves are accepted values.
int NumberOption(Arguments& args, const std::string& name, int fallback, int low, int high) {
    const std::string text = args.Value(name);
    if (text.empty()) return fallback;
    // Nine digits at most keep std::stoi inside an int, so a longer number ends as a usage error
    // and not as out_of_range. A sign is no digit, so "-1" is refused here too.
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{name + " is a number, got '" + text + "'"};
    const int value = std::stoi(text);
    if (value < low || value > high)
        throw UsageError{name + " goes from " + std::to_string(low) + " to " + std::to_string(high)};
    return value;
}

}  // namespace

int RunServe(CommandContext& context) {
    Arguments args(context.args);
    ServeOptions o;
    o.bind = args.Value("--bind", "127.0.0.1");
    o.port = NumberOption(args, "--port", 8080, 0, 65535);
    o.tlsCert = args.Value("--tls-cert");
    o.tlsKey = args.Value("--tls-key");
    o.idleMinutes = NumberOption(args, "--idle-minutes", 30, 1, 24 * 60);
    // Given in seconds, kept in milliseconds: the default 120 becomes 120000, and the top value
    // 3600 gives 3600000, which still fits an int.
    o.workerTimeoutMs = NumberOption(args, "--worker-timeout", 120, 1, 3600) * 1000;
    o.maxWorkers = NumberOption(args, "--max-workers", 250, 1, 5000);
    for (const auto& host : args.Values("--host")) {
        if (host.empty() || host.size() > 255 ||
            host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") !=
                std::string::npos)
            throw UsageError{"--host takes a name (or NAME:PORT), got '" + host + "'"};
        o.hosts.push_back(host);
    }
    for (const auto& dir : args.Values("--output")) {
        if (!std::filesystem::is_directory(dir)) throw UsageError{"--output " + dir + " is not a folder"};
        // canonical needs a path that exists, hence the folder test before it; the stored path is
        // absolute with its links resolved.
        o.outputs.push_back(std::filesystem::canonical(dir).string());
    }
    // Runs once the options have been read and before the temporary folder is made.
    args.ExpectNoMore();
    if (o.tlsCert.empty() != o.tlsKey.empty()) throw UsageError{"--tls-cert and --tls-key go together"};
    // Off the loopback address passwords and cookies cross a network: only over TLS.
    if (!IsLoopback(o.bind) && o.tlsCert.empty())
        throw UsageError{"--bind " + o.bind + " needs --tls-cert and --tls-key"};
    if (!std::filesystem::is_regular_file(context.options.db))
        throw rtl::Exception("database " + context.options.db + " does not exist (erphost init creates it)");
    o.db = std::filesystem::canonical(context.options.db).string();
    o.pluginDir = context.options.PluginDir();
    o.busyTimeoutMs = context.options.busyTimeoutMs;
    o.program = std::filesystem::canonical("/proc/self/exe").string();
    // mkdtemp writes the chosen name over the six X characters, so the pattern must be a writable
    // string; afterwards it holds the folder's real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "erphost-serve-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw rtl::Exception("Cannot create the workers' folder");
    o.workRoot = pattern;
    const int status = Serve(o, context.out, context.err);
    // With an error code remove_all reports a failure without throwing, so a failed clean-up
    // leaves the server's status as it was.
    std::error_code ec;
    std::filesystem::remove_all(o.workRoot, ec);
    return status;
}

}  // namespace erphost
