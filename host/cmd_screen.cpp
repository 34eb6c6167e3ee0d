// erphost screen: opens a screen export of a plug-in as the host does (load,
// HandOver, the export with its modal flag, LibExit) and drives
// it with a script of user actions, printing what the user would see.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostSession.h"
#include "host/Plugins.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

using LibExitFn = void (*)();
using ScreenFn = void (*)(void*, bool);

// Entry points that open a screen and take (not used, modal): only these may
// be called with that signature.
const char* const kScreenExports[] = {
    "ex_titulo_pagar",      "ex_titulo_receber",           "Ex_F_Liquidacao_Titulo",    "ex_pagamento_titulo",
    "ex_impressao_cheque_tirvane", "Ex_F_OrdemVendaExportacao", "Ex_F_RExtratoOrdemVenda",
    "Ex_F_Identificacao_Credito",
};

bool IsScreenExport(const std::string& name) {
    for (const char* known : kScreenExports)
        if (name == known) return true;
    return false;
}

// Sets an environment variable for the life of the scope: the plug-in reads
// the script's name from it while the export runs.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    ~EnvironmentScope() { ::unsetenv(name_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name_;
};

// A file for the plug-in's transcript, removed afterwards.
class TranscriptFile {
public:
    TranscriptFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "erphost-screen-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) throw rtl::Exception("Cannot create a temporary file for the screen's transcript");
        ::close(fd);
        path_ = pattern;
    }
    ~TranscriptFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    TranscriptFile(const TranscriptFile&) = delete;
    TranscriptFile& operator=(const TranscriptFile&) = delete;
    const std::string& Path() const { return path_; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

}  // namespace

int RunScreen(CommandContext& context) {
    if (context.args.empty() || context.args.front().rfind("--", 0) == 0) throw UsageError{"no export given"};
    const std::string exportName = context.args.front();
    Arguments args({context.args.begin() + 1, context.args.end()});
    const bool modal = args.Flag("--modal");
    const std::string script = args.Value("--script");
    std::vector<std::string> plugins = SelectedPlugins(args);
    std::vector<std::string> overrides = args.Values("--param");
    args.ExpectNoMore();
    if (script.empty()) throw UsageError{"--script FILE is needed"};
    if (!IsScreenExport(exportName)) throw UsageError{"'" + exportName + "' is not a screen export"};
    if (!std::filesystem::is_regular_file(script)) throw rtl::Exception("script " + script + " does not exist");

    std::string path;
    for (const auto& name : plugins) {
        std::string candidate = PluginPath(context.options.PluginDir(), name);
        PluginLibrary probe(candidate);
        if (probe.Find(exportName)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) throw rtl::Exception("no plug-in exports " + exportName);

    CheckSessionOverrides(overrides);
    auto connection = OpenDatabase(context.options.db, context.options.busyTimeoutMs);
    const HostSession session = ResolveSession(*connection, context.options, overrides);
    TranscriptFile transcript;
    {
        PluginLibrary library(path);
        auto libExit = library.Entry<LibExitFn>("LibExit");
        auto screen = library.Entry<ScreenFn>(exportName);
        HandOver(*connection, library, session);
        {
            EnvironmentScope scriptName("KORVA_SCREEN_SCRIPT", std::filesystem::absolute(script).string());
            EnvironmentScope transcriptName("KORVA_SCREEN_TRANSCRIPT", transcript.Path());
            screen(nullptr, modal);
        }
        libExit();
        if (CountSessionRows(*connection) > 0) DeleteSessionRows(*connection);
    }
    const std::string text = transcript.Read();
    context.out << text;
    // The runner writes "error: ..." when the script did not fit the screen.
    const bool failed = text.rfind("error: ", 0) == 0 || text.find("\nerror: ") != std::string::npos;
    return failed ? 1 : 0;
}

}  // namespace erphost
