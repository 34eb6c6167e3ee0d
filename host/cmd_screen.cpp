// erphost screen: opens a screen export of a plug-in as the host does (load,
// HandOver, the export with its modal flag, LibExit) and drives
// it with a script of user actions, printing what the user would see. The
// host's own screens (erphost receipt) are driven the same way.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostScreen.h"
#include "host/HostSession.h"
#include "host/Plugins.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

using LibExitFn = void (*)();
using ScreenFn = void (*)(void*, bool);

}  // namespace

const std::vector<ScreenExport>& ScreenExports() {
    // Entry points that open a screen and take (not used, modal): only these
    // may be called with that signature. Captions in the host's menu words.
    static const std::vector<ScreenExport> exports = {
        {"ex_titulo_pagar", "Títulos a Pagar"},
        {"ex_titulo_receber", "Títulos a Receber"},
        {"Ex_F_Liquidacao_Titulo", "Liquidação de Títulos"},
        {"ex_pagamento_titulo", "Pagamento de Títulos"},
        {"ex_impressao_cheque_tirvane", "Impressão de Cheques"},
        {"Ex_F_OrdemVendaExportacao", "Ordens de Venda de Exportação"},
        {"Ex_F_RExtratoOrdemVenda", "Extrato da Ordem de Venda"},
        {"Ex_F_Identificacao_Credito", "Identificação de Créditos"},
    };
    return exports;
}

bool IsListed(const std::vector<ScreenExport>& screens, const std::string& name) {
    for (const ScreenExport& known : screens)
        if (name == known.name) return true;
    return false;
}

bool IsScreenExport(const std::string& name) { return IsListed(ScreenExports(), name); }

namespace {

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

namespace {

// What a screen run takes from the command line, after the screen's name.
struct ScreenOptions {
    bool modal = false;
    bool sessionMode = false;
    std::string user, script;
    std::vector<std::string> overrides;
};

ScreenOptions ReadScreenOptions(Arguments& args, const Options& options) {
    ScreenOptions o;
    o.modal = args.Flag("--modal");
    // --session: a person drives the screen (erphost serve's worker): command
    // lines on standard input, a JSON state a line on standard output.
    o.sessionMode = args.Flag("--session");
    // The user the browser logged in (erphost serve checked the password).
    o.user = options.user;
    o.script = args.Value("--script");
    o.overrides = args.Values("--param");
    return o;
}

void CheckScreenOptions(const ScreenOptions& o) {
    if (o.script.empty() && !o.sessionMode) throw UsageError{"--script FILE is needed"};
    if (!o.script.empty() && o.sessionMode) throw UsageError{"--script and --session do not go together"};
    if (!o.user.empty() && !o.sessionMode) throw UsageError{"--user goes with --session"};
}

// Opens the database as the host's session, hands it over to the receiver,
// opens the screen under the script (or the session's channel), lets the
// receiver free what it made, and prints the transcript.
int DriveScreen(CommandContext& context, ScreenOptions o, ScreenReceiver& receiver) {
    if (!o.sessionMode && !std::filesystem::is_regular_file(o.script))
        throw rtl::Exception("script " + o.script + " does not exist");
    CheckSessionOverrides(o.overrides);
    auto connection = OpenDatabase(context.options.db, context.options.busyTimeoutMs, o.user);
    const HostSession session = ResolveSession(*connection, context.options, o.overrides);
    TranscriptFile transcript;
    {
        receiver.HandOver(*connection, session);
        if (o.sessionMode) {
            // The states go on a copy of standard output; whatever else writes
            // there while the screen runs goes to standard error instead.
            const int in = ::dup(STDIN_FILENO), out = ::dup(STDOUT_FILENO);
            if (in < 0 || out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
                throw rtl::Exception("Cannot set up the session's descriptors");
            EnvironmentScope channel("KORVA_SCREEN_SESSION", std::to_string(in) + "," + std::to_string(out));
            receiver.Open(o.modal);
            ::close(in);
            ::close(out);
        } else {
            EnvironmentScope scriptName("KORVA_SCREEN_SCRIPT", std::filesystem::absolute(o.script).string());
            EnvironmentScope transcriptName("KORVA_SCREEN_TRANSCRIPT", transcript.Path());
            receiver.Open(o.modal);
        }
        receiver.Exit();
        if (CountSessionRows(*connection) > 0) DeleteSessionRows(*connection);
    }
    const std::string text = transcript.Read();
    context.out << text;
    // The runner writes "error: ..." when the script did not fit the screen.
    const bool failed = text.rfind("error: ", 0) == 0 || text.find("\nerror: ") != std::string::npos;
    return failed ? 1 : 0;
}

// A plug-in's screen export: loaded, handed the session, the export called
// with its modal flag, LibExit, unloaded.
class PluginScreen : public ScreenReceiver {
public:
    PluginScreen(std::string path, std::string exportName) : path_(std::move(path)), exportName_(std::move(exportName)) {}
    void HandOver(db::Connection& connection, const HostSession& session) override {
        library_ = std::make_unique<PluginLibrary>(path_);
        libExit_ = library_->Entry<LibExitFn>("LibExit");
        screen_ = library_->Entry<ScreenFn>(exportName_);
        erphost::HandOver(connection, *library_, session);
    }
    void Open(bool modal) override { screen_(nullptr, modal); }
    void Exit() override {
        libExit_();
        library_.reset();
    }

private:
    std::string path_, exportName_;
    std::unique_ptr<PluginLibrary> library_;
    LibExitFn libExit_ = nullptr;
    ScreenFn screen_ = nullptr;
};

}  // namespace

int RunScreen(CommandContext& context) {
    if (context.args.empty() || context.args.front().rfind("--", 0) == 0) throw UsageError{"no export given"};
    const std::string exportName = context.args.front();
    Arguments args({context.args.begin() + 1, context.args.end()});
    ScreenOptions o = ReadScreenOptions(args, context.options);
    std::vector<std::string> plugins = SelectedPlugins(args);
    args.ExpectNoMore();
    CheckScreenOptions(o);
    if (!IsScreenExport(exportName)) throw UsageError{"'" + exportName + "' is not a screen export"};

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
    PluginScreen receiver(path, exportName);
    return DriveScreen(context, std::move(o), receiver);
}

int RunHostScreen(CommandContext& context, ScreenReceiver& receiver) {
    Arguments args(context.args);
    ScreenOptions o = ReadScreenOptions(args, context.options);
    args.ExpectNoMore();
    CheckScreenOptions(o);
    return DriveScreen(context, std::move(o), receiver);
}

}  // namespace erphost
