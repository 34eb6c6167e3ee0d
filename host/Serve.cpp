#include "host/Serve.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>
#include <thread>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/LoginFailures.h"
#include "platform/db/engine/Senha.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

extern char** environ;

namespace erphost {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The page: index.html, app.js and app.css, built into the program.
extern const char* const kServePageHtml;
extern const char* const kServePageJs;
extern const char* const kServePageCss;

// ---- workers ----

Worker::Worker(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
               const std::string& logFile, const std::vector<std::string>& extraEnvironment) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw rtl::Exception("Cannot create the worker's pipes");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw rtl::Exception("Cannot create the worker's pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Nothing of the server (its sockets, other workers' pipes) reaches the worker.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const auto& e : extraEnvironment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        throw rtl::Exception("Cannot start the screen's worker: " + std::string(std::strerror(rc)));
    }
    pid_ = pid;
    toChild_ = in[1];
    fromChild_ = out[0];
}

Worker::~Worker() { Kill(); }

void Worker::Reap(bool killFirst) {
    if (pid_ <= 0) return;
    if (killFirst) ::kill(pid_, SIGKILL);
    int status = 0;
    // A worker whose input closed ends by itself within moments; one that
    // does not is killed.
    for (int i = 0; i < 50; ++i) {
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || r < 0) break;
        if (i == 49) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended_.empty()) {
        if (WIFSIGNALED(status))
            ended_ = "A tela terminou de forma inesperada (sinal " + std::to_string(WTERMSIG(status)) + ").";
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            ended_ = "A tela terminou com erro (código " + std::to_string(WEXITSTATUS(status)) + ").";
        else
            ended_ = "A tela foi fechada.";
    }
    pid_ = -1;
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
    toChild_ = fromChild_ = -1;
}

void Worker::Kill() {
    if (pid_ <= 0) return;
    // Closing its input lets the screen end as a user leaving it would.
    if (toChild_ >= 0) {
        ::close(toChild_);
        toChild_ = -1;
    }
    Reap(false);
}

bool Worker::Exchange(const std::string& line, int timeoutMs, std::string& state) {
    if (pid_ <= 0) return false;
    if (!line.empty()) {
        const std::string text = line + "\n";
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(toChild_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Reap(true);
                return false;
            }
            done += static_cast<size_t>(n);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            state = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ended_ = "A tela não respondeu em " + std::to_string(timeoutMs / 1000) + " segundos e foi encerrada.";
            Reap(true);
            return false;
        }
        pollfd p{fromChild_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Reap(false);
            return false;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

bool IsPlainRelativePath(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.find('\0') != std::string::npos) return false;
    const fs::path path(name);
    if (path.is_absolute() || path.has_root_name()) return false;
    for (const auto& part : path)
        if (part == ".." || part == ".") return false;
    return name.find('\n') == std::string::npos && name.find('\r') == std::string::npos;
}

namespace {

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) throw rtl::Exception("Cannot draw a random token");
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s += digits[c >> 4];
        s += digits[c & 0x0F];
    }
    OPENSSL_cleanse(b.data(), b.size());
    return s;
}

bool SameSecret(const std::string& a, const std::string& b) {
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The path of rel inside folder, or "" when it leads out of it (also
// through a link) or names no regular file.
std::string FileInside(const std::string& folder, const std::string& rel) {
    if (!IsPlainRelativePath(rel)) return {};
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return {};
    const fs::path file = fs::canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(file, ec)) return {};
    const std::string r = root.string() + "/";
    return file.string().rfind(r, 0) == 0 ? file.string() : std::string();
}

json ListFiles(const std::string& folder) {
    json files = json::array();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         it != end && files.size() < 500; it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::string rel = fs::relative(it->path(), folder, ec).string();
        if (ec || rel.rfind("uploads/", 0) == 0) continue;
        files.push_back({{"path", rel}, {"size", static_cast<int64_t>(it->file_size(ec))}});
    }
    return files;
}

// A host screen that runs a routine export: an erphost command with fixed
// words and the fields the user fills, each checked against its pattern and
// passed as one argument (never through a shell).
struct HostField {
    const char* name;
    const char* label;
    const char* pattern;
    bool many;  // blank-separated values, one argument each
};
struct HostAction {
    const char* name;
    const char* caption;
    std::vector<const char*> words;  // before the fields
    std::vector<HostField> fields;   // in command-line order; "--x" names become options
    bool upload = false;             // the last field is an uploaded file
};

const std::vector<HostAction>& HostActions() {
    static const std::vector<HostAction> actions = {
        {"approve", "Aprovação de Títulos a Pagar", {"approve"},
         {{"titulos", "Títulos (sequenciais)", "[0-9]{1,12}", true}}},
        {"batch", "Lote de Pagamento", {"batch"},
         {{"--account", "Conta (sequencial)", "[0-9]{1,10}", false},
          {"--date", "Data (dd/mm/aaaa)", "[0-9]{2}/[0-9]{2}/[0-9]{4}", false},
          {"titulos", "Títulos (sequenciais)", "[0-9]{1,12}", true}}},
        {"remittance", "Remessa de Pagamento Eletrônico", {"remittance"},
         {{"lote", "Lote", "[0-9]{1,12}", false}}},
        {"return", "Leitura do Arquivo de Retorno", {"return"},
         {{"banco", "Banco", "[0-9]{1,4}", false}, {"arquivo", "Arquivo de retorno", "", false}}, true},
        {"certificate", "Certificados e Guias", {"certificate"},
         {{"export", "Certificado ou guia (export)", "[A-Za-z0-9_]{1,80}", false},
          {"--orders", "Pedidos (n,n,...)", "[0-9]{1,12}(,[0-9]{1,12}){0,99}", false},
          {"--pdf", "", "", false}}},
        {"slipprint", "Boletos Pré-impressos", {"slipprint"},
         {{"export", "Boleto (export)", "[A-Za-z0-9_]{1,80}", false},
          {"--first", "Primeiro número", "[0-9]{1,12}", false},
          {"titulos", "Títulos (sequenciais)", "[0-9]{1,12}", true},
          {"--pdf", "", "", false}}},
    };
    return actions;
}

json HostActionsJson() {
    json out = json::array();
    for (const HostAction& a : HostActions()) {
        json fields = json::array();
        for (const HostField& f : a.fields) {
            if (!*f.label) continue;
            fields.push_back({{"name", f.name}, {"label", f.label}, {"file", a.upload && &f == &a.fields.back()}});
        }
        out.push_back({{"name", a.name}, {"caption", a.caption}, {"fields", std::move(fields)}});
    }
    return out;
}

struct Tab {
    int id = 0;
    std::string exportName;
    std::unique_ptr<Worker> worker;
    std::mutex mutex;  // one exchange at a time
    std::string dialogKind;  // of the last state
    std::string ended;
    std::chrono::steady_clock::time_point used = std::chrono::steady_clock::now();
};

struct Session {
    ~Session() { OPENSSL_cleanse(password.data(), password.size()); }
    std::string token;
    // Handed to each worker as the session's PASSWORD (the sales library's
    // own connection checks it); kept in memory only.
    std::string password;
    std::string csrf;
    std::string user;
    std::string company;
    std::string folder;  // the session's own; each tab has one below it
    int nextTab = 1;
    std::map<int, std::shared_ptr<Tab>> tabs;
    std::chrono::steady_clock::time_point used = std::chrono::steady_clock::now();
};

class Server {
public:
    Server(const ServeOptions& options, std::ostream& log) : o_(options), log_(log) {}

    void Install(httplib::Server& http);
    void Reap();  // ends idle tabs and sessions, forgets log-in failures past their window
    void EndAll();

private:
    std::shared_ptr<Session> SessionOf(const httplib::Request& req);
    // The session of a request that changes something: its CSRF token checked.
    std::shared_ptr<Session> Guarded(const httplib::Request& req, httplib::Response& res);
    void Login(const httplib::Request& req, httplib::Response& res);
    void Open(Session& s, const json& body, httplib::Response& res);
    void Act(Session& s, const json& body, httplib::Response& res);
    void RunHost(Session& s, const httplib::Request& req, httplib::Response& res);
    std::string TabReply(Tab& tab, bool ok, const std::string& state);
    // The files of the configured output folders (remittance files, exports).
    json OutputsJson() const {
        json outputs = json::array();
        for (size_t i = 0; i < o_.outputs.size(); ++i)
            outputs.push_back({{"index", i}, {"folder", o_.outputs[i]}, {"files", ListFiles(o_.outputs[i])}});
        return outputs;
    }
    void Log(const std::string& line) {
        std::lock_guard lock(logMutex_);
        log_ << line << std::endl;
    }

    const ServeOptions& o_;
    std::ostream& log_;
    std::mutex logMutex_;
    std::mutex mutex_;  // sessions
    std::map<std::string, std::shared_ptr<Session>> sessions_;
    LoginFailures failures_;  // by user, then by address
    std::mutex dbMutex_;
    std::atomic<int> nextFolder_{1};
};

void Error(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(json{{"error", message}}.dump(), "application/json");
}

json ParseBody(const httplib::Request& req) {
    json body = json::parse(req.body, nullptr, false);
    return body.is_object() ? body : json::object();
}

std::string Str(const json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string CookieToken(const httplib::Request& req) {
    const std::string cookies = req.get_header_value("Cookie");
    const std::string key = "korva_session=";
    size_t at = 0;
    while ((at = cookies.find(key, at)) != std::string::npos) {
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            const size_t start = at + key.size();
            return cookies.substr(start, cookies.find(';', start) - start);
        }
        at += key.size();
    }
    return {};
}

std::shared_ptr<Session> Server::SessionOf(const httplib::Request& req) {
    const std::string token = CookieToken(req);
    if (token.size() != 64) return nullptr;
    std::lock_guard lock(mutex_);
    for (auto& [key, s] : sessions_)
        if (SameSecret(key, token)) {
            s->used = std::chrono::steady_clock::now();
            return s;
        }
    return nullptr;
}

std::shared_ptr<Session> Server::Guarded(const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<Session> s = SessionOf(req);
    if (!s) {
        Error(res, 401, "Sessão encerrada; entre novamente.");
        return nullptr;
    }
    if (!SameSecret(req.get_header_value("X-CSRF-Token"), s->csrf)) {
        Error(res, 403, "Pedido recusado: falta o token da sessão.");
        return nullptr;
    }
    return s;
}

// Screens no plug-in exports, opened by the host's own code: each is the
// erphost command of its name, taking the same --session as screen does.
const std::vector<ScreenExport>& HostCommandScreens() {
    static const std::vector<ScreenExport> screens = {
        {"receipt", "Recebimento de Títulos"},
    };
    return screens;
}

bool IsHostCommandScreen(const std::string& name) { return IsListed(HostCommandScreens(), name); }

// The menu of the page: the plug-ins' screens, then the host's own (the
// page opens either by its "export" name).
json ScreensJson() {
    json screens = json::array();
    for (const ScreenExport& e : ScreenExports()) screens.push_back({{"export", e.name}, {"caption", e.caption}});
    for (const ScreenExport& e : HostCommandScreens()) screens.push_back({{"export", e.name}, {"caption", e.caption}});
    return screens;
}

void Server::Login(const httplib::Request& req, httplib::Response& res) {
    const json body = ParseBody(req);
    const std::string user = rtl::UpperCase(rtl::Trim(Str(body, "user")));
    const std::string password = Str(body, "password");
    const std::string company = rtl::Trim(Str(body, "company"));
    const std::string address = "@" + req.remote_addr;
    const bool userWellFormed = !user.empty() && user.size() <= 30 &&
                                user.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.$#") == std::string::npos;
    const bool wellFormed = userWellFormed && !company.empty() && company.size() <= 5 &&
                            company.find_first_not_of("0123456789") == std::string::npos;
    // Failed attempts slow the next ones, by user and by address; a name no
    // user can have is remembered by its address alone, so no text of any
    // length a request sends is kept.
    const int failures = std::max(userWellFormed ? failures_.Count(user) : 0, failures_.Count(address));
    if (failures > 0) std::this_thread::sleep_for(std::chrono::milliseconds(LoginDelayMs(failures)));
    bool ok = false;
    std::string refusal = "Usuário ou senha inválidos.";
    if (wellFormed) {
        try {
            std::lock_guard lock(dbMutex_);
            auto connection = OpenDatabase(o_.db, o_.busyTimeoutMs);
            // Only a user with a stored credential logs in from a browser.
            auto st = connection->Prepare("SELECT COUNT(*) FROM KORVA.USUARIO_SENHA WHERE USUARIO = :u");
            st->Bind(0, rtl::Variant(user));
            const bool hasCredential = st->Step() && st->Column(0).AsInt64() > 0;
            st.reset();
            if (hasCredential) {
                db::VerificaSenha(*connection, user, password);
                auto company_ = connection->Prepare(
                    "SELECT COUNT(*) FROM KORVA.EMPRESA_USUARIO WHERE USUARIO = :u AND CODIGO_EMPRESA = :e");
                company_->Bind(0, rtl::Variant(user));
                company_->Bind(1, rtl::Variant(static_cast<int64_t>(std::stoll(company))));
                ok = company_->Step() && company_->Column(0).AsInt64() > 0;
                if (!ok) refusal = "O usuário não tem acesso à empresa " + company + ".";
            }
        } catch (const std::exception&) {
            ok = false;  // a wrong password, or a database that cannot answer
        }
    }
    if (!ok) {
        if (userWellFormed) failures_.Fail(user);
        failures_.Fail(address);
        // A name no user can have may carry line breaks: it never reaches the log.
        Log("login refused for " + (userWellFormed ? "user " + user : std::string("a malformed user name")) + " from " +
            req.remote_addr);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Error(res, 401, refusal);
        return;
    }
    failures_.Clear(user);
    failures_.Clear(address);
    auto s = std::make_shared<Session>();
    s->token = RandomHex(32);
    s->csrf = RandomHex(32);
    s->user = user;
    s->password = password;
    s->company = company;
    s->folder = (fs::path(o_.workRoot) / ("sessao-" + std::to_string(nextFolder_++) + "-" + RandomHex(4))).string();
    fs::create_directories(s->folder);
    fs::permissions(s->folder, fs::perms::owner_all, fs::perm_options::replace);
    {
        std::lock_guard lock(mutex_);
        sessions_[s->token] = s;
    }
    Log("login of user " + user + " on company " + company + " from " + req.remote_addr);
    std::string cookie = "korva_session=" + s->token + "; Path=/; HttpOnly; SameSite=Strict";
    if (!o_.tlsCert.empty()) cookie += "; Secure";
    res.set_header("Set-Cookie", cookie);
    res.set_content(json{{"user", user}, {"company", company}, {"csrf", s->csrf}, {"screens", ScreensJson()},
                         {"host", HostActionsJson()}}
                        .dump(),
                    "application/json");
}

std::string Server::TabReply(Tab& tab, bool ok, const std::string& state) {
    json parsed = ok ? json::parse(state, nullptr, false) : json();
    if (ok && !parsed.is_object()) {
        ok = false;
        tab.ended = "A tela enviou uma resposta ilegível e foi encerrada.";
    }
    if (!ok) {
        if (tab.worker && tab.ended.empty()) tab.ended = tab.worker->Ended();
        tab.worker.reset();
        return json{{"tab", tab.id}, {"export", tab.exportName}, {"ended", true}, {"message", tab.ended}}.dump();
    }
    tab.dialogKind.clear();
    if (parsed.contains("dialog") && parsed["dialog"].contains("kind")) tab.dialogKind = parsed["dialog"]["kind"];
    std::string ended;
    if (parsed.value("ended", false)) {
        tab.worker->Kill();
        tab.worker.reset();
        tab.ended = "A tela foi fechada.";
        ended = ",\"ended\":true,\"message\":" + json(tab.ended).dump();
    }
    // The state goes on as the worker wrote it.
    return "{\"tab\":" + std::to_string(tab.id) + ",\"export\":" + json(tab.exportName).dump() + ended +
           ",\"state\":" + state + "}";
}

void Server::Open(Session& s, const json& body, httplib::Response& res) {
    const std::string exportName = Str(body, "export");
    const bool hostScreen = IsHostCommandScreen(exportName);
    if (!hostScreen && !IsScreenExport(exportName)) return Error(res, 400, "Tela desconhecida.");
    auto tab = std::make_shared<Tab>();
    {
        std::lock_guard lock(mutex_);
        tab->id = s.nextTab++;
        s.tabs[tab->id] = tab;
    }
    tab->exportName = exportName;
    const std::string folder = (fs::path(s.folder) / ("tela-" + std::to_string(tab->id))).string();
    fs::create_directories(folder);
    std::vector<std::string> args = {"--db", o_.db, "--busy-timeout", std::to_string(o_.busyTimeoutMs)};
    if (!o_.pluginDir.empty()) args.insert(args.end(), {"--plugins", o_.pluginDir});
    if (!hostScreen) args.push_back("screen");
    args.insert(args.end(), {exportName, "--session", "--user", s.user, "--company", s.company});
    std::lock_guard lock(tab->mutex);
    try {
        std::vector<std::string> secret = {"KORVA_SESSION_PASSWORD=" + s.password};
        tab->worker = std::make_unique<Worker>(o_.program, args, folder, folder + ".log", secret);
        OPENSSL_cleanse(secret[0].data(), secret[0].size());
    } catch (const std::exception& e) {
        tab->ended = e.what();
        return Error(res, 500, e.what());
    }
    Log("user " + s.user + " opened " + exportName + " (tab " + std::to_string(tab->id) + ", worker " +
        std::to_string(tab->worker->Pid()) + ")");
    std::string state;
    const bool ok = tab->worker->Exchange("", o_.workerTimeoutMs, state);
    res.set_content(TabReply(*tab, ok, state), "application/json");
}

void Server::Act(Session& s, const json& body, httplib::Response& res) {
    std::shared_ptr<Tab> tab;
    {
        std::lock_guard lock(mutex_);
        auto it = body.contains("tab") && body["tab"].is_number_integer() ? s.tabs.find(body["tab"].get<int>())
                                                                           : s.tabs.end();
        if (it != s.tabs.end()) tab = it->second;
    }
    if (!tab) return Error(res, 404, "Aba desconhecida.");
    std::string line = Str(body, "line");
    if (line.size() > 100000 || line.find_first_of("\r\n") != std::string::npos)
        return Error(res, 400, "Comando inválido.");
    std::lock_guard lock(tab->mutex);
    tab->used = std::chrono::steady_clock::now();
    if (!tab->worker) {
        res.set_content(json{{"tab", tab->id}, {"ended", true}, {"message", tab->ended}}.dump(), "application/json");
        return;
    }
    // A file dialog's answer names a file inside the worker's folder.
    const bool fileDialog = tab->dialogKind == "open-file" || tab->dialogKind == "save-file" || tab->dialogKind == "print";
    if (fileDialog && line.rfind("answer ", 0) == 0) {
        std::string rest = rtl::Trim(line.substr(7));
        const size_t blank = rest.find(' ');
        std::string name = blank == std::string::npos ? std::string() : rtl::Trim(rest.substr(blank + 1));
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        if (!name.empty() && !IsPlainRelativePath(name))
            return Error(res, 400, "O arquivo precisa ficar na pasta da tela (um nome, sem \"..\").");
    }
    std::string state;
    const bool ok = tab->worker->Exchange(line, o_.workerTimeoutMs, state);
    if (!ok) Log("tab " + std::to_string(tab->id) + " of user " + s.user + " ended: " + tab->worker->Ended());
    res.set_content(TabReply(*tab, ok, state), "application/json");
}

void Server::RunHost(Session& s, const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.has_param("action") ? req.get_param_value("action") : "";
    const HostAction* action = nullptr;
    for (const HostAction& a : HostActions())
        if (name == a.name) action = &a;
    if (!action) return Error(res, 400, "Ação desconhecida.");
    const std::string folder = (fs::path(s.folder) / "host").string();
    fs::create_directories(folder);
    std::vector<std::string> args = {"--db", o_.db, "--busy-timeout", std::to_string(o_.busyTimeoutMs)};
    if (!o_.pluginDir.empty()) args.insert(args.end(), {"--plugins", o_.pluginDir});
    for (const char* w : action->words) args.push_back(w);
    std::vector<std::string> options;
    for (const HostField& f : action->fields) {
        std::vector<std::string> values;
        const bool isFile = action->upload && &f == &action->fields.back();
        if (!*f.label) {
            // The PDF the command writes, in the folder.
            values.push_back(std::string(action->name) + ".pdf");
        } else if (isFile) {
            if (!req.has_file(f.name)) return Error(res, 400, std::string("Falta o arquivo: ") + f.label);
            const auto file = req.get_file_value(f.name);
            std::string base = fs::path(file.filename).filename().string();
            if (!IsPlainRelativePath(base)) base = "retorno.txt";
            const fs::path path = fs::path(folder) / "uploads" / base;
            fs::create_directories(path.parent_path());
            try {
                print::WriteFileAtomic(path.string(), file.content);
            } catch (const std::exception& e) {
                return Error(res, 500, std::string("O arquivo não foi gravado: ") + e.what());
            }
            values.push_back(path.string());
        } else {
            std::string text = req.has_file(f.name) ? rtl::Trim(req.get_file_value(f.name).content) : std::string();
            std::istringstream words(text);
            const std::regex pattern(f.pattern);
            for (std::string w; words >> w;) {
                if (!std::regex_match(w, pattern)) return Error(res, 400, std::string("Valor inválido em ") + f.label);
                values.push_back(w);
                if (!f.many) break;
            }
            if (values.empty()) return Error(res, 400, std::string("Preencha: ") + f.label);
        }
        for (const auto& v : values) {
            if (f.name[0] == '-') options.push_back(f.name);
            (f.name[0] == '-' ? options : args).push_back(v);
        }
    }
    args.insert(args.end(), options.begin(), options.end());
    // The command's output: its standard output and error together.
    std::string outText;
    int status = -1;
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Error(res, 500, "Não foi possível executar.");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        std::vector<char*> argv{const_cast<char*>(o_.program.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, o_.program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (rc == 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o_.workerTimeoutMs);
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                       std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    ::kill(pid, SIGKILL);
                    outText += "\nA ação não terminou a tempo e foi encerrada.";
                    break;
                }
                pollfd p{pipeFds[0], POLLIN, 0};
                if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
                char chunk[8192];
                const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
                if (n <= 0) break;
                outText.append(chunk, static_cast<size_t>(n));
            }
            ::waitpid(pid, &status, 0);
        }
        ::close(pipeFds[0]);
    }
    Log("user " + s.user + " ran " + action->name + " (status " +
        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    res.set_content(json{{"action", action->name},
                         {"status", WIFEXITED(status) ? WEXITSTATUS(status) : -1},
                         {"output", outText},
                         {"files", ListFiles(folder)},
                         {"outputs", OutputsJson()}}
                        .dump(-1, ' ', false, json::error_handler_t::replace),
                    "application/json");
}

void Server::Install(httplib::Server& http) {
    auto page = [](const char* text, const char* type) {
        return [text, type](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-store");
            res.set_content(text, type);
        };
    };
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "SAMEORIGIN"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Content-Security-Policy",
                               "default-src 'self'; frame-src 'self'; object-src 'self'; frame-ancestors 'self'"}});
    http.Get("/", page(kServePageHtml, "text/html; charset=utf-8"));
    http.Get("/app.js", page(kServePageJs, "text/javascript; charset=utf-8"));
    http.Get("/app.css", page(kServePageCss, "text/css; charset=utf-8"));
    http.Post("/api/login", [this](const httplib::Request& req, httplib::Response& res) { Login(req, res); });
    http.Get("/api/session", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        res.set_content(json{{"user", s->user}, {"company", s->company}, {"csrf", s->csrf},
                             {"screens", ScreensJson()}, {"host", HostActionsJson()}}
                            .dump(),
                        "application/json");
    });
    http.Post("/api/logout", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = Guarded(req, res);
        if (!s) return;
        decltype(s->tabs) tabs;
        {
            std::lock_guard lock(mutex_);
            sessions_.erase(s->token);
            tabs.swap(s->tabs);
        }
        for (auto& [id, tab] : tabs) {
            std::lock_guard lock(tab->mutex);
            tab->worker.reset();
        }
        res.set_header("Set-Cookie", "korva_session=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        res.set_content("{}", "application/json");
    });
    http.Post("/api/open", [this](const httplib::Request& req, httplib::Response& res) {
        if (std::shared_ptr<Session> s = Guarded(req, res)) Open(*s, ParseBody(req), res);
    });
    http.Post("/api/act", [this](const httplib::Request& req, httplib::Response& res) {
        if (std::shared_ptr<Session> s = Guarded(req, res)) Act(*s, ParseBody(req), res);
    });
    http.Post("/api/close", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = Guarded(req, res);
        if (!s) return;
        const json body = ParseBody(req);
        std::shared_ptr<Tab> tab;
        {
            std::lock_guard lock(mutex_);
            auto it = body.contains("tab") && body["tab"].is_number_integer() ? s->tabs.find(body["tab"].get<int>())
                                                                               : s->tabs.end();
            if (it == s->tabs.end()) return Error(res, 404, "Aba desconhecida.");
            tab = it->second;
            s->tabs.erase(it);
        }
        std::lock_guard lock(tab->mutex);
        tab->worker.reset();
        res.set_content("{}", "application/json");
    });
    http.Post("/api/upload", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = Guarded(req, res);
        if (!s) return;
        const int id = req.has_param("tab") ? std::atoi(req.get_param_value("tab").c_str()) : 0;
        if (!req.has_file("file")) return Error(res, 400, "Nenhum arquivo enviado.");
        const auto file = req.get_file_value("file");
        std::string base = fs::path(file.filename).filename().string();
        if (!IsPlainRelativePath(base)) return Error(res, 400, "Nome de arquivo inválido.");
        {
            std::lock_guard lock(mutex_);
            if (!s->tabs.count(id)) return Error(res, 404, "Aba desconhecida.");
        }
        const fs::path folder = fs::path(s->folder) / ("tela-" + std::to_string(id));
        fs::create_directories(folder / "uploads");
        // under its name only once whole: the worker may read it at any moment
        try {
            print::WriteFileAtomic((folder / "uploads" / base).string(), file.content);
        } catch (const std::exception& e) {
            return Error(res, 500, std::string("O arquivo não foi gravado: ") + e.what());
        }
        res.set_content(json{{"path", "uploads/" + base}}.dump(), "application/json");
    });
    http.Post("/api/host", [this](const httplib::Request& req, httplib::Response& res) {
        if (std::shared_ptr<Session> s = Guarded(req, res)) RunHost(*s, req, res);
    });
    http.Get("/api/files", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        const std::string where = req.has_param("tab") ? "tela-" + req.get_param_value("tab") : "host";
        if (!IsPlainRelativePath(where)) return Error(res, 400, "Pasta inválida.");
        json out = {{"files", ListFiles((fs::path(s->folder) / where).string())}, {"outputs", OutputsJson()}};
        res.set_content(out.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
    });
    // A file of the session's folders or of a configured output folder;
    // nothing else is served.
    http.Get("/api/file", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<Session> s = SessionOf(req);
        if (!s) return Error(res, 401, "Sem sessão.");
        const std::string rel = req.has_param("path") ? req.get_param_value("path") : "";
        std::string folder;
        if (req.has_param("output")) {
            const size_t i = static_cast<size_t>(std::atoi(req.get_param_value("output").c_str()));
            if (i < o_.outputs.size()) folder = o_.outputs[i];
        } else {
            const std::string where = req.has_param("tab") ? "tela-" + req.get_param_value("tab") : "host";
            if (IsPlainRelativePath(where)) folder = (fs::path(s->folder) / where).string();
        }
        const std::string path = folder.empty() ? std::string() : FileInside(folder, rel);
        if (path.empty()) return Error(res, 404, "Arquivo não encontrado.");
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string base = fs::path(path).filename().string();
        for (char& c : base)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
        // A preview's PDF and an image control's picture show in the page;
        // everything else is a download.
        const std::string ext = rtl::LowerCase(fs::path(path).extension().string());
        const char* type = ext == ".pdf" ? "application/pdf"
                           : ext == ".png" ? "image/png"
                           : ext == ".jpg" ? "image/jpeg"
                           : ext == ".gif" ? "image/gif"
                           : ext == ".bmp" ? "image/bmp"
                                           : nullptr;
        const bool inlineView = type && req.has_param("view");
        res.set_header("Content-Disposition",
                       std::string(inlineView ? "inline" : "attachment") + "; filename=\"" + base + "\"");
        res.set_content(bytes.str(), inlineView ? type : ext == ".pdf" ? "application/pdf" : "application/octet-stream");
    });
}

void Server::Reap() {
    failures_.DropExpired();
    const auto now = std::chrono::steady_clock::now();
    const auto idle = std::chrono::minutes(o_.idleMinutes);
    std::vector<std::shared_ptr<Tab>> ending;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            Session& s = *it->second;
            for (auto& [id, tab] : s.tabs)
                if (now - tab->used > idle) ending.push_back(tab);
            if (now - s.used > idle) {
                for (auto& [id, tab] : s.tabs) ending.push_back(tab);
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& tab : ending) {
        std::unique_lock lock(tab->mutex, std::try_to_lock);
        if (!lock.owns_lock() || !tab->worker) continue;
        tab->worker.reset();
        tab->ended = "A tela ficou parada por mais de " + std::to_string(o_.idleMinutes) + " minutos e foi encerrada.";
        Log("tab " + std::to_string(tab->id) + " ended after being idle");
    }
}

void Server::EndAll() {
    std::map<std::string, std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(mutex_);
        sessions.swap(sessions_);
    }
    for (auto& [token, s] : sessions)
        for (auto& [id, tab] : s->tabs) {
            std::lock_guard lock(tab->mutex);
            tab->worker.reset();
        }
}

}  // namespace

int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    const bool tls = !options.tlsCert.empty();
    std::unique_ptr<httplib::Server> http;
    if (tls) {
        auto secure = std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
        if (!secure->is_valid()) {
            err << "erphost serve: cannot use the certificate " << options.tlsCert << " and key " << options.tlsKey
                << "\n";
            return 1;
        }
        http = std::move(secure);
    } else {
        http = std::make_unique<httplib::Server>();
    }
    // Signals go to one thread that stops the server; a worker gone away is
    // a failed write, not the server's end.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    Server server(options, err);
    http->set_payload_max_length(64 * 1024 * 1024);
    http->set_keep_alive_max_count(1000);
    server.Install(*http);
    if (!http->bind_to_port(options.bind.c_str(), options.port)) {
        err << "erphost serve: cannot listen on " << options.bind << ":" << options.port << "\n";
        return 1;
    }
    out << "erphost serve: " << (tls ? "https" : "http") << "://" << options.bind << ":" << options.port << "/"
        << std::endl;

    std::mutex stopMutex;
    std::condition_variable stopped;
    bool done = false;
    std::thread reaper([&] {
        std::unique_lock lock(stopMutex);
        while (!stopped.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) server.Reap();
    });
    std::thread signals([&] {
        int signal = 0;
        sigwait(&set, &signal);
        http->stop();
    });
    http->listen_after_bind();
    {
        std::lock_guard lock(stopMutex);
        done = true;
    }
    stopped.notify_all();
    reaper.join();
    // The signal thread still waits when the server stopped otherwise.
    ::kill(::getpid(), SIGTERM);
    signals.join();
    server.EndAll();
    out << "erphost serve: stopped" << std::endl;
    return 0;
}

}  // namespace erphost
